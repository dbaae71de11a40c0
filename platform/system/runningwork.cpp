/*
 * Keeps one process-wide register of running work and a list of callbacks waiting for it to end,
 * both guarded by one mutex. An Entry adds its record when constructed and removes it when
 * destroyed. That removal, and each whenNone call, takes out every waiter whose scope has no work
 * left and posts its callback queued to its context. The queries walk the register under the lock
 * and keep work whose owner is the given object or lies below it in the parent chain. stopAll
 * copies the stop functions out first and calls them with the lock released.
 */
#include "platform/system/runningwork.h"

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace kv::runningwork {

namespace {

struct Running;
struct Waiter;
// One lock for both lists; every public function takes it, and inside, anyLocked and takeReady
// expect it to be held already.
QMutex g_lock;
// Function-local statics, so the lists are built on first use whatever the order of static
// initialisation.
std::vector<Running>& running();
std::vector<Waiter>& waiters();

struct Running {
    // Identifies the record for the Entry destructor; it is only compared, never dereferenced.
    const Entry* entry;
    QString name;
    std::function<bool()> stop;
    // A QPointer: once the owner is destroyed it reads as null, so the work then matches only a
    // null within, and owners() leaves it out.
    QPointer<QObject> owner;
};

struct Waiter {
    QPointer<QObject> context;
    std::function<void()> then;
    // The scope whose work must all end before then runs; null waits for all work.
    const QObject* within;
};

// Walks from the owner up its parent chain, so work for a picture window whose parent is the main
// window also matches within = main window.
bool inside(const Running& r, const QObject* within) {
    if (!within) return true;
    for (const QObject* o = r.owner.data(); o; o = o->parent())
        if (o == within) return true;
    return false;
}

bool anyLocked(const QObject* within) {
    for (const Running& r : running())
        if (inside(r, within)) return true;
    return false;
}

std::vector<Running>& running() {
    static std::vector<Running> list;
    return list;
}
std::vector<Waiter>& waiters() {
    static std::vector<Waiter> list;
    return list;
}

// The waiters whose work has all ended, taken out of the list (the lock held).
std::vector<Waiter> takeReady() {
    std::vector<Waiter> ready;
    std::vector<Waiter>& all = waiters();
    // erase keeps the order, so ready waiters are posted in the order they asked.
    for (auto it = all.begin(); it != all.end();) {
        if (!anyLocked(it->within)) {
            ready.push_back(std::move(*it));
            it = all.erase(it);
        } else {
            ++it;
        }
    }
    return ready;
}

void post(std::vector<Waiter> ready) {
    for (Waiter& w : ready)
        if (w.context) QMetaObject::invokeMethod(w.context, std::move(w.then), Qt::QueuedConnection);
}

} // namespace

Entry::Entry(QString name, std::function<bool()> stop, QObject* owner) {
    const QMutexLocker hold(&g_lock);
    running().push_back({this, std::move(name), std::move(stop), owner});
}

Entry::~Entry() {
    std::vector<Waiter> ready;
    {
        const QMutexLocker hold(&g_lock);
        // Removes only this entry's record; two works with the same name stay distinct.
        std::erase_if(running(), [this](const Running& r) { return r.entry == this; });
        ready = takeReady();
    }
    // Posted after the lock is released.
    post(std::move(ready));
}

QStringList names(const QObject* within) {
    const QMutexLocker hold(&g_lock);
    QStringList out;
    for (const Running& r : running())
        if (inside(r, within)) out << r.name;
    return out;
}

bool any(const QObject* within) {
    const QMutexLocker hold(&g_lock);
    return anyLocked(within);
}

bool anyStoppable(const QObject* within) {
    const QMutexLocker hold(&g_lock);
    for (const Running& r : running())
        if (r.stop && inside(r, within)) return true;
    return false;
}

QList<QObject*> owners(const QObject* within) {
    const QMutexLocker hold(&g_lock);
    QList<QObject*> out;
    // An owner with several works is listed once, in the place of its oldest work.
    for (const Running& r : running())
        if (r.owner && inside(r, within) && !out.contains(r.owner.data())) out << r.owner.data();
    return out;
}

QStringList stopAll(const QObject* within) {
    std::vector<std::pair<QString, std::function<bool()>>> asked;
    {
        const QMutexLocker hold(&g_lock);
        for (const Running& r : running())
            if (inside(r, within)) asked.emplace_back(r.name, r.stop);
    }
    // Asked outside the lock: a stop may end its work at once, which leaves the register.
    QStringList cannot;
    for (const auto& [name, stop] : asked)
        if (!stop || !stop()) cannot << name;
    return cannot;
}

void whenNone(QObject* context, std::function<void()> then, const QObject* within) {
    std::vector<Waiter> ready;
    {
        const QMutexLocker hold(&g_lock);
        // Checked at once: with no work in scope the waiter is taken straight back out and its
        // then posted, still queued.
        waiters().push_back({context, std::move(then), within});
        ready = takeReady();
    }
    post(std::move(ready));
}

} // namespace kv::runningwork
