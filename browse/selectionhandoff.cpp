#include "browse/selectionhandoff.h"

#include "batch/distributepanel.h"
#include "browse/selectionrules.h"
#include "mail/emailpanel.h"
#include "platform/widgets/styledwidgets.h"
#include "print/printpanel.h"
#include "core/globals.h"
#include "shell/kolvanex1.h"

#include <QListWidget>

namespace kv {

void MainWindowTargets::NewWindowFile() {
    m_main.NewWindowFile();
}
void MainWindowTargets::AppendPlayListEntry(const QString& path) {
    m_main.AppendPlayListEntry(path);
}
void MainWindowTargets::AddFile(const QString& path) {
    m_main.AddFile(path);
}
namespace {
// The user kept the print page the hand-off was to replace.
struct PrintPageKept {};
} // namespace

void MainWindowTargets::InitPrintArrays() {
    // The selection replaces the page: a page changed and not saved is asked about first; No ends the
    // hand-off with the page as it was, and the selection window stays with its entries.
    if (!m_main.print->mayLosePage()) throw PrintPageKept{};
    m_main.print->InitPrintArrays();
}
void MainWindowTargets::AppendPrintPicture(const QString& path) {
    m_main.print->List3->addItem(path);
}
void MainWindowTargets::InitPrint() {
    m_main.InitPrint();
}
void MainWindowTargets::SetPrintCaption(const QString& caption) {
    m_main.print->SSFrame1_0->setTitle(caption);
}
void MainWindowTargets::AddtoDistList(const QString& path) {
    m_main.AddtoDistList(path);
}
void MainWindowTargets::AppendZipEntry(const QString& path) {
    m_main.distribute->List9->addItem(path);
}
void MainWindowTargets::AppendAttachment(const QString& path) {
    m_main.email->List5->addItem(path);
}

namespace {

void openPictureWindows(const QStringList& entries, SelectionTargets& t) {
    Globals& g = G();
    for (int i = 0; i < entries.size(); ++i) {
        g.CURFILE_PATH = entries[i];
        if (!selection::isPictureFile(entries[i])) {
            g.OPENNEWWIN_FLG = false;
            continue;
        }
        g.FRAMEOPEN_FLG = true;
        g.OPENNEWWIN_FLG = true;
        t.NewWindowFile();
        // Every picture among the first 21 entries and the first one after them.
        if (i > MAX_SELECT_WINDOWS - 2) return;
    }
}

void fillPrintPage(const QStringList& entries, SelectionTargets& t) {
    int count = 0;
    QString last;
    for (const QString& path : entries) {
        if (!selection::isPictureFile(path)) continue;
        if (count == 0) t.InitPrintArrays();
        t.AppendPrintPicture(path);
        last = path;
        if (count == MAX_SELECT_PRINT - 1) break;
        ++count;
    }
    // The page is laid out once, after all of its pictures are in the list.
    if (last.isEmpty()) return;
    t.InitPrint();
    t.SetPrintCaption(QStringLiteral("  ") + last + QStringLiteral("  "));
}

} // namespace

void SelectionHandoff(const QString& mode, const QStringList& entries, SelectionTargets& t) {
    if (mode == QLatin1String("O")) {
        openPictureWindows(entries, t);
    } else if (mode == QLatin1String("P")) {
        fillPrintPage(entries, t);
    } else if (mode == QLatin1String("M")) {
        for (const QString& path : entries)
            if (selection::isPlayListMedia(path)) t.AppendPlayListEntry(path);
    } else if (mode == QLatin1String("S")) {
        for (const QString& path : entries)
            t.AddFile(path);
    } else if (mode == QLatin1String("D")) {
        for (const QString& path : entries)
            t.AddtoDistList(path);
    } else if (mode == QLatin1String("Z")) {
        for (const QString& path : entries)
            t.AppendZipEntry(path);
    } else if (mode == QLatin1String("E")) {
        for (const QString& path : entries)
            t.AppendAttachment(path);
    }
}

} // namespace kv
