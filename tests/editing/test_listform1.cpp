// The list dialog as its callers use it: set up with a ";"-separated text, shown modally (the scripted
// responder plays the user with keys and clicks), read, destroyed.
#include "editing/listform1.h"
#include "platform/text/help.h"
#include "platform/widgets/styledwidgets.h"
#include "core/globals.h"
#include "testenv.h"

#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// run() installs a responder for the next modal showing. The responder shows the dialog, lets user
// act on it, and returns the dialog's result as the modal outcome.
class ListFormTest : public kvtest::ProgramFolderTest {
  protected:
    void run(ListForm1& d, std::function<void(ListForm1&)> user) {
        // Installed before showModal, so the responder is in place when the dialog is shown
        // modally.
        dialogs->answerModal([user](QDialog& shown) {
            auto* dlg = qobject_cast<ListForm1*>(&shown);
            EXPECT_NE(dlg, nullptr);
            // A dialog of any other type fails the check and is answered Rejected without running
            // user.
            if (!dlg) return int(QDialog::Rejected);
            dlg->show();
            QApplication::processEvents();
            user(*dlg);
            const int result = dlg->result();
            // The responder hides the dialog itself after reading result().
            dlg->hide();
            return result;
        });
        d.showModal();
    }
    // Returns the list's item texts in row order.
    static QStringList entries(const ListForm1& d) {
        QStringList out;
        for (int i = 0; i < d.List1->count(); ++i)
            out << d.List1->item(i)->text();
        return out;
    }
};

// InitTheForm sets the title and cuts the filters at every ';', keeping empty pieces. So "A;B;"
// ends with an empty entry, an empty text gives one empty entry, and ";;" gives three. Before any
// showing, row 0 is current, UserResult is false and GetAmount is 0.
TEST_F(ListFormTest, FiltersAreCutAtEverySemicolonAndAppended) {
    struct Case {
        const char* filters;
        QStringList entries;
    };
    const Case cases[] = {
        {"A;B;", {"A", "B", ""}},
        {"", {""}},
        {"UNDERLAY_TILE;UNDERLAY_STRETCH", {"UNDERLAY_TILE", "UNDERLAY_STRETCH"}},
        {";;", {"", "", ""}},
        {"One entry", {"One entry"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filters);
        ListForm1 d;
        EXPECT_EQ(d.windowTitle(), "Select From List");
        d.InitTheForm("Underlay Effect", QString::fromLatin1(c.filters));
        EXPECT_EQ(d.windowTitle(), "Underlay Effect");
        EXPECT_EQ(entries(d), c.entries);
        EXPECT_EQ(d.List1->currentRow(), 0);
        EXPECT_FALSE(d.UserResult());
        EXPECT_EQ(d.GetAmount(), 0);
    }
    // A second set-up adds to the list.
    ListForm1 d;
    d.InitTheForm("Underlay Image", "a.jpg;b.png");
    // A second set-up appends its entries and leaves the current row at 0.
    d.InitTheForm("Underlay Image", "c.gif");
    EXPECT_EQ(entries(d), (QStringList{"a.jpg", "b.png", "c.gif"}));
    EXPECT_EQ(d.List1->currentRow(), 0);
}

// Only the two exact titles, matching case and with no trailing space, get their own tooltips. Any
// other title keeps the design tooltips that a fresh dialog shows.
TEST_F(ListFormTest, OnlyTheExactUnderlayTitlesHaveTheirOwnTooltips) {
    struct Case {
        const char* title;
        const char* ok;
        const char* cancel;
        const char* help;
    };
    const Case design{"", "Make Selection", "Close the Form", "Help with Making Selection"};
    const Case cases[] = {
        {"Underlay Image", "Select the Image to UnderLay the Current Image",
         "Close the UnderLay Image Selection Form", "Help with the UnderLay Image Selection Form"},
        {"Underlay Effect", "Select the UnderLay Effect for the Current Image",
         "Close the UnderLay Effect Selection Form", "Help with the UnderLay Effect Selection Form"},
        {"UNDERLAY EFFECT", design.ok, design.cancel, design.help},
        {"underlay image", design.ok, design.cancel, design.help},
        {"Underlay Image ", design.ok, design.cancel, design.help},
        {"Pick one", design.ok, design.cancel, design.help},
    };
    ListForm1 fresh;
    EXPECT_EQ(fresh.OKBtn->toolTip(), design.ok);
    EXPECT_EQ(fresh.CancelBtn->toolTip(), design.cancel);
    EXPECT_EQ(fresh.HelpBtn->toolTip(), design.help);
    EXPECT_EQ(fresh.Label1->text(), "&Type");
    // Only one entry can be selected at a time.
    EXPECT_EQ(fresh.List1->selectionMode(), QAbstractItemView::SingleSelection);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ListForm1 d;
        d.InitTheForm(QString::fromLatin1(c.title), "x");
        EXPECT_EQ(d.OKBtn->toolTip(), c.ok);
        EXPECT_EQ(d.CancelBtn->toolTip(), c.cancel);
        EXPECT_EQ(d.HelpBtn->toolTip(), c.help);
    }
}

// Down moves the highlight from row 0 to row 1. Return is then pressed with focus on the list, on
// Cancel or on Help, and each time the dialog must accept row 1, so Return on those buttons does
// not run them.
TEST_F(ListFormTest, EnterAnywhereTakesTheHighlightedEntry) {
    const std::function<QWidget*(ListForm1&)> places[] = {
        [](ListForm1& d) -> QWidget* { return d.List1; },
        [](ListForm1& d) -> QWidget* { return d.CancelBtn; },
        [](ListForm1& d) -> QWidget* { return d.HelpBtn; },
    };
    for (const auto& place : places) {
        ListForm1 d;
        d.InitTheForm("Underlay Effect", "UNDERLAY_TILE;UNDERLAY_STRETCH");
        QString where;
        run(d, [&](ListForm1& dlg) {
            dlg.List1->setFocus();
            QTest::keyClick(dlg.List1, Qt::Key_Down);
            QWidget* w = place(dlg);
            where = w->objectName();
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
        });
        EXPECT_TRUE(d.UserResult()) << where.toStdString();
        EXPECT_EQ(d.GetAmount(), 1) << where.toStdString();
        // A second read gives the same row, so reading does not use up the choice.
        EXPECT_EQ(d.GetAmount(), 1) << "read twice";
    }
}

// A single click and a double click both only move the current row, and the dialog stays open. OK
// then accepts the double-clicked row 1.
TEST_F(ListFormTest, ClicksInTheListOnlySelect) {
    ListForm1 d;
    d.InitTheForm("Underlay Image", "a;b;c");
    bool openAfterDoubleClick = false;
    run(d, [&](ListForm1& dlg) {
        QListWidget* list = dlg.List1;
        const QRect third = list->visualItemRect(list->item(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
        EXPECT_EQ(list->currentRow(), 2);
        const QRect second = list->visualItemRect(list->item(1));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
        EXPECT_EQ(list->currentRow(), 1);
        openAfterDoubleClick = dlg.isVisible();
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(openAfterDoubleClick);
    EXPECT_TRUE(d.UserResult());
    EXPECT_EQ(d.GetAmount(), 1);
}

// Cancel, Escape and closing the window all hide the dialog and give UserResult false and
// GetAmount 0, even though row 1 was current.
TEST_F(ListFormTest, CancelEscapeAndTheCloseBoxGiveFalse) {
    const std::function<void(ListForm1&)> ways[] = {
        [](ListForm1& d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); },
        [](ListForm1& d) { QTest::keyClick(d.List1, Qt::Key_Escape); },
        [](ListForm1& d) { d.close(); },
    };
    for (const auto& way : ways) {
        ListForm1 d;
        d.InitTheForm("Underlay Image", "a;b");
        run(d, [&](ListForm1& dlg) {
            dlg.List1->setCurrentRow(1);
            way(dlg);
            EXPECT_FALSE(dlg.isVisible());
        });
        EXPECT_FALSE(d.UserResult());
        EXPECT_EQ(d.GetAmount(), 0);
    }
}

TEST_F(ListFormTest, HelpAndF1OpenTheDialogsOwnPage) {
    // Points the help at the help index in the source data for the duration of this test.
    G().HELP_FILE = kvtest::sourcePath(QStringLiteral("/data/Help/index.html"));
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        ListForm1 d;
        d.InitTheForm("Underlay Effect", "a;b");
        run(d, [&](ListForm1& dlg) {
            // Way 0 clicks Help; way 1 presses F1 on the list.
            if (way == 0)
                QTest::mouseClick(dlg.HelpBtn, Qt::LeftButton);
            else
                QTest::keyClick(dlg.List1, Qt::Key_F1);
            EXPECT_TRUE(dlg.isVisible()) << "help leaves the dialog open";
            // The modal dialog leaves the help window usable: it is the dialog's own while the dialog is up.
            help::HelpWindow* shown = help::openWindow();
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(shown->isVisible());
            EXPECT_EQ(shown->parentWidget(), &dlg);
            EXPECT_TRUE(shown->isWindow());
            QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
        });
        help::HelpWindow* window = help::openWindow();
        ASSERT_NE(window, nullptr);
        // Once the modal run is over, the help window stays visible, is no longer parented to the
        // dialog, and shows the dialog's own page.
        EXPECT_NE(window->parentWidget(), &d) << "given back when the dialog hides";
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(QFileInfo(window->currentPage()).fileName(), "selectfromlist.html");
        // Quits help so the next way starts without a help window. No message texts may have been
        // raised along the way.
        help::quit(G().HELP_FILE);
        EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    }
}

// The theme globals are set before InitTheForm, and the theme is then checked after a
// WindowActivate event. Buttons take BTNBACK_COLOR and bold text but keep their design text
// colour, not BTNTEXT_COLOR. Frame1 and Label1 take SELWINBACK_COLOR, the label shading to
// SELWINGRAD_COLOR. The list takes LISTBACK_COLOR and bold.
TEST_F(ListFormTest, ThemeKeepsTheButtonsTextColourAndShadesTheLabel) {
    G().SELWINBACK_COLOR = 0x00FF0000;
    G().SELWINGRAD_COLOR = 0x0000FFFF;
    G().BTNTEXT_COLOR = 0x000000FF;
    G().BTNBACK_COLOR = 0x00808080;
    G().LISTBACK_COLOR = 0x00C0FFC0;
    G().BOLDFONT_FLG = true;
    ListForm1 d;
    d.InitTheForm("Underlay Image", "a");
    const VbColor designText = d.OKBtn->textColor();
    // If the design colour equalled BTNTEXT_COLOR, the button checks below could not tell the two
    // apart.
    ASSERT_NE(designText, G().BTNTEXT_COLOR);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&d, &activate);
    for (TextButton* b : {d.OKBtn, d.CancelBtn, d.HelpBtn}) {
        EXPECT_EQ(b->textColor(), designText);
        EXPECT_EQ(b->backColor(), 0x00808080u);
        EXPECT_TRUE(b->bold());
    }
    EXPECT_EQ(d.Frame1->backColor(), 0x00FF0000u);
    EXPECT_EQ(d.Label1->backColor(), 0x00FF0000u);
    EXPECT_TRUE(d.Label1->hasGradientEnd());
    EXPECT_EQ(d.Label1->gradientEndColor(), 0x0000FFFFu);
    EXPECT_EQ(style::backColor(d.List1), toQColor(0x00C0FFC0));
    EXPECT_TRUE(style::isBold(d.List1));
}

} // namespace
