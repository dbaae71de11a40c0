// Thumbnails of a folder: the extensions a pattern names, the walk, one thumbnail from a file, the walker
// over a worker pool and the grid's items.
#include "browse/thumbnails.h"

#include "platform/imaging/imagescale.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/imaging_keep.h"
#include "platform/imaging/photometa.h"
#include "platform/files/userfile.h"
#include "core/filetypes.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>

namespace kv {

namespace browse {

QList<int> thumbnailExtensions(const QString& pattern) {
    const QStringList& table = fileExtensionTable();
    std::array<bool, EXT_PICTURE_LAST + 1> named{};
    for (const QString& item : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString ext = item.trimmed();
        if (ext.startsWith(QLatin1String("*."))) ext = ext.mid(2);
        ext = ext.trimmed().toUpper();
        for (int i = EXT_PICTURE_FIRST; i <= EXT_PICTURE_LAST && i < table.size(); ++i)
            if (table[i] == ext) named[static_cast<size_t>(i)] = true;
    }
    QList<int> out;
    for (int i = EXT_PICTURE_FIRST; i <= EXT_PICTURE_LAST; ++i)
        if (named[static_cast<size_t>(i)]) out << i;
    return out;
}

QStringList thumbnailWalkFiles(const QString& folder, const QStringList& extensions) {
    if (folder.isEmpty() || extensions.isEmpty()) return {};
    QHash<QString, QStringList> byExt;
    for (const QString& e : extensions)
        byExt.insert(e.toUpper(), {});
    const QDir dir(folder);
    // Without QDir::Hidden the dot files stay out, as in the file list.
    const QStringList names = dir.entryList(QDir::Files, QDir::NoSort);
    for (const QString& name : names) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0) continue;
        const auto it = byExt.find(name.mid(dot + 1).toUpper());
        if (it != byExt.end()) it->append(name);
    }
    // The order the file list shows: numbers by value, case ignored.
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList files;
    QSet<QString> done;
    for (const QString& e : extensions) {
        const QString ext = e.toUpper();
        if (done.contains(ext)) continue;
        done.insert(ext);
        QStringList& list = byExt[ext];
        std::sort(list.begin(), list.end(), [&](const QString& a, const QString& b) {
            const int c = collator.compare(a, b);
            return c != 0 ? c < 0 : a < b;
        });
        for (const QString& name : list)
            files << dir.filePath(name);
    }
    return files;
}

int thumbnailEdge(double cell) {
    // nearbyint rounds halves to even in the default rounding mode.
    const double edge = std::nearbyint(cell - 0.09 * cell);
    return static_cast<int>(std::clamp(edge, 1.0, 32767.0));
}

QSize fitThumbnail(QSize picture, QSize box) {
    if (picture.isEmpty() || box.isEmpty()) return picture;
    if (picture.width() <= box.width() && picture.height() <= box.height()) return picture;
    const double f = std::min(double(box.width()) / picture.width(), double(box.height()) / picture.height());
    return {std::max(1, int(std::lround(picture.width() * f))),
            std::max(1, int(std::lround(picture.height() * f)))};
}

QSize coverThumbnail(QSize picture, QSize box) {
    if (picture.isEmpty() || box.isEmpty()) return box;
    const double f = std::max(double(box.width()) / picture.width(), double(box.height()) / picture.height());
    return {std::max(box.width(), int(std::lround(picture.width() * f))),
            std::max(box.height(), int(std::lround(picture.height() * f)))};
}

namespace {

// Megabytes that whole-picture decodes may hold at once, over all workers. A JPEG decoded at thumbnail
// size needs none of it; a big PNG, TIFF or PSD decoded whole waits here until others are done, so a
// folder of big pictures never holds more than this in pixels.
struct DecodeBudget {
    const int total = static_cast<int>(std::clamp<qint64>(imaging::pixelBudget() / 4 >> 20, 256, 2048));
    QSemaphore units{total};
};

DecodeBudget& fullDecodeBudget() {
    static DecodeBudget budget;
    return budget;
}

class BudgetHold {
  public:
    explicit BudgetHold(qint64 bytes) {
        DecodeBudget& b = fullDecodeBudget();
        m_units = static_cast<int>(std::clamp<qint64>((bytes + (1 << 20) - 1) >> 20, 1, b.total));
        b.units.acquire(m_units);
    }
    ~BudgetHold() { fullDecodeBudget().units.release(m_units); }
    BudgetHold(const BudgetHold&) = delete;
    BudgetHold& operator=(const BudgetHold&) = delete;

  private:
    int m_units;
};

// The file's bytes, read into a buffer each worker keeps for the next file (no page faults on a fresh
// allocation per picture). A map of the file would spare the copy but dies on a file cut short meanwhile.
bool readWhole(QFile& file, qint64 size, QByteArray& buffer) {
    buffer.resize(size);
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(buffer.data() + done, size - done);
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

QByteArray& workerBuffer() {
    thread_local QByteArray buffer;
    return buffer;
}

// The buffer gives back its memory after a big file.
void releaseBigBuffer() {
    QByteArray& b = workerBuffer();
    if (b.capacity() > (qint64(64) << 20)) b = QByteArray();
}

// The thumbnail at the grid's colour depth. A picture with transparency is laid on white first when the
// depth keeps no alpha.
QImage toDepth(QImage img, int bits) {
    if (bits >= 32) return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (img.hasAlphaChannel()) {
        QImage flat(img.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, img);
        p.end();
        img = flat;
    }
    if (bits >= 24 || bits <= 0) return img.convertToFormat(QImage::Format_RGB32);
    if (bits >= 16) return img.convertToFormat(QImage::Format_RGB555);
    const int layerBits = bits >= 5 ? 8 : bits >= 2 ? 4 : 1;
    const ImagingPage page = imaging::convertBits(imaging::normalize(img), layerBits);
    return page.image.isNull() ? img.convertToFormat(QImage::Format_RGB32) : page.image;
}

// The picture reduced to the thumbnail's size. A big picture of few bits is first thinned to four times
// the thumbnail without leaving its depth, so the smooth pass never converts billions of pixels to 32 bits.
QImage reduceForThumbnail(QImage img, QSize box, bool cover) {
    const QSize target = cover ? coverThumbnail(img.size(), box) : fitThumbnail(img.size(), box);
    if (target == img.size()) return img;
    const QSize near(std::min(img.width(), target.width() * 4), std::min(img.height(), target.height() * 4));
    if (img.depth() < 32 && qint64(img.width()) * img.height() > 16'000'000 && near != img.size()) {
        img = img.scaled(near, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (img.isNull()) return img;
    }
    return imaging::smoothScaled(img, target);
}

// The middle of a picture at the box's size (the picture covers the box).
QImage cutCentre(const QImage& img, QSize box) {
    if (img.size() == box) return img;
    const QRect r((img.width() - box.width()) / 2, (img.height() - box.height()) / 2, box.width(), box.height());
    return img.copy(r);
}

} // namespace

ThumbnailSource decodeThumbnailSource(const QString& path, const std::function<QSize(QSize)>& targetFor) {
    imaging::initCodecs();
    ThumbnailSource r;
    QFile file;
    if (const userfile::Opened o = userfile::openForReading(file, path); o != userfile::Opened::Ok) {
        r.status = o == userfile::Opened::Missing ? IMG_ERR_FILE_NOT_FOUND : IMG_ERR_OPEN;
        return r;
    }
    const qint64 size = file.size();
    if (size <= 0) {
        r.status = IMG_ERR_INVALID_FORMAT;
        return r;
    }
    if (size > imaging::pixelBudget()) {
        r.status = IMG_ERR_NO_MEMORY;
        return r;
    }
    QByteArray& bytes = workerBuffer();
    const bool read = readWhole(file, size, bytes);
    file.close();
    if (!read) {
        r.status = IMG_ERR_READ;
        return r;
    }
    struct Release {
        ~Release() { releaseBigBuffer(); }
    } release;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const QString suffix = QFileInfo(path).suffix();
    const imaging::Sniffed s = imaging::sniff(
        QByteArray::fromRawData(bytes.constData(), std::min<qint64>(size, 4096)), size, suffix);
    if (!s.supported) {
        r.status = IMG_ERR_INVALID_FORMAT;
        return r;
    }

    QImage img;
    // GIF is read by Qt's own reader here: the first frame is all a thumbnail shows.
    // Run-length and other compressed BMPs go through the layer's own road (its RLE reader fills every
    // pixel; the compressions it refuses are refused here too).
    const QByteArray head = QByteArray::fromRawData(bytes.constData(), std::min<qint64>(size, 4096));
    const bool bmpOwnRoad = s.coder == "bmp" && (imaging::bmpUsesRle(head) || imaging::bmpRefused(head));
    const bool inProcess = (!imaging::runsOutOfProcess(s) || s.coder == "GIF") && !bmpOwnRoad;
    if (inProcess) {
        const QByteArray coder = s.coder == "GIF" ? QByteArray("gif") : s.coder;
        if (coder == "bmp" && (r.status = imaging::bmpCheck(device)) != 0) return r;
        QImageReader reader(&device, coder);
        if (!coder.isEmpty()) reader.setAutoDetectImageFormat(false);
        // A photo is shown as the camera was held; the decoder scales in the file's own orientation.
        const bool ownTurn = imaging::turnedByMetadata(coder);
        const int orientation = ownTurn ? imaging::photoOrientation(device) : 1;
        reader.setAutoTransform(!ownTurn);
        const bool turned = ownTurn ? orientation >= 5 : bool(reader.transformation() & QImageIOHandler::TransformationRotate90);
        const QSize full = ownTurn ? imaging::turnedSize(reader.size(), orientation) : imaging::orientedSize(reader);
        const QSize target = full.isValid() ? targetFor(full) : QSize();
        // JPEG decodes straight at the thumbnail's size; the others decode the whole picture, charged
        // at what decoding and converting it holds, against the budget.
        // Only JPEG's reader truly decodes less (DCT scaling); Qt's PNG reader, for one, decodes the
        // whole picture and scales it afterwards.
        const bool scaledRead = coder == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize);
        std::optional<BudgetHold> hold;
        if (!scaledRead) {
            const int decodedBits = imaging::declaredBits(reader);
            const qint64 charge = full.isValid() ? imaging::pageCharge(full.width(), full.height(), decodedBits)
                                                 : size * 4;
            // No reduced read here: a picture over the budget gets no thumbnail.
            if (charge > imaging::pixelBudget()) {
                r.status = IMG_ERR_NO_MEMORY;
                return r;
            }
            hold.emplace(charge);
        } else if (full.isValid() && target.isValid() && target != full) {
            // Qt's reader decodes at the smallest DCT scale (n/8) at or above the target and smooths the
            // rest of the way.
            reader.setScaledSize(turned ? target.transposed() : target);
        }
        r.full = full;
        r.format = s.format;
        if (!reader.read(&img) || img.isNull()) {
            r.status = imaging::readerError(reader, full.isValid());
            return r;
        }
        if (ownTurn) img = imaging::turnedAsHeld(img, orientation);
    } else {
        // The helper decodes; its memory is bounded by its own limits.
        imaging::Decoded d = imaging::decode(device, suffix, 1, 1, 0);
        if (d.error != 0 || d.pages.empty() || d.pages.front().image.isNull()) {
            r.status = d.error != 0 ? d.error : IMG_ERR_READ;
            return r;
        }
        r.full = d.pages.front().image.size();
        r.format = d.format != 0 ? d.format : s.format;
        r.bits = d.pages.front().bits;
        img = std::move(d.pages.front().image);
    }
    r.image = std::move(img);
    return r;
}

ThumbnailResult makeThumbnail(const QString& path, QSize box, int bits, bool cover) {
    ThumbnailResult r;
    ThumbnailSource src = decodeThumbnailSource(path, [box, cover](QSize full) {
        return cover ? coverThumbnail(full, box) : fitThumbnail(full, box);
    });
    if (src.status != 0) {
        r.status = src.status;
        return r;
    }
    QImage img = reduceForThumbnail(std::move(src.image), box, cover);
    if (!img.isNull() && cover) img = cutCentre(img, box);
    if (img.isNull()) {
        r.status = IMG_ERR_NO_MEMORY;
        return r;
    }
    r.image = toDepth(std::move(img), bits);
    if (r.image.isNull()) r.status = IMG_ERR_NO_MEMORY;
    return r;
}

} // namespace browse

// ------------------------------------------------------------------------------------------ walker

namespace {

// What the workers of one walk share with the walking thread. The workers hold it by value, so a late
// worker never touches the walker.
struct WalkState {
    explicit WalkState(qsizetype n) : results(static_cast<size_t>(n)) {}
    QMutex mutex;
    std::vector<std::optional<browse::ThumbnailResult>> results;
    std::atomic<bool> cancel{false};
    std::atomic<int> running{0};
    QAbstractEventDispatcher* dispatcher = nullptr;
};

} // namespace

ThumbnailWalker::ThumbnailWalker(QObject* parent) : QObject(parent), m_pool(new QThreadPool(this)) {
    m_pool->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

ThumbnailWalker::~ThumbnailWalker() {
    m_pool->waitForDone();
}

void ThumbnailWalker::setThreadCount(int count) {
    m_pool->setMaxThreadCount(std::max(1, count));
}

int ThumbnailWalker::threadCount() const {
    return m_pool->maxThreadCount();
}

int ThumbnailWalker::windowSize() const {
    // Enough ahead of the grid to keep every worker busy while one slow picture holds the order up.
    return threadCount() * 4;
}

int ThumbnailWalker::Walk(const QString& folder) {
    if (m_walking) return 0;
    m_walking = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_walking};

    const QStringList files = browse::thumbnailWalkFiles(folder, FileMask);
    if (files.isEmpty()) return 0;
    const QSize box(std::max(1, ThumbWidth), std::max(1, ThumbHeight));
    const int bits = BitsPerPixel;
    const bool cover = Cover;
    std::vector<browse::ThumbnailResult> results(static_cast<size_t>(files.size()));
    return WalkList(
        files.size(),
        [&results, &files, box, bits, cover](qsizetype i) {
            results[static_cast<size_t>(i)] = browse::makeThumbnail(files[i], box, bits, cover);
        },
        [&](qsizetype i) {
            browse::ThumbnailResult r = std::move(results[static_cast<size_t>(i)]);
            ContinueWalk = true;
            emit Thumbnail(r.image, files[i], r.status);
            return ContinueWalk;
        },
        [this] { return m_stopCheck && m_stopCheck(); });
}

int ThumbnailWalker::WalkList(qsizetype total, const std::function<void(qsizetype)>& work,
                              const std::function<bool(qsizetype)>& deliver, const std::function<bool()>& stop) {
    if (total <= 0) return 0;
    const auto state = std::make_shared<WalkState>(total);
    state->dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    const QEventLoop::ProcessEventsFlags held =
        HoldInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
    const qsizetype window = windowSize();
    qsizetype next = 0, submitted = 0;
    // The work runs on workers that may outlive a walk ended early: they look at the shared cancel flag
    // first and touch the caller's data only while the walk waits for them below.
    auto submit = [&] {
        while (submitted < total && submitted - next < window) {
            const qsizetype i = submitted++;
            state->running.fetch_add(1);
            m_pool->start([state, i, &work] {
                if (!state->cancel.load()) work(i);
                {
                    QMutexLocker lock(&state->mutex);
                    state->results[static_cast<size_t>(i)] = browse::ThumbnailResult{};
                }
                state->running.fetch_sub(1);
                if (state->dispatcher) state->dispatcher->wakeUp();
            });
        }
    };
    // Waiting returns when a worker finishes or input arrives; the beat bounds it should a wake-up be lost.
    QTimer beat;
    beat.start(20);
    auto stopped = [&stop] { return stop && stop(); };

    // However the walk ends (an exception out of an event or a delivery included), it waits for its workers
    // before the caller's data goes away.
    struct Drain {
        const std::shared_ptr<WalkState>& state;
        QEventLoop::ProcessEventsFlags held;
        ~Drain() {
            state->cancel.store(true);
            while (state->running.load() > 0)
                QCoreApplication::processEvents(held | QEventLoop::WaitForMoreEvents);
        }
    } drain{state, held};
    int raised = 0;
    submit();
    QCoreApplication::processEvents(held);
    while (next < total && !stopped()) {
        bool ready = false;
        {
            QMutexLocker lock(&state->mutex);
            ready = state->results[static_cast<size_t>(next)].has_value();
        }
        if (!ready) {
            QCoreApplication::processEvents(held | QEventLoop::WaitForMoreEvents);
            continue;
        }
        const qsizetype i = next++;
        submit();
        ++raised;
        if (!deliver(i)) break;
    }
    // The run ends within one picture per worker: pictures not begun are dropped (Drain).
    return raised;
}

// ------------------------------------------------------------------------------------------ grid items

int ThumbnailGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ThumbnailGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const Item& item = m_items[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return item.text;
    case PathRole:
        return item.stored;
    case ImageRole:
        return item.bitmap;
    default:
        return {};
    }
}

void ThumbnailGridModel::insert(int position, const QImage& bitmap, const QString& text,
                                const QString& stored) {
    const int at = std::clamp(position, 0, count());
    beginInsertRows(QModelIndex(), at, at);
    m_items.insert(m_items.begin() + at, Item{bitmap, text, stored});
    endInsertRows();
}

void ThumbnailGridModel::clear() {
    if (m_items.empty()) return;
    beginResetModel();
    m_items.clear();
    endResetModel();
}

QString ThumbnailGridModel::text(int index) const {
    return index >= 0 && index < count() ? m_items[static_cast<size_t>(index)].text : QString();
}

QString ThumbnailGridModel::stored(int index) const {
    return index >= 0 && index < count() ? m_items[static_cast<size_t>(index)].stored : QString();
}

QImage ThumbnailGridModel::bitmap(int index) const {
    return index >= 0 && index < count() ? m_items[static_cast<size_t>(index)].bitmap : QImage();
}

} // namespace kv
