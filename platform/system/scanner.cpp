/*
 * Scanning is done in three layers. SaneSource drives the SANE library directly: it opens a
 * device, sets source, mode, depth and resolution, and reads frames into a PageAssembler, which
 * turns one single-pass grey or RGB frame, or three single-colour frames, into a QImage.
 * serveScanner runs a SaneSource inside a helper process and answers length-prefixed QDataStream
 * requests over a socket. HelperSource is the client side: it spawns that helper, bounds each
 * answer with a watchdog thread, and kills the helper on a cancel or a timeout. ScanSession runs
 * open, setOptions, usesFeeder and readPage on a worker thread, emitting page for each image and
 * finished with the result.
 */
#include "platform/system/scanner.h"

#include "platform/system/helperio.h"
#include "platform/imaging/imaging_codec.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMutex>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace kv::scanner {

// Maps SANE statuses onto the program's results; every status not named here, such as INVAL or
// EOF, becomes SCAN_FAILURE.
int resultOfStatus(int saneStatus) {
    switch (saneStatus) {
    case SANE_STATUS_GOOD:
        return SCAN_OK;
    case SANE_STATUS_CANCELLED:
        return SCAN_CANCELLED;
    case SANE_STATUS_DEVICE_BUSY:
        return SCAN_BUSY;
    case SANE_STATUS_NO_MEM:
        return SCAN_NO_MEMORY;
    case SANE_STATUS_NO_DOCS:
        return SCAN_NO_MORE_PAGES;
    case SANE_STATUS_JAMMED:
        return SCAN_JAMMED;
    case SANE_STATUS_COVER_OPEN:
        return SCAN_COVER_OPEN;
    case SANE_STATUS_IO_ERROR:
        return SCAN_IO_ERROR;
    default:
        return SCAN_FAILURE;
    }
}

// OK and Cancelled get empty text because they need no message; an unknown result reads as a
// general failure.
QString resultText(int result) {
    switch (result) {
    case SCAN_OK:
    case SCAN_CANCELLED: return {};
    case SCAN_NO_MANAGER: return QStringLiteral("the scanner software (SANE) cannot start");
    case SCAN_NO_MEMORY: return QStringLiteral("there is not enough memory for the page");
    case SCAN_NO_DEVICE: return QStringLiteral("the scanner is not there (disconnected or switched off)");
    case SCAN_BUSY: return QStringLiteral("the scanner is in use by another program");
    case SCAN_NO_ANSWER: return QStringLiteral("the scanner did not answer");
    case SCAN_JAMMED: return QStringLiteral("the paper is jammed in the document feeder");
    case SCAN_COVER_OPEN: return QStringLiteral("the scanner's cover is open");
    case SCAN_IO_ERROR: return QStringLiteral("the connection to the scanner failed (input/output error)");
    case SCAN_UNSHOWN_PAGE:
        return QStringLiteral("the scanner delivers its pages in a form that cannot be shown with the chosen Mode "
                              "and Depth (Color at 1 bit): choose another Mode or Depth");
    case SCAN_NO_PAPER: return QStringLiteral("the document feeder holds no paper");
    default: return QStringLiteral("the scanner reported a failure");
    }
}

QString Device::label() const {
    // Vendor and model are joined and trimmed. When both are empty only the device name is shown;
    // otherwise the name follows in brackets, e.g. vendor "V", model "M", name "n" gives "V M
    // (n)".
    QString text = (vendor + QLatin1Char(' ') + model).trimmed();
    if (text.isEmpty()) return name;
    return text + QStringLiteral(" (") + name + QLatin1Char(')');
}

// ------------------------------------------------------------------------------------------ assembler

bool PageAssembler::beginFrame(const FrameFormat& f) {
    // Closed first, so data that arrives after a refused frame is dropped by addData.
    m_open = false;
    // Relies on the frame kinds running in order from Gray to Blue: Gray and Rgb are single-pass,
    // while Red, Green and Blue are one plane each.
    if (f.kind < FrameFormat::Gray || f.kind > FrameFormat::Blue) return false;
    if (f.depth != 1 && f.depth != 8 && f.depth != 16) return false;
    if (f.depth == 1 && f.kind != FrameFormat::Gray) return false;
    if (f.pixelsPerLine <= 0 || f.bytesPerLine <= 0) return false;
    const int channels = f.kind == FrameFormat::Rgb ? 3 : 1;
    // The bytes the pixels need. At 1 bit eight pixels share a byte, rounded up, so 1001 pixels
    // need 126 bytes; 1000 pixels of 8-bit RGB need 3000. bytesPerLine may exceed this with
    // padding but never fall below it.
    const qint64 needed = f.depth == 1 ? (qint64(f.pixelsPerLine) + 7) / 8
                                       : qint64(f.pixelsPerLine) * channels * (f.depth / 8);
    if (needed > f.bytesPerLine) return false;
    // A new single-pass frame starts a new page.
    if (f.kind == FrameFormat::Gray || f.kind == FrameFormat::Rgb) m_frames.clear();
    // Red, Green and Blue frames build up here until page() combines them.
    m_frames.append({f, {}});
    // A line count of -1, meaning the length is unknown, reserves nothing.
    if (f.lines > 0) m_frames.last().data.reserve(qsizetype(f.lines) * f.bytesPerLine);
    m_open = true;
    return true;
}

void PageAssembler::addData(const char* data, qsizetype size) {
    // Data is appended raw, padding included; page() steps through it by bytesPerLine.
    if (m_open && size > 0) m_frames.last().data.append(data, size);
}

void PageAssembler::endFrame() {
    m_open = false;
}

void PageAssembler::reset() {
    m_frames.clear();
    m_open = false;
}

namespace {

// Whole lines the frame holds (its stated count when it gave one).
int linesOf(const FrameFormat& f, const QByteArray& data) {
    // A partial last row is dropped: 2500 bytes at 1000 bytes a line give 2 lines.
    const int complete = static_cast<int>(data.size() / f.bytesPerLine);
    // A stated count caps the lines, so data beyond it is ignored; -1 uses whatever arrived.
    return f.lines >= 0 ? std::min(f.lines, complete) : complete;
}

quint16 sample16(const uchar* line, int index) {
    // memcpy avoids an unaligned 16-bit load; the sample is read in host byte order.
    quint16 v;
    std::memcpy(&v, line + 2 * index, 2);
    return v;
}

} // namespace

// The first frame decides: a Gray or Rgb frame is copied row by row, otherwise the three colour
// planes are interleaved.
QImage PageAssembler::page() const {
    if (m_frames.isEmpty()) return {};
    const Frame& first = m_frames.first();
    const FrameFormat& f = first.format;
    const int width = f.pixelsPerLine;

    if (f.kind == FrameFormat::Gray || f.kind == FrameFormat::Rgb) {
        const int height = linesOf(f, first.data);
        // Without one whole line there is no page, and readPage then reports a failure.
        if (height <= 0) return {};
        const auto* src = reinterpret_cast<const uchar*>(first.data.constData());
        QImage img;
        if (f.kind == FrameFormat::Gray && f.depth == 1) {
            img = QImage(width, height, QImage::Format_Mono);
            // A set bit is black.
            img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        } else if (f.kind == FrameFormat::Gray) {
            img = QImage(width, height, f.depth == 8 ? QImage::Format_Grayscale8 : QImage::Format_Grayscale16);
        } else if (f.depth == 8) {
            img = QImage(width, height, QImage::Format_RGB888);
        } else {
            img = QImage(width, height, QImage::Format_RGBX64);
        }
        // Null when the image could not be allocated, e.g. for very large dimensions.
        if (img.isNull()) return {};
        for (int y = 0; y < height; ++y) {
            const uchar* line = src + qsizetype(y) * f.bytesPerLine;
            uchar* out = img.scanLine(y);
            // 16-bit RGB is repacked into QRgba64 with full alpha, since RGBX64 stores four
            // channels where the scan gives three.
            if (f.kind == FrameFormat::Rgb && f.depth == 16) {
                auto* px = reinterpret_cast<QRgba64*>(out);
                for (int x = 0; x < width; ++x)
                    px[x] = QRgba64::fromRgba64(sample16(line, 3 * x), sample16(line, 3 * x + 1),
                                                sample16(line, 3 * x + 2), 0xffff);
            } else {
                const int channels = f.kind == FrameFormat::Rgb ? 3 : 1;
                const qsizetype bytes = f.depth == 1 ? (qsizetype(width) + 7) / 8
                                                     : qsizetype(width) * channels * (f.depth / 8);
                // The other formats match the scan's packing, so each row is copied without its
                // padding; the image's own row may be longer for alignment.
                std::memcpy(out, line, static_cast<size_t>(bytes));
            }
        }
        return img;
    }

    // Three passes: one frame per colour, in any order.
    const Frame* planes[3] = {nullptr, nullptr, nullptr};
    for (const Frame& fr : m_frames)
        if (fr.format.kind >= FrameFormat::Red && fr.format.kind <= FrameFormat::Blue)
            planes[fr.format.kind - FrameFormat::Red] = &fr;
    // All three colours are required.
    if (!planes[0] || !planes[1] || !planes[2]) return {};
    int height = INT_MAX;
    for (const Frame* p : planes) {
        // The planes must match the first frame's width and depth, and the page is as tall as the
        // shortest plane.
        if (p->format.pixelsPerLine != width || p->format.depth != f.depth) return {};
        height = std::min(height, linesOf(p->format, p->data));
    }
    if (height <= 0) return {};
    // The depth here is 8 or 16, since beginFrame allows 1 bit only for Gray.
    QImage img(width, height, f.depth == 8 ? QImage::Format_RGB888 : QImage::Format_RGBX64);
    if (img.isNull()) return {};
    for (int y = 0; y < height; ++y) {
        const uchar* lines[3];
        for (int c = 0; c < 3; ++c)
            lines[c] = reinterpret_cast<const uchar*>(planes[c]->data.constData()) +
                       qsizetype(y) * planes[c]->format.bytesPerLine;
        uchar* out = img.scanLine(y);
        if (f.depth == 8) {
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    out[3 * x + c] = lines[c][x];
        } else {
            auto* px = reinterpret_cast<QRgba64*>(out);
            for (int x = 0; x < width; ++x)
                px[x] = QRgba64::fromRgba64(sample16(lines[0], x), sample16(lines[1], x), sample16(lines[2], x),
                                            0xffff);
        }
    }
    return img;
}

// ----------------------------------------------------------------------------------------------- SANE

namespace {

// Whether every other thread of this process (the scanner helper: SANE's readers) is asleep in a system
// call (a write to a full pipe, a read, a sleep, a lock's wait) or has ended, so that none runs inside the
// C library's heap.
bool othersAsleepInCalls() {
    // The calling thread's own id, so it can skip itself among the process's tasks.
    const long self = ::syscall(SYS_gettid);
    DIR* dir = ::opendir("/proc/self/task");
    // Without /proc nothing can be checked, so the wait is not held up.
    if (!dir) return true;
    bool asleep = true;
    while (const dirent* e = ::readdir(dir)) {
        // Skips "." and ".." as well as the calling thread.
        if (e->d_name[0] == '.' || std::strtol(e->d_name, nullptr, 10) == self) continue;
        char path[300];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/syscall", e->d_name);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue; // ended meanwhile
        char text[32] = {};
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        // "running" on a processor, "-1 ..." stopped outside a call, else the number of the call it sleeps in.
        if (n > 0 && (std::strncmp(text, "running", 7) == 0 || std::strtol(text, nullptr, 10) < 0)) {
            // One thread that is not asleep is enough to keep waiting.
            asleep = false;
            break;
        }
    }
    ::closedir(dir);
    return asleep;
}

// Waits until othersAsleepInCalls(), at most `bound` (a thread that computes for that long is not one ending
// its frame).
void awaitOthersAsleep(std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    // The reader needs the processor meanwhile (one core): it is given up, not slept on.
    while (!othersAsleepInCalls() && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
}

// Talks to SANE in the process it is created in; serveScanner runs it inside the helper. m_handle
// and m_cancelled are atomic so that cancel() can run on another thread during readPage.
class SaneSource : public ScanSource {
  public:
    ~SaneSource() override {
        close();
        // sane_exit is called only after a successful sane_init, and only once the device is
        // closed.
        if (m_initialised) sane_exit();
    }

    int devices(QList<Device>& out) override {
        out.clear();
        if (const int r = initialise()) return r;
        const SANE_Device** list = nullptr;
        // SANE_FALSE asks for network devices as well, not only local ones.
        const SANE_Status st = sane_get_devices(&list, SANE_FALSE);
        if (st != SANE_STATUS_GOOD) return resultOfStatus(st);
        // The list ends at a null entry; its strings belong to SANE and are copied into QStrings
        // here.
        for (int i = 0; list && list[i]; ++i)
            out.append({QString::fromUtf8(list[i]->name), QString::fromUtf8(list[i]->vendor),
                        QString::fromUtf8(list[i]->model), QString::fromUtf8(list[i]->type)});
        return SCAN_OK;
    }

    int open(const QString& device) override {
        // Any previous device is closed first, so at most one handle is open.
        close();
        if (const int r = initialise()) return r;
        SANE_Handle h = nullptr;
        const SANE_Status st = sane_open(device.toUtf8().constData(), &h);
        // SANE answers an unknown device name with INVAL, which is reported as a missing device.
        if (st == SANE_STATUS_INVAL) return SCAN_NO_DEVICE;
        if (st != SANE_STATUS_GOOD) return resultOfStatus(st);
        m_handle = h;
        // A cancel from an earlier scan no longer applies to the newly opened device.
        m_cancelled = false;
        return SCAN_OK;
    }

    QStringList choices(const QString& option) override {
        QStringList out;
        const int i = optionIndex(option);
        if (i < 0) return out;
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
        // Only a string option with a list of allowed values gives choices; a range or free text
        // gives an empty list.
        if (!d || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return out;
        for (int k = 0; d->constraint.string_list[k]; ++k)
            out << QString::fromUtf8(d->constraint.string_list[k]);
        return out;
    }

    int setOptions(const ScanOptions& o) override {
        if (!m_handle) return SCAN_FAILURE;
        // Each option the device lacks or refuses keeps its own value; only a failing device stops the scan.
        if (!o.source.isEmpty()) setString(SANE_NAME_SCAN_SOURCE, o.source);
        if (!o.mode.isEmpty()) setString(SANE_NAME_SCAN_MODE, o.mode);
        if (o.depth > 0) setNumber(SANE_NAME_BIT_DEPTH, o.depth);
        if (o.resolution > 0) setNumber(SANE_NAME_SCAN_RESOLUTION, o.resolution);
        return SCAN_OK;
    }

    bool usesFeeder() override {
        // The current source name decides the answer, so "ADF Front" and "Automatic Document
        // Feeder" both count as a feeder.
        const QString source = currentString(SANE_NAME_SCAN_SOURCE);
        return source.contains(QLatin1String("feeder"), Qt::CaseInsensitive) ||
               source.contains(QLatin1String("ADF"), Qt::CaseInsensitive);
    }

    int readPage(QImage& page) override {
        page = QImage();
        if (!m_handle) return SCAN_FAILURE;
        PageAssembler assembler;
        // One 256 KiB buffer, reused for every read of the page.
        std::vector<SANE_Byte> buffer(256 * 1024);
        bool firstFrame = true;
        for (;;) {
            // Checked before each frame; a cancel that arrives during a read reaches SANE through
            // sane_cancel instead.
            if (m_cancelled) return SCAN_CANCELLED;
            SANE_Status st = sane_start(m_handle);
            if (st != SANE_STATUS_GOOD) {
                const int r = resultOfStatus(st);
                // An empty feeder only ends a scan between pages.
                return (r == SCAN_NO_MORE_PAGES && !firstFrame) ? SCAN_FAILURE : r;
            }
            firstFrame = false;
            SANE_Parameters p{};
            st = sane_get_parameters(m_handle, &p);
            if (st != SANE_STATUS_GOOD) return abortWith(resultOfStatus(st));
            const FrameFormat format{static_cast<int>(p.format), p.last_frame != SANE_FALSE, p.bytes_per_line,
                                     p.pixels_per_line, p.lines, p.depth};
            // A frame the assembler cannot turn into an image, such as 1-bit colour, ends the scan
            // before any of its data is read.
            if (!assembler.beginFrame(format)) return abortWith(SCAN_UNSHOWN_PAGE);
            for (;;) {
                // The read that reports the frame's end cancels the backend's reader thread, and SANE's thread
                // layer makes that cancel asynchronous: a reader cancelled while it runs (inside free, after its
                // last write) dies holding the heap's lock, and this process hangs at its end. A blocked writer
                // still holds data the read cannot have, so a read that starts while every other thread sleeps
                // in a system call or has ended reports the end only once the reader has ended. The wait lasts
                // while the reader fills the pipe, which the read would wait for anyway.
                awaitOthersAsleep(std::chrono::milliseconds(2000));
                SANE_Int length = 0;
                st = sane_read(m_handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
                // EOF ends this frame, not the page; a three-pass scan starts its next frame with
                // sane_start.
                if (st == SANE_STATUS_EOF) break;
                if (st != SANE_STATUS_GOOD) {
                    const int r = resultOfStatus(st);
                    // NO_DOCS in the middle of a frame is a failure, not an empty feeder.
                    return abortWith(r == SCAN_NO_MORE_PAGES ? SCAN_FAILURE : r);
                }
                // Growing the page buffer can throw on a large page; the exception is caught so
                // the result can still be reported.
                try {
                    assembler.addData(reinterpret_cast<const char*>(buffer.data()), length);
                } catch (const std::bad_alloc&) {
                    return abortWith(SCAN_NO_MEMORY);
                }
            }
            assembler.endFrame();
            // A single-pass frame is the last one at once, while a three-pass scan loops for the
            // next colour.
            if (format.lastFrame) break;
        }
        page = assembler.page();
        // Null when the frames gave no whole line or a colour was missing.
        return page.isNull() ? SCAN_FAILURE : SCAN_OK;
    }

    void cancel() override {
        m_cancelled = true;
        // sane_cancel may be called from another thread while a read is running.
        if (SANE_Handle h = m_handle.load()) sane_cancel(h);
    }

    void close() override {
        // exchange hands the handle to one caller only; a second close finds null and does
        // nothing.
        if (SANE_Handle h = m_handle.exchange(nullptr)) {
            sane_cancel(h);
            sane_close(h);
        }
    }

  private:
    // SANE is initialised once for each object, on the first devices or open call, and exited in
    // the destructor.
    int initialise() {
        if (m_initialised) return SCAN_OK;
        SANE_Int version = 0;
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return SCAN_NO_MANAGER;
        m_initialised = true;
        return SCAN_OK;
    }

    // A failed read is answered at once: the backend stops its reader thread in sane_cancel, which may hang
    // this process (see readPage); that is left to close, which the program bounds.
    int abortWith(int result) { return result; }

    // SANE's option 0 holds the option count, so the search starts at 1 and runs until no
    // descriptor is returned.
    int optionIndex(const QString& name) const {
        if (!m_handle) return -1;
        for (int i = 1;; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
            if (!d) return -1;
            // Only an active, settable option with that name counts; an inactive one is treated as
            // absent.
            if (d->name && name == QLatin1String(d->name) && SANE_OPTION_IS_ACTIVE(d->cap) &&
                SANE_OPTION_IS_SETTABLE(d->cap))
                return i;
        }
    }

    void setString(const char* option, const QString& value) {
        const int i = optionIndex(QLatin1String(option));
        if (i < 0) return;
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
        if (!d || d->type != SANE_TYPE_STRING || d->size <= 0) return;
        // The device's own spelling of the value, case ignored.
        QByteArray chosen = value.toUtf8();
        // E.g. "color" is sent as the device's "Color"; a value that is not in the list is sent as
        // typed.
        if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
            for (int k = 0; d->constraint.string_list[k]; ++k)
                if (value.compare(QString::fromUtf8(d->constraint.string_list[k]), Qt::CaseInsensitive) == 0)
                    chosen = d->constraint.string_list[k];
        // The value and its terminating zero must fit within the option's size, otherwise the
        // option is left alone.
        if (chosen.size() >= d->size) return;
        // Zero-filled, so the copied text is terminated.
        std::vector<char> buf(static_cast<size_t>(d->size), 0);
        std::memcpy(buf.data(), chosen.constData(), static_cast<size_t>(chosen.size()));
        SANE_Int info = 0;
        // The status and info are ignored: a refused value leaves the device's own.
        sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, buf.data(), &info);
    }

    void setNumber(const char* option, int value) {
        const int i = optionIndex(QLatin1String(option));
        if (i < 0) return;
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
        // Only single-word options are set; an option of several words is left alone.
        if (!d || d->size != static_cast<SANE_Int>(sizeof(SANE_Word))) return;
        SANE_Word v = 0;
        if (d->type == SANE_TYPE_INT)
            v = value;
        else if (d->type == SANE_TYPE_FIXED)
            v = SANE_FIX(value);
        else
            return;
        SANE_Int info = 0;
        sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, &v, &info);
    }

    QString currentString(const char* option) const {
        const int i = optionIndex(QLatin1String(option));
        if (i < 0) return {};
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
        if (!d || d->type != SANE_TYPE_STRING || d->size <= 0) return {};
        // One byte more than the option's size, so the text stays terminated even if the device
        // fills the buffer.
        std::vector<char> buf(static_cast<size_t>(d->size) + 1, 0);
        if (sane_control_option(m_handle, i, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD)
            return {};
        return QString::fromUtf8(buf.data());
    }

    bool m_initialised = false;
    std::atomic<SANE_Handle> m_handle{nullptr};
    std::atomic<bool> m_cancelled{false};
};

// ------------------------------------------------------------------------------------------ the helper
// SANE runs in a helper process of its own (the decoder helper's executable in its scanning mode): a
// backend's reader thread stopped at the wrong moment can hang the process it runs in, and a device can
// keep a read waiting for ever. Cancelling ends the helper; closing asks it and ends it after a bound.

enum ScanOp : qint32 { OpDevices = 1, OpOpen, OpChoices, OpSetOptions, OpUsesFeeder, OpReadPage, OpClose };

// Pages cross as their format, size, colour table and rows; only the assembler's formats are taken.
bool pageFormatAllowed(int format) {
    // Any other format is refused before an image is built from the helper's data.
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGB888:
    case QImage::Format_RGBX64:
        return true;
    default:
        return false;
    }
}

void writePageData(QDataStream& out, const QImage& page) {
    // The header comes first (format, width, height, colour table), then each row without its
    // padding.
    out << qint32(page.format()) << qint32(page.width()) << qint32(page.height()) << page.colorTable();
    // Bytes in a row: 1001 pixels at 1 bit give 126, and 1000 pixels of RGB888 give 3000.
    const qsizetype row = (qsizetype(page.width()) * page.depth() + 7) / 8;
    for (int y = 0; y < page.height(); ++y)
        out.writeRawData(reinterpret_cast<const char*>(page.constScanLine(y)), int(row));
}

QImage readPageData(QDataStream& in) {
    qint32 format = 0, width = 0, height = 0;
    QList<QRgb> table;
    in >> format >> width >> height >> table;
    // The header is checked before anything is allocated: the stream must be intact, the format
    // allowed, the size positive, the table at most 256 entries, and the page within the picture
    // budget when charged at 64 bits a pixel.
    if (in.status() != QDataStream::Ok || !pageFormatAllowed(format) || width <= 0 || height <= 0 ||
        table.size() > 256 || imaging::pageCharge(width, height, 64) > imaging::pixelBudget())
        return {};
    QImage page(width, height, QImage::Format(format));
    if (page.isNull()) return {};
    page.setColorTable(table);
    const qsizetype row = (qsizetype(width) * page.depth() + 7) / 8;
    for (int y = 0; y < height; ++y)
        if (in.readRawData(reinterpret_cast<char*>(page.scanLine(y)), int(row)) != row) return {};
    return page;
}

// A message: its length, then its bytes.
bool sendMessage(int fd, const QByteArray& bytes) {
    // The length goes first as eight bytes in host order; both ends of the Unix socket run on the
    // same machine.
    const quint64 n = quint64(bytes.size());
    const auto sendAll = [fd](const char* p, size_t left) {
        while (left > 0) {
            // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; send may write less than
            // asked, so the loop continues from where it stopped.
            const ssize_t w = ::send(fd, p, left, MSG_NOSIGNAL);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            p += w;
            left -= size_t(w);
        }
        return true;
    };
    return sendAll(reinterpret_cast<const char*>(&n), sizeof n) && sendAll(bytes.constData(), size_t(bytes.size()));
}

bool receiveMessage(int fd, QByteArray& bytes, quint64 limit) {
    quint64 n = 0;
    // A length over the limit is refused before anything is allocated.
    if (!helperio::readFully(fd, &n, sizeof n) || n > limit) return false;
    bytes.resize(qsizetype(n));
    return helperio::readFully(fd, bytes.data(), size_t(n));
}

// The largest answer: a page of the picture budget and its table.
quint64 answerLimit() {
    // The pixel budget plus 1 MiB of room for the header and colour table.
    return quint64(imaging::pixelBudget()) + (quint64(1) << 20);
}

// How long an answer but a page may take (setAnswerBound).
std::atomic<std::chrono::milliseconds::rep> g_answerBound{30000};

} // namespace

void setAnswerBound(std::chrono::milliseconds bound) {
    // Atomic, so a bound set on one thread is seen by calls on others.
    g_answerBound = bound.count();
}

std::chrono::milliseconds answerBound() {
    return std::chrono::milliseconds(g_answerBound.load());
}

// Collects the hosts that SANE's net backend would ask, in order and without duplicates.
QStringList networkScannerHosts() {
    QStringList hosts;
    const auto add = [&hosts](const QString& host) {
        if (!host.isEmpty() && !hosts.contains(host)) hosts << host;
    };
    // SANE's folders: SANE_CONFIG_DIR (a list; an ending ':' adds the default), else the default.
    const QString configured = qEnvironmentVariable("SANE_CONFIG_DIR");
    QStringList folders = configured.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // E.g. SANE_CONFIG_DIR="/opt/sane:" searches /opt/sane, then /etc/sane.d; when unset, only
    // /etc/sane.d is searched.
    if (configured.isEmpty() || configured.endsWith(QLatin1Char(':'))) folders << QStringLiteral("/etc/sane.d");
    for (const QString& folder : folders) {
        QFile conf(folder + QStringLiteral("/net.conf"));
        if (!conf.open(QIODevice::ReadOnly)) continue;
        // One host a line; '#' starts a comment; "name = value" lines are the backend's settings.
        for (const QByteArray& raw : conf.read(1 << 20).split('\n')) {
            const QString line = QString::fromUtf8(raw.left(raw.indexOf('#') < 0 ? raw.size() : raw.indexOf('#'))).trimmed();
            if (!line.contains(QLatin1Char('='))) add(line);
        }
        // Only the first folder that holds a net.conf is read.
        break;
    }
    // Hosts from SANE_NET_HOSTS, separated by colons, follow those from the file.
    for (const QString& host : qEnvironmentVariable("SANE_NET_HOSTS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        add(host.trimmed());
    return hosts;
}

namespace {

// The client side of serveScanner: each call sends one request and waits for one answer, starting
// the helper when it is first needed. A helper that was ended is started again by the next call,
// unless a cancel is pending.
class HelperSource : public ScanSource {
  public:
    // Gives the helper 2 s to leave on its own once its socket closes.
    ~HelperSource() override { stop(std::chrono::milliseconds(2000)); }

    int devices(QList<Device>& out) override {
        out.clear();
        // A list request opens no device, so a timeout here names none.
        m_timedOut = false;
        m_device.clear();
        QByteArray answer;
        if (!call(request(OpDevices), answer)) return failed(SCAN_NO_MANAGER);
        QDataStream in(answer);
        qint32 result = SCAN_FAILURE;
        qint32 count = 0;
        in >> result >> count;
        for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            Device d;
            in >> d.name >> d.vendor >> d.model >> d.type;
            out.append(d);
        }
        // A truncated answer fails the whole list, even if some devices were already read.
        return in.status() == QDataStream::Ok ? result : SCAN_FAILURE;
    }

    int open(const QString& device) override {
        // A new open clears an earlier cancel, so the helper may be started again.
        m_cancelled = false;
        m_timedOut = false;
        m_device = device;
        QByteArray req = request(OpOpen);
        QDataStream out(&req, QIODevice::Append);
        out << device;
        return resultOf(req);
    }

    QStringList choices(const QString& option) override {
        QByteArray req = request(OpChoices);
        QDataStream put(&req, QIODevice::Append);
        put << option;
        QByteArray answer;
        if (!call(req, answer)) return {};
        QStringList out;
        QDataStream in(answer);
        in >> out;
        return out;
    }

    int setOptions(const ScanOptions& o) override {
        QByteArray req = request(OpSetOptions);
        QDataStream out(&req, QIODevice::Append);
        out << o.source << o.mode << qint32(o.depth) << qint32(o.resolution);
        return resultOf(req);
    }

    // The helper answers 1 for a feeder; an error result counts as no feeder.
    bool usesFeeder() override { return resultOf(request(OpUsesFeeder)) == 1; }

    int readPage(QImage& page) override {
        page = QImage();
        QByteArray answer;
        // A page takes what the scanner needs; the user's Cancel ends it.
        if (!call(request(OpReadPage), answer, std::chrono::milliseconds(0))) return failed(SCAN_FAILURE);
        QDataStream in(answer);
        qint32 result = SCAN_FAILURE;
        in >> result;
        // A result other than OK carries no page.
        if (result != SCAN_OK) return in.status() == QDataStream::Ok ? result : SCAN_FAILURE;
        page = readPageData(in);
        return page.isNull() ? SCAN_FAILURE : SCAN_OK;
    }

    // From any thread: the helper ends at once, and with it the read it was waiting in.
    void cancel() override {
        m_cancelled = true;
        QMutexLocker lock(&m_lock);
        // SIGKILL cannot be caught, so the helper ends even while it is stuck inside a SANE call.
        if (m_pid > 0) ::kill(m_pid, SIGKILL);
    }

    void close() override {
        QMutexLocker lock(&m_lock);
        if (m_pid <= 0) return;
        // Unlocked before call, because call takes m_lock itself in start and stop.
        lock.unlock();
        // A device that does not answer in time is left with its helper.
        if (!m_cancelled) {
            QByteArray answer;
            // An answered close keeps the helper for the next scan; otherwise call has already
            // ended it.
            if (call(request(OpClose), answer, std::chrono::milliseconds(5000))) return;
        }
        // Reached after a cancel, or once the helper has ended: it is reaped at once.
        stop(std::chrono::milliseconds(0));
    }

  private:
    static QByteArray request(ScanOp op) {
        QByteArray req;
        QDataStream out(&req, QIODevice::WriteOnly);
        out << qint32(op);
        return req;
    }

    int failed(int otherwise) const {
        // A cancel takes precedence over a timeout, so a cancelled call reports SCAN_CANCELLED
        // even if the watchdog also fired.
        if (m_cancelled) return SCAN_CANCELLED;
        return m_timedOut ? SCAN_NO_ANSWER : otherwise;
    }

  public:
    // Lets the caller name the device that stopped answering; empty unless the last failure was a
    // timeout.
    QString unansweredDevice() const override { return m_timedOut ? m_device : QString(); }

  private:

    int resultOf(const QByteArray& req) {
        QByteArray answer;
        if (!call(req, answer)) return failed(SCAN_FAILURE);
        qint32 result = SCAN_FAILURE;
        QDataStream in(answer);
        in >> result;
        return in.status() == QDataStream::Ok ? result : SCAN_FAILURE;
    }

    bool start() {
        QMutexLocker lock(&m_lock);
        if (m_pid > 0) return true;
        // With no helper executable found, no scanner can be used.
        const QString exe = imaging::decoderHelper();
        int sv[2];
        // CLOEXEC keeps the parent's end out of other children; the child's end is handed to
        // spawnHelper.
        if (exe.isEmpty() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
        const pid_t pid = helperio::spawnHelper(exe, "--scan", sv[1]);
        ::close(sv[1]);
        if (pid < 0) {
            ::close(sv[0]);
            return false;
        }
        m_pid = pid;
        m_fd = sv[0];
        return true;
    }

    // One request and its answer; a helper that does not answer within `bound` (none: 0) is ended. A helper
    // that failed is ended and reaped.
    bool call(const QByteArray& req, QByteArray& answer, std::chrono::milliseconds bound) {
        // After a cancel the helper is not restarted until open clears the flag.
        if (m_cancelled && m_pid <= 0) return false;
        if (!start()) return false;
        std::mutex doneLock;
        std::condition_variable doneChanged;
        bool answered = false;
        std::thread watch;
        if (bound.count() > 0) {
            // The watchdog waits for answered; if the bound passes first, it kills the helper to
            // end the wait.
            watch = std::thread([&] {
                std::unique_lock wait(doneLock);
                if (doneChanged.wait_for(wait, bound, [&] { return answered; })) return;
                QMutexLocker lock(&m_lock);
                if (m_pid > 0) ::kill(m_pid, SIGKILL);
                // Set so that failed() reports SCAN_NO_ANSWER for this call.
                m_timedOut = true;
            });
        }
        // Runs on the caller's thread; the answer may be as large as a whole page.
        const bool ok = sendMessage(m_fd, req) && receiveMessage(m_fd, answer, answerLimit());
        {
            std::lock_guard done(doneLock);
            answered = true;
        }
        doneChanged.notify_all();
        // Joined before returning, because the watchdog refers to this call's local variables.
        if (watch.joinable()) watch.join();
        // Any failure, whether a timeout or a broken answer, ends and reaps the helper, and the
        // next call starts a new one.
        if (!ok) stop(std::chrono::milliseconds(0));
        return ok;
    }
    // Any request but a page waits at most the answer bound.
    bool call(const QByteArray& req, QByteArray& answer) { return call(req, answer, answerBound()); }

    // Ends the helper: its end of the socket closes, it leaves by itself within `grace` or is killed.
    void stop(std::chrono::milliseconds grace) {
        QMutexLocker lock(&m_lock);
        if (m_pid <= 0) return;
        ::close(m_fd);
        m_fd = -1;
        const auto end = std::chrono::steady_clock::now() + grace;
        int status = 0;
        pid_t r = 0;
        // Polls every 2 ms until the grace has passed; with a grace of 0 it checks once.
        while ((r = ::waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (r == 0) {
            ::kill(m_pid, SIGKILL);
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        // m_fd is already -1, so the next call starts a new helper.
        m_pid = -1;
    }

    QMutex m_lock; // guards the helper's id against a cancel from another thread
    pid_t m_pid = -1;
    int m_fd = -1;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_timedOut{false}; // the helper was ended for not answering in time
    QString m_device;                     // the device opened last ("" while the list is asked)
};

ScanSourceFactory& factory() {
    static ScanSourceFactory f;
    return f;
}

} // namespace

std::unique_ptr<ScanSource> makeScanSource() {
    // A factory set by setScanSourceFactory takes precedence; without one the helper-backed source
    // is used.
    if (factory()) return factory()();
    return std::make_unique<HelperSource>();
}

int serveScanner(int in, int out) {
    // Runs in the helper process and answers one request at a time, in order, until the socket
    // closes or an answer cannot be sent.
    SaneSource sane;
    QByteArray req;
    // Requests are small, so 1 MiB bounds them; a longer length ends the loop with 0.
    while (receiveMessage(in, req, quint64(1) << 20)) {
        QDataStream r(req);
        qint32 op = 0;
        r >> op;
        QByteArray answer;
        QDataStream a(&answer, QIODevice::WriteOnly);
        switch (op) {
        case OpDevices: {
            QList<Device> list;
            const int result = sane.devices(list);
            a << qint32(result) << qint32(list.size());
            for (const Device& d : list)
                a << d.name << d.vendor << d.model << d.type;
            break;
        }
        case OpOpen: {
            QString device;
            r >> device;
            a << qint32(sane.open(device));
            break;
        }
        case OpChoices: {
            QString option;
            r >> option;
            a << sane.choices(option);
            break;
        }
        case OpSetOptions: {
            ScanOptions o;
            qint32 depth = 0, resolution = 0;
            r >> o.source >> o.mode >> depth >> resolution;
            o.depth = depth;
            o.resolution = resolution;
            a << qint32(sane.setOptions(o));
            break;
        }
        case OpUsesFeeder:
            a << qint32(sane.usesFeeder() ? 1 : 0);
            break;
        case OpReadPage: {
            QImage page;
            int result = SCAN_FAILURE;
            try {
                result = sane.readPage(page);
            } catch (const std::bad_alloc&) {
                result = SCAN_NO_MEMORY;
            }
            a << qint32(result);
            if (result == SCAN_OK) writePageData(a, page);
            break;
        }
        case OpClose:
            sane.close();
            a << qint32(SCAN_OK);
            break;
        default:
            // An unknown operation ends the helper with 2 and sends no answer.
            return 2;
        }
        // An answer that cannot be sent ends the helper with 3.
        if (!sendMessage(out, answer)) return 3;
    }
    return 0;
}

void setScanSourceFactory(ScanSourceFactory f) {
    factory() = std::move(f);
}

// -------------------------------------------------------------------------------------------- session

struct ScanSession::Worker {
    std::thread thread;
    // Cleared by the worker itself just before finished is emitted; cancel reads it to decide
    // whether to reach the source.
    std::atomic<bool> running{false};
    // Checked between pages; the source's own cancel interrupts a page in progress.
    std::atomic<bool> cancelled{false};
};

ScanSession::ScanSession(std::unique_ptr<ScanSource> source, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_worker(std::make_unique<Worker>()) {}

ScanSession::~ScanSession() {
    // Cancel comes before the join, so a scan blocked in a read ends instead of holding up the
    // destructor.
    cancel();
    wait();
}

void ScanSession::start(const QString& device, const ScanOptions& options) {
    // Joins any previous scan first, so at most one worker thread exists.
    wait();
    m_worker->cancelled = false;
    m_worker->running = true;
    // device and options are copied into the thread; page and finished are emitted from this
    // worker thread, so receivers living on other threads get them queued.
    m_worker->thread = std::thread([this, device, options] {
        ScanSource& s = *m_source;
        int result = s.open(device);
        if (result == SCAN_OK) result = s.setOptions(options);
        if (result == SCAN_OK) {
            // Asked once, after the options are set, since the chosen source decides it.
            const bool feeder = s.usesFeeder();
            int pages = 0;
            for (;;) {
                if (m_worker->cancelled) {
                    result = SCAN_CANCELLED;
                    break;
                }
                QImage image;
                const int r = s.readPage(image);
                if (r == SCAN_NO_MORE_PAGES) {
                    // An empty feeder ends a scan; one that held no paper at all is a failure.
                    result = pages > 0 ? SCAN_OK : SCAN_NO_PAPER;
                    break;
                }
                if (r != SCAN_OK) {
                    result = r;
                    break;
                }
                ++pages;
                emit page(image);
                // A scan without a feeder takes one page.
                if (!feeder) break;
            }
        }
        // Closed on every path, including after a failure or a cancel.
        s.close();
        m_worker->running = false;
        emit finished(result);
    });
}

void ScanSession::cancel() {
    m_worker->cancelled = true;
    // The source is told only while a scan runs; a cancel made before start is cleared by start.
    if (m_worker->running) m_source->cancel();
}

bool ScanSession::isRunning() const {
    return m_worker->running;
}

void ScanSession::wait() {
    // Blocks the caller until the worker has emitted finished and ended.
    if (m_worker->thread.joinable()) m_worker->thread.join();
}

} // namespace kv::scanner
