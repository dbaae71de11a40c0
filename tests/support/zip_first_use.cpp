// kv_zip_first_use <folder> [archives]: a fresh process whose first use of the zip library is
// ZipArchiver::create with eight workers, then more archives after it. Exit 0 when every archive was
// written with all its members, 1 with the error on stderr when one was refused, 3 when the library never
// filled its masks through the calls watched here (then this program proves nothing).
//
// libzip 1.7 fills two static masks on its first zip_open, the read mask and then the write mask. A
// thread that opens an archive between the two stores takes it for read-only; a loaded machine gives
// that interleaving now and then. This program gives it every time: the first thread other than the main
// one that fills the write mask is held until another thread has opened (or begun filling the masks
// itself). Calls from the main thread are never held: the program's zip layer fills the masks there while
// it loads, before any other thread exists.
#include "platform/files/zip.h"

#include <QFile>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zip.h>

namespace {

std::atomic<bool> writeMaskSeen{false};
std::atomic<bool> holding{false};
std::atomic<int> released{0};

void release() {
    released.store(1);
    released.notify_all();
}

} // namespace

extern "C" {

// The library's own calls to these go through the dynamic linker, so these definitions take them.
zip_int64_t zip_source_make_command_bitmap(zip_source_cmd_t first, ...) {
    zip_int64_t bitmap = 0;
    va_list ap;
    va_start(ap, first);
    for (int cmd = first; cmd >= 0; cmd = va_arg(ap, int)) bitmap |= ZIP_SOURCE_MAKE_COMMAND_BITMASK(cmd);
    va_end(ap);
    if (first == ZIP_SOURCE_BEGIN_WRITE) {
        writeMaskSeen.store(true);
        if (::syscall(SYS_gettid) != ::getpid()) {
            if (!holding.exchange(true))
                released.wait(0);
            else
                release(); // a second thread fills the masks itself: the first may go on
        }
    }
    return bitmap;
}

void zip_error_set(zip_error_t* error, int ze, int se) {
    using Real = void (*)(zip_error_t*, int, int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "zip_error_set"));
    real(error, ze, se);
    if (ze == ZIP_ER_RDONLY) release();
}

} // extern "C"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int archives = argc > 2 ? std::atoi(argv[2]) : 1;
    QStringList files;
    for (int i = 0; i < 16; ++i) {
        const QString name = folder + QStringLiteral("/file%1.txt").arg(i);
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly)) return 2;
        f.write(QByteArray("line of text ").repeated(200 + i));
        files << name;
    }
    for (int n = 0; n < archives; ++n) {
        const QString target = folder + QStringLiteral("/out%1.zip").arg(n);
        try {
            kv::ZipArchiver zip;
            zip.workers = 8;
            zip.create(target, files);
            if (zip.list(target).size() != files.size()) {
                std::fprintf(stderr, "archive %d lacks members\n", n);
                return 1;
            }
        } catch (const kv::KvError& e) {
            std::fprintf(stderr, "archive %d: Error - %d - %s\n", n, e.number(), qPrintable(e.description()));
            return 1;
        }
    }
    return writeMaskSeen ? 0 : 3;
}
