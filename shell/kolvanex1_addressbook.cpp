// The address book window MailAddr1 opened from the main window, and the sender of a received message
// copied into it.
#include "shell/kolvanex1.h"

#include "mail/emailpanel.h"
#include "mail/mailaddr1.h"
#include "core/globals.h"

#include <QLineEdit>

namespace kv {

namespace {

MailAddr1& bookShown(Kolvanex1& w) {
    MailAddr1::selectAddress = [&w](const QString& address) { w.appendToAddress(address); };
    if (G().ADDRBOOKOPEN_FLG && MailAddr1::instance()) {
        MailAddr1* book = MailAddr1::instance();
        book->show();
        book->raise();
        book->activateWindow();
        return *book;
    }
    MailAddr1& book = MailAddr1::load();
    book.show();
    return book;
}

} // namespace

void Kolvanex1::ShowAddressBook() {
    bookShown(*this);
}

void Kolvanex1::ShowAddressBookWindow() {
    bookShown(*this);
}

void Kolvanex1::AddSenderToAddressBook() {
    const QString from = email->Text3_0->text();
    const QString separator = QStringLiteral(" | ");
    if (from.trimmed().isEmpty() || !from.contains(separator)) return;
    // The box shows "name | address": a name may hold the separator itself; the address follows the last one.
    const qsizetype at = from.lastIndexOf(separator);
    MailAddr1& book = bookShown(*this);
    // The sender becomes a new entry on Add; a selected entry is left as it was.
    book.List1->setCurrentRow(-1);
    book.List1->clearSelection();
    book.Text1[0]->setText(from.left(at));
    book.Text1[1]->setText(from.mid(at + separator.size()));
}

} // namespace kv
