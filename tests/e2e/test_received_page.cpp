// A page unpacked from a received zip, opened in a later run of the built program: its script does not run.
// The same page that did not come by mail runs it (it moves itself to the page beside it), so the check sees
// a script that runs.
#include "core/receivedfiles.h"
#include "tests/e2e/programrun.h"
#include "tests/support/xserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

// Xlib last: its macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include "tests/e2e/x11windows.h"

namespace {

using namespace kvtest::x11;

const QByteArray PAGE = "<html><head><title>Offer</title><script>location.replace('moved.html');</script></head>"
                        "<body>Offer</body></html>";
const QByteArray MOVED = "<html><head><title>Moved</title></head><body>Moved</body></html>";

struct PageSeen {
    bool loaded = false; // the document window has shown the page
    bool moved = false;  // its script has moved it to the page beside it
};

// Starts the program with the page on its command line and watches its windows until the page or the one
// its script moves to has loaded (a move started while the page is read ends its load); then closes it.
PageSeen openInNewRun(const QString& display, const QString& root, const QString& prog, const QString& page) {
    PageSeen seen;
    QProcess app;
    QProcessEnvironment env = kvtest::programEnvironment(display, root, root);
    env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(prog);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(prog + "/Kolvanex", {page});
    if (!app.waitForStarted(10000)) return seen;
    Display* d = openDisplay(display);
    if (!d) return seen;
    // The frame's caption names the address of the page it has loaded.
    const QString byAddress = QStringLiteral("Kolvane 3.6 - ") + QUrl::fromLocalFile(page).toString();
    const QString movedTo = QStringLiteral("Kolvane 3.6 - ") +
                            QUrl::fromLocalFile(QFileInfo(page).path() + "/moved.html").toString();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 90000 && app.state() == QProcess::Running && !seen.loaded && !seen.moved) {
        for (const TopWindow& w : viewableWindows(d)) {
            if (!w.dialog && w.name.startsWith(byAddress)) seen.loaded = true;
            if (!w.dialog && w.name.startsWith(movedTo)) seen.moved = true;
        }
        if (!seen.loaded && !seen.moved) app.waitForFinished(100); // polls the X server while it runs
    }
    for (const TopWindow& w : viewableWindows(d)) closeAsWindowManager(d, w.id);
    XCloseDisplay(d);
    if (!app.waitForFinished(20000)) {
        app.kill();
        app.waitForFinished(5000);
    }
    return seen;
}

} // namespace

TEST(ReceivedPage, APageFromAReceivedZipRunsNoScriptInALaterRun) {
    kvtest::XServer x;
    ASSERT_TRUE(x.start()) << "Xvfb could not be started";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString prog = root.path() + "/Kolvanex36";
    kvtest::installProgram(root.path(), prog, {QStringLiteral("/Kolvanex"), QStringLiteral("/kolvanex-decoder")});
    if (HasFatalFailure()) return;

    // An earlier run unpacked a received zip into Attachments, as the e-mail tab does, and kept its folder.
    const QString unpacked = prog + "/Attachments/OFFER";
    ASSERT_TRUE(QDir().mkpath(unpacked + "/pages"));
    const QString received = unpacked + "/pages/offer.html";
    QFile file(received);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PAGE);
    file.close();
    QFile moved(unpacked + "/pages/moved.html");
    ASSERT_TRUE(moved.open(QIODevice::WriteOnly));
    moved.write(MOVED);
    moved.close();
    kv::received::useListFile(prog + "/Received.LST");
    kv::received::rememberFolder(unpacked);
    kv::received::clear();
    // The same page kept by the user.
    const QString own = root.path() + "/own.html";
    ASSERT_TRUE(QFile::copy(received, own));
    ASSERT_TRUE(QFile::copy(unpacked + "/pages/moved.html", root.path() + "/moved.html"));

    const PageSeen mine = openInNewRun(x.display(), root.path(), prog, own);
    EXPECT_TRUE(mine.moved) << "the user's own page runs its script";
    const PageSeen fromMail = openInNewRun(x.display(), root.path(), prog, received);
    EXPECT_TRUE(fromMail.loaded) << "the received page was not shown";
    EXPECT_FALSE(fromMail.moved) << "the received page ran its script";
}
