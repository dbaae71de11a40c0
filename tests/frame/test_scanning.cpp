// Scanning into picture windows: SANE's test device for the pages, a double for the results a test device
// cannot give.
#include "frame/frametest.h"
#include "print/printpanel.h"
#include "sanetest.h"

#include "browse/scandialogs.h"
#include "platform/view/imageview.h"
#include "platform/imaging/imaging.h"
#include "platform/system/scanner.h"
#include "platform/widgets/styledwidgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

using namespace kv;
using namespace kv::scanner;

namespace kvtest {
namespace {

// Devices and results as a test gives them.
class DoubleSource : public ScanSource {
  public:
    int devicesResult = SCAN_OK;
    QList<Device> list;
    int devices(QList<Device>& out) override {
        out = list;
        return devicesResult;
    }
    int open(const QString&) override { return SCAN_OK; }
    QStringList choices(const QString&) override { return {}; }
    int setOptions(const ScanOptions&) override { return SCAN_OK; }
    bool usesFeeder() override { return true; }
    int readPage(QImage&) override { return SCAN_NO_MORE_PAGES; }
    void cancel() override {}
    void close() override {}
};

// A scanner that never answers: its device list (or, with `listed`, opening its device) waits until the
// call is cancelled. After 20 s it gives up, so that a test whose window it holds fails instead of hanging.
struct Silence {
    std::mutex lock;
    std::condition_variable changed;
    bool cancelled = false;
    bool gaveUp = false;
};
class SilentSource : public ScanSource {
  public:
    SilentSource(std::shared_ptr<Silence> s, bool listed) : m_s(std::move(s)), m_listed(listed) {}
    int devices(QList<Device>& out) override {
        if (!m_listed) return hang();
        out = {{"a:0", "Acme", "One", "flatbed scanner"}};
        return SCAN_OK;
    }
    int open(const QString&) override { return hang(); }
    QStringList choices(const QString&) override { return {}; }
    int setOptions(const ScanOptions&) override { return SCAN_OK; }
    bool usesFeeder() override { return false; }
    int readPage(QImage&) override { return SCAN_NO_MORE_PAGES; }
    void cancel() override {
        std::lock_guard hold(m_s->lock);
        m_s->cancelled = true;
        m_s->changed.notify_all();
    }
    void close() override {}

  private:
    int hang() {
        std::unique_lock hold(m_s->lock);
        if (m_s->changed.wait_for(hold, std::chrono::seconds(20), [this] { return m_s->cancelled; }))
            return SCAN_CANCELLED;
        m_s->gaveUp = true;
        return SCAN_FAILURE;
    }
    std::shared_ptr<Silence> m_s;
    bool m_listed;
};

// A scanner whose answer bound ran out: the device list, or (with `listed`) opening its device "a:0".
class UnansweringSource : public ScanSource {
  public:
    explicit UnansweringSource(bool listed) : m_listed(listed) {}
    int devices(QList<Device>& out) override {
        if (!m_listed) return SCAN_NO_ANSWER;
        out = {{"a:0", "Acme", "One", "network scanner"}};
        return SCAN_OK;
    }
    int open(const QString& device) override {
        m_silent = device;
        return SCAN_NO_ANSWER;
    }
    QStringList choices(const QString&) override { return {}; }
    int setOptions(const ScanOptions&) override { return SCAN_OK; }
    bool usesFeeder() override { return false; }
    int readPage(QImage&) override { return SCAN_NO_MORE_PAGES; }
    void cancel() override {}
    void close() override {}
    QString unansweredDevice() const override { return m_silent; }

  private:
    bool m_listed;
    QString m_silent;
};

// Two devices for the scan dialog: "a:0" gives its choices at once, "b:1" never opens (until cancelled).
// Records on which thread the source was closed; with `closeHangs` every close after the first (which ends
// the reading of the first device's choices) waits like the silent device.
class TwoDeviceSource : public ScanSource {
  public:
    struct State {
        Silence silence;
        bool closeHangs = false;
        std::atomic<int> closes{0};
        std::atomic<int> closedOnTheWindowThread{0};
    };
    explicit TwoDeviceSource(std::shared_ptr<State> s) : m_s(std::move(s)) {}
    int devices(QList<Device>& out) override {
        out = {{"a:0", "Acme", "One", "flatbed scanner"}, {"b:1", "Bolt", "Two", "network scanner"}};
        return SCAN_OK;
    }
    int open(const QString& device) override {
        m_open = device;
        return device == "b:1" ? hang() : SCAN_OK;
    }
    QStringList choices(const QString& option) override {
        if (m_open != "a:0") return {};
        return option == "source" ? QStringList{"Flatbed", "Automatic Document Feeder"} : QStringList{"Gray", "Color"};
    }
    int setOptions(const ScanOptions&) override { return SCAN_OK; }
    bool usesFeeder() override { return false; }
    int readPage(QImage&) override { return SCAN_NO_MORE_PAGES; }
    void cancel() override {
        std::lock_guard hold(m_s->silence.lock);
        m_s->silence.cancelled = true;
        m_s->silence.changed.notify_all();
    }
    void close() override {
        const int n = ++m_s->closes;
        if (QThread::currentThread() == qApp->thread()) ++m_s->closedOnTheWindowThread;
        if (m_s->closeHangs && n > 1) hang();
    }

  private:
    int hang() {
        std::unique_lock hold(m_s->silence.lock);
        if (m_s->silence.changed.wait_for(hold, std::chrono::seconds(10),
                                          [this] { return m_s->silence.cancelled; }))
            return SCAN_CANCELLED;
        m_s->silence.gaveUp = true;
        return SCAN_FAILURE;
    }
    std::shared_ptr<State> m_s;
    QString m_open;
};

class ScanningTest : public FrameTest {
  protected:
    void TearDown() override {
        setScanSourceFactory({});
        FrameTest::TearDown();
    }
    void useDouble(int devicesResult, QList<Device> devices) {
        setScanSourceFactory([devicesResult, devices] {
            auto d = std::make_unique<DoubleSource>();
            d->devicesResult = devicesResult;
            d->list = devices;
            return std::unique_ptr<ScanSource>(std::move(d));
        });
    }
    // Answers the scan dialog with a source, a mode and a resolution.
    void answerScan(const QString& source, const QString& mode, int resolution) {
        dialogs->answerModal([=](QDialog& d) {
            auto& scan = dynamic_cast<ScanDlg1&>(d);
            EXPECT_TRUE(ScanDlg1::selectText(scan.CMBSOURCE, source));
            EXPECT_TRUE(ScanDlg1::selectText(scan.CMBMODE, mode));
            scan.SPINRES->setValue(resolution);
            return int(QDialog::Accepted);
        });
    }
    QStringList windowPaths() {
        QStringList out;
        for (FrameChild* c : frame().childWindows())
            if (auto* child = qobject_cast<ChildFm1*>(c)) out << child->filePath();
        return out;
    }
    QString twain(int n) { return programDir() + "/Temp/Twain" + QString::number(n) + ".JPG"; }
    static int windowCount() { return MDIForm1::instance() ? MDIForm1::instance()->NUM_CHILDWINDOWS : 0; }
    // Lets a wait for the scanner's answer (its devices) run to its end.
    void letScannerAnswer() {
        dialogs->answerWait([](QDialog&) { return int(QDialog::Accepted); });
    }
    // Answers the scan's box: once `pages` windows are open (the helper then reads the next page), `end`
    // ends the scan; `helperEnded` tells whether its helper was gone within a second.
    void endScanAfter(int pages, std::function<void(QDialog&)> end, bool& helperEnded) {
        dialogs->answerWait([this, pages, end, &helperEnded](QDialog& box) {
            EXPECT_EQ(box.windowTitle(), "Scanning");
            if (!QTest::qWaitFor([&] { return windowCount() == pages; }, 60000)) {
                ADD_FAILURE() << "the pages did not come";
                return int(QDialog::Rejected);
            }
            end(box);
            helperEnded = QTest::qWaitFor([] { return scanHelpers().isEmpty(); }, 1000);
            return int(QDialog::Accepted);
        });
    }
};

TEST_F(ScanningTest, SelectSourceReportsEveryResultButAPick) {
    useDouble(20020, {});
    window->ToolBarComp1_ToolClick("ID_mnuTwainSelectSource");
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, "Error '20020, ' was generated.");
    EXPECT_EQ(dialogs->messages()[0].title, "File Information Error");

    dialogs->clear();
    useDouble(SCAN_OK, {});
    window->TwainSelectSource();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error '20082, Twain no Data Source' was generated."});

    dialogs->clear();
    const QList<Device> two{{"a:0", "Acme", "One", "flatbed scanner"}, {"b:1", "Bolt", "Two", "sheetfed"}};
    useDouble(SCAN_OK, two);
    dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    window->TwainSelectSource();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error '20090, Twain operation was cancelled' was generated."});

    // A pick holds for the run; the list starts at it next time.
    dialogs->clear();
    dialogs->answerModal([](QDialog& d) {
        auto& s = dynamic_cast<SelectSource1&>(d);
        EXPECT_EQ(s.List1->count(), 2);
        EXPECT_EQ(s.List1->currentRow(), 0);
        s.List1->setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    window->TwainSelectSource();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(window->TWAIN_SOURCE, "b:1");
    int row = -1;
    dialogs->answerModal([&](QDialog& d) {
        row = dynamic_cast<SelectSource1&>(d).List1->currentRow();
        return int(QDialog::Rejected);
    });
    window->TwainSelectSource();
    EXPECT_EQ(row, 1);
}

TEST_F(ScanningTest, AFlatbedScanOpensAnUnsavedPictureWindow) {
    useSaneTestBackend({{"test-picture", "\"Solid white\""}});
    answerScan("Flatbed", "Color", 50);
    window->ToolBarComp1_ToolClick("ID_mnuTwainAcquireFiles");
    ASSERT_EQ(frame().NUM_CHILDWINDOWS, 1);
    EXPECT_EQ(windowPaths(), QStringList{twain(1)});
    auto* child = qobject_cast<ChildFm1*>(frame().ActiveForm());
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->MODIFIED_FLG);
    EXPECT_FALSE(QFileInfo::exists(twain(1)));
    const ImagingBitmap& b = child->Image1->bitmap();
    EXPECT_NEAR(b.BitmapWidth(), 157, 1);
    EXPECT_NEAR(b.BitmapHeight(), 197, 1);
    EXPECT_EQ(b.image().pixel(20, 20), qRgb(255, 255, 255));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// A scanned page is in no file until it is saved: Print from its window says so and puts no file that is not
// there on the print page.
TEST_F(ScanningTest, PrintOfAnUnsavedPageOffersNoFileThatIsNotThere) {
    useSaneTestBackend({{"test-picture", "\"Solid white\""}});
    answerScan("Flatbed", "Gray", 50);
    window->TwainAcquire();
    auto* child = qobject_cast<ChildFm1*>(frame().ActiveForm());
    ASSERT_NE(child, nullptr);
    dialogs->clear();
    dialogs->answerMessage(kv::dialogs::AnswerNo); // not saved first
    child->mnuFilePrint_Click();
    EXPECT_EQ(dialogs->messageTexts(),
              (QStringList{"Do You want to Save Changes to the Picture - " + child->windowTitle() + "?",
                           "The Picture is not in a File - " + twain(1) + "\nSave it first, then Print the saved File."}));
    EXPECT_EQ(window->print->List3->count(), 0);
}

TEST_F(ScanningTest, TheFeederGivesTenWindowsInOrderAndTheNextScanGoesOn) {
    useSaneTestBackend();
    answerScan("Automatic Document Feeder", "Gray", 25);
    window->TwainAcquire();
    QStringList expected;
    for (int i = 1; i <= 10; ++i)
        expected << twain(i);
    EXPECT_EQ(windowPaths(), expected);

    answerScan("Flatbed", "Gray", 25);
    window->TwainAcquire();
    EXPECT_EQ(windowPaths().value(10), twain(11));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// A scan that ends without its page says so, naming the scanner and the cause: a jammed feeder, colour asked
// of a device that gives 1 bit, no scanner at all. No window opens. A scan dialog cancelled says nothing.
TEST_F(ScanningTest, AScanThatEndsWithoutItsPageSaysTheScannerAndTheCause) {
    const struct Case {
        const char* name;
        QMap<QString, QString> settings;
        const char* mode;
        QString said;
    } cases[] = {
        {"jammed", {{"read-status-code", "\"SANE_STATUS_JAMMED\""}}, "Gray",
         " ended the Scan - the paper is jammed in the document feeder."},
        {"1 bit in colour", {{"depth", "1"}}, "Color",
         " ended the Scan - the scanner delivers its pages in a form that cannot be shown with the chosen Mode and "
         "Depth (Color at 1 bit): choose another Mode or Depth."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        useSaneTestBackend(c.settings);
        answerScan("Flatbed", c.mode, 50);
        window->TwainAcquire();
        EXPECT_EQ(windowCount(), 0);
        ASSERT_EQ(dialogs->messages().size(), 1u);
        const QString text = dialogs->messages()[0].text;
        EXPECT_TRUE(text.startsWith("The scanner ") && text.contains("(test:0)") && text.endsWith(c.said))
            << text.toStdString();
        EXPECT_EQ(dialogs->messages()[0].title, "File Information Error");
    }

    dialogs->clear();
    // No scanner at all: SANE with no backend to ask.
    useSaneTestBackend();
    kvtest::writeFile(QString::fromLocal8Bit(qgetenv("SANE_CONFIG_DIR")) + QStringLiteral("/dll.conf"), "");
    window->TwainAcquire();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"No Scanner was found - connect one and switch it on, then try again."});

    // The scan dialog cancelled: nothing.
    dialogs->clear();
    useSaneTestBackend();
    dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    window->TwainAcquire();
    EXPECT_EQ(windowCount(), 0);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// A scanner that does not answer within the bound is named in a message, by Select Source and by Acquire,
// in place of the imaging number or no word at all.
TEST_F(ScanningTest, AScannerThatDidNotAnswerInTimeIsNamed) {
    useSaneTestBackend(); // no network scanners configured
    const QString within = " did not answer within 30 seconds.";
    const struct {
        const char* what;
        bool listed;
        bool selectSource;
        QString message;
    } rows[] = {
        {"Select Source, the list", false, true, "The scanners" + within},
        {"Acquire, the list", false, false, "The scanners" + within},
        {"Acquire, opening the device", true, false, "The scanner Acme One (a:0)" + within},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        dialogs->clear();
        const bool listed = row.listed;
        setScanSourceFactory([listed] { return std::make_unique<UnansweringSource>(listed); });
        letScannerAnswer();
        if (row.selectSource)
            window->ToolBarComp1_ToolClick("ID_mnuTwainSelectSource");
        else
            window->ToolBarComp1_ToolClick("ID_mnuTwainAcquireFiles");
        EXPECT_EQ(dialogs->messageTexts(), QStringList{row.message});
        ASSERT_FALSE(dialogs->messages().empty());
        EXPECT_EQ(dialogs->messages()[0].title, "File Information Error");
        EXPECT_EQ(windowCount(), 0);
    }
}

// The ways a user ends the Scanning box, on the box as it shows: the box takes the keyboard by itself.
void pressEscape(QDialog& box) {
    box.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&box)) << "the box takes the keyboard when it shows";
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused && box.isAncestorOf(focused) ? focused : &box, Qt::Key_Escape);
}
void pressClose(QDialog& box) {
    box.show();
    box.close();
}
void clickCancel(QDialog& box) {
    box.show();
    auto* cancel = box.findChild<QAbstractButton*>("CancelBtn");
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
}

// A scanner that never answers its device list or the opening of its device: Acquire and Select Source wait
// with the Scanning box while the window keeps answering, and every way of ending the box ends the wait at
// once; Acquire then does nothing more, Select Source reports the cancel.
TEST_F(ScanningTest, AScannerThatNeverAnswersLeavesTheWindowAnsweringAndEndsOnCancel) {
    struct Row {
        const char* what;
        bool listed; // the list comes, opening the device hangs
        bool selectSource;
        void (*end)(QDialog&);
    };
    const Row rows[] = {
        {"Acquire, list, Escape", false, false, pressEscape},
        {"Acquire, list, close button", false, false, pressClose},
        {"Acquire, list, Cancel", false, false, clickCancel},
        {"Acquire, opening the device, Cancel", true, false, clickCancel},
        {"Select Source, list, Escape", false, true, pressEscape},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        dialogs->clear();
        auto silence = std::make_shared<Silence>();
        const bool listed = row.listed;
        setScanSourceFactory([silence, listed] { return std::make_unique<SilentSource>(silence, listed); });
        bool waited = false;
        bool answering = false;
        dialogs->answerWait([&](QDialog& box) {
            waited = true;
            EXPECT_EQ(box.windowTitle(), "Scanning");
            // The window's own events run meanwhile.
            bool ticked = false;
            QTimer::singleShot(0, window.get(), [&] { ticked = true; });
            answering = QTest::qWaitFor([&] { return ticked; }, 5000);
            row.end(box);
            return int(QDialog::Accepted);
        });
        if (row.selectSource)
            window->ToolBarComp1_ToolClick("ID_mnuTwainSelectSource");
        else
            window->ToolBarComp1_ToolClick("ID_mnuTwainAcquireFiles");
        EXPECT_TRUE(waited) << "the Scanning box waited for the scanner";
        EXPECT_TRUE(answering) << "the window kept answering";
        EXPECT_TRUE(silence->cancelled) << "ending the box cancelled the call";
        EXPECT_FALSE(silence->gaveUp);
        EXPECT_EQ(windowCount(), 0);
        if (row.selectSource)
            EXPECT_EQ(dialogs->messageTexts(),
                      QStringList{"Error '20090, Twain operation was cancelled' was generated."});
        else
            EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    }
}

// While the scan dialog waits for a device the user picked, the dialog takes no input: its Cancel does
// nothing, no second pick starts a second wait; once the box is ended the dialog is as before, and the
// working device picked again shows its choices.
TEST_F(ScanningTest, TheScanDialogIsBlockedWhileItWaitsForAPickedDevice) {
    auto state = std::make_shared<TwoDeviceSource::State>();
    setScanSourceFactory([state] { return std::make_unique<TwoDeviceSource>(state); });
    letScannerAnswer();
    int waits = 0;
    bool upDuringTheWait = false, emptyAfterTheSilentOne = false;
    QStringList sourcesAtLast;
    dialogs->answerModal([&](QDialog& d) {
        auto& scan = dynamic_cast<ScanDlg1&>(d);
        scan.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&scan));
        EXPECT_EQ(scan.CMBSOURCE->count(), 2) << "the first device's choices";
        dialogs->answerWait([&](QDialog& box) {
            ++waits;
            EXPECT_EQ(box.windowTitle(), "Scanning");
            box.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
            // The user clicks the dialog's Cancel under the box (at the window, as the desktop hands it on).
            QTest::mouseClick(scan.windowHandle(), Qt::LeftButton, {},
                              scan.CancelBtn->mapTo(&scan, scan.CancelBtn->rect().center()));
            QCoreApplication::processEvents();
            upDuringTheWait = scan.isVisible() && scan.result() == 0;
            clickCancel(box);
            return int(QDialog::Accepted);
        });
        scan.CMBDEVICE->setCurrentIndex(1);
        emptyAfterTheSilentOne = scan.CMBSOURCE->count() == 0 && scan.CMBMODE->count() == 0;
        if (scan.isVisible()) {
            letScannerAnswer();
            scan.CMBDEVICE->setCurrentIndex(0);
            sourcesAtLast = QStringList{scan.CMBSOURCE->itemText(0), scan.CMBSOURCE->itemText(1)};
        }
        scan.hide();
        return int(QDialog::Rejected);
    });
    window->ToolBarComp1_ToolClick("ID_mnuTwainAcquireFiles");
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(upDuringTheWait) << "the dialog took no click while the box waited";
    EXPECT_TRUE(state->silence.cancelled);
    EXPECT_FALSE(state->silence.gaveUp);
    EXPECT_TRUE(emptyAfterTheSilentOne);
    EXPECT_EQ(sourcesAtLast, (QStringList{"Flatbed", "Automatic Document Feeder"}));
    EXPECT_EQ(windowCount(), 0);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// The scan dialog takes no key from the moment its wait for a picked device begins, before the box shows:
// quick arrow keys in the device box start no second wait on the same scanner and leave the device picked,
// Escape does not end the dialog; once the box is ended the dialog takes keys again.
TEST_F(ScanningTest, TheScanDialogIgnoresKeysFromTheMomentItsWaitBegins) {
    auto state = std::make_shared<TwoDeviceSource::State>();
    setScanSourceFactory([state] { return std::make_unique<TwoDeviceSource>(state); });
    letScannerAnswer();
    int waits = 0;
    int deviceAfterTheKeys = -1;
    bool upAfterTheKeys = false, focusInTheDialog = false;
    QStringList sourcesAtLast;
    dialogs->answerModal([&](QDialog& d) {
        auto& scan = dynamic_cast<ScanDlg1&>(d);
        scan.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&scan));
        scan.CMBDEVICE->setFocus();
        dialogs->answerWait([&](QDialog& box) {
            ++waits;
            // Right after the wait began, the box not up yet: the keys go where the keyboard is.
            QWidget* focused = QApplication::focusWidget();
            focusInTheDialog = focused && scan.isAncestorOf(focused);
            QWidget* keys = focusInTheDialog ? focused : scan.CMBDEVICE;
            QTest::keyClick(keys, Qt::Key_Up);
            QTest::keyClick(keys, Qt::Key_Down);
            QTest::keyClick(keys, Qt::Key_Up);
            QTest::keyClick(keys, Qt::Key_Escape);
            QCoreApplication::processEvents();
            deviceAfterTheKeys = scan.CMBDEVICE->currentIndex();
            upAfterTheKeys = scan.isVisible() && scan.result() == 0;
            clickCancel(box);
            return int(QDialog::Accepted);
        });
        // The user picks the silent device with the arrow key.
        QTest::keyClick(scan.CMBDEVICE, Qt::Key_Down);
        if (scan.isVisible()) {
            letScannerAnswer();
            QTest::keyClick(scan.CMBDEVICE, Qt::Key_Up);
            sourcesAtLast = QStringList{scan.CMBSOURCE->itemText(0), scan.CMBSOURCE->itemText(1)};
        }
        scan.hide();
        return int(QDialog::Rejected);
    });
    window->ToolBarComp1_ToolClick("ID_mnuTwainAcquireFiles");
    EXPECT_TRUE(focusInTheDialog);
    EXPECT_EQ(waits, 1) << "no key started a second wait";
    EXPECT_EQ(deviceAfterTheKeys, 1) << "the device picked stays";
    EXPECT_TRUE(upAfterTheKeys) << "Escape did not end the dialog";
    EXPECT_TRUE(state->silence.cancelled);
    EXPECT_FALSE(state->silence.gaveUp);
    EXPECT_EQ(sourcesAtLast, (QStringList{"Flatbed", "Automatic Document Feeder"})) << "keys reach it again";
    EXPECT_EQ(windowCount(), 0);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// The device the scan dialog asked last is let go off the window's thread: after Scan by the scan itself,
// after Cancel under a Scanning box whose Cancel ends a close that does not come.
TEST_F(ScanningTest, TheScanDialogsDeviceIsLetGoOffTheWindowsThread) {
    for (const bool scan : {true, false}) {
        SCOPED_TRACE(scan ? "Scan" : "Cancel, the close hangs");
        dialogs->clear();
        auto state = std::make_shared<TwoDeviceSource::State>();
        state->closeHangs = !scan;
        setScanSourceFactory([state] { return std::make_unique<TwoDeviceSource>(state); });
        letScannerAnswer();
        dialogs->answerModal([scan](QDialog&) { return int(scan ? QDialog::Accepted : QDialog::Rejected); });
        bool waited = false, answering = false;
        if (!scan)
            dialogs->answerWait([&](QDialog& box) {
                waited = true;
                bool ticked = false;
                QTimer::singleShot(0, window.get(), [&] { ticked = true; });
                answering = QTest::qWaitFor([&] { return ticked; }, 5000);
                clickCancel(box);
                return int(QDialog::Accepted);
            });
        window->TwainAcquire();
        EXPECT_EQ(state->closedOnTheWindowThread.load(), 0);
        EXPECT_FALSE(state->silence.gaveUp);
        if (!scan) {
            EXPECT_TRUE(waited) << "a Scanning box waited for the close";
            EXPECT_TRUE(answering);
            EXPECT_TRUE(state->silence.cancelled);
        }
        EXPECT_EQ(windowCount(), 0);
    }
}

// The main window closed while the scan dialog waits for a device, then the dialog cancelled: the window
// closes once the dialog is gone, as after a scan.
TEST_F(ScanningTest, TheMainWindowClosedDuringTheScanDialogClosesAfterItsCancel) {
    auto state = std::make_shared<TwoDeviceSource::State>();
    setScanSourceFactory([state] { return std::make_unique<TwoDeviceSource>(state); });
    // Counts the main window's closes; the one after the scan is kept from ending the test's program.
    CloseCounter closes(window.get());
    letScannerAnswer();
    dialogs->answerModal([&](QDialog& d) {
        dialogs->answerWait([&](QDialog&) {
            window->close();
            return int(QDialog::Accepted);
        });
        dynamic_cast<ScanDlg1&>(d).CMBDEVICE->setCurrentIndex(1);
        return int(QDialog::Rejected);
    });
    window->TwainAcquire();
    EXPECT_EQ(closes.count, 1) << "the close waits for the dialog";
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes.count == 2; }, 5000)) << "the window closes afterwards";
    EXPECT_TRUE(state->silence.cancelled);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// Ending the box during a page (Escape, its close button, its Cancel) ends the scan and its helper at once;
// the page delivered before keeps its window and the next scan runs.
TEST_F(ScanningTest, EndingTheScanningBoxDuringAPageCancelsTheScan) {
    const std::pair<const char*, std::function<void(QDialog&)>> ways[] = {
        {"Escape", pressEscape},
        {"close button", pressClose},
        {"Cancel", clickCancel},
    };
    for (const auto& [way, end] : ways) {
        SCOPED_TRACE(way);
        const int before = windowCount();
        useSlowFeeder();
        answerScan("Automatic Document Feeder", "Gray", 25);
        bool helperEnded = false;
        letScannerAnswer();
        endScanAfter(before + 1, end, helperEnded);
        window->TwainAcquire();
        EXPECT_TRUE(helperEnded);
        QCoreApplication::processEvents();
        EXPECT_EQ(windowCount(), before + 1) << "the page delivered keeps its window, no page comes after";

        useSaneTestBackend();
        answerScan("Flatbed", "Gray", 25);
        window->TwainAcquire();
        EXPECT_EQ(windowCount(), before + 2) << "the next scan runs";
    }
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// Closing the program during a scan cancels the scan first; then every page it delivered is asked about like
// any changed picture, a kept one keeps the program, and the next scan runs.
TEST_F(ScanningTest, ClosingTheProgramDuringAScanAsksAboutEveryPage) {
    useSlowFeeder();
    answerScan("Automatic Document Feeder", "Gray", 25);
    const bool shown = window->isVisible();
    bool helperEnded = false;
    QStringList askedDuringTheScan{"not reached"};
    letScannerAnswer();
    endScanAfter(
        2,
        [&](QDialog&) {
            window->close();
            askedDuringTheScan = dialogs->messageTexts();
        },
        helperEnded);
    window->TwainAcquire();
    EXPECT_TRUE(helperEnded);
    EXPECT_TRUE(askedDuringTheScan.isEmpty()) << "the questions wait for the scan to end";
    ASSERT_EQ(windowPaths(), (QStringList{twain(1), twain(2)}));
    QStringList questions;
    for (const QString& caption : windowCaptions())
        questions << "Do You want to Save Changes to the Picture - " + caption + "?";

    // The first let go; the second answered Yes and its save dialog cancelled keeps it and the program.
    dialogs->answerMessage(dialogs::AnswerNo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->messages().size() >= 2; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->messageTexts(), questions);
    EXPECT_EQ(windowPaths(), QStringList{twain(2)});
    EXPECT_EQ(window->isVisible(), shown);

    dialogs->clear();
    useSaneTestBackend();
    answerScan("Flatbed", "Gray", 25);
    window->TwainAcquire();
    EXPECT_EQ(windowCount(), 2) << "the next scan runs";
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// Closing the frame by its close button during a feeder scan ends the scan first; then every page it
// delivered is asked about, none goes without a question, and answered No the frame goes with them.
TEST_F(ScanningTest, ClosingTheFrameDuringAFeederScanAsksAboutEveryPage) {
    useSlowFeeder();
    answerScan("Automatic Document Feeder", "Gray", 25);
    bool helperEnded = false;
    QStringList askedDuringTheScan{"not reached"};
    letScannerAnswer();
    endScanAfter(
        2,
        [&](QDialog&) {
            frame().close();
            askedDuringTheScan = dialogs->messageTexts();
        },
        helperEnded);
    window->TwainAcquire();
    EXPECT_TRUE(helperEnded);
    EXPECT_TRUE(askedDuringTheScan.isEmpty()) << "the questions wait for the scan to end";
    ASSERT_EQ(windowPaths(), (QStringList{twain(1), twain(2)})) << "no page came after the close";
    QStringList questions;
    for (const QString& caption : windowCaptions())
        questions << "Do You want to Save Changes to the Picture - " + caption + "?";

    dialogs->answerMessage(dialogs::AnswerNo);
    dialogs->answerMessage(dialogs::AnswerNo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return MDIForm1::instance() == nullptr; }, 10000)) << "the frame closed";
    EXPECT_EQ(dialogs->messageTexts(), questions);

    // The next scan opens a new frame.
    dialogs->clear();
    useSaneTestBackend();
    answerScan("Flatbed", "Gray", 25);
    window->TwainAcquire();
    EXPECT_EQ(windowCount(), 1);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

} // namespace
} // namespace kvtest
