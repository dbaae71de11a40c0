// The main window's appearance: the user's colour scheme and style options on every control of every tab,
// at start-up and on every Apply of the Options tab. Each setting is tried on its own and never reports.
#include "shell/kolvanex1.h"

#include "browse/explorerpanel.h"
#include "browse/thumbnailgrid.h"
#include "media/mediapanel.h"
#include "platform/widgets/captionfit.h"
#include "platform/widgets/flexgrid.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "core/globals.h"
#include "core/guard.h"

#include <QApplication>
#include <QHash>
#include <QPushButton>
#include <QSplitter>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kv {

namespace {

using ColorField = VbColor ColorScheme::*;

// The main window's own controls by designer name (controls of other windows parented to it are left out).
class MainControls {
  public:
    explicit MainControls(QWidget* window) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->window() != window) continue;
            const QString name = w->objectName();
            if (!name.isEmpty() && !m_byName.contains(name)) m_byName.insert(name, w);
        }
    }

    QWidget* find(const QString& name) const { return m_byName.value(name); }

    // "Name" is one control; "Name*" every member of the array, from index 0 up to the first one missing.
    std::vector<QWidget*> resolve(const QString& spec) const {
        std::vector<QWidget*> found;
        if (!spec.endsWith(QLatin1Char('*'))) {
            if (QWidget* w = find(spec)) found.push_back(w);
            return found;
        }
        const QString base = spec.chopped(1);
        for (int i = 0;; ++i) {
            QWidget* w = find(QStringLiteral("%1(%2)").arg(base).arg(i));
            if (!w) break;
            found.push_back(w);
        }
        return found;
    }

  private:
    QHash<QString, QWidget*> m_byName;
};

// One row of the control table: the settings written, each from its colour (null: not written).
struct Row {
    std::vector<const char*> controls;
    ColorField back;
    ColorField text;
    ColorField gradientEnd;
    bool bold;
    bool style3D;
};

constexpr ColorField NONE = nullptr;
constexpr ColorField MAINBACK = &ColorScheme::MAINBACK_COLOR;
constexpr ColorField MAINTEXT = &ColorScheme::MAINTEXT_COLOR;
constexpr ColorField MAINGRAD = &ColorScheme::MAINGRAD_COLOR;
constexpr ColorField LISTBACK = &ColorScheme::LISTBACK_COLOR;
constexpr ColorField LISTTEXT = &ColorScheme::LISTTEXT_COLOR;
constexpr ColorField ENTRYBACK = &ColorScheme::ENTRYBACK_COLOR;
constexpr ColorField ENTRYTEXT = &ColorScheme::ENTRYTEXT_COLOR;
constexpr ColorField BTNBACK = &ColorScheme::BTNBACK_COLOR;
constexpr ColorField BTNTEXT = &ColorScheme::BTNTEXT_COLOR;
constexpr ColorField BTNGRAD = &ColorScheme::BTNGRAD_COLOR;

// The controls of the tabs, top to bottom; a later row wins where it names a control again.
const Row ROWS_BEFORE_MUSIC[] = {
    {{"CMBFILE", "CMBFILEFLTR"}, LISTBACK, LISTTEXT, NONE, true, false},
    {{"Frame1*", "Frame3"}, MAINBACK, MAINTEXT, MAINGRAD, true, false},
    {{"Label1*"}, MAINBACK, MAINTEXT, NONE, true, true},
    {{"Label1(0)", "Label1(5)", "Label1(8)"}, NONE, MAINBACK, NONE, false, false},
};
const Row ROWS_LABELS[] = {
    {{"Label2*"}, MAINBACK, MAINBACK, NONE, true, true},
    {{"Label3*", "Label4*", "Label5*", "Label6*"}, MAINBACK, MAINTEXT, NONE, true, true},
    {{"Label6(0)", "Label6(1)", "Label6(3)"}, NONE, MAINBACK, NONE, false, false},
    {{"List3", "List4*", "List5", "List6", "List7*", "List8*"}, LISTBACK, LISTTEXT, NONE, true, false},
    {{"Text1*", "Text3*", "Text4*", "Text6*"}, ENTRYBACK, ENTRYTEXT, NONE, true, false},
    {{"SSFrame1*", "SSFrame2", "SSFrame3", "SSFrame4", "SSFrame5", "SSFrame6", "SSFrame7*"},
     MAINBACK,
     MAINTEXT,
     NONE,
     true,
     true},
    {{"CHKVIDEOLOOP", "CHKVIDEOPLAYLIST", "CHKFRAME"}, MAINBACK, MAINTEXT, NONE, true, true},
    // The print tab's box and option buttons take the main colours like every other one: reversed, their
    // text in the background colour stood dark on black with the start colours.
    {{"CHKPRNTACCROSS"}, MAINBACK, MAINTEXT, NONE, true, true},
    {{"CHKADJSIZE", "CHKOMITZIP"}, MAINBACK, MAINTEXT, NONE, true, true},
    {{"CHKSHUTOFFUNDO"}, NONE, MAINTEXT, NONE, true, true},
    {{"RDEFFECT*"}, MAINBACK, MAINTEXT, NONE, true, true},
    {{"RDIMAGE*"}, MAINBACK, MAINTEXT, NONE, true, true},
};
const Row ROWS_MUSIC[] = {
    {{"MusicVideoBtn"}, BTNBACK, BTNTEXT, NONE, true, true},
    {{"CMBSSPASS", "CMBSSTIME"}, LISTBACK, LISTTEXT, NONE, true, false},
    {{"SSPaintBtn", "SSTransitionEffectBtn", "PrintPictsBtn", "PrintSaveBtn", "PrintHelpBtn"},
     BTNBACK,
     BTNTEXT,
     BTNGRAD,
     true,
     true},
};
const Row ROWS_AFTER_GRID[] = {
    {{"BatchBtn*", "DstFuncBtn", "DstCancelBtn", "BtchHTMLBtn"}, BTNBACK, BTNTEXT, BTNGRAD, true, true},
    // The conversion choices are selected once when the tab is built; Apply leaves the user's choice.
    {{"CMBCNVTYPE", "CMBCNVBIT"}, LISTBACK, LISTTEXT, NONE, true, false},
    {{"OptnApplyBtn", "OptnHelpBtn", "OptWinColorBtn*"}, BTNBACK, BTNTEXT, BTNGRAD, true, true},
    {{"CHKOPTION*"}, MAINBACK, MAINTEXT, NONE, true, true},
    {{"CMBMENU", "CMBMENUTYPE", "CMBFONTTYPE", "CMBTHUMBRES"}, LISTBACK, LISTTEXT, NONE, true, false},
};

// Some headings take their back colour as their text colour: with a 3-D text style the letters read through
// their relief, but flat they vanish, so flat ones take the main text colour instead.
VbColor engravedOrReadable(const QWidget* w, VbColor text) {
    if (toQColor(text) != style::backColor(w)) return text;
    const StyledControl* own = style::styled(w);
    if (own && own->textStyle3D() != 0) return text;
    return G().MAINTEXT_COLOR;
}

void paintControl(QWidget* w, const Row& row) {
    const Globals& g = G();
    if (row.back) guarded([&] { style::setBackColor(w, g.*row.back); });
    if (row.gradientEnd) guarded([&] { style::setGradientEndColor(w, g.*row.gradientEnd); });
    if (row.bold) guarded([&] { style::setBold(w, g.BOLDFONT_FLG); });
    if (row.style3D) guarded([&] { style::setTextStyle3D(w, g.LABELSTYLE_INDEX); });
    // After the text style: whether a text in the back colour reads depends on it.
    if (row.text) guarded([&] { style::setTextColor(w, engravedOrReadable(w, g.*row.text)); });
}

template <size_t N> void paintRows(const MainControls& controls, const Row (&rows)[N]) {
    for (const Row& row : rows)
        for (const char* spec : row.controls) {
            std::vector<QWidget*> found;
            guarded([&] { found = controls.resolve(QLatin1String(spec)); });
            for (QWidget* w : found)
                paintControl(w, row);
        }
}

// Pins the roles a parent's colours reach its children through, so they stay the application's.
void keepDesignPalette(QWidget* panel) {
    if (!panel) return;
    const QPalette app = QApplication::palette();
    QPalette pal = panel->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText})
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, role, app.color(group, role));
    panel->setPalette(pal);
}

// The message grid: list colours, the selection in the list colours swapped, and its lines.
void paintMessageGrid(QWidget* w) {
    const Globals& g = G();
    auto* grid = qobject_cast<FlexGrid*>(w);
    if (!grid) {
        guarded([&] { style::setColors(w, g.LISTBACK_COLOR, g.LISTTEXT_COLOR); });
        guarded([&] { style::setBold(w, g.BOLDFONT_FLG); });
        return;
    }
    guarded([&] { grid->setBackColor(g.LISTBACK_COLOR); });
    guarded([&] { grid->setForeColor(g.LISTTEXT_COLOR); });
    guarded([&] { style::setBold(grid, g.BOLDFONT_FLG); });
    guarded([&] { grid->setBackColorSel(g.LISTTEXT_COLOR); });
    guarded([&] { grid->setForeColorSel(g.LISTBACK_COLOR); });
    if (g.GRIDROWSET_FLG) {
        guarded([&] { grid->setGridColor(grid->foreColor()); });
        guarded([&] { grid->setGridLines(FlexGrid::GridInset); });
        guarded([&] { grid->setGridLinesFixed(FlexGrid::GridInset); });
    } else {
        guarded([&] { grid->setGridColor(grid->backColor()); });
        guarded([&] { grid->setGridLines(FlexGrid::GridNone); });
        guarded([&] { grid->setGridLinesFixed(FlexGrid::GridNone); });
    }
    // The two numeric settings the value feeds have no counterpart in this grid.
}

} // namespace

void Kolvanex1::ApplyAppearance() {
    const Globals& g = G();
    // The form.
    guarded([&] { style::setBackColor(this, g.MAINBACK_COLOR); });
    guarded([&] { style::setTextColor(this, g.MAINTEXT_COLOR); });
    // The tab strip: its tabs and the area its panels share.
    guarded([&] { style::setBackColor(TabStrip1, g.TABBACK_COLOR); });
    guarded([&] { style::setTextColor(TabStrip1, g.TABTEXT_COLOR); });
    guarded([&] { style::setBackColor(TabStrip1->pageArea(), g.TABBACK_COLOR); });
    guarded([&] { style::setTextColor(TabStrip1->pageArea(), g.TABTEXT_COLOR); });
    // The form's and the tab strip's colours stop at the tab panels: a control the table does not name keeps
    // the colours of its design.
    for (int tab = 1; tab <= TabStrip1->count(); ++tab)
        guarded([&] { keepDesignPalette(TabStrip1->panel(tab)); });
    // The tool bars and the menu bar.
    guarded([&] { ToolBarComp1->setColors(toQColor(g.TOOLBACK_COLOR), toQColor(g.TOOLTEXT_COLOR)); });
    guarded([&] { ToolBarComp1->setBarStyle(g.MENUSTYLE_INDEX); });
    int bars = 0;
    guarded([&] { bars = ToolBarComp1->barCount(); });
    for (int bar = 1; bar <= bars; ++bar)
        guarded([&] { ToolBarComp1->setTextStyle3D(bar, g.MENUTYPE_INDEX); });
    guarded([&] { TabStrip1->setCaptionStyle3D(g.MENUTYPE_INDEX); });

    // The explorer: splitter, shell controls, the file list's view and the thumbnail list.
    guarded([&] { style::setBackColor(explorer->Splitter1, g.MAINBACK_COLOR); });
    for (QWidget* shell :
         std::initializer_list<QWidget*>{explorer->PTxShCombo1, explorer->PTxShTree1, explorer->PTxShList1}) {
        guarded([&] { style::setBackColor(shell, g.LISTBACK_COLOR); });
        guarded([&] { style::setTextColor(shell, g.LISTTEXT_COLOR); });
        guarded([&] { style::setBold(shell, g.BOLDFONT_FLG); });
    }
    guarded([&] { explorer->PTxShList1->setViewMode(g.LISTVIEW_MODE); });
    guarded([&] { explorer->PTxShList1->setGridLines(g.GRIDLINES_FLG); });
    // The thumbnail list writes only the settings that differ.
    guarded([&] { explorer->ImagList1->applyScheme(g, g.BOLDFONT_FLG); });

    // The tabs' controls.
    std::unique_ptr<MainControls> controls;
    guarded([&] { controls = std::make_unique<MainControls>(this); });
    if (!controls) return;
    paintRows(*controls, ROWS_BEFORE_MUSIC);
    guarded([&] {
        if (QWidget* date = controls->find(QStringLiteral("Label1(5)"))) date->hide();
    });
    paintRows(*controls, ROWS_LABELS);
    // The play-list panel's caption names the kind of list it shows.
    guarded([&] {
        if (auto* b = qobject_cast<QPushButton*>(controls->find(QStringLiteral("MusicVideoBtn"))))
            b->setText(MediaPanel::playListCaption(media->showsMusicLists()));
    });
    paintRows(*controls, ROWS_MUSIC);
    guarded([&] {
        if (QWidget* grid = controls->find(QStringLiteral("MSFlexGrid1"))) paintMessageGrid(grid);
    });
    paintRows(*controls, ROWS_AFTER_GRID);
    // Bold type and a 3-D style widen the captions the tabs were drawn for.
    guarded([&] { design::fitCaptions(this); });
}

} // namespace kv
