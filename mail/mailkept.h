// What the e-mail tab keeps of the mail being written: the received message's boxes take no typing, text
// added from a file joins the mail being written, and the mail written and not sent is asked about before
// the program closes.
#pragma once

#include <QString>

namespace kv {

class EMailPanel;

namespace mailkept {

// The To, Subject and Message boxes of a received message take no typing (its text stays selectable).
void setReceivedBoxesReadOnly(EMailPanel& panel, bool readOnly);
// Text for the mail being written, on a line of its own after what is there (into the kept draft while
// a received message is shown).
void appendMessageText(EMailPanel& panel, const QString& text);
// The mail being written (boxes or kept draft) holds something typed or added that was not sent, or a
// Reply or Forward dialog was closed holding an answer.
bool holdsUnsentMail(const EMailPanel& panel);
// What the mail being written holds now went out.
void markMailSent(EMailPanel& panel);
// Before the program closes: true when nothing is unsent, or the user lets it go.
bool mayClose(const EMailPanel& panel);

} // namespace mailkept
} // namespace kv
