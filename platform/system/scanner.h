// Scanners through SANE: the devices, one device opened with its source, mode, depth and resolution, the
// pages it delivers (every page of a document feeder until it is empty) as QImages, cancel and close.
// Results are the imaging layer's scanner numbers. Tests put a double in place of SANE.
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace kv::scanner {

// Result numbers (the texts: DecodeError).
enum ScanResult : int {
    SCAN_OK = 0,
    SCAN_NO_MANAGER = 20079, // SANE cannot start
    SCAN_FAILURE = 20080,    // any other failure
    SCAN_NO_MEMORY = 20081,
    SCAN_NO_DEVICE = 20082,
    SCAN_BUSY = 20083,
    SCAN_CANCELLED = 20090,
    SCAN_NO_ANSWER = 20091, // the scanner did not answer within the answer bound (no imaging text)
    // Causes the scanner reports that the user can act on (no imaging text either).
    SCAN_JAMMED = 20092,       // the paper jammed in the document feeder
    SCAN_COVER_OPEN = 20093,
    SCAN_IO_ERROR = 20094,     // the connection to the device failed
    SCAN_UNSHOWN_PAGE = 20095, // the page came in a form that cannot be shown (colour at 1 bit)
    SCAN_NO_PAPER = 20096,     // the document feeder was empty from the start
};
// readPage: the feeder is empty (no page read).
inline constexpr int SCAN_NO_MORE_PAGES = -1;

// A SANE status as a result number (SANE_STATUS_GOOD 0, SANE_STATUS_NO_DOCS SCAN_NO_MORE_PAGES).
int resultOfStatus(int saneStatus);
// Why a scan or a call to the scanner ended, in words for the user ("" for SCAN_OK and SCAN_CANCELLED).
QString resultText(int result);

struct Device {
    QString name; // what open takes ("test:0")
    QString vendor;
    QString model;
    QString type;
    QString label() const; // "Vendor Model (name)"
};

// Values left empty or 0 keep the device's own.
struct ScanOptions {
    QString source; // "Flatbed", "Automatic Document Feeder", ...
    QString mode;   // "Color", "Gray", "Lineart", ...
    int depth = 0;
    int resolution = 0; // dots per inch
};

// One frame of a page as SANE describes it.
struct FrameFormat {
    enum Kind { Gray = 0, Rgb = 1, Red = 2, Green = 3, Blue = 4 };
    int kind = Gray;
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1; // -1: unknown until the data ends (a hand scanner)
    int depth = 8;  // 1, 8 or 16
};

// Builds a page from its frames: gray 1/8/16 bit, colour 8/16 bit, three separate colour frames, an
// unknown height, lines padded beyond their pixels. 16-bit samples are in the machine's byte order.
class PageAssembler {
  public:
    // Starts a frame; false for a format that cannot be shown.
    bool beginFrame(const FrameFormat& format);
    void addData(const char* data, qsizetype size);
    // Ends the frame that was begun.
    void endFrame();
    // The page from the frames so far (a null image when nothing usable arrived).
    QImage page() const;
    void reset();

  private:
    struct Frame {
        FrameFormat format;
        QByteArray data;
    };
    QList<Frame> m_frames;
    bool m_open = false;
};

// A connection to the scanners. Every call but cancel is made from one thread at a time; cancel may come
// from any thread while another call runs, and ends it at once.
class ScanSource {
  public:
    virtual ~ScanSource() = default;
    // The devices; SCAN_NO_MANAGER when SANE does not start.
    virtual int devices(QList<Device>& out) = 0;
    virtual int open(const QString& device) = 0;
    // The values a device offers for an option ("source", "mode"); empty when it has no choice.
    virtual QStringList choices(const QString& option) = 0;
    virtual int setOptions(const ScanOptions& options) = 0;
    // Whether the open device scans from a document feeder (more than one page per scan).
    virtual bool usesFeeder() = 0;
    // The next page: SCAN_OK with the page, SCAN_NO_MORE_PAGES when the feeder is empty, or an error.
    virtual int readPage(QImage& page) = 0;
    virtual void cancel() = 0;
    virtual void close() = 0;
    // After SCAN_NO_ANSWER: the device that did not answer, "" when it was the device list.
    virtual QString unansweredDevice() const { return {}; }
};

// The SANE connection (SANE itself runs in the helper process, see serveScanner), or the one a test set.
std::unique_ptr<ScanSource> makeScanSource();
using ScanSourceFactory = std::function<std::unique_ptr<ScanSource>()>;
void setScanSourceFactory(ScanSourceFactory factory); // empty restores SANE

// How long the SANE connection waits for any answer but a page (the device list, opening a device, its
// options) before it gives up with SCAN_FAILURE and ends its helper: a network scanner that stops answering
// would hold the call for ever. 30 s unless set.
void setAnswerBound(std::chrono::milliseconds bound);
std::chrono::milliseconds answerBound();

// The hosts SANE's network backend asks for scanners (its net.conf in SANE's configuration folders and
// SANE_NET_HOSTS): the ones a device list that does not come waits for.
QStringList networkScannerHosts();

// The scanner helper's side (its whole main): answers the program's requests from `in` on `out` with SANE,
// until `in` ends.
int serveScanner(int in, int out);

// One scan off the window's thread: pages arrive in order through `page`, then `finished` with the
// result (SCAN_OK after the last page of a feeder or the one page of a flatbed). The device is closed when
// the scan ends.
class ScanSession : public QObject {
    Q_OBJECT
  public:
    ScanSession(std::unique_ptr<ScanSource> source, QObject* parent = nullptr);
    ~ScanSession() override;

    // Opens the device, sets the options and starts reading.
    void start(const QString& device, const ScanOptions& options);
    void cancel();
    bool isRunning() const;
    // Waits until the reading ended (the destructor does too).
    void wait();

  signals:
    void page(const QImage& image);
    void finished(int result);

  private:
    struct Worker;
    std::unique_ptr<ScanSource> m_source;
    std::unique_ptr<Worker> m_worker;
};

} // namespace kv::scanner
