/*
 * Places the main window's controls after a resize. It works on a Controls set of named rectangles
 * with visibility flags, sized from a Measures snapshot of the window and panel sizes. formResize
 * runs the tab procedures in a fixed order, and later ones read sizes earlier ones wrote:
 * emailButtons reads List5 and Text3(4) from emailTab, and resizeBatchTab reads SSFrame6 from
 * batchFrame. Every read and write goes through Place, which throws Refused for a missing control
 * or a negative size. Most placements are wrapped in step, so a refusal skips only that one, while
 * the video tab stops at its first refusal. The Outcome reports whether the play list should fold
 * and whether the spacer should change.
 */
#include "shell/layout.h"

#include "platform/system/units.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace kv::layout {

namespace {

// A placement that cannot be made: the control is missing or the value is refused.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads and writes the set, refusing what the controls would refuse.
class Place {
  public:
    // Keeps a reference to the caller's set, so a Place must not outlive the Controls it was built
    // on.
    explicit Place(Controls& c) : m_c(c) {}

    // Every getter and setter below goes through this lookup, so a missing name fails each of them
    // the same way, with Refused.
    Control& at(const QString& name) {
        auto it = m_c.find(name);
        if (it == m_c.end()) throw Refused("missing control");
        return *it;
    }
    int left(const QString& n) { return at(n).r.left(); }
    int top(const QString& n) { return at(n).r.top(); }
    int width(const QString& n) { return at(n).r.width(); }
    int height(const QString& n) { return at(n).r.height(); }
    bool visible(const QString& n) { return at(n).visible; }

    // QRect::moveLeft and moveTop shift the rectangle and keep its width and height.
    void setLeft(const QString& n, int v) { at(n).r.moveLeft(v); }
    void setTop(const QString& n, int v) { at(n).r.moveTop(v); }
    // The control is looked up before the value is checked. A negative value, for example stripW -
    // 60 when stripW is 40, refuses the write and leaves the old width in place.
    void setWidth(const QString& n, int v) {
        Control& c = at(n);
        if (v < 0) throw Refused("negative width");
        c.r.setWidth(v);
    }
    void setHeight(const QString& n, int v) {
        Control& c = at(n);
        if (v < 0) throw Refused("negative height");
        c.r.setHeight(v);
    }
    void setVisible(const QString& n, bool v) { at(n).visible = v; }

  private:
    Controls& m_c;
};

// One placement of a guarded procedure: a failure skips it and the next one runs.
template <class F> void step(F&& f) {
    // Only Refused is caught; any other exception leaves step and the procedure that called it.
    try {
        f();
    } catch (const Refused&) {
    }
}

// member("Frame1", 2) gives "Frame1(2)".
QString member(const char* base, int i) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(i);
}

// The slide-show tab's sums are 16-bit; a result out of range fails its placement.
int sum16(long a, long b) {
    const long s = a + b;
    if (s < std::numeric_limits<std::int16_t>::min() || s > std::numeric_limits<std::int16_t>::max())
        throw Refused("overflow");
    return static_cast<int>(s);
}

// Used both for the name list and for lining up the tops of these buttons with the filter box.
const char* const EXPLORER_BUTTONS[] = {"CollapseBtn", "PicturesBtn", "SoundBtn", "MusicBtn",
                                        "VideoBtn",    "TextBtn",     "AllBtn",   "FldrListBtn"};

} // namespace

// Builds single names first, then the explorer buttons, then each array as base(0) to
// base(count-1). For example, {"Label1", 9} adds Label1(0) through Label1(8).
QStringList controlNames() {
    QStringList n = {QStringLiteral("Splitter1"),
                     QStringLiteral("PTxShTree1"),
                     QStringLiteral("PTxShCombo1"),
                     QStringLiteral("CMBFILEFLTR"),
                     QStringLiteral("ImagList1"),
                     QStringLiteral("CMBFILE"),
                     QStringLiteral("SSFrame2"),
                     QStringLiteral("CHKVIDEOLOOP"),
                     QStringLiteral("CHKVIDEOPLAYLIST"),
                     QStringLiteral("Frame3"),
                     QStringLiteral("MediaPlayer1"),
                     QStringLiteral("Frame6"),
                     QStringLiteral("CMBSSTIME"),
                     QStringLiteral("CMBSSPASS"),
                     QStringLiteral("SSPaintBtn"),
                     QStringLiteral("SSTransitionEffectBtn"),
                     QStringLiteral("SSViewBtn"),
                     QStringLiteral("SSOpenPictBtn"),
                     QStringLiteral("Image4"),
                     QStringLiteral("CHKFRAME"),
                     QStringLiteral("SSSaveBtn"),
                     QStringLiteral("SSRunBtn"),
                     QStringLiteral("SSHelpBtn"),
                     QStringLiteral("OpenZipBtn"),
                     QStringLiteral("EMailHelpBtn"),
                     QStringLiteral("ExitEMailBtn"),
                     QStringLiteral("List5"),
                     QStringLiteral("List6"),
                     QStringLiteral("MSFlexGrid1"),
                     QStringLiteral("SSFrame4"),
                     QStringLiteral("CHKOMITZIP"),
                     QStringLiteral("SSFrame6"),
                     QStringLiteral("OpenFolderBtn"),
                     QStringLiteral("DstFuncBtn"),
                     QStringLiteral("DstCancelBtn"),
                     QStringLiteral("AddRenBtn"),
                     QStringLiteral("RenDeleteBtn"),
                     QStringLiteral("RenClearBtn"),
                     QStringLiteral("CMBCNVTYPE"),
                     QStringLiteral("CMBCNVBIT"),
                     QStringLiteral("OptnApplyBtn"),
                     QStringLiteral("OptnHelpBtn")};
    for (const char* b : EXPLORER_BUTTONS)
        n << QLatin1String(b);
    const std::pair<const char*, int> arrays[] = {
        {"Frame1", 6},     {"List7", 2},  {"Label2", 3},  {"RDEFFECT", 2}, {"Text2", 5},
        {"SSHScroll1", 2}, {"Label3", 6}, {"Text3", 5},   {"Label1", 9},   {"List8", 2},
        {"Text4", 2},      {"Label6", 3}, {"SSFrame7", 4}};
    for (const auto& [base, count] : arrays)
        for (int i = 0; i < count; ++i)
            n << member(base, i);
    return n;
}

// Sizes the splitter, tree, combo boxes, thumbnail list and the six Frame1 pages from the strip
// and panel sizes.
void explorerAndCommon(Controls& c, const Measures& m) {
    Place p(c);
    const QString splitter = QStringLiteral("Splitter1"), filter = QStringLiteral("CMBFILEFLTR");
    step([&] { p.setHeight(splitter, m.stripH - 1350); });
    step([&] { p.setWidth(splitter, m.stripW - 60); });
    // Reads the splitter height written just before, so the tree follows the new value. If that
    // write was refused, it follows the old one.
    step([&] { p.setHeight(QStringLiteral("PTxShTree1"), p.height(splitter)); });
    step([&] { p.setWidth(QStringLiteral("PTxShCombo1"), m.pane1Width); });
    // Puts the filter box 60 below the splitter's bottom. The explorer buttons further down take
    // their tops from this value, so they must come after it.
    step([&] { p.setTop(filter, p.top(splitter) + p.height(splitter) + 60); });
    const QString thumbs = QStringLiteral("ImagList1");
    step([&] { p.setLeft(thumbs, 0); });
    step([&] { p.setTop(thumbs, 400); });
    step([&] { p.setHeight(thumbs, m.stripH - 900); });
    step([&] { p.setWidth(thumbs, m.stripW - 75); });
    // The six pages get one rectangle. Each lambda captures f by reference, which holds because
    // step calls it before the loop moves on.
    for (int i = 0; i < 6; ++i) {
        const QString f = member("Frame1", i);
        step([&] { p.setLeft(f, 15); });
        step([&] { p.setTop(f, 15); });
        step([&] { p.setHeight(f, m.panel.height() - 50); });
        step([&] { p.setWidth(f, m.panel.width() - 60); });
    }
    // Changes height only above the threshold. For example, H = 7000 gives List7(1) a height of
    // 500; H = 6400 leaves it unchanged.
    step([&] {
        if (m.H > 6501) p.setHeight(QStringLiteral("List7(1)"), m.H - 6500);
    });
    step([&] {
        if (m.H > 2501) p.setHeight(QStringLiteral("Frame6"), m.H - 2500);
    });
    for (const char* b : EXPLORER_BUTTONS)
        step([&] { p.setTop(QLatin1String(b), p.top(filter) - 10); });
    const QString recent = QStringLiteral("CMBFILE");
    step([&] { p.setWidth(recent, m.pane2Width); });
    step([&] { p.setLeft(recent, m.pane2Left + 45); });
    // The filter box starts at 4150 and, for W = 6000, gets width 1550. FldrListBtn then goes 500
    // to its left, at 3650.
    step([&] { p.setLeft(filter, 4150); });
    step([&] {
        if (m.W > 4450) p.setWidth(filter, m.W - 4450);
    });
    step([&] { p.setLeft(QStringLiteral("FldrListBtn"), p.left(filter) - 500); });
}

// fold is cleared first. The placements are not wrapped in step, so the first refusal abandons the
// rest and returns false, keeping writes already made. formResize ignores this return value.
bool resizeVideoTab(Controls& c, const Measures& m, bool& fold) {
    fold = false;
    Place p(c);
    const QString f = QStringLiteral("Frame1(0)"), frame = QStringLiteral("SSFrame2"),
                  loop = QStringLiteral("CHKVIDEOLOOP"), whole = QStringLiteral("CHKVIDEOPLAYLIST"),
                  lists = QStringLiteral("Frame3"), player = QStringLiteral("MediaPlayer1");
    try {
        p.setLeft(f, 15);
        p.setTop(f, 15);
        p.setHeight(f, m.panel.height() - 50);
        p.setWidth(f, m.panel.width() - 60);
        // The inner frame is sized from Frame1(0)'s new size, and both check boxes sit 350 above
        // the frame's height.
        p.setHeight(frame, p.height(f) - 350);
        p.setWidth(frame, p.width(f) - 365);
        p.setTop(loop, p.height(frame) - 350);
        p.setTop(whole, p.height(frame) - 350);
        // Unfolded, the lists are placed from the window width: W = 9000 with a 2000-wide list
        // gives left 6300. Folded, they sit 950 inside the panel's right edge.
        if (!m.playListFolded)
            p.setLeft(lists, m.W - p.width(lists) - 700);
        else
            p.setLeft(lists, m.panel.left() + m.panel.width() - 950);
        // The check boxes show only where they stay clear of the player.
        const bool clear = p.top(loop) - 50 >= p.top(player) + p.height(player);
        // Example: loop top 3000, player top 500 and height 2400 give 2950 >= 2900, so both boxes
        // show.
        p.setVisible(loop, clear);
        p.setVisible(whole, clear);
        // Folds only from the unfolded state. For example, W = 6000 with a 2000-wide list gives
        // 4000, which lies left of a player ending at 4100, so fold is set.
        if (!m.playListFolded && m.W - p.width(lists) < p.left(player) + p.width(player)) fold = true;
    } catch (const Refused&) {
        return false;
    }
    return true;
}

// Places the slide-show controls from one offset x, which is Frame1(1)'s width less 5000. For a
// width of 9000, x = 4000, the lists become 2900 wide and CMBSSTIME goes to 5200.
void resizeSlideShowTab(Controls& c) {
    Place p(c);
    // The divider's place; a width that does not fit 16 bits leaves it at 0.
    int x = 0;
    step([&] {
        // If this step is refused, x stays 0, and every left() placement then uses its bare
        // offset.
        const std::int64_t v = roundHalfEven(p.width(QStringLiteral("Frame1(1)")) - 5000.0);
        if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
            throw Refused("overflow");
        x = static_cast<int>(v);
    });
    // left() places a control at x + offset through sum16, so an out-of-range sum skips only that
    // control.
    auto left = [&](const QString& n, long offset) { step([&] { p.setLeft(n, sum16(x, offset)); }); };
    // after() reads ref's left and width when it runs, so each call must come after ref has been
    // placed.
    auto after = [&](const QString& n, const QString& ref, int gap) {
        step([&] { p.setLeft(n, p.left(ref) + p.width(ref) + gap); });
    };
    left(QStringLiteral("Frame6"), 0);
    // A negative result, which happens when x is below 1100, is refused by setWidth and leaves
    // both list widths unchanged.
    step([&] { p.setWidth(QStringLiteral("List7(0)"), sum16(x, -1100)); });
    step([&] { p.setWidth(QStringLiteral("List7(1)"), sum16(x, -1100)); });
    left(QStringLiteral("Label2(1)"), 1150);
    left(QStringLiteral("CMBSSTIME"), 1200);
    left(QStringLiteral("CMBSSPASS"), 1200);
    left(QStringLiteral("RDEFFECT(0)"), 800);
    after(QStringLiteral("RDEFFECT(1)"), QStringLiteral("RDEFFECT(0)"), 150);
    left(QStringLiteral("SSPaintBtn"), 1000);
    after(QStringLiteral("SSTransitionEffectBtn"), QStringLiteral("SSPaintBtn"), 500);
    left(QStringLiteral("SSViewBtn"), 1100);
    left(QStringLiteral("SSOpenPictBtn"), 1100);
    step([&] { p.setLeft(QStringLiteral("Image4"), p.left(QStringLiteral("SSOpenPictBtn")) + 600); });
    left(QStringLiteral("Text2(0)"), 1400);
    left(QStringLiteral("Text2(1)"), 2200);
    left(QStringLiteral("Text2(3)"), 2200);
    // Text2(2) and Text2(4) follow Text2(1) by 1000, and Label3(1) and Label3(2) below sit 50 left
    // of their text boxes.
    step([&] { p.setLeft(QStringLiteral("Text2(2)"), p.left(QStringLiteral("Text2(1)")) + 1000); });
    step([&] { p.setLeft(QStringLiteral("Text2(4)"), p.left(QStringLiteral("Text2(1)")) + 1000); });
    left(QStringLiteral("SSHScroll1(0)"), 2000);
    after(QStringLiteral("SSHScroll1(1)"), QStringLiteral("SSHScroll1(0)"), 150);
    left(QStringLiteral("CHKFRAME"), 150);
    left(QStringLiteral("Label3(0)"), 400);
    step([&] { p.setLeft(QStringLiteral("Label3(1)"), p.left(QStringLiteral("Text2(1)")) - 50); });
    step([&] { p.setLeft(QStringLiteral("Label3(2)"), p.left(QStringLiteral("Text2(2)")) - 50); });
    left(QStringLiteral("Label3(3)"), 250);
    step([&] { p.setLeft(QStringLiteral("Label3(4)"), p.left(QStringLiteral("SSHScroll1(0)")) + 250); });
    step([&] { p.setLeft(QStringLiteral("Label3(5)"), p.left(QStringLiteral("SSHScroll1(1)")) + 250); });
    left(QStringLiteral("Label2(2)"), 750);
    left(QStringLiteral("SSSaveBtn"), 2500);
    // Save, Run and Help are chained 500 apart, starting from SSSaveBtn's place.
    step([&] { p.setLeft(QStringLiteral("SSRunBtn"), p.left(QStringLiteral("SSSaveBtn")) + 500); });
    step([&] { p.setLeft(QStringLiteral("SSHelpBtn"), p.left(QStringLiteral("SSRunBtn")) + 500); });
}

// Widths come from the panel width pw and heights from the window height H. Most size changes
// apply only above a threshold, so small windows keep earlier sizes.
void emailTab(Controls& c, const Measures& m) {
    Place p(c);
    const int pw = m.panel.width();
    const QString zip = QStringLiteral("Text3(4)"), openZip = QStringLiteral("OpenZipBtn"),
                  help = QStringLiteral("EMailHelpBtn"), attach = QStringLiteral("List5"),
                  history = QStringLiteral("List6"), grid = QStringLiteral("MSFlexGrid1"),
                  gridFrame = QStringLiteral("SSFrame4"), files = QStringLiteral("Label1(4)"),
                  date = QStringLiteral("Label1(5)"), zipLabel = QStringLiteral("Label1(7)"),
                  present = QStringLiteral("Label1(8)");
    // Text3(0)..Text3(4) get pw - 4120, then Text3(4) is narrowed to pw - 5575 when pw > 5575. For
    // pw = 8000 that is 3880 and 2425.
    for (int i = 0; i < 5; ++i)
        step([&] {
            if (pw > 4120) p.setWidth(member("Text3", i), pw - 4120);
        });
    step([&] {
        if (pw > 5575) p.setWidth(zip, pw - 5575);
    });
    // The zip button sits 50 right of the zip box, and the help and exit buttons follow 20 apart.
    step([&] { p.setLeft(openZip, p.left(zip) + p.width(zip) + 50); });
    step([&] { p.setLeft(help, p.left(openZip) + p.width(openZip) + 20); });
    step([&] { p.setLeft(QStringLiteral("ExitEMailBtn"), p.left(help) + p.width(help) + 20); });
    step([&] {
        if (pw > 4120) p.setWidth(attach, pw - 4120);
    });
    step([&] {
        if (m.H > 5800) p.setHeight(attach, m.H - 5800);
    });
    // The history list takes the attachment list's left, top, width and height, so both share one
    // area.
    step([&] { p.setLeft(history, p.left(attach)); });
    step([&] { p.setTop(history, p.top(attach)); });
    step([&] {
        if (pw > 4120) p.setWidth(history, pw - 4120);
    });
    step([&] {
        if (m.H > 5800) p.setHeight(history, m.H - 5800);
    });
    // Unconditional: when H is below 4050, the negative height is refused and the grid keeps its
    // size.
    step([&] { p.setHeight(grid, m.H - 4050); });
    step([&] { p.setHeight(gridFrame, m.H - 3950); });
    // The zip box goes 50 below the attachment list, and its label 20 above the box.
    step([&] { p.setTop(zip, p.top(attach) + p.height(attach) + 50); });
    step([&] { p.setTop(zipLabel, p.top(zip) - 20); });
    // The files label shows only when the zip label starts at or below the files label's bottom.
    step([&] { p.setVisible(files, p.top(zipLabel) >= p.top(files) + p.height(files)); });
    // The date label goes 75 below the sum of the frame's top, the grid's top and the grid's
    // height.
    step([&] { p.setTop(date, p.top(gridFrame) + p.top(grid) + p.height(grid) + 75); });
    step([&] { p.setTop(present, p.top(date) + 450); });
    // Hides the zip label when the present label is visible and starts above the zip label's
    // bottom. This step reads the present label's top set just before.
    step([&] {
        p.setVisible(zipLabel,
                     !(p.visible(present) && p.top(present) < p.top(zipLabel) + p.height(zipLabel)));
    });
}

// Must run before resizeBatchTab, which reads SSFrame6's size.
void batchFrame(Controls& c, const Measures& m) {
    Place p(c);
    step([&] { p.setHeight(QStringLiteral("SSFrame6"), m.panel.height() - 1400); });
    step([&] { p.setWidth(QStringLiteral("SSFrame6"), m.panel.width() - 500); });
}

// Runs after emailTab, so the buttons go 35 below List5's new bottom.
void emailButtons(Controls& c) {
    Place p(c);
    for (const char* b : {"OpenZipBtn", "EMailHelpBtn", "ExitEMailBtn"})
        step([&] {
            p.setTop(QLatin1String(b),
                     p.top(QStringLiteral("List5")) + p.height(QStringLiteral("List5")) + 35);
        });
    // Below the zip box and the taller buttons beside it, which it would otherwise run under.
    step([&] {
        // Example: zip box bottom 3000 and zip button bottom 3050 put the check box at 3050.
        p.setTop(QStringLiteral("CHKOMITZIP"),
                 std::max(p.top(QStringLiteral("Text3(4)")) + p.height(QStringLiteral("Text3(4)")),
                          p.top(QStringLiteral("OpenZipBtn")) + p.height(QStringLiteral("OpenZipBtn"))));
    });
}

// Returns false to hide a visible spacer on a window narrower than SPACER_MIN_WIDTH, and true to
// show a hidden one at or above it. It returns nullopt when the spacer already matches.
std::optional<bool> spacerChange(const Measures& m) {
    if (m.W < SPACER_MIN_WIDTH && m.spacerVisible) return false;
    if (m.W >= SPACER_MIN_WIDTH && !m.spacerVisible) return true;
    return std::nullopt;
}

void resizeBatchTab(Controls& c, const QString& batchMode) {
    Place p(c);
    const QString frame = QStringLiteral("SSFrame6"), files = QStringLiteral("List8(0)"),
                  log = QStringLiteral("List8(1)"), target = QStringLiteral("Text4(0)"),
                  status = QStringLiteral("Label6(0)"), add = QStringLiteral("AddRenBtn"),
                  remove = QStringLiteral("RenDeleteBtn");
    // HTML pages put the title box above the list, a conversion its two type boxes.
    const bool html = batchMode == QLatin1String("H") || batchMode == QLatin1String("V");
    // Modes "H" and "V" move the file list from 675 to 1050 and take 375 off the list heights.
    const int offset = html ? 375 : 0;
    step([&] { p.setTop(files, html ? 1050 : 675); });
    for (const QString& list : {files, log}) {
        step([&] { p.setWidth(list, p.width(frame) - 2600); });
        // Heights that would be zero or less are skipped. For example, a frame height of 4000 in
        // mode "H" gives 4000 - 2150 - 375 = 1475.
        step([&] {
            const int h = p.height(frame) - 2150 - offset;
            if (h > 0) p.setHeight(list, h);
        });
    }
    step([&] { p.setLeft(log, p.left(files)); });
    step([&] { p.setTop(log, p.top(files)); });
    step([&] { p.setWidth(QStringLiteral("Text4(1)"), p.width(files)); });
    // The picture type takes the list's width but the depth box's, so every type's name can be read.
    const QString type = QStringLiteral("CMBCNVTYPE"), depth = QStringLiteral("CMBCNVBIT");
    // The depth box is right-aligned with the list's right edge, and the type box fills the rest
    // less a 100 gap.
    step([&] { p.setLeft(depth, p.left(files) + p.width(files) - p.width(depth)); });
    step([&] { p.setWidth(type, p.width(files) - p.width(depth) - 100); });
    step([&] { p.setWidth(target, p.width(frame) - 3200); });
    // The target box goes 25 below the file list, and the folder button 10 above it and 35 to its
    // right.
    step([&] { p.setTop(target, p.top(files) + p.height(files) + 25); });
    step([&] { p.setTop(QStringLiteral("OpenFolderBtn"), p.top(target) - 10); });
    step([&] { p.setLeft(QStringLiteral("OpenFolderBtn"), p.left(target) + p.width(target) + 35); });
    step([&] { p.setWidth(QStringLiteral("Label6(1)"), p.width(files)); });
    step([&] { p.setWidth(status, p.width(frame) - 600); });
    step([&] { p.setTop(status, p.top(target) + p.height(target) + 50); });
    step([&] { p.setTop(QStringLiteral("Label6(2)"), p.top(target) + 20); });
    // Both buttons go 75 below the status label's bottom, and Cancel goes 1800 in from the frame's
    // width.
    for (const char* b : {"DstFuncBtn", "DstCancelBtn"})
        step([&] { p.setTop(QLatin1String(b), p.top(status) + p.height(status) + 75); });
    step([&] { p.setLeft(QStringLiteral("DstCancelBtn"), p.width(frame) - 1800); });
    // Add, Delete and Clear are stacked 25 apart, starting 100 below the list's top.
    step([&] { p.setTop(add, p.top(files) + 100); });
    step([&] { p.setTop(remove, p.top(add) + p.height(add) + 25); });
    step([&] { p.setTop(QStringLiteral("RenClearBtn"), p.top(remove) + p.height(remove) + 25); });
}

// The four option pages share one rectangle. Apply and Help go 100 below page 0's bottom, and Help
// moves to the panel width less 2000 when that is positive.
void optionsTab(Controls& c, const Measures& m) {
    Place p(c);
    for (int i = 0; i < 4; ++i) {
        const QString page = member("SSFrame7", i);
        step([&] { p.setHeight(page, m.panel.height() - 1100); });
        step([&] { p.setWidth(page, m.panel.width() - 900); });
        step([&] { p.setTop(page, 250); });
        step([&] { p.setLeft(page, 450); });
    }
    for (const char* b : {"OptnApplyBtn", "OptnHelpBtn"})
        step([&] {
            p.setTop(QLatin1String(b),
                     p.top(QStringLiteral("SSFrame7(0)")) + p.height(QStringLiteral("SSFrame7(0)")) + 100);
        });
    step([&] {
        if (m.panel.width() > 2000) p.setLeft(QStringLiteral("OptnHelpBtn"), m.panel.width() - 2000);
    });
}

// The order matters because later procedures read sizes written by earlier ones. resizeVideoTab's
// success flag is dropped, and only its fold result is kept.
Outcome formResize(Controls& c, const Measures& m) {
    Outcome out;
    explorerAndCommon(c, m);
    resizeVideoTab(c, m, out.foldPlayList);
    resizeSlideShowTab(c);
    emailTab(c, m);
    batchFrame(c, m);
    emailButtons(c);
    out.spacerVisible = spacerChange(m);
    resizeBatchTab(c, m.batchMode);
    optionsTab(c, m);
    return out;
}

} // namespace kv::layout
