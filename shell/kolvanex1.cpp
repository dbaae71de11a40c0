#include "shell/kolvanex1.h"

#include "batch/distributepanel.h"
#include "browse/explorerpanel.h"
#include "mail/emailpanel.h"
#include "mail/mailkept.h"
#include "media/mediapanel.h"
#include "media/slideshowpanel.h"
#include "media/slsrun1.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/endmessages.h"
#include "platform/dialogs/typedplacerule.h"
#include "platform/mail/mail.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "print/printpanel.h"
#include "core/globals.h"
#include "core/modalhelp.h"
#include "core/msgbox.h"
#include "core/typedplace.h"
#include "platform/dialogs/workwait.h"
#include "shell/maintoolbar.h"
#include "shell/optionspanel.h"
#include "shell/startclose.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QTime>
#include <QTimer>
#include <functional>
#include <utility>

namespace kv {

namespace {
Kolvanex1* g_instance = nullptr;
}

Kolvanex1* Kolvanex1::instance() { return g_instance; }

Kolvanex1::Kolvanex1(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), m_arguments(arguments), m_lastSendReport(std::make_unique<mail::SendReport>()) {
    g_instance = this;
    setObjectName(QStringLiteral("Kolvanex1"));
    setWindowTitle(APP_CAPTION);
    dialogs::setDialogParent(this);
    installContextHelp();

    ToolBarComp1 = new ToolBarComp(this, QStringLiteral("ToolBarComp1"));
    defineMainToolBar(*ToolBarComp1);
    ToolBarComp1->setPictureFolder(toolPictureFolder());
    connect(ToolBarComp1, &ToolBarComp::toolClick, this, &Kolvanex1::ToolBarComp1_ToolClick);

    buildTabs();
    // A new file the user has not placed yet is proposed in the folder the explorer shows.
    dialogs::setShownFolderSource([this] { return explorer->currentFolder(); });
    dialogs::setTypedPlaceRule([](const QString& typed) { return typedplace::resolved(typed); });
    connectTabStrip();
    connectLayout();
    connectPrintTab();
    connectBatchTab();
    connectSlideShowTab();
    connectSelection();
    connectSearch();
    connectEMailTab();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(900);
    connect(Timer1, &QTimer::timeout, this, &Kolvanex1::Timer1_Timer);
    Timer1->start();
}

Kolvanex1::~Kolvanex1() {
    if (g_instance == this) g_instance = nullptr;
    dialogs::setDialogParent(nullptr);
    dialogs::setShownFolderSource({});
    dialogs::setTypedPlaceRule({});
    dialogs::endMessages(false);
}

void Kolvanex1::buildTabs() {
    TabStrip1 = new TabStrip(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    explorer = new ExplorerPanel;
    media = new MediaPanel;
    slideShow = new SlideShowPanel;
    print = new PrintPanel;
    email = new EMailPanel;
    distribute = new DistributePanel;
    options = new OptionsPanel;
    TabStrip1->addTab(QStringLiteral("Open"), QStringLiteral("Find and Open"), QStringLiteral("Find and Open Files"),
                      explorer);
    TabStrip1->addTab(QStringLiteral("MultiMedia"), QStringLiteral("MultiMedia"), QStringLiteral("MultiMedia"), media);
    TabStrip1->addTab(QStringLiteral("Slide"), QStringLiteral("Slide Show"), QStringLiteral("Set up and Run Slide Shows"),
                      slideShow);
    TabStrip1->addTab(QStringLiteral("Print"), QStringLiteral("Print Images"), QStringLiteral("Print Images"), print);
    TabStrip1->addTab(QStringLiteral("EMail"), QStringLiteral("E-Mail"), QStringLiteral("Send and Receive Pictures"),
                      email);
    TabStrip1->addTab(QStringLiteral("Distribute"), QStringLiteral("Distribute"),
                      QStringLiteral("Batch Rename, Batch Copy, and Create HTML Pages from Selected Pictures"),
                      distribute);
    TabStrip1->addTab(QStringLiteral("Tools"), QStringLiteral("Tools"),
                      QStringLiteral("Select Window Colors and Program Options"), options);
    setCentralWidget(TabStrip1);
}

void Kolvanex1::Timer1_Timer() {
    const QLocale loc = QLocale::system();
    ToolBarComp1->setCaption(QStringLiteral("ID_Date"), loc.toString(QDate::currentDate(), QLocale::ShortFormat));
    ToolBarComp1->setCaption(QStringLiteral("ID_Time"), loc.toString(QTime::currentTime(), QLocale::ShortFormat));
}

void Kolvanex1::SetRootSymbol() { ROOTSYMBOL.clear(); }

void Kolvanex1::ExitProgram() { close(); }

void Kolvanex1::QuitProgram() {
    G().ABORT_FLG = true;
    close();
}

bool Kolvanex1::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    else if (e->type() == QEvent::WindowDeactivate)
        Form_Deactivate();
    return QMainWindow::event(e);
}

void Kolvanex1::Terminate() {
    m_terminating = true;
    // A box of the start-up would hold the close until someone answers it, and at a logout no one may:
    // it ends with the answer that starts nothing, and so does every later one until the start is done.
    if (startclose::running()) dialogs::endMessages(true);
    close();
}

void Kolvanex1::closeEvent(QCloseEvent* e) {
    if (startclose::running()) {
        e->ignore();
        startclose::hold();
        return;
    }
    // Work that runs while the window waits (a zip, an unzip, a picture command, a save, a mail or batch
    // run) is never cut off: the user is asked whether to cancel it, or told that the program closes when
    // it has ended; the close then waits until the work has stopped as its Cancel stops it. A logout asks
    // nothing.
    if (holdCloseForWork(*this, nullptr, !m_terminating, QStringLiteral("Exit"), QStringLiteral("The Program"),
                         m_closeHeld)) {
        e->ignore();
        // A mail run cancelled for the close says nothing more and starts no other.
        if (m_closeHeld && m_mailWaiting) m_mailClosing = true;
        return;
    }
    m_mailClosing = false;
    // A scan ends first: the pages it delivered are then asked about like any changed picture.
    if (CancelScanToClose()) {
        e->ignore();
        return;
    }
    // A mail written and not sent, a slide show and a print page changed and not saved are asked about; No
    // keeps the program with them.
    if (!mailkept::mayClose(*email) || !slideShow->mayLoseShow() || !print->mayLosePage()) {
        e->ignore();
        return;
    }
    // A running slide show ends first, with its music and its tools.
    if (SLSRun1* show = SLSRun1::instance()) show->EndShow();
    if (Form_Unload()) {
        e->ignore();
        return;
    }
    e->accept();
    // Closing the main window ends the program, whatever other windows are still up.
    QCoreApplication::quit();
}

} // namespace kv
