// What the page view reports of its loads, worked out from the engine's notices in the order they come.
//
// The engine does not always end a load the way its page is shown: a load can be ended as failed (with no
// error) before the address of its page is taken, and the page is shown after all a moment later; a page's
// own move refused while it loads can end its load as failed though the document is there. Either way the
// address the user asked for is the one shown, and is reported reached once it is.
#pragma once

#include <QString>
#include <QUrl>

namespace kv {

class LoadReport {
  public:
    struct Report {
        enum Kind { None, Reached, Failed };
        Kind kind = None;
        QString address;
        bool operator==(const Report&) const = default;
    };

    // The main frame accepted a move to `target` (it becomes the page awaited).
    void accepted(const QUrl& target);
    // A move of the main frame was refused.
    void refused();
    // The engine's end of a load, whichever it was; `shown` is the address the view shows now.
    Report finished(bool ok, const QUrl& shown);
    // The engine's account of how the load of `target` ended: `interrupted` when it failed with no error
    // of its own (stopped by something else, not unreachable, refused or stopped by the user).
    Report ended(const QUrl& target, bool interrupted, const QUrl& shown);
    // The view took a new address.
    Report addressChanged(const QUrl& shown);

  private:
    QUrl m_pending; // accepted last, until a load end is reported
    bool m_refusedWhilePending = false;
    QUrl m_failed;  // the page whose load was just reported failed
    QUrl m_awaited; // an interrupted page whose address has not come yet
};

} // namespace kv
