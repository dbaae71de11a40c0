// The decoder helper: decoders that can crash, hang or exhaust memory on a hostile file (ImageMagick's
// coders, Qt plugins outside the core set) run in a small process of their own beside the program. The
// parent hands it the file's bytes over a socket and gets the pixels back; the helper runs under an
// address-space and a CPU-time limit, and the parent kills it after a wall-clock limit. Whatever happens
// to the helper comes back as the layer's error (a limit it reached as the memory error, as a picture over
// the budget is); the program goes on.
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/imaging_resolution.h"
#include "platform/system/helperio.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <new>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::imaging {

namespace {

constexpr quint32 kRequestMagic = 0x3144564B;  // "KVD1"
constexpr quint32 kResponseMagic = 0x3152564B; // "KVR1"
enum Op : quint32 { OpDecode = 1, OpPing = 2 };

QMutex g_configLock;
std::atomic<bool> g_forkHelper{false};
QString g_helperPath;
HelperLimits g_limits;

// --- Byte packing (host order: both ends are the same build) ---

template <class T> void put(QByteArray& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

using helperio::readFully;
using helperio::writeFully;

bool writeResponse(int fd, int error, int format, int totalPages, int xres, int yres, int w, int h, int bits,
                   const std::vector<ImagingPage>& pages);

void sendHeaderOnly(int error) {
    writeResponse(1, error, 0, 0, 0, 0, 0, 0, 0, {});
}

// Out of memory inside the helper: answer with the layer's memory error and leave.
void helperOutOfMemory() {
    sendHeaderOnly(IMG_ERR_NO_MEMORY);
    _exit(0);
}

// 0 or less: none.
qint64 addressSpaceFor(const HelperLimits& limits, qint64 inputBytes) {
    if (limits.addressSpace != 0) return limits.addressSpace;
    // The pixels the budget allows, the decoder's own copy of them, the input and the libraries.
    return pixelBudget() + pixelBudget() / 2 + 2 * inputBytes + (qint64(1) << 30);
}

bool allowedFormat(qint32 f) {
    switch (f) {
    case QImage::Format_Mono:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
        return true;
    default:
        return false;
    }
}

struct Parsed {
    int error = 0;
    int format = 0, totalPages = 0, xres = 96, yres = 96, width = 0, height = 0, bits = 0;
    std::vector<ImagingPage> pages;
};

// Reads the helper's answer as it arrives: each page's pixels go straight into the picture that keeps them,
// with no copy of the whole answer in between. Anything inconsistent is an invalid file, never trusted; no
// picture is made larger than what the answer's length still holds.
class AnswerReader {
  public:
    // Where the next bytes go and how many are wanted; nullptr once the answer is whole or broken.
    char* next(size_t& n) {
        if (m_step == Step::Done || m_step == Step::Broken) return nullptr;
        if (m_step == Step::Pixels) {
            n = size_t(m_want - m_filled);
            return reinterpret_cast<char*>(m_image.bits()) + m_filled;
        }
        if (m_step == Step::Rest) {
            m_scratch.resize(64 * 1024);
            n = size_t(std::min<quint64>(m_scratch.size(), m_expected - m_received));
            return m_scratch.data();
        }
        n = size_t(m_want - m_filled);
        return m_small.data() + m_filled;
    }
    // n bytes arrived where next() said.
    void arrived(size_t n) {
        m_filled += qint64(n);
        if (m_step != Step::Length) m_received += n;
        if (m_step == Step::Rest) {
            m_filled = 0;
            if (m_received == m_expected) m_step = Step::Done;
            return;
        }
        if (m_filled == m_want) finishStep();
    }
    bool whole() const { return m_step == Step::Done; }
    bool broken() const { return m_step == Step::Broken; }
    Parsed take() { return std::move(m_parsed); }

  private:
    enum class Step { Length, Head, PageRef, PageHead, Table, Pixels, Rest, Done, Broken };

    template <class T> T field(int index) const {
        T v;
        std::memcpy(&v, m_small.constData() + index * 4, sizeof v);
        return v;
    }
    void fail(int error) {
        m_parsed.error = error;
        m_parsed.pages.clear();
        m_image = QImage();
        m_step = Step::Broken;
    }
    // The next piece of the answer, which must fit in what its length still holds.
    void expect(Step step, qint64 bytes) {
        if (quint64(bytes) > m_expected - m_received) return fail(IMG_ERR_INVALID_FORMAT);
        m_step = step;
        m_want = bytes;
        m_filled = 0;
        if (step != Step::Pixels) m_small.resize(bytes);
        if (bytes == 0) finishStep();
    }
    // What follows the last page: nothing, or bytes the reader does not need.
    void endPages() {
        m_step = m_received == m_expected ? Step::Done : Step::Rest;
        m_filled = 0;
    }
    void nextPage() {
        if (quint32(m_parsed.pages.size()) == m_count) return endPages();
        expect(Step::PageRef, 8);
    }
    void finishStep();

    Step m_step = Step::Length;
    QByteArray m_small = QByteArray(8, Qt::Uninitialized);
    qint64 m_want = 8, m_filled = 0;
    quint64 m_expected = 0, m_received = 0;
    quint32 m_count = 0;
    Parsed m_parsed;
    // The page being read.
    qint32 m_delay = 0, m_bits = 0, m_dx = 0, m_dy = 0;
    qint64 m_row = 0;
    QImage::Format m_format = QImage::Format_Invalid;
    QSize m_size;
    QList<QRgb> m_table;
    QImage m_image;
    std::vector<char> m_scratch;
};

void AnswerReader::finishStep() {
    switch (m_step) {
    case Step::Length:
        std::memcpy(&m_expected, m_small.constData(), 8);
        // An answer can hold the budget's pixels and their palette tables, no more.
        if (m_expected > quint64(pixelBudget()) + (quint64(1) << 24)) return fail(IMG_ERR_INVALID_FORMAT);
        return expect(Step::Head, 40);
    case Step::Head: {
        if (field<quint32>(0) != kResponseMagic) return fail(IMG_ERR_INVALID_FORMAT);
        Parsed& r = m_parsed;
        r.error = field<qint32>(1);
        r.format = field<qint32>(2);
        r.totalPages = field<qint32>(3);
        r.xres = field<qint32>(4);
        r.yres = field<qint32>(5);
        r.width = field<qint32>(6);
        r.height = field<qint32>(7);
        r.bits = field<qint32>(8);
        m_count = field<quint32>(9);
        if (r.error == 0 && m_count > 100000) return fail(IMG_ERR_INVALID_FORMAT);
        if (r.error != 0) return endPages();
        return nextPage();
    }
    case Step::PageRef: {
        m_delay = field<qint32>(0);
        const qint32 ref = field<qint32>(1);
        const qint32 index = qint32(m_parsed.pages.size());
        if (m_delay < 0 || ref < -1 || ref >= index) return fail(IMG_ERR_INVALID_FORMAT);
        if (ref >= 0) {
            ImagingPage shared = m_parsed.pages[size_t(ref)];
            shared.delayMs = m_delay;
            m_parsed.pages.push_back(std::move(shared));
            return nextPage();
        }
        return expect(Step::PageHead, 28);
    }
    case Step::PageHead: {
        m_bits = field<qint32>(0);
        const qint32 fmt = field<qint32>(1), w = field<qint32>(2), h = field<qint32>(3);
        m_dx = field<qint32>(4);
        m_dy = field<qint32>(5);
        const quint32 colours = field<quint32>(6);
        if (!allowedFormat(fmt) || w <= 0 || h <= 0 || colours > 256 || !validBits(m_bits))
            return fail(IMG_ERR_INVALID_FORMAT);
        m_format = QImage::Format(fmt);
        m_size = QSize(w, h);
        m_row = (qint64(w) * QImage::toPixelFormat(m_format).bitsPerPixel() + 7) / 8;
        return expect(Step::Table, 4 * qint64(colours));
    }
    case Step::Table: {
        m_table.clear();
        for (qint64 i = 0; i < m_want / 4; ++i)
            m_table.push_back(field<quint32>(int(i)));
        const qint64 bytes = m_row * m_size.height();
        if (bytes > pixelBudget() || quint64(bytes) > m_expected - m_received) return fail(IMG_ERR_INVALID_FORMAT);
        m_image = newLargePicture(m_size, m_format);
        if (m_image.isNull()) return fail(IMG_ERR_NO_MEMORY);
        adviseLargePages(m_image.bits(), size_t(m_image.sizeInBytes()));
        return expect(Step::Pixels, bytes);
    }
    case Step::Pixels: {
        // The rows came packed; spread them to the picture's line length, the last first, as each one only
        // moves further on.
        const qsizetype line = m_image.bytesPerLine();
        if (line != m_row) {
            uchar* bits = m_image.bits();
            for (int y = m_size.height() - 1; y > 0; --y)
                std::memmove(bits + line * y, bits + m_row * y, size_t(m_row));
        }
        if (!m_table.isEmpty()) m_image.setColorTable(m_table);
        // Zero: the file stated no resolution.
        if (m_dx > 0 && m_dy > 0) {
            m_image.setDotsPerMeterX(m_dx);
            m_image.setDotsPerMeterY(m_dy);
        } else {
            markNoResolution(m_image, true);
        }
        m_parsed.pages.push_back({std::move(m_image), m_bits, m_delay});
        m_image = QImage();
        return nextPage();
    }
    default:
        return;
    }
}

// The kernel ends a process at its CPU-time limit (SIGXCPU, then SIGKILL at the hard one) and at its
// file-size limit (SIGXFSZ); the out-of-memory killer ends it with SIGKILL. Only called for an end this
// process did not cause.
bool stoppedByALimit(int status) {
    if (!WIFSIGNALED(status)) return false;
    const int sig = WTERMSIG(status);
    return sig == SIGXCPU || sig == SIGXFSZ || sig == SIGKILL;
}

struct HelperRun {
    int error = 0;
    Parsed answer;
};

// A request: its fields, then the file's bytes as they are (a picture's file is not copied into it).
struct Request {
    QByteArray head;
    QByteArray bytes;
    qsizetype size() const { return head.size() + bytes.size(); }
};

// Hands the request to a started helper and reads its answer. The window's thread keeps
// handling its events while it waits.
HelperRun waitForHelper(pid_t pid, int fd, const Request& request, const HelperLimits& limits) {
    HelperRun run;
    run.error = IMG_ERR_INVALID_FORMAT;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    const bool pump = onWindowThread();
    QDeadlineTimer deadline(limits.wall);
    qsizetype sent = 0;
    AnswerReader answer;
    bool timedOut = false, failed = false;
    while (!answer.whole() && !answer.broken() && !failed) {
        if (deadline.hasExpired()) {
            timedOut = true;
            break;
        }
        pollfd p{fd, short(POLLIN | (sent < request.size() ? POLLOUT : 0)), 0};
        const int wait = pump ? 10 : int(std::min<qint64>(deadline.remainingTime(), 200));
        const int n = ::poll(&p, 1, std::max(wait, 0));
        if (pump) QCoreApplication::processEvents();
        if (n < 0 && errno != EINTR) {
            failed = true;
            break;
        }
        if (n <= 0) continue;
        if ((p.revents & POLLOUT) && sent < request.size()) {
            const bool inHead = sent < request.head.size();
            const char* from = inHead ? request.head.constData() + sent
                                      : request.bytes.constData() + (sent - request.head.size());
            const qsizetype left = inHead ? request.head.size() - sent : request.size() - sent;
            const ssize_t w = ::send(fd, from, size_t(left), MSG_NOSIGNAL);
            if (w > 0) sent += w;
            else if (w < 0 && errno != EAGAIN && errno != EINTR) sent = request.size(); // the helper left
            if (sent >= request.size()) ::shutdown(fd, SHUT_WR);
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            size_t want = 0;
            while (char* to = answer.next(want)) {
                const ssize_t r = ::recv(fd, to, want, 0);
                if (r < 0 && (errno == EAGAIN || errno == EINTR)) break;
                if (r <= 0) {
                    failed = true; // the helper ended before its answer was whole
                    break;
                }
                answer.arrived(size_t(r));
            }
        }
    }
    ::close(fd);
    int status = 0;
    bool killedHere = false;
    if (answer.whole() || answer.broken() || timedOut) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        // The helper closed its end: it has ended or is ending. Kill it should it linger.
        QDeadlineTimer grace(2000);
        pid_t r;
        while ((r = ::waitpid(pid, &status, WNOHANG)) == 0 && !grace.hasExpired())
            ::usleep(2000);
        if (r == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            killedHere = true;
        }
    }
    if (answer.whole() || answer.broken()) {
        // A whole answer, or one that makes no sense (its own error).
        run.error = 0;
        run.answer = answer.take();
    } else if (timedOut || (!killedHere && stoppedByALimit(status))) {
        // The file is more than the helper may spend on it: the picture is too large for the program,
        // as one over the pixel budget is, not a broken file.
        run.error = IMG_ERR_NO_MEMORY;
    } else {
        // A crash, or an answer cut short.
        run.error = IMG_ERR_INVALID_FORMAT;
    }
    return run;
}

// A started helper program gets its limits, then the request.
HelperRun waitForStarted(pid_t pid, int fd, const Request& request, const HelperLimits& limits) {
    // The limits are in place before the helper has a byte of the file: it reads the request first.
    const qint64 space = addressSpaceFor(limits, request.size());
    const rlimit as{rlim_t(space), rlim_t(space)};
    const rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds + 1)};
    const rlimit core{0, 0};
    if (space > 0) ::prlimit(pid, RLIMIT_AS, &as, nullptr);
    ::prlimit(pid, RLIMIT_CPU, &cpu, nullptr);
    ::prlimit(pid, RLIMIT_CORE, &core, nullptr);
    return waitForHelper(pid, fd, request, limits);
}

// Starts the helper (a fork of this process in a sandboxed tool) unless it was started already, and waits
// for its answer.
HelperRun runHelper(const Request& request, StartedHelper started = {}) {
    HelperRun run;
    run.error = IMG_ERR_INVALID_FORMAT;
    const HelperLimits limits = decoderLimits();
    int startedPid = -1, startedFd = -1;
    if (started.take(startedPid, startedFd)) return waitForStarted(startedPid, startedFd, request, limits);
    const QString path = decoderHelper();

    int sv[2];
    const bool forked = g_forkHelper;
    if (!forked && path.isEmpty()) return run;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return run;
    if (forked) {
        // A sandboxed tool: the helper is a fork of this process, with the same limits and protocol.
        const qint64 space = addressSpaceFor(limits, request.size());
        fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(sv[1], 0);
            ::dup2(sv[1], 1);
            const rlimit a{rlim_t(space), rlim_t(space)};
            const rlimit c{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds + 1)};
            if (space > 0) ::setrlimit(RLIMIT_AS, &a);
            ::setrlimit(RLIMIT_CPU, &c);
            ::_exit(serveDecoderRequest(0, nullptr));
        }
        ::close(sv[1]);
        if (child < 0) {
            ::close(sv[0]);
            return run;
        }
        return waitForHelper(child, sv[0], request, limits);
    }
    const pid_t pid = helperio::spawnHelper(path, "--decode", sv[1]);
    ::close(sv[1]);
    const int fd = sv[0];
    if (pid < 0) {
        ::close(fd);
        return run;
    }
    return waitForStarted(pid, fd, request, limits);
}

Request makeRequest(Op op, const QByteArray& bytes, const QString& suffix, int page, int count, int bits) {
    QByteArray req;
    const QByteArray sfx = suffix.toUtf8().left(64);
    req.reserve(64 + sfx.size());
    put(req, kRequestMagic);
    put(req, quint32(op));
    put(req, qint32(page));
    put(req, qint32(count));
    put(req, qint32(bits));
    put(req, quint32(sfx.size()));
    req.append(sfx);
    put(req, quint64(bytes.size()));
    return {req, bytes};
}

// The response on fd: its length, then error, format, total pages, resolution, then either the ping's size
// and depth or the pages. Each page's pixels are written straight from its picture, not gathered first.
bool writeResponse(int fd, int error, int format, int totalPages, int xres, int yres, int w, int h, int bits,
                   const std::vector<ImagingPage>& pages) {
    auto rowBytes = [](const QImage& img) { return (qsizetype(img.width()) * img.depth() + 7) / 8; };
    // A page sharing the pixels of an earlier one (an animation's repeated frame) names that page
    // instead of carrying them again.
    std::map<qint64, qint32> sent;
    std::vector<qint32> refs;
    quint64 length = 10 * 4;
    for (qsizetype i = 0; i < qsizetype(pages.size()); ++i) {
        const QImage& img = pages[size_t(i)].image;
        const auto [it, added] = sent.emplace(img.cacheKey(), qint32(i));
        refs.push_back(added ? -1 : it->second);
        length += 8;
        if (added) length += 7 * 4 + 4 * quint64(img.colorTable().size()) + quint64(rowBytes(img)) * img.height();
    }
    QByteArray head;
    put(head, length);
    put(head, kResponseMagic);
    put(head, qint32(error));
    put(head, qint32(format));
    put(head, qint32(totalPages));
    put(head, qint32(xres));
    put(head, qint32(yres));
    put(head, qint32(w));
    put(head, qint32(h));
    put(head, qint32(bits));
    put(head, quint32(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i) {
        const ImagingPage& p = pages[i];
        const QImage& img = p.image;
        put(head, qint32(p.delayMs));
        put(head, refs[i]);
        if (refs[i] >= 0) continue;
        put(head, qint32(p.bits));
        put(head, qint32(img.format()));
        put(head, qint32(img.width()));
        put(head, qint32(img.height()));
        const bool none = statesNoResolution(img);
        put(head, qint32(none ? 0 : img.dotsPerMeterX()));
        put(head, qint32(none ? 0 : img.dotsPerMeterY()));
        const QList<QRgb> table = img.colorTable();
        put(head, quint32(table.size()));
        for (QRgb c : table)
            put(head, quint32(c));
        if (!writeFully(fd, head.constData(), size_t(head.size()))) return false;
        head.clear();
        const qsizetype row = rowBytes(img);
        if (img.bytesPerLine() == row) {
            if (!writeFully(fd, img.constBits(), size_t(row) * size_t(img.height()))) return false;
        } else {
            for (int y = 0; y < img.height(); ++y)
                if (!writeFully(fd, img.constScanLine(y), size_t(row))) return false;
        }
    }
    return head.isEmpty() || writeFully(fd, head.constData(), size_t(head.size()));
}

} // namespace

bool onWindowThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void setDecoderHelper(const QString& path) {
    QMutexLocker lock(&g_configLock);
    g_helperPath = path;
}

QString decoderHelper() {
    {
        QMutexLocker lock(&g_configLock);
        if (!g_helperPath.isEmpty()) return g_helperPath;
    }
    // Beside the program, or where an installed program keeps it.
    if (QCoreApplication::instance()) {
        const QString own = QCoreApplication::applicationDirPath();
        for (const QString& folder : {own, own + QStringLiteral("/../libexec/kolvanex36")}) {
            const QString helper = QDir::cleanPath(folder + QStringLiteral("/") + QLatin1String(kDecoderHelperName));
            if (QFileInfo(helper).isExecutable()) return helper;
        }
    }
    return {};
}

void setForkedDecoderHelper(bool forked) {
    g_forkHelper = forked;
}

bool forkedDecoderHelper() {
    return g_forkHelper;
}

void setDecoderLimits(const HelperLimits& limits) {
    QMutexLocker lock(&g_configLock);
    g_limits = limits;
}

HelperLimits decoderLimits() {
    QMutexLocker lock(&g_configLock);
    return g_limits;
}

bool runsOutOfProcess(const Sniffed& s) {
    if (!s.supported) return false;
    // The program's own animation readers too: they follow offsets and counts from the file.
    if (s.codec == Codec::Magick || s.codec == Codec::Anim) return true;
    if (s.codec != Codec::Qt) return false;
    // The readers of Qt's core set, bounded by their headers and the reader's allocation limit.
    static const QByteArrayList inProcess = {"jpeg", "png", "bmp", "tiff", "gif", "ico", "cur",
                                             "pbm",  "pgm", "ppm", "xbm",  "xpm"};
    return !inProcess.contains(s.coder);
}

StartedHelper::~StartedHelper() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

StartedHelper startDecoderHelper() {
    if (g_forkHelper) return {};
    const QString path = decoderHelper();
    int sv[2];
    if (path.isEmpty() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return {};
    const pid_t pid = helperio::spawnHelper(path, "--decode", sv[1]);
    ::close(sv[1]);
    if (pid < 0) {
        ::close(sv[0]);
        return {};
    }
    return {pid, sv[0]};
}

Decoded helperDecode(const QByteArray& bytes, const QString& suffix, int page, int count, int bits,
                     StartedHelper started) {
    Decoded d;
    const HelperRun run = runHelper(makeRequest(OpDecode, bytes, suffix, page, count, bits), std::move(started));
    if (run.error != 0) {
        d.error = run.error;
        return d;
    }
    Parsed p = std::move(run.answer);
    d.error = p.error;
    d.format = p.format;
    d.totalPages = p.totalPages;
    d.xres = p.xres;
    d.yres = p.yres;
    d.headerBits = validBits(p.bits) ? p.bits : 0;
    if (d.error == 0 && p.pages.empty()) d.error = IMG_ERR_INVALID_FORMAT;
    if (d.error == 0) d.pages = std::move(p.pages);
    return d;
}

Info helperPing(const QByteArray& bytes, const QString& suffix, int page) {
    Info info;
    const HelperRun run = runHelper(makeRequest(OpPing, bytes, suffix, page, 1, 0));
    if (run.error != 0) {
        info.error = run.error;
        return info;
    }
    const Parsed& p = run.answer;
    info.error = p.error;
    if (info.error != 0) return info;
    info.format = p.format;
    info.totalPages = p.totalPages;
    info.xres = p.xres;
    info.yres = p.yres;
    info.width = p.width;
    info.height = p.height;
    info.bits = p.bits;
    return info;
}

int serveDecoderRequest(int argc, char** argv) {
    std::set_new_handler(helperOutOfMemory);
    quint64 length = 0;
    quint32 magic = 0, op = 0, sfxLen = 0;
    qint32 page = 0, count = 0, bits = 0;
    if (!readFully(0, &magic, sizeof magic) || magic != kRequestMagic || !readFully(0, &op, sizeof op) ||
        !readFully(0, &page, sizeof page) || !readFully(0, &count, sizeof count) ||
        !readFully(0, &bits, sizeof bits) || !readFully(0, &sfxLen, sizeof sfxLen) || sfxLen > 64)
        return 2;
    QByteArray sfx(qsizetype(sfxLen), Qt::Uninitialized);
    if (!readFully(0, sfx.data(), sfxLen) || !readFully(0, &length, sizeof length) ||
        length > quint64(pixelBudget()))
        return 2;
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    if (!readFully(0, bytes.data(), size_t(length))) return 2;
    QBuffer dev(&bytes);
    dev.open(QIODevice::ReadOnly);
    const QString suffix = QString::fromUtf8(sfx);
    // Only SVG needs the fonts of a GUI application (and its start costs the most); never a window.
    std::unique_ptr<QCoreApplication> app;
    if (QCoreApplication::instance()) {
        // A forked helper (decodeInForkedChild) has its parent's application already.
    } else if (sniff(bytes.left(4096), bytes.size(), suffix).coder == "svg") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    bool written = false;
    if (op == OpPing) {
        const Info i = pingHere(dev, suffix, page);
        written = writeResponse(1, i.error, i.format, i.totalPages, i.xres, i.yres, i.width, i.height, i.bits, {});
    } else {
        Decoded d = decodeHere(dev, suffix, page, count, bits);
        dev.close();
        bytes = QByteArray();
        written = writeResponse(1, d.error, d.format, d.totalPages, d.xres, d.yres, 0, 0, d.headerBits, d.pages);
    }
    return written ? 0 : 3;
}

} // namespace kv::imaging
