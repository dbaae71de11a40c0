// The disk search over real folders: the tree is rooted in the test's own folder, so no test walks the
// machine. Network containers and failing nodes, which no Linux tree has, run over a node list of the
// test's own.
#include "browsetest.h"
#include "atthescreen.h"

#include "browse/explorerrules.h"
#include "browse/findfle1.h"
#include "platform/system/errors.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/toolbars.h"
#include "shell/searchnodes.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace kv;

namespace {

// The leading spaces belong to the message text, and the tests compare messages whole, so END_TEXT
// and CANCEL_TEXT must match the shown text space for space.
const QString END_TEXT = QString(12, ' ') + "End of Search";
const QString CANCEL_TEXT = QString(9, ' ') + "Search Cancelled";

// A click on an option button's circle.
void clickOption(QWidget* b) {
    // The click lands 8 pixels from the left edge at half the button's height, so it hits the
    // indicator and not the caption; for a button 20 pixels high that is the point (8, 10).
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

// Each test gets its own folder, "tree", as the root of the shell tree, so every walk sees only
// the folders that test makes; SetUp sets that root before begin() builds the window.
class DiskSearchTest : public kvtest::ExplorerTest {
  protected:
    void SetUp() override {
        ExplorerTest::SetUp();
        // The folder has to exist before setRootFolder is called, so mkpath comes first.
        root = path("tree");
        QDir().mkpath(root);
        ShellTree::setRootFolder(root);
    }
    void TearDown() override {
        ExplorerTest::TearDown();
        // The root goes back to "/" after the base teardown, so the next test does not start from
        // this test's folder, which may already be removed.
        ShellTree::setRootFolder("/");
    }
    // Makes the folder and any missing parents, writes each named file holding "x", and returns
    // the absolute path; dir("a/deep", {"x.jpg"}) makes root/a, root/a/deep and root/a/deep/x.jpg
    // and returns root + "/a/deep".
    QString dir(const QString& rel, const QStringList& files = {}) {
        const QString d = root + "/" + rel;
        QDir().mkpath(d);
        for (const QString& f : files)
            kvtest::writeFile(d + "/" + f, "x");
        return d;
    }
    // The window is built only after the test's folders exist, and it is shown so that clicks and
    // visualRect have real geometry.
    Kolvanex1& begin() {
        Kolvanex1& w = start();
        w.show();
        return w;
    }
    // The folder the file list shows; most tests use it as the outcome of a walk.
    QString listFolder() { return explorer().PTxShList1->folderPath(); }
    // A search for a name from the top of the tree, the filter box on its entry filterIndex.
    static void searchFromTheTop(Kolvanex1& w, const QString& name, int filterIndex) {
        G().SEARCH_PATTERN = name;
        G().SEARCHFILTER_INDEX = filterIndex;
        // Setting the index to 0 starts the walk at the first node, whatever an earlier walk or
        // selection left there.
        w.SEARCHNODE_INDEX = 0;
        w.FindNext();
    }
    // The texts of the message boxes the dialog stub has recorded so far, in order.
    QStringList messages() { return dialogs->messageTexts(); }

    QString root;
};

// With no pattern set by the test, the walk uses the "*.JPG" mask and matches without regard to
// case: p.jpg in b and Q.JPG in c both count, while a (notes.txt) and the empty d do not.
TEST_F(DiskSearchTest, FindNextStepsThroughTheTreeInOrder) {
    dir("a", {"notes.txt"});
    const QString b = dir("b", {"p.jpg"});
    const QString c = dir("c", {"Q.JPG"});
    dir("d");
    Kolvanex1& w = begin();
    const QString before = listFolder();

    w.FindNext();
    EXPECT_EQ(listFolder(), b);
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - " + b);
    EXPECT_EQ(explorer().PTxShTree1->folderPath(), b) << "the tree ends showing the found folder";
    EXPECT_EQ(explorer().fileMask(), "*.JPG");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_FALSE(w.SEARCHING_FLG);
    EXPECT_TRUE(w.USEFIND_FLG);

    w.FindNext();
    EXPECT_EQ(listFolder(), c) << "the second stops at the next folder in the tree's order";
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - " + c);

    // Nothing lies after c, so the end is reported and SEARCHNODE_INDEX is set back to 0, while
    // every view stays on c.
    w.FindNext();
    EXPECT_EQ(messages(), QStringList{END_TEXT});
    EXPECT_EQ(w.SEARCHNODE_INDEX, 0);
    EXPECT_EQ(listFolder(), c) << "no hit leaves the list where it was";
    EXPECT_EQ(explorer().PTxShTree1->folderPath(), c) << "and the tree and the device box with it";
    EXPECT_EQ(explorer().PTxShCombo1->folderPath(), c);
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - " + c);

    // Because the index went back to 0, the fourth call finds b again.
    w.FindNext();
    EXPECT_EQ(listFolder(), b) << "after the end the walk starts at node 0";
    (void)before;
}

// The first walk shows that a counts only for its own files: its match lies in a/deep, so a/deep
// is the first hit.
TEST_F(DiskSearchTest, PatternsAndWhereTheWalkStarts) {
    dir("a/deep", {"x.jpg"});
    const QString music = dir("b", {"song.m3u"});
    const QString logs = dir("c", {"syslog"});
    dir("d", {"late.jpg"});
    Kolvanex1& w = begin();

    w.FindNext();
    EXPECT_EQ(listFolder(), root + "/a/deep") << "a folder whose matches lie deeper is no hit";

    // Entries separated by semicolons count if any one matches, so song.m3u matches "*.M3U".
    G().SEARCH_PATTERN = "*.MP3;*.M3U;*.WMA";
    w.SEARCHNODE_INDEX = 0;
    w.FindNext();
    EXPECT_EQ(listFolder(), music);

    // "*LOG" with no dot matches the tail of "syslog" without regard to case.
    G().SEARCH_PATTERN = "*LOG";
    w.SEARCHNODE_INDEX = 0;
    w.FindNext();
    EXPECT_EQ(listFolder(), logs) << "*LOG without a dot matches syslog";

    // No file matches this pattern, so the list stays on logs and the end message is the last one
    // recorded.
    G().SEARCH_PATTERN = "*/*";
    w.SEARCHNODE_INDEX = 0;
    w.FindNext();
    EXPECT_EQ(listFolder(), logs) << "a typed '/' matches nothing";
    EXPECT_EQ(messages().last(), END_TEXT);

    // A folder the user selects is where the next walk starts.
    G().SEARCH_PATTERN = "*.JPG";
    ShellTree* tree = explorer().PTxShTree1;
    // Row 3 under the first top item is taken as d, the fourth folder of a, b, c, d; the ASSERT
    // confirms it before the click.
    const QModelIndex d = tree->model()->index(3, 0, tree->model()->index(0, 0));
    ASSERT_EQ(d.data().toString(), "d");
    tree->scrollTo(d);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(d).center());
    ASSERT_EQ(tree->folderPath(), root + "/d");
    // A click in the tree moves SEARCHNODE_INDEX to the selected node, so the walk starts at d
    // itself and its late.jpg is the hit.
    EXPECT_EQ(w.SEARCHNODE_INDEX, tree->selectedNodeIndex());
    w.FindNext();
    EXPECT_EQ(listFolder(), root + "/d");

    // An empty pattern searches pictures with the JPEG filter row.
    G().SEARCH_PATTERN.clear();
    // The 7 is set only to show that an empty pattern overrides it: FindNext replaces the pattern
    // with "*.JPG" and moves the filter index and the filter box to 0.
    G().SEARCHFILTER_INDEX = 7;
    w.SEARCHNODE_INDEX = 0;
    w.FindNext();
    EXPECT_EQ(G().SEARCH_PATTERN, "*.JPG");
    EXPECT_EQ(G().SEARCHFILTER_INDEX, 0);
    EXPECT_EQ(explorer().CMBFILEFLTR->currentIndex(), 0);
    EXPECT_EQ(listFolder(), root + "/a/deep");
}

// The name .hidden.jpg and the folder .secret start with a dot and are never counted; a/up links
// back to root, so entering it would repeat the tree below itself.
TEST_F(DiskSearchTest, LinksAreNotWalkedIntoAndHiddenFilesNeverCount) {
    dir("a", {".hidden.jpg"});
    dir(".secret", {"s.jpg"});
    ASSERT_TRUE(QFile::link(root, root + "/a/up"));
    const QString pics = dir("pics", {"one.png"});
    ASSERT_TRUE(QFile::link(pics, root + "/b-link"));
    Kolvanex1& w = begin();
    G().SEARCH_PATTERN = "*.JPG";
    w.FindNext();
    EXPECT_EQ(messages(), QStringList{END_TEXT});
    ShellTree* tree = explorer().PTxShTree1;
    // Entering a/up would repeat root's folders beneath it, so a node count under 10 shows the
    // link was not expanded.
    EXPECT_LT(tree->nodeCount(), 10) << "the link back up was not followed";
    for (int i = 0; i < tree->nodeCount(); ++i)
        if (tree->nodeIsLink(i)) {
            EXPECT_FALSE(tree->nodeExpanded(i)) << tree->nodePath(i).toStdString();
        }

    // The hit is reported at the link's own path and not at pics: the link node shows its target's
    // files and comes earlier in the walk.
    G().SEARCH_PATTERN = "*.PNG";
    w.FindNext();
    EXPECT_EQ(listFolder(), root + "/b-link") << "a linked folder's own files count";
}

// A folder whose read meets an entry that cannot be looked at (here a link that leads nowhere) is searched
// like any other: each folder with a match is found once, in the tree's order, then the end is said.
TEST_F(DiskSearchTest, AFolderHoldingALinkThatLeadsNowhereIsStillFound) {
    const QString a = dir("a", {"one.jpg"});
    const QString c = dir("a/b/c", {"deep.JPG"});
    ASSERT_TRUE(QFile::link(root + "/a/gone", c + "/toA"));
    const QString e = dir("e", {"last.jpg"});
    ASSERT_TRUE(QFile::link(root + "/nowhere", e + "/broken"));
    // d holds d.jpeg, which "*.JPG" does not match, so d is passed over between c and e.
    dir("d", {"d.jpeg"});
    Kolvanex1& w = begin();
    G().SEARCH_PATTERN = "*.JPG";
    QStringList found;
    // Up to five walks, stopping at the first message; the bound ends the loop even if the end is
    // never reported.
    for (int n = 0; n < 5 && messages().isEmpty(); ++n) {
        w.FindNext();
        found << listFolder();
    }
    // The last folder of the tree is shown, and the end said with it.
    EXPECT_EQ(found, (QStringList{a, c, e}));
    EXPECT_EQ(messages(), QStringList{END_TEXT});
}

// There are 15 empty folders f00 to f14 ahead of z/deep. The block sizes are set both in options,
// which start() loads, and in G(), which the running window reads.
TEST_F(DiskSearchTest, TheNodeLimitAsksAtAnEmptyFolder) {
    for (int i = 0; i < 15; ++i)
        dir(QString("f%1").arg(i, 2, 10, QChar('0')));
    const QString deep = dir("z/deep", {"pic.png"});
    dir("zz");
    options.SEARCH_FIRSTBLOCK = 10;
    options.SEARCH_NEXTBLOCK = 5;
    Kolvanex1& w = begin();
    G().SEARCH_FIRSTBLOCK = 10;
    G().SEARCH_NEXTBLOCK = 5;
    // The question names the pattern in upper case, as it is stored.
    const QString question = "Do you want to continue the Search for - *.PNG ?";

    // Yes goes on to the hit.
    G().SEARCH_PATTERN = "*.PNG";
    // The Yes is queued before the walk, so the stub answers the question when the limit is
    // reached and the walk goes on to z/deep.
    dialogs->answerMessage(dialogs::AnswerYes);
    w.FindNext();
    EXPECT_EQ(messages(), QStringList{question});
    EXPECT_EQ(listFolder(), deep);

    // No leaves the list where it was; the next walk resumes after the node and shows the hit past the
    // limit with no question.
    ASSERT_TRUE(explorer().setCurrentFolder(root + "/f00"));
    dialogs->clear();
    w.SEARCHNODE_INDEX = 0;
    const QString caption = w.windowTitle();
    dialogs->answerMessage(dialogs::AnswerNo);
    w.FindNext();
    EXPECT_EQ(messages(), QStringList{question});
    EXPECT_EQ(listFolder(), root + "/f00");
    // With root at 0 and f00 to f14 at 1 to 15, z is node 16. A No at z leaves the index at 17, so
    // the next walk starts at z/deep, finds pic.png, and asks nothing.
    EXPECT_EQ(w.SEARCHNODE_INDEX, 17) << "the node after the one where the question came (z is 16)";
    dialogs->clear();
    w.FindNext();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_EQ(listFolder(), deep);
    (void)caption;
}

// Escape on the continue question answers No: the walk stops and the list stays where it was.
TEST_F(DiskSearchTest, EscapeAnswersTheContinueQuestion) {
    for (int i = 0; i < 15; ++i)
        dir(QString("f%1").arg(i, 2, 10, QChar('0')));
    dir("z/deep", {"pic.png"});
    dir("zz");
    Kolvanex1& w = begin();
    G().SEARCH_FIRSTBLOCK = 10;
    G().SEARCH_NEXTBLOCK = 5;
    G().SEARCH_PATTERN = "*.PNG";
    const QString start = root + "/f00";
    ASSERT_TRUE(explorer().setCurrentFolder(start));
    w.SEARCHNODE_INDEX = 0;
    QString asked;
    bool closedByEscape = false;
    // The step runs when the question box appears: it sends Escape to the focused widget, or to
    // the box itself. If the box is still visible it clicks No, so the walk does not wait for
    // ever, and closedByEscape is false, which fails the test.
    kvtest::AtTheScreen user({[&](QWidget* box) {
        auto* question = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(question, nullptr);
        asked = question->text();
        QTest::keyClick(question->focusWidget() ? question->focusWidget() : question, Qt::Key_Escape);
        closedByEscape = !question->isVisible();
        if (!closedByEscape) QTest::mouseClick(question->button(QMessageBox::No), Qt::LeftButton);
    }});
    w.FindNext();
    EXPECT_EQ(asked, "Do you want to continue the Search for - *.PNG ?");
    EXPECT_TRUE(closedByEscape) << "Escape answers the question";
    EXPECT_TRUE(user.allStepsTaken());
    EXPECT_TRUE(user.unexpected().isEmpty()) << user.unexpected().join(",").toStdString();
    EXPECT_EQ(listFolder(), start) << "answered No: the list stays";
}

// The index of the tree's item of a folder, looked for below the given item.
QModelIndex treeItemOf(const QTreeView* tree, const QString& name, const QModelIndex& parent = {}) {
    const QAbstractItemModel* m = tree->model();
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        if (m->data(i).toString() == name) return i;
        if (const QModelIndex below = treeItemOf(tree, name, i); below.isValid()) return below;
    }
    return {};
}

// A user's click on a folder of the tree.
void clickFolder(ShellTree* tree, const QString& name) {
    const QModelIndex item = treeItemOf(tree, name);
    ASSERT_TRUE(item.isValid()) << name.toStdString();
    tree->scrollTo(item);
    ASSERT_TRUE(kvtest::waitUntil([&] { return tree->visualRect(item).isValid(); }));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(item).center());
}

// After a name search the folders shown next are filtered by the filter box's entry again, not by the name.
TEST_F(DiskSearchTest, ANameSearchedForFiltersOnlyTheFolderFound) {
    const QString found = dir("found", {"b_1.jpg", "b_2.jpg"});
    const QString other = dir("other", {"x.jpg", "y.png"});
    Kolvanex1& w = begin();
    // The name search uses filter row 35, so the test can check that row's own pattern comes back
    // once the list leaves the found folder.
    searchFromTheTop(w, "b_1.jpg", 35);
    ASSERT_EQ(listFolder(), found);
    EXPECT_EQ(explorer().fileMask(), "b_1.jpg");
    EXPECT_EQ(explorer().CMBFILEFLTR->currentText(), "b_1.jpg");

    clickFolder(explorer().PTxShTree1, "other");
    ASSERT_TRUE(kvtest::waitUntil([&] { return listFolder() == other; }));
    // Leaving the found folder brings back the pattern of filter row 35, trimmed, in place of the
    // searched name.
    EXPECT_EQ(explorer().fileMask(), w.FILTER_PATTERNS[35].trimmed());
    EXPECT_EQ(explorer().CMBFILEFLTR->currentText(), explorer().CMBFILEFLTR->itemText(35));
    EXPECT_TRUE(kvtest::waitUntil([&] { return listedNames() == QStringList({"x.jpg", "y.png"}); }))
        << listedNames().join(",").toStdString();

    // A mask the user types holds wherever the list goes.
    explorer().CMBFILEFLTR->setEditText("*.png");
    // 13 is the carriage-return key code: it commits the typed mask, which then holds when the
    // list moves back to found.
    w.CMBFILEFLTR_KeyPress(13);
    clickFolder(explorer().PTxShTree1, "found");
    ASSERT_TRUE(kvtest::waitUntil([&] { return listFolder() == found; }));
    EXPECT_EQ(explorer().fileMask(), "*.png");
}

// A folder removed after the search read it still stands in the tree; clicked, it says so and the explorer
// goes to the folder above it: the list, the tree, the device box, the path box and the caption agree, and
// no file of the folder the search showed is current any more, so no command acts on it.
TEST_F(DiskSearchTest, AFolderRemovedAfterTheSearchSaysSoWhenClicked) {
    const QString found = dir("found", {"b_1.jpg"});
    // "a-gone" sorts before "found", so the walk reads a-gone/inner on the way and the tree keeps
    // its node after the folder is removed.
    const QString gone = dir("a-gone/inner"); // walked before the hit, so the tree holds it
    Kolvanex1& w = begin();
    searchFromTheTop(w, "b_1.jpg", 35);
    ASSERT_EQ(listFolder(), found);
    // Selecting the file first sets CURFILE_PATH, which makes the later check that it is cleared
    // meaningful.
    ASSERT_TRUE(kvtest::waitUntil([&] { return explorer().PTxShList1->selectItem(found + "/b_1.jpg"); }));
    ASSERT_EQ(G().CURFILE_PATH, found + "/b_1.jpg");
    ASSERT_TRUE(QDir(root + "/a-gone").removeRecursively());
    dialogs->clear();

    clickFolder(explorer().PTxShTree1, "inner");
    ASSERT_TRUE(kvtest::waitUntil([&] { return !messages().isEmpty(); }));
    EXPECT_EQ(messages(), QStringList{browse::missingFolderText(gone)});
    // a-gone was removed along with inner, so the nearest folder above that still exists is root.
    EXPECT_EQ(listFolder(), root) << "the nearest folder above that is still there";
    EXPECT_EQ(explorer().PTxShTree1->folderPath(), root);
    EXPECT_EQ(explorer().PTxShCombo1->folderPath(), root);
    EXPECT_EQ(explorer().CMBFILE->currentText(), root);
    // The caption ends with the last part of the root's path, which is "tree".
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - tree");
    EXPECT_FALSE(treeItemOf(explorer().PTxShTree1, "a-gone").isValid()) << "the removed folders left the tree";
    EXPECT_EQ(G().CURFILE_PATH, QString());

    // The commands on the current file touch nothing of the folder left.
    dialogs->clear();
    // With CURFILE_PATH empty, DeleteCurrentFile has nothing to act on, and the file in found
    // stays.
    w.DeleteCurrentFile();
    EXPECT_TRUE(QFileInfo(found + "/b_1.jpg").isFile());
}

// The 200 empty folders f000 to f199 make a walk long enough to pass pacing points, where queued
// events and timers run. Tests add "zz", which sorts before "zz-end", so any hit comes before the
// last node.
class ManyFolders : public DiskSearchTest {
  protected:
    void SetUp() override {
        DiskSearchTest::SetUp();
        for (int i = 0; i < 200; ++i)
            dir(QString("f%1").arg(i, 3, 10, QChar('0')));
        // A hit on the last node also ends the tree: the hits lie before it.
        dir("zz-end");
    }
};

TEST_F(ManyFolders, EscStopsARunningWalkOnly) {
    Kolvanex1& w = begin();
    ShellTree* tree = explorer().PTxShTree1;
    ASSERT_TRUE(explorer().setCurrentFolder(root));
    const QString caption = w.windowTitle();
    const int index = w.SEARCHNODE_INDEX;

    // Esc while nothing runs changes nothing.
    tree->setFocus();
    // No walk is running, so the Escape leaves USEFIND_FLG set and SEARCHCANCEL_FLG clear.
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_TRUE(w.USEFIND_FLG);
    EXPECT_FALSE(G().SEARCHCANCEL_FLG);

    // Esc during the walk reaches it at its next pacing point.
    QCoreApplication::postEvent(tree, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    w.FindNext();
    EXPECT_EQ(messages(), QStringList{CANCEL_TEXT});
    // The cancel leaves the list, the caption and SEARCHNODE_INDEX as they were before the walk.
    EXPECT_EQ(listFolder(), root);
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_EQ(w.SEARCHNODE_INDEX, index);
    EXPECT_TRUE(w.USEFIND_FLG) << "set again when Find Next ends";
}

TEST_F(ManyFolders, AbortEndsTheWalkSilentlyAndAStaleOneDoesNot) {
    Kolvanex1& w = begin();
    dir("zz", {"last.jpg"});
    // A stale stop request from an earlier run.
    G().ABORT_FLG = true;
    w.FindNext();
    EXPECT_EQ(listFolder(), root + "/zz");
    EXPECT_TRUE(messages().isEmpty());

    // The index goes back to 0, so this walk crosses all 200 folders before zz and the zero-delay
    // timer fires while it runs.
    w.SEARCHNODE_INDEX = 0;
    const QString shown = listFolder();
    // This request is made during the walk; it ends the walk without a message and leaves the list
    // on the folder it showed.
    QTimer::singleShot(0, [] { G().ABORT_FLG = true; });
    w.FindNext();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_EQ(listFolder(), shown);
    EXPECT_FALSE(w.SEARCHING_FLG);
    // ABORT_FLG is global, so it is cleared here and no later test sees it.
    G().ABORT_FLG = false;
}

TEST_F(ManyFolders, NoSecondRunStartsDuringAWalk) {
    Kolvanex1& w = begin();
    const QString hit = dir("zz", {"last.jpg"});
    bool ranInside = false;
    // The timer fires at the walk's first pacing point. Each call inside it could start a search,
    // open the Find dialog or rebuild the tree; none may open a dialog, add a message, or keep the
    // outer walk from reaching zz.
    QTimer::singleShot(0, [&] {
        // ranInside shows the timer ran inside the walk and not after it.
        ranInside = w.SEARCHING_FLG;
        w.FindFileRoutine();
        w.FindNext();
        w.ToolBarComp1_ToolClick("ID_FindBtn");
        w.ToolBarComp1_ToolClick("ID_mnuFindNext");
        w.RefreshExplorer();
        w.CollapseFolderTree();
    });
    w.FindNext();
    EXPECT_TRUE(ranInside);
    EXPECT_EQ(listFolder(), hit);
    for (const auto& e : dialogs->events())
        EXPECT_NE(e.kind, "modal") << "no Find dialog opened inside the walk";
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ManyFolders, StatusToolAndFilterRowDuringTheWalk) {
    dir("zz", {"x.bmp"});
    Kolvanex1& w = begin();
    G().SEARCH_PATTERN = "*.BMP";
    G().SEARCHFILTER_INDEX = 2;
    bool statusShown = false;
    // At the first pacing point of the walk.
    QTimer::singleShot(0, [&] { statusShown = w.ToolBarComp1->visible("ID_Status") && w.SEARCHING_FLG; });
    w.FindNext();
    EXPECT_TRUE(statusShown);
    EXPECT_EQ(w.ToolBarComp1->caption("ID_Status"), "Searching ...");
    // After the walk the status tool is hidden but keeps its caption, the tool at position 27 is
    // enabled, and filter row 2 and the "*.BMP" mask are kept.
    EXPECT_FALSE(w.ToolBarComp1->visible("ID_Status"));
    EXPECT_TRUE(w.ToolBarComp1->enabled(w.ToolBarComp1->idAt(27)));
    EXPECT_EQ(explorer().CMBFILEFLTR->currentIndex(), 2);
    EXPECT_EQ(explorer().fileMask(), "*.BMP");
    EXPECT_EQ(listFolder(), root + "/zz");
}

// The tree follows the walk with its column at a fixed width, and shows the hit's folder opened at the end
// with the column fitted to the names again.
TEST_F(ManyFolders, TheTreeKeepsItsColumnDuringTheWalkAndShowsTheHitAfterIt) {
    const QString hit = dir("zz/deep/er", {"last.jpg"});
    Kolvanex1& w = begin();
    ShellTree* tree = explorer().PTxShTree1;
    bool duringWalk = false;
    // The initial value differs from the expected Interactive, so a timer that never ran cannot
    // pass the check.
    QHeaderView::ResizeMode during = QHeaderView::ResizeToContents;
    QTimer::singleShot(0, [&] {
        duringWalk = w.SEARCHING_FLG;
        during = tree->header()->sectionResizeMode(0);
    });
    w.FindNext();
    EXPECT_TRUE(duringWalk);
    EXPECT_EQ(during, QHeaderView::Interactive);
    EXPECT_EQ(tree->header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    EXPECT_EQ(listFolder(), hit);
    EXPECT_EQ(tree->folderPath(), hit);
    // Each ancestor of the hit's item, up to the invisible root, must be expanded for the hit to
    // be shown opened.
    for (QModelIndex p = tree->currentIndex().parent(); p.isValid(); p = p.parent())
        EXPECT_TRUE(tree->isExpanded(p)) << p.data().toString().toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
}

// ------------------------------------------------------------------------------------------ the Find dialog

TEST_F(DiskSearchTest, FindDialogOkStartsTheSearchAndCancelDoesNot) {
    const QString a = dir("a", {"x.tif"});
    dir("b", {"y.jpg"});
    dir("c");
    Kolvanex1& w = begin();
    // Cancel: no search.
    dialogs->answerModal([&](QDialog& d) {
        auto& f = dynamic_cast<FindFle1&>(d);
        EXPECT_FALSE(w.USEFIND_FLG) << "False while the dialog is open";
        EXPECT_TRUE(G().FINDOPEN_FLG);
        EXPECT_TRUE(f.RDSELECT[0]->isChecked()) << "option 0 shows as selected";
        QTest::mouseClick(f.CancelBtn, Qt::LeftButton);
        EXPECT_FALSE(w.USEFIND_FLG);
        return f.result();
    });
    w.FindFileRoutine();
    EXPECT_FALSE(G().FINDOPEN_FLG);
    EXPECT_TRUE(w.USEFIND_FLG);
    EXPECT_NE(listFolder(), a);
    EXPECT_TRUE(messages().isEmpty());

    // The close box.
    dialogs->answerModal([&](QDialog& d) {
        d.close();
        EXPECT_FALSE(w.USEFIND_FLG);
        return d.result();
    });
    w.FindFileRoutine();
    EXPECT_NE(listFolder(), a);

    // A choice and OK.
    dialogs->answerModal([&](QDialog& d) {
        auto& f = dynamic_cast<FindFle1&>(d);
        // Option 1 stores its pattern and filter index 1, and the search finds x.tif in a.
        clickOption(f.RDSELECT[1]);
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        // Right after OK the buttons are disabled and a wait cursor is set; the check after
        // FindFileRoutine shows the cursor is removed when the search ends.
        EXPECT_FALSE(f.OKBtn->isEnabled());
        EXPECT_FALSE(f.CancelBtn->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        return f.result();
    });
    w.FindFileRoutine();
    EXPECT_EQ(G().SEARCH_PATTERN, "*.TIFF;*.TIF");
    EXPECT_EQ(G().SEARCHFILTER_INDEX, 1);
    EXPECT_EQ(listFolder(), a);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is back when the search ends";

    // Enter in the text box is OK; an empty typed pattern searches as Find Next does.
    w.SEARCHNODE_INDEX = 0;
    dialogs->answerModal([&](QDialog& d) {
        auto& f = dynamic_cast<FindFle1&>(d);
        // Option 33 with an empty text box gives an empty pattern, and the search then acts like
        // FindNext's empty pattern: "*.JPG", filter 0, and the hit in b.
        clickOption(f.RDSELECT[33]);
        QTest::keyClick(f.Text1, Qt::Key_Return);
        return f.result();
    });
    w.FindFileRoutine();
    EXPECT_EQ(G().SEARCH_PATTERN, "*.JPG");
    EXPECT_EQ(G().SEARCHFILTER_INDEX, 0);
    EXPECT_EQ(listFolder(), root + "/b");
}

TEST_F(DiskSearchTest, FindDialogOptionsTypedPatternsAndHelp) {
    begin();
    const auto& table = findOptions();
    EXPECT_STREQ(table[0].pattern, "*.JPG;*.JPE;*.JPEG;*.CMP");
    EXPECT_TRUE(QString(table[31].pattern).startsWith("*.JPG;*.JPE;*.CMP;*.TIFF;"));
    EXPECT_TRUE(QString(table[31].pattern).endsWith("*.SGI;*.FAX;*.AWD"));
    EXPECT_TRUE(QString(table[32].pattern).contains(";*LOG;"));
    EXPECT_EQ(table[32].filterRow, 34);
    EXPECT_EQ(table[33].filterRow, 35);
    EXPECT_STREQ(table[17].toolTip, "Search for Enacpsulated PostScript (EPS) Files");
    // Each of the 34 options is clicked in a fresh dialog and confirmed. Options 0 to 31 use
    // filter index n and options 32 and 33 use n + 2, matching their filterRow values 34 and 35;
    // option 33 leaves the pattern empty.
    for (int n = 0; n < 34; ++n) {
        FindFle1 f;
        f.show();
        clickOption(f.RDSELECT[size_t(n)]);
        EXPECT_EQ(f.choice(), n);
        EXPECT_EQ(f.RDSELECT[size_t(n)]->text(), table[size_t(n)].caption);
        EXPECT_EQ(f.RDSELECT[size_t(n)]->toolTip(), table[size_t(n)].toolTip);
        if (n == 33) {
            EXPECT_EQ(f.focusWidget(), f.Text1) << "option 33 moves to the text box";
        }
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        EXPECT_EQ(G().SEARCH_PATTERN, n == 33 ? QString() : QString(table[size_t(n)].pattern)) << n;
        EXPECT_EQ(G().SEARCHFILTER_INDEX, n < 32 ? n : n + 2) << n;
        EXPECT_TRUE(Kolvanex1::instance()->USEFIND_FLG);
        // Each OK pushes a wait cursor and no search runs here to remove it, so it is popped after
        // each round and the override stack does not grow.
        QApplication::restoreOverrideCursor();
    }
    // Each case gives the clicked option and the typed text, with the choice, pattern and filter
    // row findAnswer must return.
    const struct {
        int clicked;
        QString typed;
        int choice;
        QString pattern;
        int row;
    } typedCases[] = {
        {5, "*.xyz", 33, "*.xyz", 35},
        {5, " ", 5, "*.PCD;*.FPX", 5},
        {5, "  ", 33, "  ", 35},
        {0, "", 0, "*.JPG;*.JPE;*.JPEG;*.CMP", 0},
        {33, "", 33, "", 35},
    };
    for (const auto& c : typedCases) {
        const FindAnswer a = findAnswer(c.clicked, c.typed);
        EXPECT_EQ(a.choice, c.choice) << c.typed.toStdString();
        EXPECT_EQ(a.pattern, c.pattern);
        EXPECT_EQ(a.filterRow, c.row);
    }

    FindFle1 f;
    f.show();
    clickOption(f.RDSELECT[5]);
    f.Text1->setText("*.Raw");
    // Enter on an option button confirms the dialog, and the typed "*.Raw" replaces option 5's
    // pattern.
    QTest::keyClick(f.RDSELECT[5], Qt::Key_Enter);
    EXPECT_EQ(G().SEARCH_PATTERN, "*.Raw") << "Enter on an option is OK; typed text wins";
    QApplication::restoreOverrideCursor();
}

// ------------------------------------------------------------------------------------------ the node-list fake

struct FakeNode {
    QString name;
    QString path;
    QString parent;
    bool folder = true;
    bool hasSub = false;
    int openError = 0;
    bool nameThrows = false;
    std::vector<FakeNode> children; // added right after the node when it is expanded
};

// A flat node list in the order of the walk. It records the names of folders opened and of nodes
// expanded, so tests can check what the walk visited.
class FakeNodes : public SearchNodes {
  public:
    std::vector<FakeNode> nodes;
    QStringList opened;
    QStringList expandedNames;
    int count() override { return int(nodes.size()); }
    QString displayName(int i) override {
        if (at(i).nameThrows) throw KvError(ERR_E_UNEXPECTED, "Unexpected");
        return at(i).name;
    }
    QString path(int i) override { return at(i).path; }
    QString parentPath(int i) override { return at(i).parent; }
    bool isFolder(int i) override { return at(i).folder; }
    bool hasSubFolders(int i, const FileList&) override { return at(i).hasSub; }
    bool expanded(int i) override { return m_expanded.contains(i); }
    // A second expand of the same index does nothing. The children are copied before the insert,
    // because inserting into nodes can reallocate the vector and leave the reference from at(i)
    // dangling.
    void expand(int i, const FileList&) override {
        if (m_expanded.contains(i)) return;
        m_expanded << i;
        expandedNames << at(i).name;
        const std::vector<FakeNode> kids = at(i).children;
        nodes.insert(nodes.begin() + i + 1, kids.begin(), kids.end());
    }
    // The name is recorded even when an error is returned, so failed opens show in opened too;
    // without an error the result of trySetPath on the node's path is returned.
    int openFolder(int i, FileList& file1) override {
        opened << at(i).name;
        if (at(i).openError) return at(i).openError;
        return file1.trySetPath(at(i).path);
    }

  private:
    // vector::at throws std::out_of_range for a bad index instead of reading past the end.
    FakeNode& at(int i) { return nodes.at(size_t(i)); }
    QList<int> m_expanded;
};

// The real folders empty and hits give fake nodes real paths to open: opening hits finds a.jpg,
// opening empty finds nothing.
class FakeSearch : public DiskSearchTest {
  protected:
    void SetUp() override {
        DiskSearchTest::SetUp();
        empty = dir("empty");
        hits = dir("hits", {"a.jpg"});
    }
    // The fake is installed after begin(), and the computer name is set to "MYPC" so a node of
    // that name can be recognised as this computer. Each test removes the fake again with
    // setSearchNodes(nullptr) when it ends.
    Kolvanex1& run() {
        Kolvanex1& w = begin();
        w.setSearchNodes(&fake);
        G().COMPUTER_NAME = "MYPC";
        return w;
    }
    // A plain folder with no subfolders; a container is no folder, has subfolders, and has no
    // path, so it can only be expanded.
    FakeNode folder(const QString& name, const QString& p) { return {name, p, "", true, false, 0, false, {}}; }
    FakeNode container(const QString& name, std::vector<FakeNode> kids = {}) {
        return {name, "", "", false, true, 0, false, std::move(kids)};
    }
    FakeNodes fake;
    QString empty, hits;
};

// The first container asks its question; after the No, exactly one question is recorded, no
// container is expanded, and the walk still reaches Data.
TEST_F(FakeSearch, NetworkQuestionSkipsOnlyThatNode) {
    fake.nodes = {folder("Desktop", empty), container("My Network Places", {container("Entire Network")}),
                  container("Workgroup", {container("MYPC")}), folder("Data", hits), folder("End", empty)};
    Kolvanex1& w = run();
    dialogs->answerMessage(dialogs::AnswerNo);
    w.FindNext();
    EXPECT_EQ(messages(), QStringList{"Do You want to Search the Network?"});
    EXPECT_EQ(listFolder(), hits) << "the nodes after it are still visited";
    EXPECT_TRUE(fake.expandedNames.isEmpty()) << "containers are not entered without a Yes";
    w.setSearchNodes(nullptr);
}

TEST_F(FakeSearch, NetworkYesEntersAndSkipsThisComputer) {
    // "mypc" differs in case from the set "MYPC" and is still taken for this computer, as Shared
    // is never opened.
    FakeNode self = container("mypc", {folder("Shared", hits)});
    fake.nodes = {folder("Desktop", empty), container("My Network Places", {container("Workgroup", {self})}),
                  container("My Network Places", {}), folder("Data", empty)};
    Kolvanex1& w = run();
    dialogs->answerMessage(dialogs::AnswerYes);
    dialogs->answerMessage(dialogs::AnswerNo);
    w.FindNext();
    // Yes at the first "My Network Places" expands it and Workgroup, No at the second skips it,
    // and Data is empty, so the walk ends.
    EXPECT_EQ(messages(), (QStringList{"Do You want to Search the Network?", "Do You want to Search the Network?",
                                       END_TEXT}))
        << "asked at each one";
    EXPECT_EQ(fake.expandedNames, (QStringList{"My Network Places", "Workgroup"}));
    EXPECT_FALSE(fake.opened.contains("Shared")) << "this computer, in any case, is skipped";
    w.setSearchNodes(nullptr);
}

TEST_F(FakeSearch, NetHoodFailingNodesAndUnexpectedErrors) {
    // Two NetHood nodes, one under C:/WINDOWS and one named " nethood " under a backslash path,
    // are never opened, while the one under D:/Data is opened and holds the hit.
    FakeNode winHood = folder("NetHood", hits);
    winHood.parent = "C:/WINDOWS";
    FakeNode docHood = folder(" nethood ", hits);
    docHood.parent = "C:\\Documents and Settings\\ann";
    FakeNode gone = folder("Card", hits);
    gone.openError = 68;
    FakeNode missing = folder("Old", hits);
    missing.openError = 76;
    FakeNode broken = folder("Broken", hits);
    broken.nameThrows = true;
    FakeNode dataHood = folder("NetHood", hits);
    dataHood.parent = "D:/Data";
    fake.nodes = {folder("Desktop", empty), winHood, docHood, gone, missing, broken, dataHood, folder("End", empty)};
    Kolvanex1& w = run();
    w.FindNext();
    EXPECT_EQ(fake.opened, (QStringList{"Desktop", "Card", "Old", "NetHood"}));
    // Only the node whose name throws leads to a message; the error codes 68 and 76 pass with
    // none.
    EXPECT_EQ(messages(), QStringList{"Err -214 -  5 -  8 -  -  0"}) << "68 and 76 are skipped silently";
    EXPECT_EQ(listFolder(), hits) << "a NetHood elsewhere is searched";
    // The hit is dataHood at index 6, and SEARCHNODE_INDEX is left at the node after it.
    EXPECT_EQ(w.SEARCHNODE_INDEX, 7);
    w.setSearchNodes(nullptr);
}

TEST_F(FakeSearch, TheLastNodeFailingEndsAfterOneRetry) {
    FakeNode last = folder("Locked", hits);
    last.openError = 70;
    fake.nodes = {folder("Desktop", empty), last};
    Kolvanex1& w = run();
    // Starting at index 1 makes Locked the only node visited; it fails with 70, is opened once
    // more, and then the end is reported and the index goes back to 0.
    w.SEARCHNODE_INDEX = 1;
    w.FindNext();
    EXPECT_EQ(fake.opened, (QStringList{"Locked", "Locked"}));
    EXPECT_EQ(messages(), QStringList{END_TEXT});
    EXPECT_EQ(w.SEARCHNODE_INDEX, 0);
    w.setSearchNodes(nullptr);
}

// A folder that takes long to read (a big one, a slow device) brings the next pacing point forward: a
// timer due at the start runs before the walk reaches the next folder, not only after 150 of them.
TEST_F(FakeSearch, ASlowFolderLetsTheWindowAnswerBeforeTheNextOne) {
    // The busy loop holds the thread for 40 ms with no event running, which is how a read of a
    // slow device looks to the walk.
    struct SlowNodes : FakeNodes {
        int openFolder(int i, FileList& file1) override {
            const int result = FakeNodes::openFolder(i, file1);
            if (opened.last() == "Slow") {
                QElapsedTimer busy; // the read of a slow device: the thread is busy, no event runs
                busy.start();
                while (busy.elapsed() < 40) {
                }
            }
            return result;
        }
    } slow;
    // Ten plain folders follow Slow, so if pacing counted only folders, the timer would fire well
    // after Slow.
    slow.nodes = {folder("Desktop", empty), folder("Slow", empty)};
    for (int i = 0; i < 10; ++i)
        slow.nodes.push_back(folder(QString("After%1").arg(i), empty));
    slow.nodes.push_back(folder("Data", hits));
    Kolvanex1& w = begin();
    w.setSearchNodes(&slow);
    QStringList openedWhenAnswered;
    bool duringWalk = false;
    QTimer::singleShot(0, [&] {
        duringWalk = w.SEARCHING_FLG;
        openedWhenAnswered = slow.opened;
    });
    w.FindNext();
    EXPECT_TRUE(duringWalk);
    // At the latest right after the slow folder (a busy machine may bring a turn even sooner).
    EXPECT_LE(openedWhenAnswered.size(), 2) << openedWhenAnswered.join(",").toStdString();
    EXPECT_EQ(listFolder(), hits);
    w.setSearchNodes(nullptr);
}

// ------------------------------------------------------------------------------------------ computer name

TEST_F(DiskSearchTest, ComputerNameFromTheHostAndTheBox) {
    // With GETCOMPUTER_FLG set at start, the stored name "OLD" is replaced by the host name in
    // upper case and the flag is cleared.
    options.GETCOMPUTER_FLG = true;
    options.COMPUTER_NAME = "OLD";
    Kolvanex1& w = begin();
    EXPECT_EQ(G().COMPUTER_NAME, QSysInfo::machineHostName().toUpper());
    EXPECT_FALSE(G().GETCOMPUTER_FLG);

    dialogs->answerModal([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Please Select your Computer Name on the Network - Cancel if you are not "
                                   "using a Computer Network.");
        EXPECT_EQ(d.findChild<QLineEdit*>("Text1")->text(), QSysInfo::machineHostName().toUpper());
        // The typed name is trimmed and put in upper case, giving "STUDY-PC".
        d.findChild<QLineEdit*>("Text1")->setText("  study-pc  ");
        return int(QDialog::Accepted);
    });
    w.ToolBarComp1_ToolClick("ID_mnuSelectComputer");
    EXPECT_EQ(G().COMPUTER_NAME, "STUDY-PC");
    EXPECT_FALSE(G().GETCOMPUTER_FLG);

    dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    w.SelectNetworkComputer();
    EXPECT_EQ(G().COMPUTER_NAME, "STUDY-PC") << "a cancel keeps the old name";

    // The name saved to Options.INI is read back into a fresh ProgramOptions to show it was
    // written.
    w.SaveOptions();
    ProgramOptions back;
    settings::readOptionsFile(path("Options.INI"), back);
    EXPECT_EQ(back.COMPUTER_NAME, "STUDY-PC");
}

} // namespace

// After a search the boxes tell the truth: the device box and the tree name the folder the list shows,
// and the filter box shows the typed pattern the list is filtered by.
TEST_F(DiskSearchTest, TheBoxesNameWhatASearchShows) {
    dir("a", {"one.jpg"});
    // The hit lies two levels down in c/logs, so every box has to name the nested folder and not
    // c.
    const QString logs = dir("c/logs", {"syslog"});
    Kolvanex1& w = begin();
    G().SEARCH_PATTERN = "*LOG";
    G().SEARCHFILTER_INDEX = 0;
    w.SEARCHNODE_INDEX = 0;
    w.FindNext();
    ASSERT_EQ(listFolder(), logs);
    EXPECT_EQ(explorer().PTxShTree1->folderPath(), logs);
    EXPECT_EQ(explorer().PTxShCombo1->folderPath(), logs);
    EXPECT_TRUE(explorer().PTxShCombo1->currentText().endsWith("logs")) << explorer().PTxShCombo1->currentText().toStdString();
    EXPECT_EQ(explorer().CMBFILE->currentText(), logs) << "the path box names the folder shown";
    EXPECT_EQ(explorer().fileMask(), "*LOG");
    EXPECT_EQ(explorer().CMBFILEFLTR->currentText(), "*LOG") << "the filter box shows what the list is filtered by";
}

// With bold type every option's caption is whole, and the two columns do not overlap.
TEST_F(DiskSearchTest, FindDialogCaptionsAreWholeInBoldType) {
    begin();
    // BOLDFONT_FLG is read when the form is activated, so Form_Activate is called after the window
    // is exposed; the flag is global and is cleared at the end.
    G().BOLDFONT_FLG = true;
    FindFle1 f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.Form_Activate();
    for (size_t n = 0; n < f.RDSELECT.size(); ++n) {
        ASSERT_TRUE(f.RDSELECT[n]->font().bold()) << n;
        // A width at least as large as the size hint means no caption is cut, and a right edge
        // within the form means no option lies outside it.
        EXPECT_GE(f.RDSELECT[n]->width(), f.RDSELECT[n]->sizeHint().width()) << f.RDSELECT[n]->text().toStdString();
        EXPECT_LE(f.RDSELECT[n]->geometry().right(), f.width()) << n;
    }
    // The first option must end left of where option 18 starts, so the two columns do not overlap.
    EXPECT_LT(f.RDSELECT[0]->geometry().right(), f.RDSELECT[18]->x());
    EXPECT_LE(f.Text1->geometry().right(), f.width());
    G().BOLDFONT_FLG = false;
}
