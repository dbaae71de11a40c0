// The program's close with a slide show or a print page changed and not saved: asked about on every road of
// the close, as a mail written and not sent is.
#include "mainwindowtest.h"
#include "waituntil.h"

#include "media/slideshowpanel.h"
#include "platform/system/termsignal.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "print/printpanel.h"
#include "shell/kolvanex1.h"

#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <csignal>

using namespace kv;

namespace kvtest {

class CloseUnsavedTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        start();
    }
    void TearDown() override {
        termsignal::install(nullptr, {});
        MainWindowTest::TearDown();
    }
    QString picture(const QString& name) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString file = path(name);
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        return file;
    }
    // The title typed into the print page, as a user types it.
    void typeTitle(const QString& text) {
        window->TabStrip1->selectTab(4);
        QLineEdit* title = window->print->Text1_7;
        title->setFocus();
        QTest::keyClicks(title, text);
    }
};

// The close button, File > Exit and a logout's SIGTERM each ask; No and Escape keep the program with the
// show or the page, Yes closes it.
TEST_F(CloseUnsavedTest, AChangedShowOrPageIsAskedAboutOnEveryRoadOfTheClose) {
    enum What { Show, Page };
    enum Road { CloseButton, Exit, Logout };
    constexpr int ESCAPE = -1;
    struct Case {
        What what;
        Road road;
        int answer;
        const char* name;
    } cases[] = {
        {Show, CloseButton, dialogs::AnswerNo, "show, close button, No"},
        {Show, Exit, ESCAPE, "show, File > Exit, Escape"},
        {Show, Logout, dialogs::AnswerNo, "show, logout, No"},
        {Page, CloseButton, ESCAPE, "page, close button, Escape"},
        {Page, Exit, dialogs::AnswerNo, "page, File > Exit, No"},
        {Page, Logout, ESCAPE, "page, logout, Escape"},
        {Show, Logout, dialogs::AnswerYes, "show, logout, Yes"},
        {Page, CloseButton, dialogs::AnswerYes, "page, close button, Yes"},
        {Page, Exit, dialogs::AnswerYes, "page, File > Exit, Yes"},
    };
    const QString a = picture("a.png");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case in a program of its own, holding only its change.
        window.reset();
        start();
        window->show();
        if (k.what == Show)
            window->AddFile(a);
        else
            typeTitle(QStringLiteral("Holiday"));
        const QString question = k.what == Show ? SlideShowPanel::loseShowText() : PrintPanel::losePageText();
        dialogs->clear();
        if (k.answer == ESCAPE)
            dialogs->answerEscape();
        else
            dialogs->answerMessage(k.answer);
        switch (k.road) {
        case CloseButton: window->close(); break;
        case Exit: window->ToolBarComp1_ToolClick(QStringLiteral("ID_mnuExit")); break;
        case Logout:
            termsignal::install(window.get(), [this] { window->Terminate(); });
            ASSERT_EQ(::raise(SIGTERM), 0);
            ASSERT_TRUE(waitUntil([this] { return !dialogs->messageTexts().isEmpty(); }));
            termsignal::install(nullptr, {});
            break;
        }
        EXPECT_EQ(dialogs->messageTexts(), QStringList{question});
        if (k.answer == dialogs::AnswerYes) {
            EXPECT_FALSE(window->isVisible());
            continue;
        }
        EXPECT_TRUE(window->isVisible()) << "the program stays";
        if (k.what == Show)
            EXPECT_EQ(window->slideShow->List7_0->item(window->slideShow->List7_0->count() - 1)->text(), a);
        else
            EXPECT_TRUE(window->print->Text1_7->text().endsWith("Holiday"));
    }
}

// A show and a page saved since their change, or never changed, close the program without a question.
TEST_F(CloseUnsavedTest, ASavedOrUnchangedShowAndPageCloseWithoutAQuestion) {
    window->show();
    window->close();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_FALSE(window->isVisible());

    start();
    window->show();
    window->AddFile(picture("a.png"));
    dialogs->answerFile(path("show.sls"));
    QTest::mouseClick(window->slideShow->SSSaveBtn, Qt::LeftButton);
    typeTitle(QStringLiteral("Holiday"));
    dialogs->answerFile(QStringLiteral("page.PRT"));
    QTest::mouseClick(window->print->PrintSaveBtn, Qt::LeftButton);
    ASSERT_TRUE(QFileInfo::exists(path("PrintFiles/page.PRT")));
    dialogs->clear();
    window->close();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_FALSE(window->isVisible());
}

} // namespace kvtest
