// The picture control's core: bitmap, handles, files, clipboard and screen capture.
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_resolution.h"
#include "platform/imaging/imaging_ops.h"

#include "platform/system/errors.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/imaging_keep.h"
#include "platform/files/userfile.h"
#include "platform/system/offthread.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace kv {

namespace {

// Live bitmaps by handle. Controls normally live on the user-interface thread; the lock keeps a control
// made by worker code from corrupting the table.
std::unordered_map<qint64, const ImagingBitmap*>& handleRegistry() {
    // Maps each handle to the bitmap that owns it; entries change only under g_handleLock, in
    // replacePages and the destructor.
    static std::unordered_map<qint64, const ImagingBitmap*> registry;
    return registry;
}
std::mutex g_handleLock;
// Each new page set gets a handle one above the last, so a freed number is not handed out again.
qint64 g_nextHandle = 0;

const QImage& nullImage() {
    // A static empty image lets image() return a reference when there are no pages.
    static const QImage none;
    return none;
}

QString suffixOf(const QString& path) {
    return QFileInfo(path).suffix();
}

// Opens a picture file for reading, with the layer's error for each way it can fail. A file that exists
// but cannot be opened (no right to read it, a folder, a FIFO or device) gets its name and the reason in
// `reason`.
int openForReading(const QString& path, QFile& file, QString* reason = nullptr) {
    if (path.trimmed().isEmpty()) return IMG_ERR_INVALID_FILENAME;
    // Existence is checked first; a file that vanishes before the open is still reported as not
    // found.
    if (!QFileInfo::exists(path)) return IMG_ERR_FILE_NOT_FOUND;
    QString why;
    const userfile::Opened opened = userfile::openForReading(file, path, &why);
    if (opened == userfile::Opened::Missing) return IMG_ERR_FILE_NOT_FOUND;
    if (opened != userfile::Opened::Ok) {
        if (reason) *reason = QDir::toNativeSeparators(path) + QStringLiteral(" - ") + why;
        return IMG_ERR_OPEN;
    }
    // An empty file is reported as a bad format without being read.
    if (file.size() == 0) return IMG_ERR_INVALID_FORMAT;
    return IMG_SUCCESS;
}

// The same, throwing the layer's error (with the file and the reason when it could not be opened).
void openOrThrow(const QString& path, QFile& file) {
    QString reason;
    const int err = openForReading(path, file, &reason);
    if (err == IMG_SUCCESS) return;
    if (reason.isEmpty()) throwImagingError(err);
    throw KvError(err, imagingErrorText(err) + QStringLiteral(" - ") + reason, QStringLiteral("Kolvanex Imaging"));
}

} // namespace

ImagingBitmap::ImagingBitmap(QObject* parent) : QObject(parent) {}

ImagingBitmap::~ImagingBitmap() {
    if (m_handle != 0) {
        // Erased under the lock, so setBitmap on another thread never finds a pointer to a
        // destroyed bitmap.
        const std::lock_guard<std::mutex> lock(g_handleLock);
        handleRegistry().erase(m_handle);
    }
    CancelUrl();
}

void ImagingBitmap::replacePages(std::vector<ImagingPage> pages, int active) {
    {
        // The page swap and the registry update share one lock, so setBitmap copying this bitmap's
        // page sees either the old or the new set.
        const std::lock_guard<std::mutex> lock(g_handleLock);
        if (m_handle != 0) handleRegistry().erase(m_handle);
        m_pages = std::move(pages);
        // The index is clamped: active 5 with 3 pages gives 2, and a negative value gives 0.
        m_active = m_pages.empty() ? 0 : std::clamp(active, 0, static_cast<int>(m_pages.size()) - 1);
        // Any replacement takes a fresh handle, so a handle held elsewhere stops naming this
        // bitmap; an empty bitmap has handle 0.
        m_handle = 0;
        if (!m_pages.empty()) {
            m_handle = ++g_nextHandle;
            handleRegistry()[m_handle] = this;
        }
    }
    // Emitted after the lock is released, so slots may call functions that take the lock without
    // deadlocking.
    emit bitmapChanged();
}

void ImagingBitmap::requireBitmap() const {
    settle();
    if (m_pages.empty()) throwImagingError(IMG_ERR_INVALID_BITMAP);
}

void ImagingBitmap::setBitmap(qint64 handle) {
    settle();
    if (handle == 0) {
        replacePages({});
        return;
    }
    // The bitmap's own handle: there is nothing to copy.
    if (handle == m_handle) return;
    ImagingPage copy;
    {
        const std::lock_guard<std::mutex> lock(g_handleLock);
        const auto it = handleRegistry().find(handle);
        // An unknown handle, or a bitmap without pages, is refused; only the active page is
        // copied, so the result has one page.
        if (it == handleRegistry().end() || it->second->m_pages.empty())
            throwImagingError(IMG_ERR_INVALID_BITMAP);
        const ImagingBitmap* src = it->second;
        // QImage shares pixels until either side writes, which keeps the copy cheap and independent.
        copy = src->m_pages[static_cast<size_t>(src->m_active)];
    }
    // Called outside the lock, since replacePages takes the non-recursive lock itself.
    replacePages({std::move(copy)});
}

const QImage& ImagingBitmap::image() const {
    settle();
    return imageIfLoaded();
}

int ImagingBitmap::BitmapWidth() const {
    return image().width();
}
int ImagingBitmap::BitmapHeight() const {
    return image().height();
}
int ImagingBitmap::BitmapBits() const {
    settle();
    return m_pages.empty() ? 0 : m_pages[static_cast<size_t>(m_active)].bits;
}

qint64 ImagingBitmap::BitmapSize() const {
    return imaging::dibSize(BitmapWidth(), BitmapHeight(), BitmapBits());
}

bool ImagingBitmap::IsGrayscale() const {
    // Only the grey formats count; a palette of grey entries does not.
    const QImage::Format f = image().format();
    return f == QImage::Format_Grayscale8 || f == QImage::Format_Grayscale16;
}

qint64 ImagingBitmap::GetColorCount() const {
    requireBitmap();
    return ops::countColors(image());
}

void ImagingBitmap::setImage(const QImage& img, int bits) {
    settle();
    if (img.isNull()) {
        replacePages({});
        return;
    }
    ImagingPage page = imaging::normalize(img);
    // bits 0 keeps the depth normalize chose; any other count must be valid and is converted to.
    if (bits != 0) {
        if (!imaging::validBits(bits)) throwImagingError(IMG_ERR_INVALID_BITS);
        page = imaging::convertBits(page, bits);
    }
    if (page.image.isNull()) throwImagingError(IMG_ERR_NO_MEMORY);
    replacePages({std::move(page)});
}

ImagingPage* ImagingBitmap::editPage() {
    settle();
    return m_pages.empty() ? nullptr : &m_pages[static_cast<size_t>(m_active)];
}

void ImagingBitmap::markChanged() {
    settle();
    emit bitmapChanged();
}

void ImagingBitmap::setPage(ImagingPage page) {
    settle();
    if (page.image.isNull()) {
        replacePages({});
        return;
    }
    // A page without a bit count takes the one normalize gives its image.
    if (page.bits == 0) page.bits = imaging::normalize(page.image).bits;
    replacePages({std::move(page)});
}

ImagingPage ImagingBitmap::currentPage() const {
    settle();
    return m_pages.empty() ? ImagingPage{} : m_pages[static_cast<size_t>(m_active)];
}

void ImagingBitmap::CreateBitmap(int width, int height, int bits) {
    settle();
    if (width <= 0 || height <= 0) throwImagingError(IMG_ERR_INVALID_SIZE);
    if (bits != 0 && !imaging::validBits(bits)) throwImagingError(IMG_ERR_INVALID_BITS);
    // A rough size check before allocating: 4 bytes a pixel, 8 above 32 bits. E.g. 10000×10000 at
    // 24 bits is 400,000,000 against pixelBudget().
    if (qint64(width) * height * (bits > 32 ? 8 : 4) > imaging::pixelBudget())
        throwImagingError(IMG_ERR_NO_MEMORY);
    QImage img;
    switch (bits) {
    // bits 0 makes 8-bit grey and records 8.
    case 0:
        img = QImage(width, height, QImage::Format_Grayscale8);
        bits = 8;
        break;
    case 1:
        img = QImage(width, height, QImage::Format_Mono);
        // Index 0 is black and index 1 white; fill(1) below makes the picture white.
        if (!img.isNull()) img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        break;
    case 4:
    case 8: {
        img = QImage(width, height, QImage::Format_Indexed8);
        if (img.isNull()) break;
        // A fixed palette: the 16 standard colours, then a colour cube and greys for 8 bits.
        QList<QRgb> table = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                             qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                             qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                             qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
        // 16 colours plus a 6×6×6 cube in steps of 51 make 232, then greys 10, 20 … 240 fill the
        // table to 256. A 4-bit picture keeps the 16 colours in an 8-bit image.
        if (bits == 8) {
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 6; ++g)
                    for (int b = 0; b < 6; ++b)
                        table.push_back(qRgb(r * 51, g * 51, b * 51));
            for (int i = 1; table.size() < 256; ++i)
                table.push_back(qRgb(i * 10, i * 10, i * 10));
        }
        img.setColorTable(table);
        break;
    }
    case 16:
        img = QImage(width, height, QImage::Format_RGB555);
        break;
    case 32:
        img = QImage(width, height, QImage::Format_ARGB32);
        break;
    case 48:
        img = QImage(width, height, QImage::Format_RGBX64);
        break;
    case 64:
        img = QImage(width, height, QImage::Format_RGBA64);
        break;
    // Any other count, such as 24, uses RGB32 and is recorded as given.
    default:
        img = QImage(width, height, QImage::Format_RGB32);
        break;
    }
    if (img.isNull()) throwImagingError(IMG_ERR_NO_MEMORY);
    if (img.format() == QImage::Format_Mono) {
        img.fill(1);
    } else if (img.format() == QImage::Format_Indexed8) {
        // Index 15 is white in both palettes.
        img.fill(15);
    } else {
        img.fill(Qt::white);
    }
    // 96 dots per inch in dots per metre: 96 / 0.0254 ≈ 3779.5, rounded to 3780.
    img.setDotsPerMeterX(qRound(96 / 0.0254));
    img.setDotsPerMeterY(qRound(96 / 0.0254));
    replacePages({{img, bits}});
}

void ImagingBitmap::setActivePage(int index) {
    settle();
    if (index < 0 || index >= PageCount()) throwImagingError(IMG_ERR_INVALID_PARAMETER);
    // The same page emits no signal.
    if (index == m_active) return;
    m_active = index;
    emit bitmapChanged();
}

void ImagingBitmap::fillInfoFromPages(int format, int totalPages, int page, qint64 diskSize, int xres,
                                      int yres) {
    InfoFormat = format;
    // Size and depth come from the page now loaded, not from the file header as in GetFileInfo.
    InfoWidth = BitmapWidth();
    InfoHeight = BitmapHeight();
    InfoBits = BitmapBits();
    InfoPage = page;
    InfoTotalPages = totalPages;
    InfoSizeDisk = diskSize;
    InfoSizeMem = BitmapSize();
    InfoXRes = xres;
    InfoYRes = yres;
}

namespace imaging {

Depth fileDepth(const QString& path, int page) {
    Depth d;
    try {
        ImagingBitmap probe;
        // Pages count from 1, so a page of 0 or less asks for the first.
        probe.GetFileInfo(path, std::max(page, 1));
        d.bits = probe.InfoBits;
        // 16 bits of a PNG or a TIFF may be grey of 16 bits a sample; their readers say which.
        QFile file;
        if (d.bits == 16 && (probe.InfoFormat == 75 || probe.InfoFormat == 3) &&
            userfile::openForReading(file, path) == userfile::Opened::Ok) {
            QImageReader reader(&file, probe.InfoFormat == 75 ? "png" : "tiff");
            reader.setAutoDetectImageFormat(false);
            // The reader counts images from 0.
            if (page > 1) reader.jumpToImage(page - 1);
            d.grey = reader.imageFormat() == QImage::Format_Grayscale16;
        }
    } catch (...) {
        // Any failure, an unreadable file included, gives a default Depth.
        return {};
    }
    return d;
}

} // namespace imaging

void ImagingBitmap::Load(const QString& path, int bits, int page, int pages) {
    QFile file;
    // Open errors are raised before the pending load is dropped, so a bad path leaves a running
    // background load in place.
    openOrThrow(path, file);
    // A load still on its way is replaced by this one.
    dropPendingLoad();
    // Every Load and LoadInBackground bumps the generation; a result applies only while its
    // generation is still current.
    const quint64 generation = ++m_loadGeneration;
    const QPointer<ImagingBitmap> self(this);
    imaging::Decoded d = imaging::decode(file, suffixOf(path), page, pages, bits);
    // A decode in the helper lets the events run: the control may be gone by now, or a later load may
    // have replaced the picture (the later one wins).
    if (!self) throwImagingError(IMG_ERR_GENERAL);
    // A newer load took over; this one ends quietly, without an error.
    if (generation != m_loadGeneration) return;
    if (d.error != 0) throwImagingError(d.error);
    const qint64 disk = file.size();
    replacePages(std::move(d.pages));
    // Filled after replacePages, so the Info fields read the new active page.
    fillInfoFromPages(d.format, d.totalPages, page, disk, d.xres, d.yres);
}

// ------------------------------------------------------------------------------ loading in the background

namespace {

struct BackgroundResult {
    imaging::Decoded decoded;
    qint64 diskSize = 0;
};

std::function<void()>& backgroundHook() {
    // Runs at the start of each background worker; it is copied when a load starts, so a later
    // setBackgroundLoadHook does not affect a running load.
    static std::function<void()> hook;
    return hook;
}

} // namespace

struct ImagingBitmap::PendingLoad {
    QFuture<BackgroundResult> future;
    quint64 generation = 0;
    int page = 1;
};

void ImagingBitmap::setBackgroundLoadHook(std::function<void()> hook) {
    backgroundHook() = std::move(hook);
}

void ImagingBitmap::LoadInBackground(const QString& path, int bits, int page) {
    {
        // Opened here only to raise the usual errors at once; the file closes at the brace and the
        // worker opens it again.
        QFile file;
        openOrThrow(path, file);
    }
    dropPendingLoad();
    const quint64 generation = ++m_loadGeneration;
    // Pages are cleared at once: until the result is taken the bitmap has none and handle 0.
    replacePages({});
    m_loadError = 0;
    const std::function<void()> hook = backgroundHook();
    // The worker opens the file itself and touches nothing of this object.
    QFuture<BackgroundResult> future = QtConcurrent::run(windowWorkPool(), [path, bits, page, hook] {
        BackgroundResult r;
        // Every exception becomes an error code inside the worker, so result() always hands back a
        // value.
        try {
            if (hook) hook();
            QFile file;
            // The file may have gone or changed since the first check.
            if (const int err = openForReading(path, file)) {
                r.decoded.error = err;
                return r;
            }
            r.decoded = imaging::decode(file, suffixOf(path), page, 1, bits);
            r.diskSize = file.size();
        } catch (const std::bad_alloc&) {
            r.decoded = {};
            r.decoded.error = IMG_ERR_NO_MEMORY;
        } catch (...) {
            r.decoded = {};
            r.decoded.error = IMG_ERR_GENERAL;
        }
        return r;
    });
    // Dropping m_pending does not stop the worker; its result is discarded because the generation
    // check below then fails.
    m_pending = std::make_unique<PendingLoad>(PendingLoad{future, generation, page});
    // Taken on this object's thread once it is there, unless something needed it earlier.
    future.then(this, [this, generation](QFuture<BackgroundResult>) {
        if (m_pending && m_pending->generation == generation) takeLoad();
    });
}

int ImagingBitmap::takeLoad() {
    // With nothing pending, it returns the last load's error: 0 after a success.
    if (!m_pending) return m_loadError;
    // Taken off first: whatever the notices below call finds the load over.
    const std::unique_ptr<PendingLoad> load = std::move(m_pending);
    // Blocks until the worker finishes; this is how waitForLoad waits.
    BackgroundResult r = load->future.result();
    // On error the pages stay empty, as they were cleared when the load began.
    m_loadError = r.decoded.error;
    if (r.decoded.error == 0) {
        replacePages(std::move(r.decoded.pages));
        fillInfoFromPages(r.decoded.format, r.decoded.totalPages, load->page, r.diskSize, r.decoded.xres,
                          r.decoded.yres);
    }
    // Sent for success and failure alike.
    emit loadArrived(m_loadError);
    return m_loadError;
}

void ImagingBitmap::dropPendingLoad() {
    m_pending.reset();
}

int ImagingBitmap::waitForLoad() const {
    // Lets const accessors complete a load, which replaces pages.
    return const_cast<ImagingBitmap*>(this)->takeLoad();
}

const QImage& ImagingBitmap::imageIfLoaded() const {
    // Returns whatever page is there now, a null image while a load is pending.
    return m_pages.empty() ? nullImage() : m_pages[static_cast<size_t>(m_active)].image;
}

void ImagingBitmap::GetFileInfo(const QString& path, int page) {
    QFile file;
    openOrThrow(path, file);
    const QPointer<ImagingBitmap> self(this);
    const imaging::Info info = imaging::ping(file, suffixOf(path), page);
    // A ping in the helper lets events run as a decode does; a destroyed control raises a general
    // error before any field is written.
    if (!self) throwImagingError(IMG_ERR_GENERAL);
    if (info.error != 0) throwImagingError(info.error);
    // The Info fields are written only after every check passes, so a failure leaves the previous
    // values.
    InfoFormat = info.format;
    InfoWidth = info.width;
    InfoHeight = info.height;
    InfoBits = info.bits;
    InfoPage = page;
    InfoTotalPages = info.totalPages;
    InfoSizeDisk = file.size();
    InfoSizeMem = imaging::dibSize(info.width, info.height, info.bits);
    InfoXRes = info.xres;
    InfoYRes = info.yres;
}

int ImagingBitmap::Save(const QString& path, int format, int bits, int qfactor, bool multiPage) {
    return Save(path, format, bits, qfactor, multiPage, imaging::PhotoMetadata());
}

int ImagingBitmap::Save(const QString& path, int format, int bits, int qfactor, bool multiPage,
                        const imaging::PhotoMetadata& metadata) {
    settle();
    // Save reports problems as returned codes, unlike Load, which throws.
    if (m_pages.empty()) return IMG_ERR_INVALID_BITMAP;
    if (path.trimmed().isEmpty() || QFileInfo(path).isDir()) return IMG_ERR_INVALID_FILENAME;
    std::vector<ImagingPage> pages;
    const imaging::FormatSpec* spec = imaging::formatSpec(format);
    // All pages only when asked and the format allows it; otherwise, or for an unknown format, the
    // active page alone.
    if (multiPage && spec && spec->multiPage) {
        pages = m_pages;
    } else {
        pages.push_back(m_pages[static_cast<size_t>(m_active)]);
    }
    return imaging::encodeToFile(pages, format, bits, qfactor, multiPage, path, 0, metadata);
}

void ImagingBitmap::Copy() const {
    requireBitmap();
    // The picture on the clipboard is the program's no more: without the mark of a file that stated no
    // resolution (Qt would write it into the PNG it offers).
    const QImage& picture = image();
    QGuiApplication::clipboard()->setImage(imaging::statesNoResolution(picture)
                                               ? imaging::withoutMark(picture).copy()
                                               : picture);
}

bool ImagingBitmap::clipboardHasPicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

void ImagingBitmap::Paste() {
    settle();
    QImage img = QGuiApplication::clipboard()->image();
    // A clipboard without a picture raises the invalid-bitmap error.
    if (img.isNull()) throwImagingError(IMG_ERR_INVALID_BITMAP);
    // A pasted picture is a new one, whatever texts another program's PNG gave it.
    imaging::markNoResolution(img, false);
    setImage(img);
}

int ImagingBitmap::CaptureScreen(int left, int top, int width, int height) {
    settle();
    if (width <= 0 || height <= 0) return IMG_ERR_INVALID_SIZE;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return IMG_ERR_GENERAL;
    // Window 0 grabs that rectangle of the whole screen.
    const QPixmap shot = screen->grabWindow(0, left, top, width, height);
    if (shot.isNull()) return IMG_ERR_GENERAL;
    QImage img = shot.toImage().convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return IMG_ERR_NO_MEMORY;
    // The capture is held as RGB32 but recorded as 24 bits.
    replacePages({{img, 24}});
    return IMG_SUCCESS;
}

} // namespace kv
