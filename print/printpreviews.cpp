/*
 * Works out, for each path, the picture's header size and depth and a small decoded copy, and
 * reuses earlier answers from a process-wide cache keyed by absolute path. load serves every
 * unchanged file from the cache under the lock, releases the lock while makePreview builds the
 * rest in parallel, then retakes it to store the results. Only good previews of files that still
 * exist are kept. A failure drops any kept entry, and a cancelled one leaves it alone.
 */
#include "print/printpreviews.h"

#include "browse/thumbnails.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/files/userfile.h"
#include "platform/system/cancel.h"
#include "platform/system/errors.h"
#include "platform/system/parallel.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <vector>

namespace kv::printpreviews {

namespace {

// A cache entry: its preview is reused only while the file's size and modification time still
// equal these.
struct Kept {
    qint64 size = -1;
    QDateTime modified;
    Preview preview;
};

// Function-local statics, built on first use; every access to cache() is made while holding this
// lock.
QMutex& cacheLock() {
    static QMutex lock;
    return lock;
}
QHash<QString, Kept>& cache() {
    static QHash<QString, Kept> kept;
    return kept;
}

// The answer for work not done because of a Cancel; load also fills its slots with it before any
// work starts.
Preview cancelled() {
    Preview p;
    p.error = ERR_DIALOG_CANCEL;
    return p;
}

Preview makePreview(const QString& path) {
    if (cancel::requested()) return cancelled();
    Preview p;
    imaging::initCodecs();
    QFile file;
    if (const userfile::Opened o = userfile::openForReading(file, path); o != userfile::Opened::Ok) {
        p.error = o == userfile::Opened::Missing ? IMG_ERR_FILE_NOT_FOUND : IMG_ERR_OPEN;
        return p;
    }
    // Reads only the header for size and depth; the file is closed before the full decode, which
    // opens the path again itself.
    const imaging::Info info = imaging::ping(file, QFileInfo(path).suffix(), 1);
    file.close();
    // A header with no error but a zero or negative side still counts as unprintable.
    if (info.error != 0 || info.width <= 0 || info.height <= 0) {
        p.error = info.error != 0 ? info.error : IMG_ERR_INVALID_FORMAT;
        return p;
    }
    p.width = info.width;
    p.height = info.height;
    p.bits = info.bits;
    // The copy decodes the whole file, so a damaged picture fails here and not at printing.
    const browse::ThumbnailResult t = browse::makeThumbnail(path, QSize(PREVIEW_EDGE, PREVIEW_EDGE), 32);
    // A decode the Cancel cut short says nothing of the picture.
    if (t.status != 0 && cancel::requested()) return cancelled();
    if (t.status != 0 || t.image.isNull()) {
        p.error = t.status != 0 ? t.status : IMG_ERR_INVALID_FORMAT;
        return p;
    }
    p.image = t.image;
    return p;
}

} // namespace

std::vector<Preview> load(const QStringList& paths) {
    std::vector<Preview> result(static_cast<size_t>(paths.size()));
    QList<int> missing;
    std::vector<QFileInfo> infos;
    for (const QString& path : paths) infos.emplace_back(path);
    {
        QMutexLocker locker(&cacheLock());
        for (int i = 0; i < paths.size(); ++i) {
            const QFileInfo& fi = infos[static_cast<size_t>(i)];
            auto it = cache().constFind(fi.absoluteFilePath());
            if (fi.exists() && it != cache().constEnd() && it->size == fi.size() &&
                it->modified == fi.lastModified())
                result[static_cast<size_t>(i)] = it->preview;
            else
                missing << i;
        }
    }
    if (missing.isEmpty()) return result;
    // Slot k belongs to paths[missing[k]]: for a, b, c where only a is cached and unchanged,
    // missing is 1, 2, so made[0] is b and made[1] is c. Slots start as cancelled, so those never
    // reached stay that way.
    std::vector<Preview> made(static_cast<size_t>(missing.size()), cancelled());
    try {
        parallel::forEach(int(missing.size()), [&](int k) { made[size_t(k)] = makePreview(paths[missing[k]]); });
    } catch (const KvError&) {
        // A Cancel keeps the previews made before it.
        if (!cancel::requested()) throw;
    }
    // The lock is retaken only now, so other callers are not held up while the decoding runs.
    QMutexLocker locker(&cacheLock());
    for (qsizetype k = 0; k < missing.size(); ++k) {
        const int i = missing[k];
        const Preview& preview = made[static_cast<size_t>(k)];
        result[static_cast<size_t>(i)] = preview;
        const QFileInfo& fi = infos[static_cast<size_t>(i)];
        if (preview.error == ERR_DIALOG_CANCEL) continue; // nothing known of it: an earlier answer stays
        // A failure, or a file that is gone, removes any kept entry, so the next call reads the
        // file again.
        if (preview.error == 0 && fi.exists())
            cache().insert(fi.absoluteFilePath(), {fi.size(), fi.lastModified(), preview});
        else
            cache().remove(fi.absoluteFilePath());
    }
    return result;
}

void clearCache() {
    QMutexLocker locker(&cacheLock());
    cache().clear();
}

} // namespace kv::printpreviews
