// The shell views: the file list over a real folder, the folder tree's node collection and the device box.
#include "shownwhole.h"
#include "testenv.h"
#include "waituntil.h"

#include "platform/widgets/shellviews.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>

using namespace kv;

namespace {

using kvtest::waitUntil;

class ShellViewsTest : public ::testing::Test {
  protected:
    // Five files, one hidden, a nested folder and a hidden folder; the list and tree tests expect
    // the hidden entries never to show up.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* f : {"a.JPG", "b.jpg", "c.wav", "readme", ".hidden.jpg"})
            kvtest::writeFile(dir.filePath(QLatin1String(f)), "x");
        QDir().mkpath(dir.filePath("sub/deeper"));
        QDir().mkpath(dir.filePath(".dot"));
    }
    // Sorting the names makes the checks independent of the order in which the list fills its
    // items.
    QStringList names(const ShellList& list) {
        QStringList out;
        for (int i = 0; i < list.itemCount(); ++i)
            out << QFileInfo(list.itemPath(i)).fileName();
        out.sort();
        return out;
    }
    QTemporaryDir dir;
};

TEST_F(ShellViewsTest, ListShowsFoldersAndMatchingFiles) {
    ShellList list;
    int changed = 0;
    QObject::connect(&list, &ShellList::folderChange, [&] { ++changed; });
    // A path naming a file is refused with false, and no folderChange is counted for it.
    EXPECT_FALSE(list.setFolderPath(dir.filePath("readme"))) << "a file is no folder";
    ASSERT_TRUE(list.setFolderPath(dir.path()));
    EXPECT_EQ(changed, 1);
    // Loading runs in the background, so the test polls with waitUntil, which returns false if the
    // condition never holds, and polls the names the same way.
    ASSERT_TRUE(waitUntil([&] { return list.isLoaded(); }));
    EXPECT_TRUE(waitUntil([&] {
        return names(list) == QStringList{"a.JPG", "b.jpg", "c.wav", "readme", "sub"};
    })) << names(list).join(",").toStdString();

    // The pattern is a semicolon-separated list matched without regard to case: "*.JPG" keeps
    // "b.jpg", and the folder "sub" passes whatever the pattern.
    list.setFilePattern("*.JPG;*.PNG");
    EXPECT_TRUE(waitUntil([&] {
        return names(list) == QStringList{"a.JPG", "b.jpg", "sub"};
    })) << "case does not matter; folders stay";
    list.setFilePattern("*.*");
    EXPECT_TRUE(waitUntil([&] { return names(list).contains("readme"); })) << "*.* shows names without a dot";
    list.setFilePattern("*.NONE");
    EXPECT_TRUE(waitUntil([&] { return names(list) == QStringList{"sub"}; }));

    // Setting the folder already shown still returns true but emits no folderChange, so the count
    // stays at 1.
    ASSERT_TRUE(list.setFolderPath(dir.path()));
    EXPECT_EQ(changed, 1) << "the same folder again is no change";
}

// A name's line feed, tab and return are shown as their own codes, not as the line separator Qt's item text
// turns a line feed into.
TEST_F(ShellViewsTest, ListShowsControlCharactersOfANameAsTheirCodes) {
    // The name holds a line feed, a tab and a carriage return, each of which must reach the
    // delegate's display text as its own code.
    kvtest::writeFile(dir.filePath("new\nline\tand\rreturn.jpg"), "x");
    ShellList list;
    ASSERT_TRUE(list.setFolderPath(dir.path()));
    ASSERT_TRUE(waitUntil([&] { return list.isLoaded(); }));
    ASSERT_TRUE(list.selectItem(dir.filePath("new\nline\tand\rreturn.jpg")));
    const QModelIndex at = list.iconView()->currentIndex();
    auto* shown = qobject_cast<QStyledItemDelegate*>(list.iconView()->itemDelegateForIndex(at));
    ASSERT_NE(shown, nullptr);
    // Each control character becomes "<U+" followed by four upper-case hex digits and ">", e.g.
    // the tab becomes "<U+0009>".
    EXPECT_EQ(shown->displayText(at.data(), QLocale()), "new<U+000A>line<U+0009>and<U+000D>return.jpg");
}

TEST_F(ShellViewsTest, ListSelectionAndExecute) {
    ShellList list;
    ASSERT_TRUE(list.setFolderPath(dir.path()));
    ASSERT_TRUE(waitUntil([&] { return list.isLoaded(); }));
    int selected = 0;
    int executed = 0;
    QObject::connect(&list, &ShellList::selectionChange, [&] { ++selected; });
    QObject::connect(&list, &ShellList::itemExecute, [&] { ++executed; });
    EXPECT_EQ(list.selectedItemPath(), "");
    ASSERT_TRUE(list.selectItem(dir.filePath("c.wav")));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(list.selectedItemPath(), dir.filePath("c.wav"));
    // A path inside a sub-folder is no item of the shown folder, so selectItem fails and the
    // current index stays on c.wav.
    EXPECT_FALSE(list.selectItem(dir.filePath("sub/deeper"))) << "not an item of this folder";
    // Emitting the view's activated signal on the current item must raise itemExecute exactly
    // once.
    emit list.iconView()->activated(list.iconView()->currentIndex());
    EXPECT_EQ(executed, 1);

    // Changing the folder drops the selection, so selectedItemPath falls back to the empty string.
    ASSERT_TRUE(list.setFolderPath(dir.filePath("sub")));
    EXPECT_EQ(list.selectedItemPath(), "") << "a new folder has no selection";
}

// A large icon's name: it wraps anywhere within its lines, and one too long loses its middle, never its
// end, so names of a series that share a long start stay apart; no character is split.
TEST(NameInLines, NamesOfASeriesKeepTheirEnds) {
    const QFont font = QApplication::font();
    const int width = 84, lines = 3;
    // The room the text takes when the painter wraps it into the width.
    const QFontMetrics metrics(font);
    // The bounding box is given a height of 1 << 20 pixels so only the width limits the wrap;
    // three lines then allow a height of 3 * lineSpacing.
    auto fitsTheLines = [&](const QString& text) {
        const QRect taken = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
        return taken.width() <= width && taken.height() <= lines * metrics.lineSpacing();
    };
    const QString longStart = QStringLiteral("photograph_of_the_long_summer_holiday_by_the_sea_");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8C\x8A"); // a surrogate pair
    struct Row {
        QString name;
        QString shownEnd; // what the name shows at its end
        bool whole;       // shown without an ellipsis
    };
    // Short names must be shown whole; the long series names and the 40 repeated emoji must be cut
    // yet keep their ends; the name with a combining accent must stay whole.
    const Row rows[] = {
        {"a.jpg", "a.jpg", true},
        {"photo_10.jpg", "photo_10.jpg", true},
        {longStart + "10.jpg", "sea_10.jpg", false},
        {longStart + "20.jpg", "sea_20.jpg", false},
        {emoji.repeated(40) + "_1.png", emoji + "_1.png", false},
        {QStringLiteral("summer") + QChar(0x0301) + "_2.jpg",
         QStringLiteral("summer") + QChar(0x0301) + "_2.jpg", true},
    };
    QStringList shown;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name.toStdString());
        const QString text = nameInLines(r.name, font, width, lines);
        EXPECT_TRUE(fitsTheLines(text)) << text.toStdString();
        // The zero-width spaces (U+200B) mark where a line may break; removing them leaves the
        // text a reader sees.
        const QString plain = QString(text).remove(QChar(0x200B));
        EXPECT_TRUE(plain.endsWith(r.shownEnd)) << plain.toStdString();
        EXPECT_EQ(plain == r.name, r.whole) << plain.toStdString();
        // A zero-width space just before a low surrogate or a combining mark would break a
        // character apart: the emoji's second UTF-16 unit, or the U+0301 accent from its "r".
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QChar(0x200B)) continue;
            EXPECT_FALSE(text[i + 1].isLowSurrogate() || text[i + 1].isMark()) << "a character split";
        }
        shown << plain;
    }
    // Rows 2 and 3 differ only in "10" and "20" near their ends, so equal shown texts mean the cut
    // removed the part that tells them apart.
    EXPECT_NE(shown[2], shown[3]) << "two names of a series look alike";
}

// The large icons as the view paints them: each name shows its end, inside its cell, and the view cuts
// nothing more off it (an ellipsis of its own, a clipped line).
TEST(NameInLines, TheLargeIconsPaintEachNameWithItsEnd) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString longStart = QStringLiteral("photograph_of_the_long_summer_holiday_by_the_sea_");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8C\x8A");
    struct Row {
        QString name;
        QString shownEnd;
        bool whole;
    };
    const Row rows[] = {
        {"a.jpg", "a.jpg", true},
        {"holiday_by_the_sea_10.jpg", "sea_10.jpg", true},
        {longStart + "10.jpg", "sea_10.jpg", false},
        {longStart + "20.jpg", "sea_20.jpg", false},
        {longStart.repeated(3) + "30.jpg", "sea_30.jpg", false},
        {emoji.repeated(40) + "_1.png", emoji + "_1.png", false},
    };
    for (const Row& r : rows)
        kvtest::writeFile(dir.filePath(r.name), "x");
    ShellList list;
    list.resize(800, 600);
    // Large icons give each name a cell of several lines, the layout whose painted text this test
    // reads back.
    list.setViewMode(ShellList::LargeIcons);
    ASSERT_TRUE(list.setFolderPath(dir.path()));
    list.show();
    // The list fills in the background, so the test waits until every file written above is an
    // item.
    ASSERT_TRUE(waitUntil([&] { return list.itemCount() == int(std::size(rows)); }));
    QListView* view = list.iconView();
    // Pending events are processed first, so the layout and painting of the viewport are current
    // when PaintedText is built from it.
    QApplication::processEvents();
    const kvtest::PaintedText painted(*view->viewport());
    const QChar ellipsis(0x2026);
    QStringList shown;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name.toStdString());
        QModelIndex index;
        // The index is found by scanning the root's rows for a display text equal to the file
        // name.
        for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i) {
            const QModelIndex at = view->model()->index(i, 0, view->rootIndex());
            if (at.data().toString() == r.name) index = at;
        }
        ASSERT_TRUE(index.isValid());
        const QRect cell = view->visualRect(index);
        ASSERT_TRUE(cell.isValid());
        std::vector<kvtest::PaintedRun> runs;
        for (const kvtest::PaintedRun& run : painted.runs())
            if (cell.contains(run.box.center().toPoint())) runs.push_back(run);
        ASSERT_FALSE(runs.empty());
        // In reading order: line by line, each from the left.
        std::sort(runs.begin(), runs.end(), [](const kvtest::PaintedRun& a, const kvtest::PaintedRun& b) {
            // Runs whose tops differ by at most one pixel count as the same line, so sub-pixel
            // differences cannot put a later word before an earlier one.
            if (std::abs(a.box.top() - b.box.top()) > 1) return a.box.top() < b.box.top();
            return a.box.left() < b.box.left();
        });
        QString text;
        for (const kvtest::PaintedRun& run : runs) {
            text += run.text;
            EXPECT_FALSE(run.clipped()) << run.text.toStdString();
            // Half a pixel of slack on each side allows for run boxes with fractional edges lying
            // on the cell's border.
            EXPECT_TRUE(QRectF(cell).adjusted(-0.5, -0.5, 0.5, 0.5).contains(run.box))
                << run.text.toStdString() << " outside its cell";
        }
        text.remove(QChar(0x200B));
        EXPECT_TRUE(text.endsWith(r.shownEnd)) << text.toStdString();
        // A cut name carries exactly one ellipsis, its own; a second would mean the view elided
        // the text again.
        EXPECT_EQ(text.count(ellipsis), r.whole ? 0 : 1) << text.toStdString();
        if (r.whole) {
            EXPECT_EQ(text, r.name);
        }
        shown << text;
    }
    EXPECT_NE(shown[2], shown[3]) << "two names of a series look alike";
}

TEST_F(ShellViewsTest, ListViewModes) {
    ShellList list;
    // Walking from mode 3 down to 0 checks each switch back: only mode 3 shows the table view,
    // every other mode the list view.
    for (int mode : {3, 2, 1, 0}) {
        list.setViewMode(mode);
        EXPECT_EQ(list.viewMode(), mode);
        EXPECT_EQ(list.currentView(), mode == 3 ? static_cast<QAbstractItemView*>(list.detailView())
                                                : static_cast<QAbstractItemView*>(list.iconView()));
    }
    list.setViewMode(0);
    EXPECT_EQ(list.iconView()->viewMode(), QListView::IconMode);
    list.setViewMode(2);
    EXPECT_EQ(list.iconView()->flow(), QListView::TopToBottom);
    list.setGridLines(true);
    EXPECT_TRUE(list.gridLines());
}

TEST_F(ShellViewsTest, TreeNodeCollection) {
    ShellTree tree;
    ShellList list;
    // With a linked list, each folder the tree selects is also set on the list.
    tree.setLinkedList(&list);
    int selected = 0;
    QObject::connect(&tree, &ShellTree::nodeSelected, [&] { ++selected; });
    ASSERT_TRUE(tree.setFolderPath(dir.filePath("sub")));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(tree.folderPath(), dir.filePath("sub"));
    EXPECT_EQ(list.folderPath(), dir.filePath("sub")) << "the linked list follows";
    const int i = tree.selectedNodeIndex();
    ASSERT_GE(i, 0);
    EXPECT_EQ(tree.nodePath(i), dir.filePath("sub"));
    EXPECT_EQ(tree.nodeDisplayName(i), "sub");
    EXPECT_EQ(tree.selectedNodeDisplayName(), "sub");
    // With the default root folder, node 0 is the file system root "/".
    EXPECT_EQ(tree.nodePath(0), "/");
    EXPECT_TRUE(tree.nodeExpanded(0)) << "the ancestors are opened";
    // An index equal to nodeCount is one past the end, and nodePath answers it with an empty
    // string.
    EXPECT_EQ(tree.nodePath(tree.nodeCount()), "") << "out of range";
    for (int n = 0; n < tree.nodeCount(); ++n)
        EXPECT_FALSE(QFileInfo(tree.nodePath(n)).fileName().startsWith('.')) << "no hidden folders";

    // syncFolderPath moves the tree without emitting nodeSelected, and the linked list stays on
    // "sub".
    tree.syncFolderPath(dir.path());
    EXPECT_EQ(selected, 1) << "a silent move raises nothing";
    EXPECT_EQ(list.folderPath(), dir.filePath("sub"));

    // Collapsing removes the nodes below from the collection, so only the root is left.
    tree.collapseEveryNode();
    for (int n = 0; n < tree.nodeCount(); ++n)
        EXPECT_FALSE(tree.nodeExpanded(n));
    EXPECT_EQ(tree.nodeCount(), 1) << "only the root is left to see";
}

TEST_F(ShellViewsTest, TreeReadsFoldersAtOnceBelowItsRoot) {
    for (const char* d : {"b/x", "A", "c", "D", ".dot/y"})
        QDir().mkpath(dir.filePath(d));
    // The static root folder is read when a tree is built: this tree keeps the temporary folder as
    // its root after the reset to "/", which spares later tests.
    ShellTree::setRootFolder(dir.path());
    ShellTree tree;
    ShellTree::setRootFolder("/");
    ASSERT_EQ(tree.nodeCount(), 1);
    EXPECT_EQ(tree.nodePath(0), dir.path());
    EXPECT_EQ(tree.nodeDisplayName(0), QFileInfo(dir.path()).fileName());
    EXPECT_EQ(tree.nodeParentPath(0), "");
    EXPECT_TRUE(tree.nodeHasSubFolders(0));
    EXPECT_FALSE(tree.nodeExpanded(0));

    // No event runs between the expand and the reads.
    tree.expandNode(0);
    QStringList names;
    for (int i = 1; i < tree.nodeCount(); ++i)
        names << tree.nodeDisplayName(i);
    // The names sort without regard to case, so "b" falls between "A" and "c", and ".dot" is left
    // out as hidden.
    EXPECT_EQ(names, (QStringList{"A", "b", "c", "D", "sub"})) << "case ignored, no hidden folders";
    EXPECT_TRUE(tree.nodeExpanded(0));
    // Node 0 is the root and node 1 is "A", so "b" is node 2.
    const int b = 2;
    EXPECT_EQ(tree.nodeParentPath(b), dir.path());
    EXPECT_FALSE(tree.nodeHasSubFolders(1));
    tree.expandNode(b);
    // The children of "b" are inserted right after it: "x" takes index 3 and "c" moves from 3 to
    // 4.
    EXPECT_EQ(tree.nodeDisplayName(b + 1), "x") << "children right after their parent";
    EXPECT_EQ(tree.nodeDisplayName(b + 2), "c");

    // catchUpView brings the Qt tree view in line with the node collection, after which the root's
    // row is expanded in the view as well.
    tree.catchUpView();
    EXPECT_TRUE(tree.isExpanded(tree.model()->index(0, 0)));
    EXPECT_FALSE(tree.setFolderPath("/usr")) << "outside the root";
    ASSERT_TRUE(tree.setFolderPath(dir.filePath("sub/deeper")));
    EXPECT_EQ(tree.nodePath(tree.selectedNodeIndex()), dir.filePath("sub/deeper"));

    // A user's collapse takes the nodes below out of the collection; refresh keeps what was open.
    tree.collapseNode(b);
    // Collapsing "b" removes "x", so "c" returns to index 3.
    EXPECT_EQ(tree.nodeDisplayName(b + 1), "c");
    QDir().mkpath(dir.filePath("sub/new"));
    // Refresh rereads the folders: the new "sub/new" appears, the selected path stays, and "b"
    // stays closed, so "x" does not come back.
    tree.refresh();
    EXPECT_EQ(tree.folderPath(), dir.filePath("sub/deeper"));
    // Only the test's own folders count: the refresh may read the system's, where an "x" can exist.
    QStringList after;
    for (int i = 0; i < tree.nodeCount(); ++i)
        if (tree.nodePath(i).startsWith(dir.path() + '/')) after << QFileInfo(tree.nodePath(i)).fileName();
    EXPECT_TRUE(after.contains("new"));
    EXPECT_FALSE(after.contains("x")) << after.join(", ").toStdString();
}

// A walk opening nodes from code leaves the column at its width; at the walk's end the view shows every
// node opened and the column fits the names again.
TEST_F(ShellViewsTest, AWalkKeepsTheColumnWidthUntilItEnds) {
    // A 160-character name is far wider than the 300-pixel tree, so fitting the column to it must
    // widen the column.
    const QString longName(160, 'n');
    QDir().mkpath(dir.filePath("sub/" + longName));
    ShellTree::setRootFolder(dir.path());
    ShellTree tree;
    ShellTree::setRootFolder("/");
    tree.resize(300, 400);
    tree.show();
    tree.expandNode(0);
    tree.catchUpView();
    int sub = -1;
    for (int i = 0; i < tree.nodeCount(); ++i)
        if (tree.nodeDisplayName(i) == "sub") sub = i;
    ASSERT_GT(sub, 0);
    // Five rounds of pending events let deferred layout and resizing finish before the width is
    // read.
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    const int width = tree.header()->sectionSize(0);

    tree.beginWalk();
    tree.expandNode(sub);
    // Children follow their parent and "sub" has only this child visible, so sub + 1 is the long
    // name.
    tree.expandNode(sub + 1); // the long name, which has no sub-folders
    tree.catchUpView();
    settle();
    // The root's only visible folder is "sub" (the other entries are files or hidden), so it is
    // row 0 under the root's index.
    const QModelIndex subIndex = tree.model()->index(0, 0, tree.model()->index(0, 0));
    ASSERT_EQ(subIndex.data().toString(), "sub");
    EXPECT_TRUE(tree.isExpanded(subIndex));
    EXPECT_EQ(tree.header()->sectionSize(0), width) << "the column keeps its width during the walk";

    tree.endWalk();
    // The widening may come after further events, so it is polled rather than read once.
    EXPECT_TRUE(waitUntil([&] { return tree.header()->sectionSize(0) > width; }))
        << "the long name widens the column after the walk";
}

TEST_F(ShellViewsTest, DeviceBoxEntriesAndUp) {
    // Entries list the roots in their given order at depth 0; the ancestors of the current folder
    // follow the root that holds it, their depth counted from that root: /home/u/a at 1,
    // /home/u/a/b at 2.
    const QList<DeviceEntry> e = ShellCombo::entriesFor({"/home/u", "/", "/media/u/CARD"}, "/home/u/a/b");
    QStringList paths;
    QList<int> depths;
    for (const DeviceEntry& d : e) {
        paths << d.path;
        depths << d.depth;
    }
    EXPECT_EQ(paths, (QStringList{"/home/u", "/home/u/a", "/home/u/a/b", "/", "/media/u/CARD"}));
    EXPECT_EQ(depths, (QList<int>{0, 1, 2, 0, 0}));
    // "/usr/share" lies under "/", not under "/home/u", so its ancestor "/usr" follows "/" at
    // index 2.
    EXPECT_EQ(ShellCombo::entriesFor({"/home/u", "/"}, "/usr/share").at(2).path, "/usr");
    // A current folder that is itself a root adds no entries, leaving only the two roots.
    EXPECT_EQ(ShellCombo::entriesFor({"/home/u", "/"}, "/").size(), 2);
    EXPECT_TRUE(ShellCombo::deviceRoots().contains(QDir::homePath()));
    EXPECT_TRUE(ShellCombo::deviceRoots().contains("/"));

    ShellTree tree;
    ShellCombo box;
    box.setLinkedTree(&tree);
    ASSERT_TRUE(tree.setFolderPath(dir.filePath("sub/deeper")));
    EXPECT_EQ(box.folderPath(), dir.filePath("sub/deeper"));
    EXPECT_EQ(box.currentData().toString(), dir.filePath("sub/deeper"));
    // upOneLevel(n) moves the linked tree n levels up: one level from "sub/deeper" is "sub", then
    // two levels from "sub" is the parent of the temporary folder.
    box.upOneLevel(1);
    EXPECT_EQ(tree.folderPath(), dir.filePath("sub"));
    box.upOneLevel(2);
    EXPECT_EQ(tree.folderPath(), QFileInfo(dir.path()).absolutePath());
    tree.setFolderPath("/");
    // At "/" there is no level above, so the tree stays where it is.
    box.upOneLevel(1);
    EXPECT_EQ(tree.folderPath(), "/") << "nothing above the top";
}

} // namespace
