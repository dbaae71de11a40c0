// Scanning: choosing the scanner, reading pages off the window's thread into new picture windows named
// Twain<n>.JPG in the program's Temp folder.
#include "shell/kolvanex1.h"

#include "browse/decodeerror.h"
#include "browse/explorerpanel.h"
#include "browse/scandialogs.h"
#include "editor/childfm1.h"
#include "frame/mdiform1.h"
#include "platform/dialogs/dialogs.h"
#include "platform/view/imageview.h"
#include "platform/imaging/imaging.h"
#include "platform/system/scanner.h"
#include "platform/widgets/styledwidgets.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

namespace kv {

namespace {

bool g_scanning = false; // one scan at a time, also when a click arrives during one
QPointer<QDialog> g_pagesBox; // the Scanning box of a scan that delivers pages

QString twainPagePath(int number) {
    return G().PROGRAM_PATH + QStringLiteral("/Temp/Twain") + QString::number(number) + QStringLiteral(".JPG");
}

// A name another scan's window or a file in the Temp folder holds already.
bool twainNameTaken(const QString& path) {
    if (QFileInfo::exists(path)) return true;
    if (MDIForm1* frame = MDIForm1::instance())
        for (FrameChild* c : frame->childWindows())
            if (auto* child = qobject_cast<ChildFm1*>(c); child && child->filePath() == path) return true;
    return false;
}

// The picture windows hold 1, 8 or 24 bits per pixel: deeper samples are scaled down for them.
QImage forPictureWindow(const QImage& page) {
    switch (page.format()) {
    case QImage::Format_Mono:
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB888:
        return page;
    case QImage::Format_Grayscale16:
        return page.convertToFormat(QImage::Format_Grayscale8);
    default:
        return page.convertToFormat(QImage::Format_RGB888);
    }
}

// Keeps the Scanning box over the windows the pages open in, and the keyboard in it: each page's window is
// activated as it comes (under a desktop also later, once the window is first mapped), and the box takes
// the keyboard back, unless it appeared while the user was typing elsewhere or the user has clicked into
// another window since.
class ScanBoxOnTop : public QObject {
  public:
    explicit ScanBoxOnTop(QDialog& box) : m_box(box) {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &ScanBoxOnTop::focusMoved);
    }
    ~ScanBoxOnTop() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == &m_box && e->type() == QEvent::Show && m_box.testAttribute(Qt::WA_ShowWithoutActivating))
            m_hold = false;
        else if (e->type() == QEvent::MouseButtonPress && e->spontaneous() && watched->isWidgetType() &&
                 static_cast<QWidget*>(watched)->window() != &m_box)
            m_hold = false;
        return false;
    }

  private:
    void focusMoved(QWindow* now) {
        // Another program took the keyboard, the box is not up yet (it takes the keyboard as it shows), or
        // a question waits for its answer.
        if (!now || !m_box.isVisible() || now == m_box.windowHandle() || QGuiApplication::modalWindow()) return;
        m_box.raise();
        if (m_hold) m_box.activateWindow();
    }

    QDialog& m_box;
    bool m_hold = true;
};

} // namespace

void Kolvanex1::TwainSelectSource() {
    // The window answers while the scanner is asked: a second start meanwhile is refused.
    if (g_scanning) return;
    g_scanning = true;
    const auto ended = qScopeGuard([] { g_scanning = false; });
    int n = scanner::SCAN_OK;
    try {
        std::unique_ptr<scanner::ScanSource> source = scanner::makeScanSource();
        QList<scanner::Device> devices;
        n = waitForScanner(*source, this, [&] { return source->devices(devices); });
        if (n == scanner::SCAN_OK && devices.isEmpty()) n = scanner::SCAN_NO_DEVICE;
        if (n == scanner::SCAN_OK) {
            SelectSource1 dialog(devices, TWAIN_SOURCE, this);
            if (dialogs::execModal(dialog) == QDialog::Accepted && !dialog.chosen().isEmpty())
                TWAIN_SOURCE = dialog.chosen();
            else
                n = scanner::SCAN_CANCELLED;
        }
    } catch (...) {
        n = scanner::SCAN_FAILURE;
    }
    // The main window closed during the wait: it closes now, with nothing to report.
    if (m_scanClosing) {
        m_scanClosing = false;
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    if (n == scanner::SCAN_OK) return;
    // A scanner that did not answer in time is named, not given an imaging number.
    if (n == scanner::SCAN_NO_ANSWER) {
        reportNoAnswer(QString(), {});
        return;
    }
    MsgBox(QStringLiteral("Error '") + QString::number(n) + QStringLiteral(", ") + DecodeError(n) +
               QStringLiteral("' was generated."),
           dialogs::OKOnly, QStringLiteral("File Information Error"));
}

void Kolvanex1::TwainAcquire() {
    if (g_scanning) return;
    g_scanning = true;
    // The main window or the frame closed during the scan or the wait for the scanner closes once they
    // ended, asking about every page.
    const auto closeIfAsked = [this] {
        const bool frame = m_scanClosingFrame && !m_scanClosing;
        m_scanClosingFrame = false;
        if (frame) {
            QTimer::singleShot(0, this, [this] { UnloadFrameWindow(); });
            return;
        }
        if (!m_scanClosing) return;
        m_scanClosing = false;
        QTimer::singleShot(0, this, [this] { close(); });
    };
    try {
        TWAINPAGE_NUM = 1;
        std::unique_ptr<scanner::ScanSource> source = scanner::makeScanSource();
        // The devices and the first one's choices come off the window's thread: a scanner that does not
        // answer leaves the window answering, and the Scanning box's Cancel ends the wait.
        QList<scanner::Device> devices;
        DeviceChoices choices;
        const int listed = waitForScanner(*source, this, [&] {
            int r = source->devices(devices);
            if (r == scanner::SCAN_OK && !devices.isEmpty())
                r = ScanDlg1::readChoices(*source, ScanDlg1::firstDevice(devices, TWAIN_SOURCE), choices);
            return r;
        });
        if (listed != scanner::SCAN_OK || devices.isEmpty()) {
            // None found, or the first device failed: the scanner and the cause are said.
            if (listed == scanner::SCAN_NO_ANSWER) reportNoAnswer(source->unansweredDevice(), devices);
            else if (devices.isEmpty()) reportScanFailure(QString(), {}, listed == scanner::SCAN_OK ? int(scanner::SCAN_NO_DEVICE) : listed);
            else reportScanFailure(ScanDlg1::firstDevice(devices, TWAIN_SOURCE), devices, listed);
            g_scanning = false;
            closeIfAsked();
            return;
        }
        QString device;
        scanner::ScanOptions options;
        {
            ScanDlg1 dialog(*source, devices, TWAIN_SOURCE, choices, this);
            if (dialogs::execModal(dialog) != QDialog::Accepted || dialog.device().isEmpty()) {
                // The device the dialog asked last is let go off the window's thread, like every call to
                // the scanner: one that does not answer holds the Scanning box, not the window.
                waitForScanner(*source, this, [&] {
                    source->close();
                    return int(scanner::SCAN_OK);
                });
                g_scanning = false;
                closeIfAsked();
                return;
            }
            device = dialog.device();
            options = dialog.options();
        }

        // The scan opens its device afresh on its own thread (an open lets go of the one opened before).
        scanner::ScanSession session(std::move(source));
        ScanProgress1 progress(this);
        const ScanBoxOnTop onTop(progress);
        g_pagesBox = &progress;
        // The box's Cancel, its close button and Escape, and the main window's close all end the box
        // unanswered; that cancels the scan, which ends its helper at once.
        bool cancelled = false;
        connect(&progress, &QDialog::rejected, &session, [&] {
            cancelled = true;
            session.cancel();
        });
        int pages = 0;
        connect(&session, &scanner::ScanSession::page, &progress, [this, &pages, &progress](const QImage& image) {
            ++pages;
            progress.setPages(pages);
            // A screen capture runs: the page's window would be in the picture, or take it.
            if (m_scanPagesHeld > 0) {
                m_heldScanPages << image;
                return;
            }
            Image1_TwainPage(image);
            // The page's window came to the front: the box with its Cancel stays over it.
            if (progress.isVisible()) progress.raise();
        });
        // A failure is said with the scanner and its cause once the scan ended; a cancel ends it without a
        // word. The pages delivered keep their windows.
        int result = scanner::SCAN_OK;
        connect(&session, &scanner::ScanSession::finished, &progress, [&](int r) {
            result = r;
            if (!cancelled) progress.accept();
        });
        session.start(device, options);
        // The wait also ends when the program quits under it.
        if (dialogs::execWaiting(progress) != QDialog::Accepted) session.cancel();
        session.wait();
        // The pages that came before the cancel took hold open like the others.
        QCoreApplication::sendPostedEvents(&progress, QEvent::MetaCall);
        if (!cancelled) reportScanFailure(device, devices, result);
    } catch (...) {
    }
    g_scanning = false;
    closeIfAsked();
}

void Kolvanex1::holdScanPages(bool hold) {
    m_scanPagesHeld = std::max(0, m_scanPagesHeld + (hold ? 1 : -1));
    if (m_scanPagesHeld > 0) return;
    const QList<QImage> held = std::exchange(m_heldScanPages, {});
    for (const QImage& page : held)
        Image1_TwainPage(page);
    if (g_pagesBox && g_pagesBox->isVisible()) g_pagesBox->raise();
}

bool Kolvanex1::CancelScanToCloseFrame() {
    if (!g_pagesBox) return false;
    m_scanClosingFrame = true;
    g_pagesBox->reject();
    return true;
}

bool Kolvanex1::CancelScanToClose() {
    ScanProgress1* box = ScanProgress1::current();
    if (!box) return false;
    m_scanClosing = true;
    box->reject();
    return true;
}

void Kolvanex1::Image1_TwainPage(const QImage& page) {
    Globals& g = G();
    guarded([&] {
        while (twainNameTaken(twainPagePath(TWAINPAGE_NUM)))
            ++TWAINPAGE_NUM;
        g.CURFILE_PATH = twainPagePath(TWAINPAGE_NUM);
    });
    guarded([&] { ++TWAINPAGE_NUM; });
    g.OPENNEWWIN_FLG = true;
    guarded([&] { EnableSelectMenus(); });
    guarded([&] { explorer->CMBFILE->setFocus(); });
    guarded([&] {
        if (g.FRAMEOPEN_FLG)
            FocusFrameWindow();
        else
            ShowFrameWindow();
    });
    g.MEMIMAGE_FLG = true;
    MDIForm1& frame = MDIForm1::get();
    guarded([&] { frame.NewWindowFile(); });
    // A window that took no page leaves nothing waiting.
    g.MEMIMAGE_FLG = false;
    guarded([&] {
        auto* child = qobject_cast<ChildFm1*>(frame.ActiveForm());
        if (child && child->filePath() == g.CURFILE_PATH) child->Image1->bitmap().setImage(forPictureWindow(page));
    });
    guarded([&] { frame.callActive("ViewSnap"); });
    guarded([&] { frame.callActive("Refresh"); });
    guarded([&] { frame.callActive("SetMDILabels"); });
}

} // namespace kv
