/*
 * Keeps the child windows' handles and captions in two parallel lists with a spare slot, makes new
 * captions unique, steps the cascade position, repairs stored frame geometry and lays out the four
 * status labels. The list functions take the open-window count from the caller and look only at
 * that many leading entries; the rest is padding, which RemoveChildWindowEntry keeps at the same
 * size.
 */
#include "frame/windowlist.h"

#include "core/globals.h"
#include "editor/childfm1.h"

#include <algorithm>

namespace kv {

ChildWindowLists& childWindowLists() {
    // One shared instance, created on first use.
    static ChildWindowLists lists;
    return lists;
}

void ResizeChildWindowLists(ChildWindowLists& lists, int count) {
    // One slot more than the windows; a negative count gives a single slot. Example: count 3 gives
    // 4 slots.
    const qsizetype size = std::max(count, 0) + 1;
    lists.CHILDWIN_HANDLES.resize(size);
    lists.CHILDWIN_CAPTIONS.resize(size);
}

void RegisterChildWindow(ChildWindowLists& lists, int count, qint64 handle, const QString& caption) {
    // The newest window takes slot count - 1: with count 2 it goes into index 1.
    const qsizetype i = count - 1;
    if (i < 0) return;
    if (lists.CHILDWIN_HANDLES.size() <= i) ResizeChildWindowLists(lists, count);
    lists.CHILDWIN_HANDLES[i] = handle;
    lists.CHILDWIN_CAPTIONS[i] = caption;
}

bool RemoveChildWindowEntry(ChildWindowLists& lists, int count, qint64 handle) {
    // Only the first count entries are searched. Example: handles 10, 20, 30, 0 with count 3;
    // removing 20 leaves 10, 30, 0, 0, still 4 long.
    const qsizetype n = std::min<qsizetype>(count, lists.CHILDWIN_HANDLES.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (lists.CHILDWIN_HANDLES[i] != handle) continue;
        lists.CHILDWIN_HANDLES.removeAt(i);
        lists.CHILDWIN_CAPTIONS.removeAt(i);
        // The empty slot moves down with the later entries.
        lists.CHILDWIN_HANDLES.append(0);
        lists.CHILDWIN_CAPTIONS.append(QString());
        return true;
    }
    return false;
}

UniqueCaption makeUniqueCaption(const QString& path, const QStringList& captions, int count) {
    const qsizetype n = std::min<qsizetype>(count, captions.size());
    const QStringList open = captions.mid(0, n);
    UniqueCaption out{path, false};
    // Raised until no open window uses it, so a caption stays unique after windows closed out of order.
    for (int k = 1; open.contains(out.caption); ++k) {
        // Built from the path each time: with a.bmp and a.bmp@1 open, k = 1 is taken and the
        // caption becomes a.bmp@2.
        out.caption = path + QLatin1Char('@') + QString::number(k);
        out.changed = true;
    }
    return out;
}

double cascadeStepTop(double titleBarTwips) {
    return std::max(CASCADE_STEP_TOP, titleBarTwips);
}

void advanceCascade(Globals& g, double stepTop) {
    g.CHILDWIN_LEFT += CASCADE_STEP_LEFT;
    g.CHILDWIN_TOP += stepTop;
}

void retreatCascade(Globals& g, double stepTop) {
    // Clamped at zero, so stepping back from the first position stays at 0.
    g.CHILDWIN_LEFT = std::max(0.0, g.CHILDWIN_LEFT - CASCADE_STEP_LEFT);
    g.CHILDWIN_TOP = std::max(0.0, g.CHILDWIN_TOP - stepTop);
}

void repairFrameGeometry(ProgramOptions& o) {
    // Too small a size falls back to a default; positions are clamped at the far end and reset to
    // a fixed offset when negative: a left of -50 becomes 800, a left of 9000 becomes 8800.
    if (o.FRAMEWIN_HEIGHT <= 500) o.FRAMEWIN_HEIGHT = 6975;
    if (o.FRAMEWIN_WIDTH <= 2500) o.FRAMEWIN_WIDTH = 7100;
    if (o.FRAMEWIN_LEFT > 8800) o.FRAMEWIN_LEFT = 8800;
    if (o.FRAMEWIN_LEFT < 0) o.FRAMEWIN_LEFT = 800;
    if (o.FRAMEWIN_TOP > 6600) o.FRAMEWIN_TOP = 6600;
    if (o.FRAMEWIN_TOP < 0) o.FRAMEWIN_TOP = 600;
}

StatusLabelRects designStatusLabels() {
    return {QRect(15, 0, 3795, 480), QRect(3825, 0, 1095, 480), QRect(4940, 0, 1395, 480),
            QRect(6350, 0, 1315, 475)};
}

bool layoutStatusLabels(StatusLabelRects& l, int frameWidthTwips, const StatusLabelNeeds& needs) {
    const StatusLabelRects design = designStatusLabels();
    // The last label's width by the design rule, whatever the frame's width.
    constexpr int LAST_WIDTH = 1285;
    const int widths[4] = {0, std::max(design[1].width(), needs[1]), std::max(design[2].width(), needs[2]),
                           std::max(LAST_WIDTH, needs[3])};
    // Label 0 takes what is left after 4000 and any growth of the others past their design widths.
    // Example: a frame of 9000 with no needs gives 5000, and the last label then gets 9000 - 7490
    // - 225 = 1285.
    const int width0 = frameWidthTwips - 4000 - (widths[1] - design[1].width()) -
                       (widths[2] - design[2].width()) - (widths[3] - LAST_WIDTH);
    // Returns false with the rects untouched when label 0 would be 1500 or narrower.
    if (width0 <= 1500) return false;
    l[0].setWidth(width0);
    l[1].setWidth(widths[1]);
    l[2].setWidth(widths[2]);
    // Each label starts 5 after the previous one ends; label 0 keeps its left edge.
    l[1].moveLeft(l[0].left() + l[0].width() + 5);
    l[2].moveLeft(l[1].left() + l[1].width() + 5);
    l[3].moveLeft(l[2].left() + l[2].width() + 5);
    l[3].setWidth(frameWidthTwips - (l[0].width() + l[1].width() + l[2].width()) - 225);
    return true;
}

// The first entry stays empty; layoutStatusLabels never reads needs[0].
std::array<QString, 4> widestStatusTexts() {
    // The imaging layer holds at most 2^31 pixels (8 GiB at 32 bits): no two sides together have more
    // than 11 digits, and no bitmap more than 10 digits of bytes. Digits are equally wide in the panel's type.
    return {QString(), QStringLiteral("88888 x 888888"), QStringLiteral("88 Bitmap Bits"),
            byteCountText(8888888888LL)};
}

QString breakLongCaption(const QString& caption) {
    // Looks for a slash from index 14 on. Example: C:/pictures/album/x.bmp becomes
    // C:/pictures/album/ x.bmp; with no such slash only a leading space is added.
    const qsizetype slash = caption.indexOf(QLatin1Char('/'), 14);
    if (slash < 0) return QLatin1Char(' ') + caption;
    QString out = caption;
    out.insert(slash + 1, QLatin1Char(' '));
    return out;
}

} // namespace kv
