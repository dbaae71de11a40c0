// Browsing inside a document window: the band's tools, the address history, the page view's notices and
// the switch between a page and its source.
#include "frame/childfm2.h"

#include "frame/mdiform1.h"
#include "platform/widgets/toolbars.h"
#include "platform/files/shownname.h"
#include "platform/system/units.h"
#include "platform/text/webview.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include <QPlainTextEdit>
#include <QToolBar>

namespace kv {

namespace {

// The id of the band's address box. The text, selection and key handlers act only on notices
// carrying this id, and the history code reads and writes the box through it.
const QString HISTORY_TOOL = QStringLiteral("ID_URLHISTORY");
// Page titles are cut to this many characters before they reach the frame's first status label and
// the band's status caption.
constexpr int TITLE_LIMIT = 100;

bool startsWebScheme(const QString& url) {
    const QString lower = url.toLower();
    return lower.left(5) == QLatin1String("http:") || lower.left(6) == QLatin1String("https:");
}

} // namespace

// Tool ids are matched exactly. Any other id, the address box's own included, does nothing on a
// click.
void ChildFm2::ToolBarComp1_ToolClick(const QString& id) {
    guarded([&] {
        if (id == QLatin1String("ID_Previous"))
            WebBrowser1->goBack();
        else if (id == QLatin1String("ID_Next"))
            WebBrowser1->goForward();
        else if (id == QLatin1String("ID_ToggleSource"))
            ToggleSourceView();
        else if (id == QLatin1String("ID_GotoURL"))
            WebBrowser1->navigateText(ToolBarComp1->comboText(HISTORY_TOOL)); // an empty box does nothing
    });
}

// Every change of the box's text starts a navigation, so each edit that leaves more than blanks
// navigates. A box holding only blanks is left alone.
void ChildFm2::ToolBarComp1_TextChange(const QString& id) {
    guarded([&] {
        if (id != HISTORY_TOOL) return;
        const QString text = ToolBarComp1->comboText(id);
        if (text.trimmed().isEmpty()) return;
        WebBrowser1->navigateText(text);
    });
}

// The selection counts from 1: with items {"a", "b"} and selection 2, the entry checked is
// items[1], "b". Zero, a negative value or one past the end stops here. Picking the entry equal to
// HLDURL does not reload the page, and the navigation uses the box's text rather than the list
// entry.
void ChildFm2::ToolBarComp1_SelChange(const QString& id) {
    guarded([&] {
        if (id != HISTORY_TOOL) return;
        const int selected = ToolBarComp1->comboSelected(id);
        const QStringList items = ToolBarComp1->comboItems(id);
        if (selected <= 0 || selected > items.size()) return;
        if (items[selected - 1] == HLDURL) return; // the page shown already
        WebBrowser1->navigateText(ToolBarComp1->comboText(id));
    });
}

// Only key code 13 (Enter) or 0 navigates; any other key just edits the box.
void ChildFm2::ToolBarComp1_KeyPress(const QString& id, int keyCode) {
    guarded([&] {
        if (id != HISTORY_TOOL || (keyCode != 13 && keyCode != 0)) return;
        WebBrowser1->navigateText(ToolBarComp1->comboText(id));
    });
}

// This acts only while the page view is in use. A floating band leaves 0 twips above the views and
// a docked one 450, and Form_Resize then lays the views out with that space. The state is read
// from bar 1 whatever band number the notice carries.
void ChildFm2::ToolBarComp1_BandFloat(int band) {
    guarded([&] {
        if (!WEBVIEW_FLG) return;
        TOOLBAR_SPACE = ToolBarComp1->barFloating(1) ? 0 : 450;
        Form_Resize();
    });
}

// Web addresses enable the address box and put the page view online; anything else sets it
// offline. The busy pointer is set after the guarded step, outside it.
void ChildFm2::WebBrowser1_BeforeNavigate2(const QString& url) {
    guarded([&] {
        if (startsWebScheme(url)) {
            ToolBarComp1->setEnabled(HISTORY_TOOL, true);
            WebBrowser1->setOffline(false);
        } else {
            WebBrowser1->setOffline(true);
        }
    });
    setPointerBusy(true);
}

// The pointer comes back first. HLDURL is set after the address entered the history, and
// ToolBarComp1_SelChange compares against it. The frame's title shows the escaped address after
// the program caption.
void ChildFm2::WebBrowser1_NavigateComplete2(const QString& url) {
    setPointerBusy(false);
    guarded([&] { AddUrlToHistory(url); });
    HLDURL = url;
    guarded([&] { frame().setWindowTitle(APP_CAPTION + QStringLiteral(" - ") + shownname::escaped(url)); });
}

void ChildFm2::WebBrowser1_NavigateFailed(const QString&) {
    // The page did not arrive: the pointer comes back; the address and caption stay as they were.
    setPointerBusy(false);
}

// An empty or blank title falls back to the view's current address, then the text is cut to
// TITLE_LIMIT characters. Band 1 is repainted so the new caption shows.
void ChildFm2::WebBrowser1_TitleChange(const QString& title) {
    guarded([&] {
        QString text = title;
        if (text.trimmed().isEmpty()) text = WebBrowser1->url().toString();
        text = text.left(TITLE_LIMIT);
        frame().setStatusText(0, text);
        ToolBarComp1->setCaption(QStringLiteral("ID_Status"), text);
        if (QToolBar* band = ToolBarComp1->toolBar(1)) band->update();
    });
}

// The pointer comes back before the message box, which waits for the user.
void ChildFm2::WebBrowser1_DocumentRefused(const QString& what) {
    setPointerBusy(false);
    MsgBox(refusalText(what));
}

// Items are trimmed before comparing, but the address is not, so an entry differing only in
// surrounding blanks counts as the same. A new address is appended once, and the box shows the
// address either way.
void ChildFm2::AddUrlToHistory(const QString& address) {
    const QStringList items = ToolBarComp1->comboItems(HISTORY_TOOL);
    bool found = false;
    for (const QString& item : items)
        if (item.trimmed() == address) {
            found = true;
            break;
        }
    if (!found) ToolBarComp1->addComboItem(HISTORY_TOOL, address);
    ToolBarComp1->setComboText(HISTORY_TOOL, address);
}

// The flag is read before it flips. From the page (false), the text view shows and the page view
// hides, then the flag becomes true; the next call reverses both.
void ChildFm2::ToggleSourceView() {
    Text1->setVisible(!SOURCEVIEW_FLG);
    WebBrowser1->setVisible(SOURCEVIEW_FLG);
    SOURCEVIEW_FLG = !SOURCEVIEW_FLG;
}

} // namespace kv
