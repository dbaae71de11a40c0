/*
 * Scans pages from devices reached through the SANE library, on a worker thread, and builds them
 * into QImages. ScanSession starts a thread that opens a device through a ScanSource, sets its
 * options and reads pages, one page unless the source is a feeder. It emits page() for each image
 * and finished() with a SCAN_ result, then closes the source. SaneSource, used unless a factory
 * was set, runs sane_start, sane_get_parameters and sane_read for each frame and feeds the bytes
 * to PageAssembler, which joins one single-pass frame or three colour frames into an image.
 * Cancelling can come from another thread, so the handle and the flags are atomics.
 */
#include "platform/scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

// SANE's reader threads (sanei_thread, built on POSIX threads here) switch themselves to asynchronous
// cancellation, and the backends cancel them at the end of every frame and in sane_cancel. A thread cancelled
// while inside malloc or free dies holding the heap's lock: it then hangs at its own exit, and the scan (and
// the window that waits for it) with it. Asynchronous cancellation is never safe in this program, so a request
// for it is made deferred: the reader ends at its next read, write or sleep, or when it returns. The
// executables export this definition (see platform/CMakeLists.txt) so the libraries SANE loads find it before
// the C library's.
extern "C" int pthread_setcanceltype(int type, int* oldtype) {
    using SetCancelType = int (*)(int, int*);
    // Looked up once: the next definition in symbol lookup order after this one, normally the C
    // library's.
    static const auto next = reinterpret_cast<SetCancelType>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    // Without a next definition the cancel type stays as it is and the call reports ENOSYS.
    if (!next) return ENOSYS;
    // Only the asynchronous type is changed; deferred and any other value pass through, and
    // oldtype is filled by the real call.
    return next(type == PTHREAD_CANCEL_ASYNCHRONOUS ? PTHREAD_CANCEL_DEFERRED : type, oldtype);
}

namespace kv::scanner {

// Statuses not listed here, such as I/O errors or jammed paper, all give SCAN_FAILURE; open()
// handles SANE_STATUS_INVAL itself before calling this.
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
    default:
        return SCAN_FAILURE;
    }
}

// Vendor and model are joined by a space and trimmed. When both are empty the label is just the
// name; otherwise it is, for example, "Acme S1 (net:host:dev)".
QString Device::label() const {
    QString text = (vendor + QLatin1Char(' ') + model).trimmed();
    if (text.isEmpty()) return name;
    return text + QStringLiteral(" (") + name + QLatin1Char(')');
}

// ------------------------------------------------------------------------------------------ assembler

bool PageAssembler::beginFrame(const FrameFormat& f) {
    // Closed first, so a format refused below leaves no frame open and addData drops the bytes
    // that follow until a later beginFrame succeeds.
    m_open = false;
    // The check treats the kinds from Gray to Blue as consecutive numbers; anything outside that
    // range is refused.
    if (f.kind < FrameFormat::Gray || f.kind > FrameFormat::Blue) return false;
    if (f.depth != 1 && f.depth != 8 && f.depth != 16) return false;
    if (f.depth == 1 && f.kind != FrameFormat::Gray) return false;
    if (f.pixelsPerLine <= 0 || f.bytesPerLine <= 0) return false;
    const int channels = f.kind == FrameFormat::Rgb ? 3 : 1;
    // Bytes the pixels of one line need. For example, 10 one-bit pixels need (10 + 7) / 8 = 2
    // bytes, and 100 sixteen-bit RGB pixels need 100 * 3 * 2 = 600. A larger bytesPerLine is
    // padding and is allowed.
    const qint64 needed = f.depth == 1 ? (qint64(f.pixelsPerLine) + 7) / 8
                                       : qint64(f.pixelsPerLine) * channels * (f.depth / 8);
    if (needed > f.bytesPerLine) return false;
    // A new single-pass frame starts a new page.
    if (f.kind == FrameFormat::Gray || f.kind == FrameFormat::Rgb) m_frames.clear();
    // Red, Green and Blue frames are added to those already kept, so the three passes of one page
    // collect here.
    m_frames.append({f, {}});
    // A line count of zero or less means the count is unknown, and nothing is reserved.
    if (f.lines > 0) m_frames.last().data.reserve(qsizetype(f.lines) * f.bytesPerLine);
    m_open = true;
    return true;
}

void PageAssembler::addData(const char* data, qsizetype size) {
    // Bytes arriving while no frame is open are dropped.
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
    // Only whole lines count: 1000 bytes at 300 per line give 3 lines. A stated count larger than
    // what arrived is cut to what arrived; a negative count means unknown.
    const int complete = static_cast<int>(data.size() / f.bytesPerLine);
    return f.lines >= 0 ? std::min(f.lines, complete) : complete;
}

quint16 sample16(const uchar* line, int index) {
    quint16 v;
    // Copied byte by byte, so the sample needs no alignment; it keeps the byte order it was read
    // in.
    std::memcpy(&v, line + 2 * index, 2);
    return v;
}

} // namespace

// The first frame's kind decides between a single-pass page and a three-pass page. An empty image
// means nothing usable arrived.
QImage PageAssembler::page() const {
    if (m_frames.isEmpty()) return {};
    const Frame& first = m_frames.first();
    const FrameFormat& f = first.format;
    const int width = f.pixelsPerLine;

    if (f.kind == FrameFormat::Gray || f.kind == FrameFormat::Rgb) {
        const int height = linesOf(f, first.data);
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
        // A null image here means the image could not be allocated at that size.
        if (img.isNull()) return {};
        for (int y = 0; y < height; ++y) {
            const uchar* line = src + qsizetype(y) * f.bytesPerLine;
            uchar* out = img.scanLine(y);
            if (f.kind == FrameFormat::Rgb && f.depth == 16) {
                auto* px = reinterpret_cast<QRgba64*>(out);
                for (int x = 0; x < width; ++x)
                    px[x] = QRgba64::fromRgba64(sample16(line, 3 * x), sample16(line, 3 * x + 1),
                                                sample16(line, 3 * x + 2), 0xffff);
            } else {
                const int channels = f.kind == FrameFormat::Rgb ? 3 : 1;
                const qsizetype bytes = f.depth == 1 ? (qsizetype(width) + 7) / 8
                                                     : qsizetype(width) * channels * (f.depth / 8);
                // Only the pixel bytes are copied; the padding at the end of each source line is
                // skipped.
                std::memcpy(out, line, static_cast<size_t>(bytes));
            }
        }
        return img;
    }

    // Three passes: one frame per colour, in any order.
    const Frame* planes[3] = {nullptr, nullptr, nullptr};
    // A later frame of the same colour replaces an earlier one.
    for (const Frame& fr : m_frames)
        if (fr.format.kind >= FrameFormat::Red && fr.format.kind <= FrameFormat::Blue)
            planes[fr.format.kind - FrameFormat::Red] = &fr;
    if (!planes[0] || !planes[1] || !planes[2]) return {};
    int height = INT_MAX;
    for (const Frame* p : planes) {
        // Every plane must match the first frame's width and depth. The height is the shortest
        // plane's count of whole lines.
        if (p->format.pixelsPerLine != width || p->format.depth != f.depth) return {};
        height = std::min(height, linesOf(p->format, p->data));
    }
    if (height <= 0) return {};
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

// One SANE handle at a time. The library is initialised on first use, and sane_exit runs in the
// destructor only if that happened.
class SaneSource : public ScanSource {
  public:
    // The handle is closed before sane_exit, because exiting ends the library the handle belongs
    // to.
    ~SaneSource() override {
        close();
        if (m_initialised) sane_exit();
    }

    int devices(QList<Device>& out) override {
        out.clear();
        // A nonzero result from initialise is returned as it is.
        if (const int r = initialise()) return r;
        const SANE_Device** list = nullptr;
        // SANE_FALSE asks for network devices as well as local ones. The list ends with a null
        // entry.
        const SANE_Status st = sane_get_devices(&list, SANE_FALSE);
        if (st != SANE_STATUS_GOOD) return resultOfStatus(st);
        for (int i = 0; list && list[i]; ++i)
            out.append({QString::fromUtf8(list[i]->name), QString::fromUtf8(list[i]->vendor),
                        QString::fromUtf8(list[i]->model), QString::fromUtf8(list[i]->type)});
        return SCAN_OK;
    }

    int open(const QString& device) override {
        // Any handle already open is closed first. The cancel flag is cleared only after a device
        // opens.
        close();
        if (const int r = initialise()) return r;
        SANE_Handle h = nullptr;
        const SANE_Status st = sane_open(device.toUtf8().constData(), &h);
        // SANE reports a device name it does not know as SANE_STATUS_INVAL, which is mapped here
        // to SCAN_NO_DEVICE.
        if (st == SANE_STATUS_INVAL) return SCAN_NO_DEVICE;
        if (st != SANE_STATUS_GOOD) return resultOfStatus(st);
        m_handle = h;
        m_cancelled = false;
        return SCAN_OK;
    }

    // Returns the allowed values of a string option with a string-list constraint. It returns an
    // empty list when the option is unknown, inactive, read-only or unconstrained.
    QStringList choices(const QString& option) override {
        QStringList out;
        const int i = optionIndex(option);
        if (i < 0) return out;
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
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
        // Decided by the source's name: containing "feeder" or "ADF" in any case. A device without
        // a source option gives an empty name and so no feeder.
        const QString source = currentString(SANE_NAME_SCAN_SOURCE);
        return source.contains(QLatin1String("feeder"), Qt::CaseInsensitive) ||
               source.contains(QLatin1String("ADF"), Qt::CaseInsensitive);
    }

    // Each pass starts a frame with sane_start and reads it until EOF. Passes repeat until the
    // device marks a frame as the last one; three-pass colour pages take three.
    int readPage(QImage& page) override {
        page = QImage();
        if (!m_handle) return SCAN_FAILURE;
        PageAssembler assembler;
        std::vector<SANE_Byte> buffer(256 * 1024);
        bool firstFrame = true;
        for (;;) {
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
            // abortWith cancels the device, so the next sane_start begins from a fresh state.
            if (st != SANE_STATUS_GOOD) return abortWith(resultOfStatus(st));
            const FrameFormat format{static_cast<int>(p.format), p.last_frame != SANE_FALSE, p.bytes_per_line,
                                     p.pixels_per_line, p.lines, p.depth};
            if (!assembler.beginFrame(format)) return abortWith(SCAN_FAILURE);
            for (;;) {
                SANE_Int length = 0;
                st = sane_read(m_handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
                if (st == SANE_STATUS_EOF) break;
                if (st != SANE_STATUS_GOOD) {
                    const int r = resultOfStatus(st);
                    // Running out of paper in the middle of a frame counts as a failure, never as
                    // the end of the feeder.
                    return abortWith(r == SCAN_NO_MORE_PAGES ? SCAN_FAILURE : r);
                }
                try {
                    assembler.addData(reinterpret_cast<const char*>(buffer.data()), length);
                } catch (const std::bad_alloc&) {
                    // An append that cannot be allocated ends the page as SCAN_NO_MEMORY.
                    return abortWith(SCAN_NO_MEMORY);
                }
            }
            assembler.endFrame();
            if (format.lastFrame) break;
        }
        page = assembler.page();
        // A page the assembler cannot build, such as one missing a colour plane or with no whole
        // line, is a failure.
        return page.isNull() ? SCAN_FAILURE : SCAN_OK;
    }

    void cancel() override {
        // The flag stops readPage before its next frame's sane_start; sane_cancel ends the read
        // that is running.
        m_cancelled = true;
        // sane_cancel may be called from another thread while a read is running.
        if (SANE_Handle h = m_handle.load()) sane_cancel(h);
    }

    void close() override {
        // The handle is taken out in one step, so a second close(), or one from the destructor,
        // finds nothing left to close.
        if (SANE_Handle h = m_handle.exchange(nullptr)) {
            sane_cancel(h);
            sane_close(h);
        }
    }

  private:
    int initialise() {
        if (m_initialised) return SCAN_OK;
        SANE_Int version = 0;
        // A failed sane_init leaves m_initialised false, so the next call tries again.
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return SCAN_NO_MANAGER;
        m_initialised = true;
        return SCAN_OK;
    }

    int abortWith(int result) {
        if (SANE_Handle h = m_handle.load()) sane_cancel(h);
        return result;
    }

    int optionIndex(const QString& name) const {
        if (!m_handle) return -1;
        // The search starts at option 1, past SANE's option 0, which holds the option count. It
        // stops at the first null descriptor. Inactive or read-only options count as missing.
        for (int i = 1;; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
            if (!d) return -1;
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
        if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
            for (int k = 0; d->constraint.string_list[k]; ++k)
                if (value.compare(QString::fromUtf8(d->constraint.string_list[k]), Qt::CaseInsensitive) == 0)
                    chosen = d->constraint.string_list[k];
        // The value and its terminating zero must fit in the option's size; the zero-filled buffer
        // supplies the terminator.
        if (chosen.size() >= d->size) return;
        std::vector<char> buf(static_cast<size_t>(d->size), 0);
        std::memcpy(buf.data(), chosen.constData(), static_cast<size_t>(chosen.size()));
        SANE_Int info = 0;
        // The status and info are ignored, so a refused value leaves the device's own setting.
        sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, buf.data(), &info);
    }

    void setNumber(const char* option, int value) {
        const int i = optionIndex(QLatin1String(option));
        if (i < 0) return;
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
        // Only single-word options are set; arrays are skipped.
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
        // The extra zero byte ends the string even when the device fills the whole option size.
        std::vector<char> buf(static_cast<size_t>(d->size) + 1, 0);
        if (sane_control_option(m_handle, i, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD)
            return {};
        return QString::fromUtf8(buf.data());
    }

    bool m_initialised = false;
    std::atomic<SANE_Handle> m_handle{nullptr};
    std::atomic<bool> m_cancelled{false};
};

ScanSourceFactory& factory() {
    // The factory is empty until setScanSourceFactory gives one.
    static ScanSourceFactory f;
    return f;
}

} // namespace

std::unique_ptr<ScanSource> makeScanSource() {
    // A factory that has been set is used; otherwise the source is SANE.
    if (factory()) return factory()();
    return std::make_unique<SaneSource>();
}

void setScanSourceFactory(ScanSourceFactory f) {
    factory() = std::move(f);
}

// -------------------------------------------------------------------------------------------- session

struct ScanSession::Worker {
    // State the session shares with its thread: running is true from start() until just before
    // finished() is emitted.
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> cancelled{false};
};

ScanSession::ScanSession(std::unique_ptr<ScanSource> source, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_worker(std::make_unique<Worker>()) {}

ScanSession::~ScanSession() {
    // Cancels, then joins, so the thread never runs on after the session it uses is gone.
    cancel();
    wait();
}

void ScanSession::start(const QString& device, const ScanOptions& options) {
    // Joins any earlier scan first, so start() blocks until that thread returns.
    wait();
    m_worker->cancelled = false;
    m_worker->running = true;
    // The thread takes copies of the device name and options. page() and finished() are emitted
    // from this thread, so receivers in other threads get queued calls.
    m_worker->thread = std::thread([this, device, options] {
        ScanSource& s = *m_source;
        int result = s.open(device);
        if (result == SCAN_OK) result = s.setOptions(options);
        if (result == SCAN_OK) {
            // Asked once, after the options that may choose the source have been set.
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
                    result = pages > 0 ? SCAN_OK : SCAN_FAILURE;
                    break;
                }
                if (r != SCAN_OK) {
                    result = r;
                    break;
                }
                ++pages;
                emit page(image);
                // Without a feeder, one page ends the scan.
                if (!feeder) break;
            }
        }
        // The source is closed on every path, including failure and cancel. running is cleared
        // before finished() is emitted, so isRunning() is already false in its handlers.
        s.close();
        m_worker->running = false;
        emit finished(result);
    });
}

void ScanSession::cancel() {
    m_worker->cancelled = true;
    // The source is cancelled only while the thread runs; before that, the flag alone stops the
    // scan ahead of its next page.
    if (m_worker->running) m_source->cancel();
}

bool ScanSession::isRunning() const {
    return m_worker->running;
}

void ScanSession::wait() {
    if (m_worker->thread.joinable()) m_worker->thread.join();
}

} // namespace kv::scanner
