// The picture control's core: one bitmap (with the further pages of a multi-page load), files in and out,
// clipboard, screen capture and loading an internet address in the background. No window here; the
// display widget (platform/view/imageview.h) shows an ImagingBitmap.
#pragma once

#include "platform/imaging/photometa.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace kv {

// Error numbers of the imaging layer. Their texts: imagingErrorText.
enum ImagingError : int {
    IMG_SUCCESS = 0,
    IMG_ERR_GENERAL = 20000,
    IMG_ERR_NO_MEMORY = 20001,
    IMG_ERR_INVALID_BITMAP = 20002,
    IMG_ERR_WRITE = 20005,
    IMG_ERR_READ = 20007,
    IMG_ERR_INVALID_FILENAME = 20008,
    IMG_ERR_INVALID_FORMAT = 20009,
    IMG_ERR_FILE_NOT_FOUND = 20010,
    IMG_ERR_INVALID_SIZE = 20011,
    IMG_ERR_INVALID_PARAMETER = 20013,
    IMG_ERR_OPEN = 20014,
    IMG_ERR_INVALID_BITS = 20027,
    IMG_ERR_LZW = 20146,
    IMG_ERR_DIALOG_CANCEL = 20150,
};

// The description of an imaging error number ("" for numbers the layer does not know).
QString imagingErrorText(int number);
// Throws KvError with the number, its description and the layer as its source.
[[noreturn]] void throwImagingError(int number);

// Page count of Load: every page (or frame) from the given page on.
inline constexpr int ALL_PAGES = -1;

// Load states of a background load from an internet address.
enum ReadyStates : int { READY_UNINITIALIZED = 0, READY_LOADING = 1, READY_LOADED = 2, READY_COMPLETE = 4 };

// One page of a picture: the pixels and the bits per pixel it stands for (an Indexed8 image holds a
// 4-bit or an 8-bit picture).
struct ImagingPage {
    QImage image;
    int bits = 0;
    int delayMs = 0; // how long an animation's frame shows (0: not an animation frame)
};

class ImagingBitmap : public QObject {
    Q_OBJECT
  public:
    explicit ImagingBitmap(QObject* parent = nullptr);
    ~ImagingBitmap() override;

    // --- The bitmap ---
    // Handle of the bitmap, 0 when there is none. A handle names one bitmap; it changes whenever the
    // bitmap is replaced.
    qint64 Bitmap() const {
        settle();
        return m_handle;
    }
    // Assigning another control's handle gives an independent copy of its bitmap; 0 frees the bitmap.
    // An unknown handle raises 20002.
    void setBitmap(qint64 handle);
    bool hasBitmap() const {
        settle();
        return m_handle != 0;
    }

    int BitmapWidth() const;
    int BitmapHeight() const;
    // 1, 4, 8, 16, 24, 32, or 48 and 64 (16 bits a sample); 0 without a bitmap.
    int BitmapBits() const;
    // Bytes of the bitmap as a device-independent bitmap (rows padded to 4 bytes).
    qint64 BitmapSize() const;
    bool IsGrayscale() const;
    // Number of distinct colours of the bitmap (raises 20002 without one).
    qint64 GetColorCount() const;

    const QImage& image() const;
    // Replaces the bitmap (one page). bits 0 takes the depth from the image's format.
    void setImage(const QImage& image, int bits = 0);
    // Tells the display that the pixels changed in place.
    void markChanged();
    // The active page to change in place (null without a bitmap); markChanged() afterwards.
    ImagingPage* editPage();
    // Replaces the bitmap by one page exactly as given (format, palette and depth kept); a null image
    // frees it.
    void setPage(ImagingPage page);
    // The active page (an empty page without a bitmap).
    ImagingPage currentPage() const;

    // A blank (white) bitmap. bits 1, 4, 8, 16, 24, 32, 48 or 64; 0 gives 8-bit grey.
    void CreateBitmap(int width, int height, int bits);

    // Pages held after a multi-page load; the bitmap is the active page.
    int PageCount() const {
        settle();
        return static_cast<int>(m_pages.size());
    }
    int ActivePage() const {
        settle();
        return m_active;
    }
    void setActivePage(int index);
    const ImagingPage& page(int index) const {
        settle();
        return m_pages.at(static_cast<size_t>(index));
    }

    // --- Files ---
    // Loads a picture file. bits 0 keeps the file's depth; page counts from 1; pages is 1 or ALL_PAGES.
    // Raises the layer's errors. The format is taken from the file's bytes, never from its name. Risky
    // decoders run in the decoder helper; on the window's thread the events run while it works.
    void Load(const QString& path, int bits = 0, int page = 1, int pages = 1);
    // Starts loading one page of a picture file on a worker thread and returns at once; a missing, unreadable
    // or empty file raises here as it does in Load. Until the picture arrives the bitmap holds none, and every
    // member that reads or changes the bitmap waits for it first, so nothing ever works on a state between
    // two pictures. Load and LoadUrl replace a load still on its way. loadArrived follows in every case.
    void LoadInBackground(const QString& path, int bits = 0, int page = 1);
    bool loadPending() const { return m_pending != nullptr; }
    // Waits for a load in the background and takes its picture; its error number (0: none; also without one).
    int waitForLoad() const;
    // The picture without waiting for a load in the background (null while one runs), for the display.
    const QImage& imageIfLoaded() const;
    // For tests: runs on the worker thread before a load in the background decodes.
    static void setBackgroundLoadHook(std::function<void()> hook);
    // Reads the Info values of one page without decoding the pixels; raises the layer's errors.
    void GetFileInfo(const QString& path, int page = 1);
    // Writes the bitmap (every page held when multiPage is set). format is a file-format number; bits 0
    // keeps the bitmap's depth; qfactor 0..99 (lower is better). Result 0 when written, else the error
    // number; the old file survives a failure.
    int Save(const QString& path, int format, int bits, int qfactor, bool multiPage);
    // The same with a photo's metadata laid into a JPEG, PNG or TIFF written, made true of it.
    int Save(const QString& path, int format, int bits, int qfactor, bool multiPage,
             const imaging::PhotoMetadata& metadata);

    // File information of the last GetFileInfo or Load.
    int InfoFormat = 0;
    int InfoWidth = 0;
    int InfoHeight = 0;
    int InfoBits = 0;
    int InfoPage = 0;
    int InfoTotalPages = 0;
    qint64 InfoSizeDisk = 0;
    qint64 InfoSizeMem = 0;
    int InfoXRes = 0;
    int InfoYRes = 0;

    // --- Clipboard and screen ---
    void Copy() const; // the bitmap to the clipboard; 20002 without one
    void Paste();      // the clipboard's picture becomes the bitmap; 20002 when it holds none
    static bool clipboardHasPicture();
    // Copies a rectangle of the screen (pixels) into the bitmap. Result 0, or the error number.
    int CaptureScreen(int left, int top, int width, int height);

    // --- Internet addresses ---
    // Starts loading an http or https address in the background; other addresses raise 20008. Every
    // notice arrives later through the event loop, never inside this call.
    void LoadUrl(const QString& address);
    void CancelUrl();
    int ReadyState() const { return m_readyState; }
    // Error number of the last failed background load (0 when it did not fail).
    int UrlError() const { return m_urlError; }
    // Time allowed for a whole transfer (45 seconds unless a caller or a test sets another).
    void setUrlTimeout(std::chrono::milliseconds t) { m_urlTimeout = t; }
    // Largest download accepted, in bytes.
    void setUrlSizeCap(qint64 bytes) { m_urlSizeCap = bytes; }

  signals:
    void ReadyStateChange(int state);
    void PaintNotify(int pass, int kind);
    // The bitmap was replaced or changed (the display drops its cached copies).
    void bitmapChanged();
    // A load in the background ended: 0 when its picture is in the bitmap, else the error number.
    void loadArrived(int error);

  private:
    struct PendingLoad;
    // Takes the picture of a load in the background, waiting for it; the error number.
    int takeLoad();
    // Forgets a load still on its way (a later load replaces it).
    void dropPendingLoad();
    void settle() const {
        if (m_pending) const_cast<ImagingBitmap*>(this)->takeLoad();
    }
    void replacePages(std::vector<ImagingPage> pages, int active = 0);
    void fillInfoFromPages(int format, int totalPages, int page, qint64 diskSize, int xres, int yres);
    void requireBitmap() const;
    void postReadyState(int state, quint64 generation);
    void urlFinished(quint64 generation);
    void urlFailed(int error, quint64 generation);
    void urlDecoded(quint64 generation, int error, std::vector<ImagingPage> pages, int format, int xres,
                    int yres, qint64 size);

    std::vector<ImagingPage> m_pages;
    int m_active = 0;
    qint64 m_handle = 0;
    quint64 m_loadGeneration = 0;
    std::unique_ptr<PendingLoad> m_pending;
    int m_loadError = 0;

    QNetworkAccessManager* m_nam = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_urlTimer = nullptr;
    QString m_urlSuffix;
    quint64 m_urlGeneration = 0;
    int m_readyState = READY_COMPLETE;
    int m_urlError = 0;
    int m_urlAbortError = 0;
    std::chrono::milliseconds m_urlTimeout{45000};
    qint64 m_urlSizeCap = 512LL * 1024 * 1024;
};

} // namespace kv
