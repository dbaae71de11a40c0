// The batch tab's HTML run: checks and completes the destination, makes the thumbnails on the
// thumbnails' worker pool while questions, log lines, Cancel and the files written follow the list order
// here, writes the linked pages and opens the first one.
#include "batch/batchfiles.h"
#include "batch/distributepanel.h"
#include "batch/htmlpages.h"

#include "browse/thumbnails.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/system/errors.h"
#include "platform/system/logclock.h"
#include "core/globals.h"
#include "core/typedplace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QToolButton>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace kv {

using logclock::blankLed;
using logclock::logDate;
using logclock::logTime;

namespace {

QString stamp() { return QStringLiteral(" - ") + logDate() + QStringLiteral("  ") + logTime(); }

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

KvError fromErrno(int err) {
    const batch::FileError e = batch::errorFromErrno(err);
    return KvError(e.number, e.description);
}

// Makes the thumbnail folder of the run when it is missing. What it holds stays: an earlier run's pages
// into the same folder still show their thumbnails, and a thumbnail this run makes over one is asked about
// picture by picture. A thumbnail folder that is a link, or no folder, stops the run, and so does a listed
// picture inside it (the index is set to it).
void prepareThumbFolder(const QString& folder, const QStringList& files, int& index) {
    // A failure of the folder itself names the folder, with the system's reason.
    const auto folderFailure = [&](int number, const QString& description) {
        return KvError(number, description + QStringLiteral(" - ") + batch::logPath(folder));
    };
    struct stat st {};
    const QByteArray native = QFile::encodeName(folder);
    if (::lstat(native.constData(), &st) != 0) {
        if (errno != ENOENT) {
            const KvError e = fromErrno(errno);
            throw folderFailure(e.number(), e.description());
        }
        if (::mkdir(native.constData(), 0777) != 0) {
            const KvError e = fromErrno(errno);
            throw folderFailure(e.number(), e.description());
        }
        return;
    }
    if (!S_ISDIR(st.st_mode)) throw folderFailure(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS));
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (int i = 0; i < files.size(); ++i) {
        const QString parent = QFileInfo(QFileInfo(files[i]).absolutePath()).canonicalFilePath();
        if (!parent.isEmpty() && parent == canonical) {
            index = i;
            throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS));
        }
    }
}

// Whether something stands at a path, a link to nothing included.
bool occupied(const QString& path) {
    const QFileInfo there(path);
    return there.exists() || there.isSymLink();
}

// The question before a file at a page's name is replaced; a picture there is called one, never an HTML file.
QString replacePageText(const QString& page) {
    QFile file(page);
    QByteArray head;
    if (QFileInfo(page).isFile() && file.open(QIODevice::ReadOnly)) head = file.peek(4096);
    const QByteArray start = head.trimmed().toLower();
    const bool markup = start.startsWith('<') || start.startsWith("\xef\xbb\xbf");
    if (!head.isEmpty() && !markup && !QImageReader::imageFormat(&file).isEmpty())
        return QStringLiteral("File - ") + dialogs::wholePath(page) +
               QStringLiteral(" is a Picture, not an HTML Page. Do you want to Replace the Picture with an HTML Page?");
    return QStringLiteral("Do you want to Replace HTML File - ") + dialogs::wholePath(page);
}

} // namespace

void DistributePanel::BatchCreateHTML() {
    G().ABORT_FLG = false;
    m_htmlPageWritten = false;
    if (List8_0->count() == 0) {
        dialogs::messageBox(QStringLiteral("You must Select Files to be Added by Dragging Files or Folders from "
                                           "Folder Explorer Window or Add Files button on the Batch Copy Window"));
        AddRenBtn->setFocus();
        return;
    }
    if (Text4_0->text().trimmed().isEmpty()) {
        dialogs::messageBox(QStringLiteral("You must You must Enter a Location to Save the HTML Files"));
        Text4_0->setFocus();
        return;
    }
    HTML_PATH = Text4_0->text();
    {
        // A bare name and a relative place lie in the current folder (the page folder of the last run),
        // never in the working folder, which is the program's own.
        const QString whole = typedplace::resolved(Text4_0->text());
        if (whole != Text4_0->text()) Text4_0->setText(whole);
    }
    // A last part without "." names a folder: the pages get the title as their name when the title is one
    // plain name; a title with "/" or "\" or "." / ".." in it would lead the pages elsewhere, so they take
    // the folder's own name from the name box instead.
    if (!batch::afterLastSlash(Text4_0->text()).contains(QLatin1Char('.'))) {
        QString stem = Text4_0->text();
        if (!stem.endsWith(QLatin1Char('/'))) stem += QLatin1Char('/');
        stem += htmlpages::pageBaseName(Text4_1->text(), stem);
        Text4_0->setText(stem + QStringLiteral(".Html"));
    }
    const htmlpages::PageNames names = htmlpages::pageNames(Text4_0->text());
    // The pages' zip lies beside them and is named after them, whether a folder or a page was given: a path
    // left from an earlier run would put this album into that one's zip.
    const QString zipPath =
        names.folder + QLatin1Char('/') +
        (names.base.trimmed().isEmpty() ? htmlpages::pageBaseName(QString(), names.folder) : names.base.trimmed()) +
        QStringLiteral(".Zip");
    // No page, and no zip of them, takes the place of a listed picture: refused before anything is written.
    {
        htmlpages::PageSet paging = HTML;
        paging.HTML_PICCOUNT = List8_0->count();
        paging.SetHTMLColumns(htmlpages::roundedReading(HPWIDTH));
        paging.SetHTMLRows(htmlpages::roundedReading(HPHEIGHT));
        paging.SetHTMLPaging();
        QStringList files;
        for (int i = 0; i < List8_0->count(); ++i)
            files << List8_0->item(i)->text();
        const batch::RunInputs inputs(files);
        QString refused;
        for (int k = 1; k <= paging.HTML_PAGECOUNT && refused.isEmpty(); ++k)
            if (const qsizetype j = inputs.indexOf(names.page(k, paging.HTML_PAGECOUNT)); j >= 0)
                refused = dialogs::runInputText(files[j], QStringLiteral("an HTML Page"));
        if (const qsizetype j = inputs.indexOf(zipPath); refused.isEmpty() && HTMLZIP_FLG && j >= 0)
            refused = dialogs::runInputText(files[j], QStringLiteral("the Zip File of the Pages"));
        if (!refused.isEmpty()) {
            dialogs::messageBox(refused, dialogs::Exclamation);
            Text4_0->setFocus();
            return;
        }
    }
    if (setZipFilePath) setZipFilePath(zipPath);
    const QString firstPage = names.page(1, 1);
    const QString fileName = batch::afterLastSlash(firstPage).trimmed();
    m_firstPageAgreed = false;
    if (!fileName.isEmpty() && QFileInfo::exists(firstPage)) {
        if (!dialogs::askToReplace(replacePageText(firstPage))) {
            Text4_0->setFocus();
            return;
        }
        m_firstPageAgreed = true; // asked once: the run does not ask again
    }
    {
        WaitCursor wait;
        DstFuncBtn->setEnabled(false);
        CreateHTMLPages();
        DstFuncBtn->setEnabled(true);
    }
    // A page that was never written is not opened.
    if (m_htmlPageWritten && displayImage) displayImage(m_htmlFirstPage);
}

bool DistributePanel::CreateHTMLPages() {
    m_htmlPageWritten = false;
    // The list as the run starts; the workers read it at the same time, so it never changes (nor detaches).
    const QStringList files = [this] {
        QStringList out;
        for (int i = 0; i < List8_0->count(); ++i)
            out << List8_0->item(i)->text();
        return out;
    }();
    HTML.HTML_PICCOUNT = static_cast<int>(files.size());
    Label6[0]->show();
    HTML.names = htmlpages::pageNames(Text4_0->text());
    const htmlpages::PageNames& names = HTML.names;
    HTML.settings.HBACKCOLOR = HBACKCOLOR;
    HTML.settings.HTEXTCOLOR = HTEXTCOLOR;
    HTML.settings.HPHEIGHT = HPHEIGHT;
    HTML.settings.HPWIDTH = HPWIDTH;
    HTML.settings.HTMLASPECT_FLG = HTMLASPECT_FLG;
    HTML.settings.HTMLUSE_FLG = HTMLUSE_FLG;
    HTML.settings.HTMLZIP_FLG = HTMLZIP_FLG;
    HTML.title = Text4_1->text();
    HTML.files = files;

    int index = 0;
    qint64 added = 0;
    // One thumbnail file per listed picture: two pictures of one name from different folders get two.
    const QStringList thumbFiles = htmlpages::thumbnailFiles(files);
    try {
        const QString folder = names.folder.isEmpty() ? QStringLiteral("/") : names.folder;
        if (!QFileInfo(folder).isDir()) throw KvError(ERR_PATH_NOT_FOUND, errorDescription(ERR_PATH_NOT_FOUND));
        G().CURRENT_FOLDER = folder;
        prepareThumbFolder(names.thumbFolder(), files, index);
        List10.clear();
        for (int i = 0; i < files.size(); ++i)
            List10 << QString();

        const double width = htmlpages::decimalReading(HPWIDTH);
        const double height = htmlpages::decimalReading(HPHEIGHT);
        const bool aspect = HTMLASPECT_FLG;
        std::vector<htmlpages::Thumbnail> made(static_cast<size_t>(files.size()));
        std::optional<KvError> failure;
        auto work = [&](qsizetype i) {
            made[static_cast<size_t>(i)] = htmlpages::makeThumbnail(files[i], width, height, aspect);
        };
        // One picture in list order, as the loop goes: question, thumbnail file, status and log line.
        auto deliver = [&](qsizetype i) {
            index = static_cast<int>(i);
            if (G().ABORT_FLG) return false;
            try {
                const QString path = files[i];
                const QString name = batch::afterLastSlash(path);
                const QString thumb = names.thumbFolder() + QLatin1Char('/') + thumbFiles[i];
                const QFileInfo old(thumb);
                if (old.exists() || old.isSymLink()) {
                    if (!dialogs::askToReplace(dialogs::replaceInDestinationText(thumb))) {
                        // The thumbnail kept is an earlier run's: the picture stays on the page with it.
                        if (old.isFile() && !old.isSymLink()) List10[i] = name;
                        QCoreApplication::processEvents();
                        return true;
                    }
                }
                // The old thumbnail is replaced only by a whole new one. A picture that cannot be read has
                // no thumbnail (its line says so); one that cannot be written stops the run before any
                // page is written, so the pages already there stay as they are.
                htmlpages::Thumbnail t = std::move(made[static_cast<size_t>(i)]);
                const bool saved = t.status == 0;
                if (saved) {
                    try {
                        htmlpages::saveThumbnail(t.bytes, thumb);
                    } catch (const KvError& e) {
                        throw KvError(e.number(), e.description() + QStringLiteral(" - ") + thumb);
                    }
                }
                const QString text = QStringLiteral("ReSizing File - ") + batch::logPath(path) +
                                     QStringLiteral(" To ") + batch::logPath(thumb);
                if (saved) {
                    List10[i] = name;
                    ++added;
                    setStatus(text);
                    addLogLine(text + stamp());
                } else {
                    // No thumbnail, no cell: the page never shows a broken picture.
                    setStatus(QStringLiteral("Error ") + text);
                    addLogLine(QStringLiteral("Error ") + text + stamp());
                }
                QCoreApplication::processEvents();
                return true;
            } catch (const KvError& e) {
                failure = e;
                return false;
            }
        };
        ThumbnailWalker* pool = thumbnailPool ? thumbnailPool() : nullptr;
        if (pool) {
            pool->WalkList(files.size(), work, deliver, [] { return G().ABORT_FLG; });
        } else {
            for (qsizetype i = 0; i < files.size(); ++i) {
                if (G().ABORT_FLG) break;
                work(i);
                if (!deliver(i)) break;
            }
        }
        if (failure) throw *failure;
        if (!G().ABORT_FLG) index = static_cast<int>(files.size());
    } catch (const KvError& e) {
        const QString entry = index >= 0 && index < files.size() ? files[index] : QString();
        dialogs::messageBox(QStringLiteral("Error - ") + blankLed(e.number()) + QStringLiteral(" - ") +
                            e.description() + QStringLiteral(" - ") + entry);
        const QString line = QStringLiteral("Error Creating HTML Page - ") + blankLed(e.number()) +
                             QStringLiteral(" - ") + e.description() + stamp();
        setStatus(line);
        addLogLine(line);
        if (index >= 0 && index < List8_0->count()) List8_0->setCurrentRow(index);
        return false;
    }

    HTML.thumbs = List10;
    HTML.thumbFiles = thumbFiles;
    HTML.SetHTMLColumns(htmlpages::roundedReading(HPWIDTH));
    HTML.SetHTMLRows(htmlpages::roundedReading(HPHEIGHT));
    HTML.SetHTMLPaging();
    QStringList zip;
    m_htmlFirstPage = names.page(1, HTML.HTML_PAGECOUNT);
    // Cancel during the pictures writes no page after it, and so no zip: the thumbnails made stay.
    const bool stopped = G().ABORT_FLG;
    const int pagesWritten = stopped ? 0 : HTML.HTML_PAGECOUNT;
    for (int k = 1; k <= pagesWritten; ++k) {
        HTML.HTML_CURPAGE = k;
        const QString page = names.page(k, HTML.HTML_PAGECOUNT);
        const QString previous = names.page(std::max(1, k - 1), HTML.HTML_PAGECOUNT);
        const QString next = names.page(std::min(HTML.HTML_PAGECOUNT, k + 1), HTML.HTML_PAGECOUNT);
        try {
            // A file the run did not write is replaced only after a Yes, asked once; a link in the way is
            // replaced itself, never the file it points to.
            if (occupied(page)) {
                const bool agreed = k == 1 && m_firstPageAgreed;
                if (!agreed && !dialogs::askToReplace(replacePageText(page))) {
                    HTML.pageLines(next, previous, nullptr); // the next page's range all the same
                    continue;
                }
            }
            HTML.WriteHTMLPage(page, next, previous, &zip);
            if (k == 1) m_htmlPageWritten = true;
            if (HTMLZIP_FLG) zip << page;
        } catch (const KvError& e) {
            // The page stays as it was. The pages after it would meet the same disk: the run ends here
            // and says so instead of its summary.
            const QString why = QString::number(e.number()) + QStringLiteral(" - ") + e.description() +
                                QStringLiteral(" - ") + page;
            G().MSG_ANSWER = dialogs::messageBox(QStringLiteral("Error: ") + why);
            m_htmlPageWritten = false; // no zip of a run that did not end
            const QString line = QStringLiteral("Error Creating HTML Page - ") + why + stamp();
            setStatus(line);
            addLogLine(line);
            return false;
        }
    }
    List9->addItems(zip);

    const QString summary = QStringLiteral("     ") + blankLed(added) + QStringLiteral(" Pictures Added - ") +
                            logDate() + QStringLiteral("   ") + logTime() + QStringLiteral("   of   ") +
                            blankLed(HTML.HTML_PICCOUNT) + QStringLiteral(" Total Files to ") +
                            blankLed(pagesWritten) + QStringLiteral(" HTML Pages") +
                            (stopped ? QStringLiteral(" - Cancelled") : QString());
    setStatus(summary);
    addLogLine(summary);
    return true;
}

} // namespace kv
