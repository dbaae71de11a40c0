// The register of the work that runs while the windows wait (a zip, an unzip, a picture command): each
// registers itself with its name while it runs, and every close and Exit asks here first, so that a close
// is done, refused or held with a word, never cut off in the middle of the work.
#pragma once

#include <QString>
#include <QList>
#include <QStringList>
#include <functional>

class QObject;

namespace kv::runningwork {

class Entry {
  public:
    // `name` is what the user is told ("Zipping File - keep.zip"); `stop` asks the work to stop as its
    // Cancel does and answers false when it cannot stop at that moment (its last step); none: a work that
    // never stops before its end (a save).
    // `owner`: the window the work is for (a picture window), or none.
    Entry(QString name, std::function<bool()> stop, QObject* owner = nullptr);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
};

// `within` limits each of these to the work of that window and the windows inside it (none: all work).
// What runs now, by name, oldest first.
QStringList names(const QObject* within = nullptr);
bool any(const QObject* within = nullptr);
// Whether some of it can be asked to stop (it has a stop at all).
bool anyStoppable(const QObject* within = nullptr);
// The windows the work runs for, oldest first (work for no window left out).
QList<QObject*> owners(const QObject* within = nullptr);
// Asks every work to stop; the names of those that cannot stop now (they end by themselves soon).
QStringList stopAll(const QObject* within = nullptr);
// Runs `then` on `context`'s thread once no work runs any more (queued, also when none runs now). Gone
// with `context`.
void whenNone(QObject* context, std::function<void()> then, const QObject* within = nullptr);

} // namespace kv::runningwork
