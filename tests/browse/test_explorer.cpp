// The explorer tab through the main window: the list's selection and the file tools, the first focus,
// the tree, the view commands, the splitter, the filters and the quick folders.
#include "browse/browsetest.h"
#include "rawnames.h"

#include "browse/explorerrules.h"
#include "platform/files/folderwatch.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/toolbars.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>

#include <sys/stat.h>

using namespace kv;

namespace {

class ExplorerWindowTest : public kvtest::ExplorerTest {};

// The tree's node showing `path`, -1 when none does.
int nodeIndexOf(ShellTree* tree, const QString& path) {
    for (int i = 0; i < tree->nodeCount(); ++i)
        if (tree->nodePath(i) == path) return i;
    return -1;
}

struct SelectionCase {
    const char* file;
    bool fileTools; // the file-dependent tools, "ID_Print" among them
    bool quickPict; // "ID_QPictBtn"
    bool thumbMenu; // the tool at position 29 stays enabled
    bool textFile;
    bool keepsPath; // CURFILE_PATH holds the item
};

TEST_F(ExplorerWindowTest, SelectionSetsCurrentFileAndTools) {
    Kolvanex1& w = start();
    const QString dir =
        makeFolder("files", {"a.jpg", "b.wav", "c.avi", "d.cda", "e.txt", "f.htm", "g.xyz", "h"});
    QDir().mkpath(dir + QStringLiteral("/sub"));
    showFolder(dir);
    w.AllBtn_Click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return listedNames().size() == 9; }))
        << listedNames().join(",").toStdString();
    ASSERT_EQ(w.ToolBarComp1->idAt(29), "ID_mnuThumbNails");
    const SelectionCase cases[] = {
        {"a.jpg", true, true, true, false, true},    {"b.wav", true, false, true, false, true},
        {"c.avi", true, false, true, false, true},   {"e.txt", true, false, true, true, true},
        {"f.htm", true, false, false, true, true},   {"d.cda", false, false, false, false, true},
        {"g.xyz", false, false, false, false, true}, {"h", false, false, true, false, false},
        {"sub", false, false, true, false, false},
    };
    for (const SelectionCase& c : cases) {
        const QString item = dir + QLatin1Char('/') + QLatin1String(c.file);
        w.TEXTFILE_FLG = false;
        w.ToolBarComp1->setEnabled("ID_mnuThumbNails", true);
        ASSERT_TRUE(explorer().PTxShList1->selectItem(item)) << c.file;
        EXPECT_EQ(w.ToolBarComp1->enabled("ID_Print"), c.fileTools) << c.file;
        EXPECT_EQ(w.ToolBarComp1->enabled("ID_mnuDeleteFile"), c.fileTools) << c.file;
        EXPECT_EQ(w.ToolBarComp1->enabled("ID_QPictBtn"), c.quickPict) << c.file;
        EXPECT_EQ(w.ToolBarComp1->enabled("ID_mnuThumbNails"), c.thumbMenu) << c.file;
        EXPECT_EQ(w.TEXTFILE_FLG, c.textFile) << c.file;
        EXPECT_EQ(G().CURFILE_PATH, c.keepsPath ? item : QString()) << c.file;
        EXPECT_EQ(w.FILE_TRANSFER_PATH, c.keepsPath ? dir : QString()) << c.file;
        EXPECT_EQ(w.CURFILE_EXT, browse::GetFileExt(item)) << c.file;
    }
}

TEST_F(ExplorerWindowTest, FirstFocusGoesToTheLastFolderOnce) {
    const QString last = makeFolder("last", {});
    options.LASTFOLDER_FLG = true;
    options.LASTFOLDER_PATH = last;
    Kolvanex1& w = start();
    EXPECT_EQ(explorer().currentFolder(), last);
    EXPECT_FALSE(w.STARTUPDONE_FLG);

    const QString other = makeFolder("other", {});
    explorer().setCurrentFolder(other);
    w.PTxShList1_GotFocus();
    EXPECT_EQ(explorer().currentFolder(), other) << "later focuses change nothing";
}

// A file given on the command line: the list shows its folder's files, the tree and the device box name the
// same folder, whatever the first focus would choose otherwise.
TEST_F(ExplorerWindowTest, AFileArgumentShowsItsFolderEverywhere) {
    const QString pics = makeFolder("My Pictures", {"a b.jpg", "c.png", "d.txt"});
    makeFolder("Elsewhere", {});
    options.LASTFOLDER_FLG = true;
    options.LASTFOLDER_PATH = programDir();
    writeSettings();
    Kolvanex1& w = launch({"\"" + pics + "/a b.jpg\""});
    ASSERT_TRUE(kvtest::waitUntil([&] { return explorer().PTxShList1->isLoaded(); }));
    EXPECT_EQ(explorer().currentFolder(), pics);
    EXPECT_EQ(explorer().PTxShTree1->folderPath(), pics);
    EXPECT_EQ(explorer().PTxShCombo1->folderPath(), pics);
    explorer().AllBtn->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return listedNames().size() == 3; }))
        << listedNames().join(",").toStdString();
    EXPECT_EQ(listedNames(), (QStringList{"a b.jpg", "c.png", "d.txt"}));
    EXPECT_FALSE(w.STARTUPDONE_FLG);
}

TEST_F(ExplorerWindowTest, FirstFocusStepsToTheNextQuickFolder) {
    const QString a = makeFolder("A", {"a.jpg", "a.mp3"});
    const QString b = makeFolder("B", {"b.jpg", "b.mp3"});
    kvtest::writeFile(path("FoldFile.INI"), (a + " - Picture\r\n" + b + " - Music\r\n").toUtf8());
    options.LASTFOLDER_FLG = false;
    Kolvanex1& w = start();
    // The start-up showed A; the first focus moves on to B and makes A current again.
    EXPECT_EQ(explorer().currentFolder(), b);
    EXPECT_EQ(explorer().CMBFILEFLTR->currentIndex(), 29);
    EXPECT_EQ(explorer().fileMask(), w.FILTER_PATTERNS[29]);
    EXPECT_EQ(explorer().List1->currentRow(), 0);
    EXPECT_FALSE(w.STARTUPDONE_FLG);
}

TEST_F(ExplorerWindowTest, FirstFocusWithOneQuickFolderShowsItAgain) {
    const QString a = makeFolder("A", {});
    kvtest::writeFile(path("FoldFile.INI"), (a + " - Video\r\n").toUtf8());
    options.LASTFOLDER_FLG = true;
    options.LASTFOLDER_PATH = QStringLiteral("   ");
    start();
    EXPECT_EQ(explorer().currentFolder(), a) << "a blank last folder steps to the quick folder";
    EXPECT_EQ(explorer().CMBFILEFLTR->currentIndex(), 28);
}

TEST_F(ExplorerWindowTest, QuickFolderStepping) {
    Kolvanex1& w = start();
    const QString a = makeFolder("A", {});
    const QString mix = makeFolder("Mix - 2004, Summer", {});
    const QString c = makeFolder("C", {});
    QListWidget* list = explorer().List1;
    list->clear();
    w.FldrListBtn_Click();
    EXPECT_EQ(list->count(), 0) << "an empty list does nothing";

    list->addItems({a + " - Picture", mix + " - Video", c + " - Text", path("missing") + " - Music"});
    const QString before = explorer().currentFolder();
    w.FldrListBtn_Click();
    EXPECT_EQ(explorer().currentFolder(), a);
    EXPECT_EQ(explorer().CMBFILEFLTR->currentIndex(), 31);
    EXPECT_EQ(explorer().fileMask(), w.FILTER_PATTERNS[31]);
    EXPECT_EQ(list->currentRow(), 1);

    w.FldrListBtn_Click();
    EXPECT_EQ(explorer().currentFolder(), mix) << "a folder holding \" - \" and a comma stays whole";
    EXPECT_EQ(explorer().CMBFILEFLTR->currentIndex(), 28);
    EXPECT_EQ(list->currentRow(), 2);

    w.FldrListBtn_Click();
    EXPECT_EQ(explorer().currentFolder(), c);
    EXPECT_EQ(explorer().CMBFILEFLTR->currentIndex(), 28) << "a word without a button keeps the filter";
    EXPECT_EQ(list->currentRow(), 3);

    w.FldrListBtn_Click();
    EXPECT_EQ(explorer().currentFolder(), c) << "a folder that is not there ends the step";
    EXPECT_EQ(list->currentRow(), 3) << "and the current entry stays";

    list->setCurrentRow(-1);
    w.FldrListBtn_Click();
    EXPECT_EQ(explorer().currentFolder(), a) << "no selection counts as the first entry";
    Q_UNUSED(before);
}

TEST_F(ExplorerWindowTest, TypeButtonsSetTheFilter) {
    Kolvanex1& w = start();
    const QString dir = makeFolder("mixed", {"a.JPG", "b.jpg", "c.wav", "d.SND", "e.mp3", "f.txt", "readme"});
    QDir().mkpath(dir + QStringLiteral("/sub"));
    showFolder(dir);
    struct Case {
        void (Kolvanex1::*press)();
        int row;
        QStringList names;
    };
    const Case cases[] = {
        {&Kolvanex1::SoundBtn_Click, 26, {"c.wav", "d.SND", "sub"}},
        {&Kolvanex1::PicturesBtn_Click, 31, {"a.JPG", "b.jpg", "sub"}},
        {&Kolvanex1::MusicBtn_Click, 29, {"e.mp3", "sub"}},
        {&Kolvanex1::TextBtn_Click, 34, {"f.txt", "sub"}},
        {&Kolvanex1::AllBtn_Click,
         35,
         {"a.JPG", "b.jpg", "c.wav", "d.SND", "e.mp3", "f.txt", "readme", "sub"}},
    };
    for (const Case& c : cases) {
        (w.*c.press)();
        EXPECT_EQ(explorer().CMBFILEFLTR->currentIndex(), c.row);
        EXPECT_EQ(explorer().fileMask(), w.FILTER_PATTERNS[c.row].trimmed());
        EXPECT_TRUE(kvtest::waitUntil([&] { return listedNames() == c.names; }))
            << c.row << ": " << listedNames().join(",").toStdString();
    }
    EXPECT_TRUE(w.HOLDBUTTON_STATE.isEmpty()) << "the buttons on the tab record no tool";

    G().SHUTOFFBTN_FLG = true;
    w.SoundBtn_Click();
    EXPECT_EQ(explorer().CMBFILEFLTR->currentIndex(), 35) << "held off while tool states are set";
    G().SHUTOFFBTN_FLG = false;

    G().THUMBRUN_FLG = true;
    w.SoundBtn_Click();
    EXPECT_EQ(explorer().CMBFILEFLTR->currentIndex(), 35) << "refused while a thumbnail run goes on";
    G().THUMBRUN_FLG = false;
}

TEST_F(ExplorerWindowTest, TypedMaskGoesToTheListAsTyped) {
    Kolvanex1& w = start();
    const QString dir = makeFolder("mixed", {"a.gif", "b.jpg", "c.png"});
    showFolder(dir);
    QComboBox* box = explorer().CMBFILEFLTR;
    box->setEditText(QStringLiteral("*.GIF"));
    w.CMBFILEFLTR_KeyPress(32);
    EXPECT_NE(explorer().fileMask(), "*.GIF") << "only Enter acts";
    // Enter in the box's own line edit reaches the handler.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box->lineEdit(), &enter);
    EXPECT_EQ(explorer().fileMask(), "*.GIF");
    EXPECT_TRUE(kvtest::waitUntil([&] { return listedNames() == QStringList{"a.gif"}; }));

    box->setEditText(QStringLiteral("*.GIF;*.PNG "));
    w.CMBFILEFLTR_KeyPress(13);
    EXPECT_EQ(explorer().fileMask(), "*.GIF;*.PNG ") << "not trimmed";

    box->setEditText(QStringLiteral("*.gif;*.png"));
    w.CMBFILEFLTR_KeyPress(13);
    EXPECT_TRUE(kvtest::waitUntil([&] { return listedNames() == QStringList{"a.gif", "c.png"}; }));

    // Choosing an entry from code runs its click at once.
    w.SelectFilterEntry(15);
    EXPECT_EQ(explorer().fileMask(), "*.PNG");
    EXPECT_TRUE(kvtest::waitUntil([&] { return listedNames() == QStringList{"c.png"}; }));
}

TEST_F(ExplorerWindowTest, TypeToolReleasesTheRecordedTool) {
    Kolvanex1& w = start();
    QStringList clicks;
    QObject::connect(w.ToolBarComp1, &ToolBarComp::toolClick, &w,
                     [&](const QString& id) { clicks << id + (w.TOOLBARBUSY_FLG ? "(busy)" : ""); });
    // As the dispatcher runs the tool "ID_VideoBtn" after "ID_PictureBtn": both are down, "P" recorded.
    w.TOOLBARBUSY_FLG = true;
    w.ToolBarComp1->setState("ID_PictureBtn", true);
    w.ToolBarComp1->setState("ID_VideoBtn", true);
    w.TOOLBARBUSY_FLG = false;
    w.HOLDBUTTON_STATE = QStringLiteral("P");
    clicks.clear();
    w.ResetFileTypeTool();
    w.VideoBtn_Click();
    w.HOLDBUTTON_STATE = QStringLiteral("V");
    EXPECT_FALSE(w.ToolBarComp1->state("ID_PictureBtn"));
    EXPECT_TRUE(w.ToolBarComp1->state("ID_VideoBtn"));
    EXPECT_EQ(explorer().CMBFILEFLTR->currentIndex(), 28);
    EXPECT_EQ(clicks, QStringList{"ID_PictureBtn(busy)"})
        << "the release's click finds the tool bar held busy";
    EXPECT_FALSE(w.TOOLBARBUSY_FLG);
    EXPECT_FALSE(G().SHUTOFFBTN_FLG);

    // The recorded tool is released even when it is the one just clicked.
    w.ResetFileTypeTool();
    EXPECT_FALSE(w.ToolBarComp1->state("ID_VideoBtn"));
}

TEST_F(ExplorerWindowTest, ViewCommandsSetTheListMode) {
    Kolvanex1& w = start();
    struct Case {
        void (Kolvanex1::*command)();
        int mode;
    };
    const Case cases[] = {{&Kolvanex1::SetDetailView, 3},
                          {&Kolvanex1::SetListView, 2},
                          {&Kolvanex1::SetSmallIconView, 1},
                          {&Kolvanex1::SetLargeIconView, 0}};
    for (const Case& c : cases) {
        (w.*c.command)();
        EXPECT_EQ(explorer().PTxShList1->viewMode(), c.mode);
        EXPECT_EQ(G().LISTVIEW_MODE, c.mode);
    }
    G().SHUTOFFBTN_FLG = true;
    w.SetDetailView();
    EXPECT_EQ(G().LISTVIEW_MODE, 0) << "held off while tool states are set";
    G().SHUTOFFBTN_FLG = false;

    w.ToolBarComp1->setState("ID_LIcons", true);
    w.HOLDBUTTON2_STATE = QStringLiteral("L");
    w.ResetViewTool();
    EXPECT_FALSE(w.ToolBarComp1->state("ID_LIcons"));
    w.SetDetailView();
    EXPECT_EQ(explorer().PTxShList1->currentView(),
              static_cast<QAbstractItemView*>(explorer().PTxShList1->detailView()));
}

TEST_F(ExplorerWindowTest, SplitterShareFollowsThePanes) {
    Kolvanex1& w = start();
    w.resize(900, 600);
    w.show();
    ASSERT_TRUE(kvtest::waitUntil([&] { return explorer().Splitter1->width() > 300; }));
    QSplitter* s = explorer().Splitter1;
    const int total = s->sizes()[0] + s->sizes()[1];
    s->setSizes({total / 4, total - total / 4});
    w.Splitter1_PanesResized();
    EXPECT_EQ(G().TREEPANE_PCT, browse::treePaneShare(s->sizes()[0], s->width()));
    EXPECT_NEAR(G().TREEPANE_PCT, 25, 1);
    EXPECT_EQ(explorer().PTxShCombo1->width(), s->sizes()[0]) << "the device box stays above the tree";
    EXPECT_EQ(explorer().CMBFILE->width(), s->widget(1)->width()) << "the recent box above the list";
    w.hide();
}

TEST_F(ExplorerWindowTest, TreeSelectionCaptionAndRecentFiles) {
    Kolvanex1& w = start();
    const QString photos = makeFolder("Photos", {"a.jpg"});
    explorer().CMBFILE->clear();
    ASSERT_TRUE(explorer().PTxShTree1->setFolderPath(photos));
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - Photos");
    EXPECT_EQ(explorer().currentFolder(), photos) << "the list follows the tree";
    EXPECT_EQ(explorer().CMBFILE->count(), 1);
    EXPECT_EQ(explorer().CMBFILE->itemText(0), photos);
    EXPECT_EQ(w.SEARCHNODE_INDEX, explorer().PTxShTree1->selectedNodeIndex());
    EXPECT_EQ(explorer().PTxShTree1->nodePath(w.SEARCHNODE_INDEX), photos);

    // Selecting it again from elsewhere adds a second equal entry.
    ASSERT_TRUE(explorer().PTxShTree1->setFolderPath(programDir()));
    ASSERT_TRUE(explorer().PTxShTree1->setFolderPath(photos));
    EXPECT_EQ(explorer().CMBFILE->count(), 3);
    EXPECT_EQ(explorer().CMBFILE->itemText(2), photos);
}

// A folder entered by a double-click in the list: the tree, the device box, the recent box and the caption
// follow it.
TEST_F(ExplorerWindowTest, AFolderEnteredByDoubleClickIsNamedEverywhere) {
    Kolvanex1& w = start();
    const QString outer = makeFolder("Outer", {});
    const QString inner = makeFolder("Outer/Inner", {"x.jpg"});
    showFolder(outer);
    w.show();
    // A user aims at the item where the shown window has laid it out: once the window is on the screen and
    // the view has settled (no scroll bars for its one item), not at a layout a first show still changes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QAbstractItemView* view = explorer().PTxShList1->currentView();
    auto item = [&] { return view->model()->index(0, 0, view->rootIndex()); };
    ASSERT_TRUE(kvtest::waitUntil([&] {
        return explorer().PTxShList1->itemCount() == 1 && view->visualRect(item()).isValid() &&
               view->viewport()->size() == view->maximumViewportSize();
    }));
    const QPoint at = view->visualRect(item()).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(kvtest::waitUntil([&] { return explorer().currentFolder() == inner; }))
        << explorer().currentFolder().toStdString();
    EXPECT_EQ(explorer().PTxShTree1->folderPath(), inner);
    EXPECT_EQ(explorer().PTxShCombo1->folderPath(), inner);
    EXPECT_EQ(explorer().CMBFILE->currentText(), inner);
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - Inner");
    w.hide();
}

TEST_F(ExplorerWindowTest, FolderUpCollapseAndRefresh) {
    Kolvanex1& w = start();
    const QString deep = makeFolder("one/two", {"a.jpg"});
    explorer().setCurrentFolder(deep);
    w.GoFolderUp();
    EXPECT_EQ(explorer().currentFolder(), path("one"));
    EXPECT_EQ(explorer().PTxShTree1->folderPath(), path("one"));
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - one");

    ShellTree* tree = explorer().PTxShTree1;
    ASSERT_GT(tree->nodeCount(), 2);
    bool anyExpanded = false;
    for (int i = 0; i < tree->nodeCount(); ++i)
        anyExpanded = anyExpanded || tree->nodeExpanded(i);
    ASSERT_TRUE(anyExpanded);
    w.CollapseFolderTree();
    for (int i = 0; i < tree->nodeCount(); ++i)
        EXPECT_FALSE(tree->nodeExpanded(i)) << i;

    showFolder(deep);
    EXPECT_EQ(listedNames(), QStringList{"a.jpg"});
    kvtest::writeFile(deep + QStringLiteral("/b.jpg"), "x");
    w.RefreshExplorer();
    EXPECT_TRUE(kvtest::waitUntil([&] { return listedNames() == QStringList{"a.jpg", "b.jpg"}; }));
}

TEST_F(ExplorerWindowTest, FolderCommandsWaitForALongRun) {
    Kolvanex1& w = start();
    const QString a = makeFolder("A", {});
    const QString b = makeFolder("B", {});
    explorer().setCurrentFolder(b);
    explorer().List1->clear();
    explorer().List1->addItem(a + " - Picture");
    explorer().CMBFILE->addItem(a);
    for (bool* flag : {&G().THUMBRUN_FLG, &w.SEARCHING_FLG}) {
        *flag = true;
        w.FldrListBtn_Click();
        w.GoFolderUp();
        explorer().CMBFILE->setCurrentIndex(explorer().CMBFILE->count() - 1);
        w.CMBFILE_Click();
        // A user's key in the tree is refused too (Esc still passes for the search).
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(explorer().PTxShTree1, &up);
        EXPECT_EQ(explorer().currentFolder(), b);
        EXPECT_EQ(explorer().PTxShTree1->folderPath(), b);
        *flag = false;
    }
    w.FldrListBtn_Click();
    EXPECT_EQ(explorer().currentFolder(), a);
}

TEST_F(ExplorerWindowTest, ButtonsBelowTheTreeShowAndHide) {
    Kolvanex1& w = start();
    const auto buttons = explorer().treeButtons();
    const char* names[] = {"CollapseBtn", "PicturesBtn", "SoundBtn", "MusicBtn",
                           "VideoBtn",    "TextBtn",     "AllBtn",   "FldrListBtn"};
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->objectName(), names[i]);
    w.HideFileTypeButtons();
    for (QToolButton* b : buttons)
        EXPECT_FALSE(b->isVisibleTo(&explorer())) << b->objectName().toStdString();
    w.ShowFileTypeButtons();
    for (QToolButton* b : buttons)
        EXPECT_TRUE(b->isVisibleTo(&explorer())) << b->objectName().toStdString();
    EXPECT_EQ(explorer().PicturesBtn->toolTip(), "Set Filter to Picture File Types");
    EXPECT_EQ(explorer().PTxShCombo1->toolTip(), "Position to a Folder or Device");
    EXPECT_EQ(explorer().CMBFILE->toolTip(), "Pictures Recently Viewed");
    EXPECT_EQ(explorer().CMBFILEFLTR->toolTip(), "Set File Type Filter for Folder/File View");
}

TEST_F(ExplorerWindowTest, HiddenFilesAreNotListed) {
    start();
    const QString dir = makeFolder("files", {"a.jpg", ".b.jpg"});
    QDir().mkpath(dir + QStringLiteral("/.cache"));
    QDir().mkpath(dir + QStringLiteral("/sub"));
    showFolder(dir);
    window->AllBtn_Click();
    EXPECT_TRUE(kvtest::waitUntil([&] {
        return listedNames() == QStringList{"a.jpg", "sub"};
    })) << listedNames().join(",").toStdString();
}

// Names that are not UTF-8 cannot be carried in a QString, so nothing could open them: the list leaves them
// out and says how many, and the tree has no node for such a folder that would claim, when chosen, that a
// folder which is there was removed.
TEST_F(ExplorerWindowTest, NamesThatAreNotUtf8AreCountedNotMisnamed) {
    Kolvanex1& w = start();
    const QString dir = makeFolder("mixed", {"a.jpg", "ok.jpg"});
    const QString clean = makeFolder("mixed/sub", {"b.jpg"});
    const QByteArray raw = QFile::encodeName(dir);
    // The temporary folder's own removal goes through Qt, which cannot name these entries.
    const kvtest::UndecodableEntriesRemoval removeRaw(raw);
    ASSERT_TRUE(kvtest::makeRawFile(raw + "/\xe9t\xe9.jpg"));
    ASSERT_EQ(::mkdir((raw + "/dir\xe9").constData(), 0755), 0);
    showFolder(dir);
    w.AllBtn_Click();
    EXPECT_TRUE(kvtest::waitUntil([&] { return listedNames() == QStringList({"a.jpg", "ok.jpg", "sub"}); }))
        << listedNames().join("|").toStdString();
    auto* note = explorer().findChild<QLabel*>(QStringLiteral("NamesNotShown"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisibleTo(explorer().PTxShList1));
    EXPECT_EQ(note->text(), browse::undecodableNamesText(2));
    EXPECT_EQ(note->geometry().bottom(), explorer().PTxShList1->rect().bottom()) << "at the foot of the list";

    ShellTree* tree = explorer().PTxShTree1;
    auto nodeOf = [&](const QString& p) { return nodeIndexOf(tree, p); };
    ASSERT_GE(nodeOf(dir), 0);
    tree->expandNode(nodeOf(dir));
    QStringList below;
    for (int i = 0; i < tree->nodeCount(); ++i)
        if (tree->nodeParentPath(i) == dir) below << tree->nodeDisplayName(i);
    EXPECT_EQ(below, QStringList{"sub"});

    // Another folder without such names has no note; coming back counts again.
    ASSERT_TRUE(tree->setFolderPath(clean));
    EXPECT_EQ(explorer().currentFolder(), clean);
    EXPECT_FALSE(note->isVisibleTo(explorer().PTxShList1));
    ASSERT_TRUE(tree->setFolderPath(dir));
    EXPECT_TRUE(note->isVisibleTo(explorer().PTxShList1));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("|").toStdString();
}

TEST_F(ExplorerWindowTest, MainWindowTakesNoDrops) {
    Kolvanex1& w = start();
    EXPECT_FALSE(w.acceptDrops());
    for (QWidget* child : explorer().findChildren<QWidget*>())
        EXPECT_FALSE(child->acceptDrops())
            << child->metaObject()->className() << " " << child->objectName().toStdString();
}

} // namespace

namespace {
// With the system's change notices, and without them (each user has only a few, shared by every program):
// then the folder is looked at by the clock.
class FollowDiskTest : public ExplorerWindowTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        FolderWatch::forcePolling(GetParam());
        ExplorerWindowTest::SetUp();
    }
    void TearDown() override {
        ExplorerWindowTest::TearDown();
        FolderWatch::forcePolling(false);
    }
};
} // namespace

INSTANTIATE_TEST_SUITE_P(Notices, FollowDiskTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "ByTheClock" : "ByNotices"; });

// The shown folder follows the disk without Refresh: a file written into it, a folder made in it, a file
// that grows after it was listed, a file removed; the tree shows the new folder too.
TEST_P(FollowDiskTest, TheShownFolderFollowsTheDisk) {
    start();
    const QString dir = makeFolder("watched", {"a.jpg"});
    showFolder(dir);
    ASSERT_EQ(listedNames(), QStringList{"a.jpg"});
    auto* watch = explorer().findChild<FolderWatch*>();
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->folder(), dir);
    EXPECT_EQ(watch->polling(), GetParam());

    kvtest::writeFile(dir + QStringLiteral("/b.jpg"), "x");
    QDir().mkpath(dir + QStringLiteral("/made"));
    EXPECT_TRUE(kvtest::waitUntil([&] { return listedNames() == QStringList({"a.jpg", "b.jpg", "made"}); }))
        << listedNames().join("|").toStdString();

    QFile growing(dir + QStringLiteral("/c.jpg"));
    ASSERT_TRUE(growing.open(QIODevice::WriteOnly));
    ASSERT_TRUE(kvtest::waitUntil([&] { return listedNames().contains("c.jpg"); }));
    growing.write(QByteArray(5000, 'x'));
    growing.close();
    // The list may read the folder into a new model, so the model is asked for each time.
    auto sizeShown = [&] {
        auto* model = qobject_cast<QFileSystemModel*>(explorer().PTxShList1->detailView()->model());
        return model ? model->size(model->index(dir + QStringLiteral("/c.jpg"))) : -1;
    };
    EXPECT_TRUE(kvtest::waitUntil([&] { return sizeShown() == 5000; }))
        << "the size written after the file was listed is shown";

    QFile::remove(dir + QStringLiteral("/a.jpg"));
    EXPECT_TRUE(kvtest::waitUntil([&] { return !listedNames().contains("a.jpg"); }));

    // The tree knows the folder made under the shown one.
    ShellTree* tree = explorer().PTxShTree1;
    auto nodeOf = [&](const QString& p) { return nodeIndexOf(tree, p); };
    ASSERT_GE(nodeOf(dir), 0);
    EXPECT_TRUE(kvtest::waitUntil([&] { return tree->nodeHasSubFolders(nodeOf(dir)); }));
    tree->expandNode(nodeOf(dir));
    EXPECT_GE(nodeOf(dir + QStringLiteral("/made")), 0);
    EXPECT_EQ(tree->folderPath(), dir);
    EXPECT_EQ(explorer().currentFolder(), dir);
}

// The folder shown is removed: the list, the tree, the device box, the path box and the caption go up to
// the folder above it together, the file chosen in it is no longer the current file, and a message says so.
TEST_P(FollowDiskTest, AShownFolderRemovedGoesUpAndSaysSo) {
    Kolvanex1& w = start();
    const QString outer = makeFolder("outer", {});
    const QString gone = makeFolder("outer/gone", {"a.jpg"});
    showFolder(gone);
    ASSERT_TRUE(kvtest::waitUntil([&] { return explorer().PTxShList1->selectItem(gone + "/a.jpg"); }));
    ASSERT_EQ(G().CURFILE_PATH, gone + "/a.jpg");
    dialogs->clear();

    ASSERT_TRUE(QDir(gone).removeRecursively());
    ASSERT_TRUE(kvtest::waitUntil([&] { return explorer().currentFolder() == outer; }));
    EXPECT_EQ(dialogs->messageTexts(), QStringList{browse::missingFolderText(gone)});
    EXPECT_EQ(explorer().PTxShTree1->folderPath(), outer);
    EXPECT_EQ(explorer().PTxShCombo1->folderPath(), outer);
    EXPECT_EQ(explorer().CMBFILE->currentText(), outer);
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - outer");
    EXPECT_EQ(G().CURFILE_PATH, QString()) << "no file of the removed folder is current";
    EXPECT_FALSE(w.ToolBarComp1->enabled("ID_mnuDeleteFile"));
}


// A folder above the shown one is renamed: nothing changed in the shown folder itself (here an empty one),
// yet its path leads nowhere now. The explorer goes up to the nearest folder still there, as for a removed
// folder, and the list, the tree, the device box, the path box and the caption all name it.
TEST_P(FollowDiskTest, AShownFolderWhoseParentIsRenamedGoesUpAndSaysSo) {
    Kolvanex1& w = start();
    const QString top = makeFolder("top", {"t.jpg"});
    const QString shown = makeFolder("top/parent/shown", {});
    showFolder(shown);
    dialogs->clear();

    ASSERT_TRUE(QDir(top).rename(QStringLiteral("parent"), QStringLiteral("renamed")));
    ASSERT_TRUE(kvtest::waitUntil([&] { return explorer().currentFolder() == top; }))
        << explorer().currentFolder().toStdString();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{browse::missingFolderText(shown)});
    EXPECT_EQ(explorer().PTxShTree1->folderPath(), top);
    EXPECT_EQ(explorer().PTxShCombo1->folderPath(), top);
    EXPECT_EQ(explorer().CMBFILE->currentText(), top);
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - top");
    EXPECT_TRUE(kvtest::waitUntil([&] { return listedNames() == QStringList({"renamed", "t.jpg"}); }))
        << listedNames().join("|").toStdString();
    // What the view shows, not only what the list holds.
    QAbstractItemView* view = explorer().PTxShList1->currentView();
    auto* model = qobject_cast<QFileSystemModel*>(view->model());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->filePath(view->rootIndex()), top);
}
