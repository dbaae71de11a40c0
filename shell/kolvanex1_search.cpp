// The disk search: the walk over the explorer's folder tree to the next folder that holds files of the
// chosen type, Find and Find Next, the Esc stop and the computer name the network skip list starts with.
#include "shell/kolvanex1.h"

#include "browse/explorerpanel.h"
#include "browse/findfle1.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/shownname.h"
#include "platform/system/errors.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/toolbars.h"
#include "shell/computername1.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"
#include "shell/searchnodes.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QKeyEvent>
#include <QSysInfo>

#include <array>
#include <cmath>
#include <limits>

namespace kv {

namespace {

const QString CANCELLED_TEXT = QString(9, QLatin1Char(' ')) + QStringLiteral("Search Cancelled");
const QString END_TEXT = QString(12, QLatin1Char(' ')) + QStringLiteral("End of Search");
const QString NETWORK_QUESTION = QStringLiteral("Do You want to Search the Network?");
const QString DEFAULT_PATTERN = QStringLiteral("*.JPG");

constexpr int ERR_DEVICE_UNAVAILABLE = 68;
// The walk lets the window answer every 150 folders, or sooner when they take long (big folders, a slow
// disk): a frame's time at most between two turns of the event loop.
constexpr int PACING_NODES = 150;
constexpr qint64 PACING_NSECS = 16'000'000;
constexpr int SKIP_SLOTS = 100;

// A number as the runtime's Str writes it: a blank in front of a positive value.
QString strNumber(qint64 n) {
    return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

QString errorText(const KvError& e) {
    const QString d = e.description().isEmpty() ? errorDescription(e.number()) : e.description();
    return QStringLiteral("Error - ") + QString::number(e.number()) + QStringLiteral(" - ") + d;
}

qint32 nodeLimit(double first, int next) {
    const double sum = std::nearbyint(first + next); // a half to the even neighbour
    if (sum >= std::numeric_limits<qint32>::max()) return std::numeric_limits<qint32>::max();
    if (sum <= std::numeric_limits<qint32>::min()) return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(sum);
}

// Esc in the main window or any of its controls asks a running search to stop.
class SearchEscFilter : public QObject {
  public:
    explicit SearchEscFilter(Kolvanex1* window) : QObject(window), m_window(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !m_window->SEARCHING_FLG) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_window) return false;
        m_window->SearchKeyPress(static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape ? 27 : 0);
        return false;
    }

  private:
    Kolvanex1* m_window;
};

} // namespace

// ------------------------------------------------------------------------------------------ the tree's answers

int TreeSearchNodes::count() {
    return m_tree->nodeCount();
}
QString TreeSearchNodes::displayName(int index) {
    return m_tree->nodeDisplayName(index);
}
QString TreeSearchNodes::path(int index) {
    return m_tree->nodePath(index);
}
QString TreeSearchNodes::parentPath(int index) {
    return m_tree->nodeParentPath(index);
}
bool TreeSearchNodes::isFolder(int index) {
    return index >= 0 && index < m_tree->nodeCount();
}
bool TreeSearchNodes::hasSubFolders(int index, const FileList& file1) {
    // The walk has just read the folder: its read tells.
    if (file1.error() == 0 && !file1.Path().isEmpty() && file1.Path() == m_tree->nodePath(index))
        return !file1.subFolders().isEmpty();
    return m_tree->nodeHasSubFolders(index);
}
bool TreeSearchNodes::expanded(int index) {
    return m_tree->nodeExpanded(index);
}
void TreeSearchNodes::expand(int index, const FileList& file1) {
    const bool read = file1.error() == 0 && !file1.Path().isEmpty() && file1.Path() == m_tree->nodePath(index);
    m_tree->expandNode(index, read ? &file1.subFolders() : nullptr);
}
bool TreeSearchNodes::mayOpen(int index) {
    return !onPseudoFileSystem(m_tree->nodePath(index));
}
bool TreeSearchNodes::mayExpand(int index) {
    // A link may lead back up the tree (or into /proc's loops), as find without -L knows.
    return !m_tree->nodeIsLink(index) && !onPseudoFileSystem(m_tree->nodePath(index));
}
void TreeSearchNodes::pace() {
    m_tree->paceWalk();
}
void TreeSearchNodes::beginWalk() {
    m_tree->beginWalk();
}
void TreeSearchNodes::endWalk() {
    m_tree->endWalk();
}

// ------------------------------------------------------------------------------------------ the window's side

void Kolvanex1::connectSearch() {
    qApp->installEventFilter(new SearchEscFilter(this));
}

SearchNodes& Kolvanex1::searchNodes() {
    if (m_searchNodes) return *m_searchNodes;
    if (!m_treeNodes) m_treeNodes = std::make_shared<TreeSearchNodes>(explorer->PTxShTree1);
    return *m_treeNodes;
}

void Kolvanex1::setSearchNodes(SearchNodes* nodes) {
    m_searchNodes = nodes;
}

void Kolvanex1::SearchKeyPress(int KeyAscii) {
    // Only a running search is stopped; an Esc before one never leaves the next unstoppable.
    if (KeyAscii != 27 || !USEFIND_FLG || !SEARCHING_FLG) return;
    G().SEARCHCANCEL_FLG = true;
    USEFIND_FLG = false;
}

void Kolvanex1::FindFileRoutine() {
    // The dispatch is followed by the command it reached.
    seamReached(QStringLiteral("FindFileRoutine"));
    Globals& g = G();
    // One walk at a time, and none while thumbnails are made: the tree must not move under either.
    if (SEARCHING_FLG || g.THUMBRUN_FLG) return;
    bool hourglass = false;
    guarded([&] {
        FindFle1 dialog(this);
        dialogs::execModal(dialog);
        hourglass = dialog.leftHourglass();
    });
    if (USEFIND_FLG) {
        guarded([&] { repaint(); });
        // An OK with a typed pattern left empty searches as Find Next does with no pattern.
        if (g.SEARCH_PATTERN.isEmpty()) {
            g.SEARCH_PATTERN = DEFAULT_PATTERN;
            g.SEARCHFILTER_INDEX = 0;
        }
        guarded([&] { RunSearch(); });
    }
    USEFIND_FLG = true;
    SEARCHING_FLG = false;
    if (hourglass) QApplication::restoreOverrideCursor();
}

void Kolvanex1::FindNext() {
    seamReached(QStringLiteral("FindNext"));
    Globals& g = G();
    if (SEARCHING_FLG || g.THUMBRUN_FLG) return;
    guarded([&] {
        if (!g.FIND_ARRAY_FLG) return;
        if (g.SEARCH_PATTERN.isEmpty()) {
            g.SEARCH_PATTERN = DEFAULT_PATTERN;
            SEARCHING_FLG = true;
            g.SEARCHFILTER_INDEX = 0;
        }
    });
    guarded([&] { RunSearch(); });
    USEFIND_FLG = true;
}

void Kolvanex1::RunSearch() {
    Globals& g = G();
    SEARCHING_FLG = true;
    USEFIND_FLG = true;
    // A stop asked of an earlier run (a batch Cancel) is no stop of this one.
    g.ABORT_FLG = false;
    m_searchHit = false;
    guarded([&] {
        ToolBarComp1->setCaption(QStringLiteral("ID_Status"), QStringLiteral("Searching ..."));
        ToolBarComp1->setVisible(QStringLiteral("ID_Status"), true);
    });
    guarded([&] {
        if (g.FIND_ARRAY_FLG) ToolBarComp1->setEnabled(ToolBarComp1->idAt(27), true);
    });
    guarded([&] { SelectFilterEntry(g.SEARCHFILTER_INDEX); });
    guarded([&] { SearchFunction(); });
    guarded([&] { ToolBarComp1->setVisible(QStringLiteral("ID_Status"), false); });
    SEARCHING_FLG = false;
    // The thumbnail view shows the found folder once the walk is over.
    guarded([&] {
        if (m_searchHit && g.THUMBMODE_FLG && !g.THUMBRUN_FLG && !g.ABORT_FLG) GenerateThumbnails();
    });
}

bool Kolvanex1::OpenNodeFolder(int index) {
    SearchNodes& nodes = searchNodes();
    try {
        const QString path = nodes.path(index);
        if (path.trimmed().isEmpty()) return nodes.isFolder(index);
        const int error = nodes.openFolder(index, File1);
        if (error != 0) {
            NODE_ERROR = error;
            return false;
        }
        return true;
    } catch (const KvError& e) {
        NODE_ERROR = e.number();
    } catch (...) {
        NODE_ERROR = ERR_PATH_FILE_ACCESS;
    }
    return false;
}

bool Kolvanex1::ExpandNode(int index) {
    SearchNodes& nodes = searchNodes();
    try {
        if (!nodes.mayExpand(index)) return true;
        nodes.expand(index, File1);
        return true;
    } catch (const KvError& e) {
        if (e.number() == ERR_E_UNEXPECTED) return false;
        MsgBox(errorText(e));
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("Error - 0 - ") + QString::fromLocal8Bit(e.what()));
    }
    return true;
}

void Kolvanex1::SearchFunction() {
    Globals& g = G();
    SearchNodes& nodes = searchNodes();
    g.SEARCHCANCEL_FLG = false;
    nodes.beginWalk();
    struct WalkEnd {
        SearchNodes& nodes;
        ~WalkEnd() { guarded([&] { nodes.endWalk(); }); }
    } walkEnd{nodes};
    int pacing = 0;
    QElapsedTimer sincePace;
    sincePace.start();
    qint32 limit = nodeLimit(g.SEARCH_FIRSTBLOCK, g.SEARCH_NEXTBLOCK);
    bool network = false;
    guarded([&] {
        explorer->setFileMask(g.SEARCH_PATTERN);
        // The filter box names what the list is filtered by: a typed pattern that is no row's own shows
        // as typed.
        QComboBox* box = explorer->CMBFILEFLTR;
        const int row = box->currentIndex();
        const QString rowPattern = row >= 0 && row < FILTER_PATTERNS.size() ? FILTER_PATTERNS[row].trimmed() : QString();
        m_searchMaskFolder.clear();
        if (rowPattern.compare(g.SEARCH_PATTERN.trimmed(), Qt::CaseInsensitive) != 0) {
            const QSignalBlocker block(box);
            box->setEditText(g.SEARCH_PATTERN);
            m_searchMaskFolder = explorer->currentFolder();
        }
    });
    guarded([&] {
        // The pattern alone: the folder it held is read again at the first node.
        File1.setPath(QString());
        File1.setPattern(g.SEARCH_PATTERN);
    });
    std::array<QString, SKIP_SLOTS + 1> skip{};
    int skipCount = 1;
    skip[1] = g.COMPUTER_NAME;

    bool restart = true;
    while (restart) {
        restart = false;
        bool keepGoing = true;
        QString found;
        int i = SEARCHNODE_INDEX;
        int retried = -1; // the last node is tried once more at most
        while (keepGoing) {
            QString name;
            bool nextNode = true;
            try {
                if (g.SEARCHCANCEL_FLG) {
                    MsgBox(CANCELLED_TEXT);
                    return;
                }
                if (++pacing > PACING_NODES || sincePace.nsecsElapsed() >= PACING_NSECS) {
                    pacing = 0;
                    nodes.pace();
                    QCoreApplication::processEvents();
                    sincePace.restart();
                }
                NODE_ERROR = 0;
                name = nodes.displayName(i);
                if (g.ABORT_FLG) return;
                const QString trimmed = name.trimmed();
                // The shell's own network shortcuts of a user profile are no pictures.
                if (trimmed.toUpper() == QLatin1String("NETHOOD")) {
                    const QString parent = nodes.parentPath(i).toUpper().mid(2, 8);
                    if (parent == QLatin1String("\\WINDOWS") || parent == QLatin1String("\\DOCUMEN") ||
                        parent == QLatin1String("/WINDOWS") || parent == QLatin1String("/DOCUMEN"))
                        throw 0;
                }
                if (trimmed == QLatin1String("Network Neighborhood") || trimmed == QLatin1String("My Network Places")) {
                    if (MsgBox(NETWORK_QUESTION, dialogs::YesNo) != dialogs::AnswerYes) throw 0;
                    network = true;
                }
                const QString upper = name.toUpper();
                for (int k = 1; k <= skipCount; ++k)
                    if (!skip[static_cast<size_t>(k)].isEmpty() && upper == skip[static_cast<size_t>(k)].toUpper())
                        throw 0;
                if (!nodes.mayOpen(i)) throw 0;
                const bool folderFlag = nodes.isFolder(i);
                const QString path = nodes.path(i);
                if (OpenNodeFolder(i)) {
                    if (File1.ListCount() > 0) {
                        found = path;
                        if (found.trimmed().isEmpty()) throw 0;
                        keepGoing = false;
                    }
                    const bool hit = !keepGoing;
                    if (nodes.hasSubFolders(i, File1)) ExpandNode(i);
                    const int count = nodes.count();
                    if (i >= count - 1 || i > limit) {
                        keepGoing = false;
                        if (i > limit && i < count - 1) {
                            // A hit is shown whatever the limit; the question comes at a folder without one.
                            // Escape answers No, as Esc stops a running search.
                            if (!hit && MsgBox(QStringLiteral("Do you want to continue the Search for - ") +
                                                   g.SEARCH_PATTERN + QStringLiteral(" ?"),
                                               dialogs::YesNo | dialogs::EscapeAnswersNo) == dialogs::AnswerYes) {
                                limit = nodeLimit(double(limit), g.SEARCH_NEXTBLOCK);
                                restart = true;
                            }
                        } else {
                            SEARCHNODE_INDEX = 0;
                            MsgBox(END_TEXT);
                        }
                    }
                    if (!keepGoing) nextNode = false;
                } else {
                    const int count = nodes.count();
                    if (i == count - 1 && NODE_ERROR != 0) {
                        if (retried != i) {
                            retried = i;
                            continue; // the same node again, from the stop test
                        }
                        // It failed twice: the end of the tree.
                        keepGoing = false;
                        nextNode = false;
                        SEARCHNODE_INDEX = 0;
                        MsgBox(END_TEXT);
                        throw 0;
                    }
                    if (NODE_ERROR == ERR_E_UNEXPECTED || NODE_ERROR == ERR_DEVICE_UNAVAILABLE ||
                        NODE_ERROR == ERR_PATH_NOT_FOUND)
                        throw 0;
                    if (nodes.hasSubFolders(i, File1)) {
                        const bool container = NODE_ERROR == 0 && !folderFlag && File1.ListCount() == 0 &&
                                               path.trimmed().isEmpty();
                        if (container && network && skipCount < SKIP_SLOTS) skip[static_cast<size_t>(++skipCount)] = upper;
                        // Network containers are not entered without the user's Yes.
                        if (container && !network) throw 0;
                        ExpandNode(i);
                    }
                }
            } catch (int) {
                // next node
            } catch (const KvError& e) {
                if (e.number() == ERR_PATH_NOT_FOUND) {
                    MsgBox(END_TEXT);
                    SEARCHNODE_INDEX = 0;
                    keepGoing = false;
                    nextNode = false;
                } else if (e.number() == ERR_E_UNEXPECTED) {
                    int count = 0;
                    guarded([&] { count = nodes.count(); });
                    MsgBox(QStringLiteral("Err -214 - ") + strNumber(i) + QStringLiteral(" - ") + strNumber(count) +
                               QStringLiteral(" - ") + name + QStringLiteral(" - ") + strNumber(NODE_ERROR),
                           dialogs::OKOnly, QString());
                } else if (e.number() != ERR_DEVICE_UNAVAILABLE) {
                    MsgBox(errorText(e));
                }
            } catch (const std::exception& e) {
                MsgBox(QStringLiteral("Error - 0 - ") + QString::fromLocal8Bit(e.what()));
            }
            if (!nextNode) break;
            ++i;
            int count = 0;
            guarded([&] { count = nodes.count(); });
            if (i >= count) keepGoing = false;
        }
        // The end of the walk or of one block of it.
        guarded([&] {
            if (found.isEmpty()) return;
            // The tree shows the found folder selected; the search's own index stays its own.
            if (explorer->PTxShList1->setFolderPath(found)) {
                m_searchHit = true;
                explorer->PTxShTree1->catchUpView();
                explorer->PTxShTree1->syncFolderPath(found);
                // The path box names the folder shown, as a folder chosen in the tree does.
                AddtoCMBFILE(found);
            }
        });
        guarded([&] {
            if (i < nodes.count() - 1) SEARCHNODE_INDEX = i + 1;
        });
        guarded([&] {
            if (!m_searchMaskFolder.isEmpty()) m_searchMaskFolder = explorer->currentFolder();
        });
        guarded([&] {
            const QString folder = explorer->PTxShTree1->folderPath();
            setWindowTitle(folder.trimmed().isEmpty()
                               ? APP_CAPTION
                               : APP_CAPTION + QStringLiteral(" - ") + shownname::escaped(folder));
        });
    }
}

// ------------------------------------------------------------------------------------------ computer name

void Kolvanex1::GetLocalComputerName() {
    Globals& g = G();
    if (!g.GETCOMPUTER_FLG) return;
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty()) return;
    g.COMPUTER_NAME = name.toUpper();
    g.GETCOMPUTER_FLG = false;
}

void Kolvanex1::SelectNetworkComputer() {
    seamReached(QStringLiteral("SelectNetworkComputer"));
    G().GETCOMPUTER_FLG = true;
    AskComputerName();
}

void Kolvanex1::AskComputerName() {
    Globals& g = G();
    if (!g.GETCOMPUTER_FLG) return;
    bool cancelled = false;
    const QString answer = BrowseForComputerName(&cancelled);
    g.GETCOMPUTER_FLG = false;
    // A cancel keeps the name the skip list had.
    if (cancelled || answer.trimmed().isEmpty()) return;
    QString name = answer;
    const qsizetype nul = name.indexOf(QChar(0));
    if (nul >= 0) name.truncate(nul);
    g.COMPUTER_NAME = name.trimmed().toUpper();
}

QString Kolvanex1::BrowseForComputerName(bool* cancelled) {
    QString local = QSysInfo::machineHostName().toUpper();
    if (local.isEmpty()) local = G().COMPUTER_NAME;
    ComputerName1 dialog(local, this);
    const bool ok = dialogs::execModal(dialog) == QDialog::Accepted;
    if (cancelled) *cancelled = !ok;
    return ok ? dialog.computerName() : QString();
}

} // namespace kv
