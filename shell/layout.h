// The main window's layout arithmetic: every placement of the resize handler as a rule over the controls'
// places in twips, so it runs without a window. A control that is not in the set, or a size that comes out
// negative, fails its placement; the caller's guard decides whether the next placement runs.
#pragma once

#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

namespace kv::layout {

// A control's place inside its parent (twips) and whether it is set visible.
struct Control {
    QRect r;
    bool visible = true;
    bool operator==(const Control&) const = default;
};

// The controls by designer name ("List8(0)"); a name that is absent is a control that is not there.
using Controls = QHash<QString, Control>;

// What the layout reads of the window and its components.
struct Measures {
    int W = 0, H = 0;           // the window's outer size
    int stripW = 0, stripH = 0; // the tab strip
    QRect panel;                // the tab panels (all share one area), inside the tab strip
    int pane1Width = 0;         // the explorer splitter's first pane
    int pane2Left = 0;          // and its second
    int pane2Width = 0;
    bool playListFolded = false; // the media tab's play-list panel is folded
    QString batchMode = QStringLiteral("R");
    bool spacerVisible = true; // the tool "ID_Separator1"
};

// What the layout asks of the window beyond the places.
struct Outcome {
    bool foldPlayList = false;         // the play-list panel would cover the player
    std::optional<bool> spacerVisible; // show or hide "ID_Separator1"
};

// Narrower than this the menu bar's spacer tool is hidden.
constexpr int SPACER_MIN_WIDTH = 8000;

// The names of every control the layout reads or writes.
QStringList controlNames();

// The whole resize handler: every tab, each placement guarded on its own except the media tab's, which stops
// at its first failure.
Outcome formResize(Controls& c, const Measures& m);

// The parts, in the order the handler runs them.
void explorerAndCommon(Controls& c, const Measures& m);
// False when it stopped at a failing placement; fold is set when the play-list panel must fold.
bool resizeVideoTab(Controls& c, const Measures& m, bool& fold);
void resizeSlideShowTab(Controls& c);
void emailTab(Controls& c, const Measures& m);
void batchFrame(Controls& c, const Measures& m);
void emailButtons(Controls& c);
std::optional<bool> spacerChange(const Measures& m);
void resizeBatchTab(Controls& c, const QString& batchMode);
void optionsTab(Controls& c, const Measures& m);

} // namespace kv::layout
