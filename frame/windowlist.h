// The frame's window list and the arithmetic of the frame: unique captions, the cascade position, the
// repair of the saved frame geometry and the layout of the status labels. No window here.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>

namespace kv {

struct ProgramOptions;
struct Globals;

// CHILDWIN_HANDLES and CHILDWIN_CAPTIONS: entries 0 .. count - 1 in registration order, then one empty slot.
struct ChildWindowLists {
    QList<qint64> CHILDWIN_HANDLES;
    QStringList CHILDWIN_CAPTIONS;
};

// The application's lists.
ChildWindowLists& childWindowLists();

// Sizes both lists to 0 .. count (count + 1 slots), keeping the entries.
void ResizeChildWindowLists(ChildWindowLists& lists, int count);
// Writes the handle and caption at index count - 1.
void RegisterChildWindow(ChildWindowLists& lists, int count, qint64 handle, const QString& caption);
// Removes the first entry among 0 .. count - 1 with the handle by moving the later entries down; false
// when no entry has it.
bool RemoveChildWindowEntry(ChildWindowLists& lists, int count, qint64 handle);

// The caption for a new window of a path: the path itself, else the path followed by "@" and the
// smallest count that no open window's caption uses. changed is true when the count was needed.
struct UniqueCaption {
    QString caption;
    bool changed = false;
};
UniqueCaption makeUniqueCaption(const QString& path, const QStringList& captions, int count);

// The cascade step of a child window, in twips.
inline constexpr double CASCADE_STEP_LEFT = 200;
inline constexpr double CASCADE_STEP_TOP = 150;
// The step down for windows whose title bars are titleBarTwips high: at least the title bar, so that each
// window's title shows whole above the next window.
double cascadeStepTop(double titleBarTwips);
// A new window takes the position and moves it on; a closing one moves it back by the same step, never
// below 0.
void advanceCascade(Globals& g, double stepTop = CASCADE_STEP_TOP);
void retreatCascade(Globals& g, double stepTop = CASCADE_STEP_TOP);

// The saved frame geometry brought into range (twips).
void repairFrameGeometry(ProgramOptions& o);

// The four status labels in twips (left, top, width, height), as designed.
using StatusLabelRects = std::array<QRect, 4>;
StatusLabelRects designStatusLabels();
// The room (twips) the widest value of each label needs in the type it shows now; 0 keeps the design
// width. Label 0 (the path) wraps and takes what the others leave.
using StatusLabelNeeds = std::array<int, 4>;
// Spreads the labels across a frame width (twips); false (labels unchanged) when it is too narrow. Labels
// 1 to 3 keep their design widths unless their widest values need more; label 0 gives up the difference.
bool layoutStatusLabels(StatusLabelRects& labels, int frameWidthTwips, const StatusLabelNeeds& needs = {});
// The widest texts labels 1 to 3 can show for a picture: its sides, depth and bytes at the largest
// picture the imaging layer holds (index 0 is empty).
std::array<QString, 4> widestStatusTexts();

// Heights (twips) of the status panel and its labels, for a path that fits and one that does not.
inline constexpr int STATUS_PANEL_DESIGN_HEIGHT = 550;
inline constexpr int STATUS_PANEL_HEIGHT = 375;
inline constexpr int STATUS_LABEL_HEIGHT = 315;
inline constexpr int STATUS_PANEL_TALL_HEIGHT = 550;
inline constexpr int STATUS_LABEL_TALL_HEIGHT = 460;
inline constexpr int STATUS_CAPTION_FIT = 40;
// The path shown in the first label: a long one gets a blank after its first "/" from the 15th character
// on (in front when there is none) so that it breaks onto a second line.
QString breakLongCaption(const QString& caption);

} // namespace kv
