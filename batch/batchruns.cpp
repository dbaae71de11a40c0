// The runs of the batch tab: rename with running numbers, copy, and convert on worker threads. Each run
// writes its lines into the log list and its progress into the status label; the run button saves the
// list into the mode's log file afterwards.
#include "batch/batchconvert.h"
#include "batch/batchfiles.h"
#include "batch/distributepanel.h"

#include "browse/openfile.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/files/pathinside.h"
#include "platform/files/savefile.h"
#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/system/logclock.h"
#include "platform/imaging/vipsbridge.h"
#include "core/filetypes.h"
#include "core/globals.h"
#include "core/optionsrules.h"
#include "core/typedplace.h"
#include "platform/files/shownname.h"
#include "platform/system/runningwork.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>
#include <QtConcurrent>
#include <atomic>
#include <deque>
#include <memory>

namespace kv {

using logclock::blankLed;
using logclock::logDate;
using logclock::logTime;

namespace {

QString stamp() { return QStringLiteral(" - ") + logDate() + QStringLiteral("  ") + logTime(); }

QString summary(qint64 done, const char* what, qint64 listed) {
    return QStringLiteral("     ") + blankLed(done) + QLatin1String(what) + logDate() + QStringLiteral("   ") +
           logTime() + QStringLiteral("   of   ") + blankLed(listed) + QStringLiteral(" Total Files");
}

// A run its Cancel (or a close) stopped says so after its count: what it did is not the whole list.
QString stoppedTail(bool stopped) {
    return stopped ? QStringLiteral(" - Cancelled") : QString();
}

QString failure(const char* head, const batch::FileError& e) {
    return QLatin1String(head) + blankLed(e.number) + QStringLiteral(" - ") + e.description + stamp();
}

QStringList entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Lets the input waiting now through (a press of Cancel among it).
void letInputThrough() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

std::atomic<int> g_convertThreads{0};

} // namespace

void DistributePanel::setConvertThreads(int n) { g_convertThreads = n; }

// --- Shared steps ---

void DistributePanel::addLogLine(const QString& line) {
    List8_1->addItem(line);
    m_logWritten = true;
    emit logLineAdded(line);
}

void DistributePanel::clearLog() {
    List8_1->clear();
    m_logWritten = true;
}

QString DistributePanel::keptTargetText(const QString& target, const QString& source, const char* notDone) {
    return QStringLiteral("File - ") + batch::logPath(target) +
           QStringLiteral(" already Exists in this Destination Location - ") + batch::logPath(source) +
           QStringLiteral(" not ") + QLatin1String(notDone);
}

void DistributePanel::logKept(const QString& target, const QString& source, const char* notDone) {
    const QString line = keptTargetText(target, source, notDone);
    setStatus(line);
    addLogLine(line + stamp());
}

void DistributePanel::setStatus(const QString& text) {
    Label6[0]->setText(text);
    Label6[0]->repaint();
}

bool DistributePanel::askReplace(const QString& target) {
    // A folder is never replaced by a file: it would go with everything in it.
    if (const QFileInfo there(target); there.isDir() && !there.isSymLink()) {
        dialogs::messageBox(folderInTheWayText(target), dialogs::Exclamation);
        return false;
    }
    return dialogs::askToReplace(dialogs::replaceInDestinationText(target));
}

QString DistributePanel::replaceOwnPictureText(const QString& source) {
    return QStringLiteral("File - ") + dialogs::wholePath(source) +
           QStringLiteral(" is the Picture being Converted. Do you want to Replace the Picture with its "
                          "Converted Picture?");
}

QString DistributePanel::folderInTheWayText(const QString& target) {
    return QStringLiteral("Folder - ") + dialogs::wholePath(target) +
           QStringLiteral(" has the Name of the File - a Folder cannot be Replaced by a File");
}

DistributePanel::~DistributePanel() = default;

void DistributePanel::registerRun() {
    const QString name = BatchMode == QLatin1String("R")   ? QStringLiteral("Renaming Files")
                         : BatchMode == QLatin1String("C") ? QStringLiteral("Copying Files")
                         : BatchMode == QLatin1String("V") ? QStringLiteral("Converting Files")
                                                           : QStringLiteral("Creating HTML Pages");
    // Stopped as its Cancel stops it: after the file in hand.
    m_registered = std::make_unique<runningwork::Entry>(name, [] {
        G().ABORT_FLG = true;
        return true;
    }, this);
}

void DistributePanel::beginRun() {
    m_running = true;
    registerRun();
    m_focusBeforeRun = QApplication::focusWidget();
    for (QWidget* w : std::initializer_list<QWidget*>{BatchBtn[0], BatchBtn[1], BatchBtn[2], BatchBtn[3], AddRenBtn,
                                                      RenDeleteBtn, RenClearBtn, OpenFolderBtn, DstFuncBtn, Text4_0,
                                                      Text4_1, CMBCNVTYPE, CMBCNVBIT, BtchHTMLBtn})
        w->setEnabled(false);
    if (runStateChanged) runStateChanged(true);
}

void DistributePanel::endRun() {
    m_running = false;
    m_registered.reset();
    for (QWidget* w : std::initializer_list<QWidget*>{BatchBtn[0], BatchBtn[1], BatchBtn[2], BatchBtn[3],
                                                      OpenFolderBtn, DstFuncBtn, Text4_0, Text4_1, CMBCNVTYPE,
                                                      CMBCNVBIT, BtchHTMLBtn})
        w->setEnabled(true);
    for (QToolButton* b : {AddRenBtn, RenDeleteBtn, RenClearBtn})
        b->setEnabled(!logViewOn());
    if (runStateChanged) runStateChanged(false);
    // The focus goes where a check sent it, else back where it was (the disabled run button lost it).
    if (m_focusAfterRun) m_focusAfterRun->setFocus();
    else if (m_focusBeforeRun) m_focusBeforeRun->setFocus();
    m_focusAfterRun = nullptr;
    m_focusBeforeRun = nullptr;
}

void DistributePanel::DstCancelBtn_Click() { G().ABORT_FLG = true; }

void DistributePanel::DstFuncBtn_Click() {
    if (m_running) return; // a second press during a run
    m_logWritten = false;
    if (BatchMode == QLatin1String("H")) {
        List9->clear();
        m_htmlPageWritten = false;
        // A run as the others are for closing the window meanwhile, which stops it first; the controls stay
        // as the run's own checks and questions leave them.
        m_running = true;
        registerRun();
        if (runStateChanged) runStateChanged(true);
        const struct Ended {
            DistributePanel* panel;
            ~Ended() {
                panel->m_running = false;
                panel->m_registered.reset();
                if (panel->runStateChanged) panel->runStateChanged(false);
            }
        } ended{this};
        if (createHTML) createHTML();
        // The pictures join the pages and thumbnails in the zip, made only when a page was written. The
        // pages and thumbnails keep their places beside the pages' folder; each picture lies there by its
        // bare name, as the pages link it, wherever it lies on the disk.
        if (HTMLZIP_FLG && m_htmlPageWritten && createZipFile) {
            const QDir pagesFolder(HTML.names.folder.isEmpty() ? QStringLiteral("/") : HTML.names.folder);
            QStringList names;
            for (int i = 0; i < List9->count(); ++i)
                names << pagesFolder.relativeFilePath(List9->item(i)->text());
            for (int i = 0; i < List8_0->count(); ++i) {
                List9->addItem(List8_0->item(i)->text());
                names << batch::afterLastSlash(List8_0->item(i)->text());
            }
            try {
                createZipFile(names);
            } catch (const KvError& e) {
                // The user's Cancel of the packing took back the zip: nothing to report.
                if (e.number() != ERR_DIALOG_CANCEL)
                    dialogs::messageBox(QStringLiteral("Error - %1 - %2").arg(e.number()).arg(e.description()));
            }
        }
        if (m_logWritten) SaveBatchLog();
        return;
    }
    beginRun();
    try {
        if (BatchMode == QLatin1String("R")) BatchRename();
        else if (BatchMode == QLatin1String("C")) BatchCopy();
        else if (BatchMode == QLatin1String("V")) ConvertFiles();
    } catch (...) {
        // A failure of a run is passed over; its log is still saved.
    }
    endRun();
    // Only a run that emptied or wrote the log list rewrites the log file (a refused check leaves older lines
    // there).
    if (m_logWritten) SaveBatchLog();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// --- Rename ---

QString DistributePanel::renameOverInput() const {
    // The names the run gives when every question is answered Yes; a No shifts the later names, and the
    // run checks those again as it goes.
    const QStringList files = entries(List8_0);
    const batch::RunInputs inputs(files);
    const QString box = Text4_0->text();
    const QString start = batch::beforeLastSlash(box) + QLatin1Char('/') + batch::afterLastSlash(box) +
                          batch::renamePadding(files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString ext = browse::GetFileExt(files[i]);
        const QString target = start + QString::number(i + 1) + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
        const qsizetype j = inputs.indexOf(target);
        if (j >= 0 && j != i && !pathinside::sameFile(files[i], files[j])) return files[j];
    }
    return {};
}

bool DistributePanel::BatchRename() {
    G().ABORT_FLG = false;
    if (List8_0->count() == 0) {
        dialogs::messageBox(QStringLiteral("You must Select Files to be Renamed by Dragging Files or Folders from "
                                           "Folder Explorer Window or Add Files button on the Batch Rename Window"));
        m_focusAfterRun = AddRenBtn; // the controls are back on after the run
        return false;
    }
    if (Text4_0->text().trimmed().isEmpty()) {
        dialogs::messageBox(QStringLiteral("You must You must Enter a New Name Prefix and Location to Rename the "
                                           "Files. Use Open Button on the Right to Find Location and Enter New Name."));
        m_focusAfterRun = Text4_0; // the controls are back on after the run
        return false;
    }
    {
        // A bare prefix names files in the current folder, and a relative place starts there too: never in
        // the working folder, which is the program's own. The box shows the whole place from now on.
        const QString typed = Text4_0->text();
        const QString whole = typed.contains(QLatin1Char('/'))
                                  ? typedplace::resolved(typed)
                                  : typedplace::joined(typedplace::baseFolder(), typed);
        if (whole != typed) Text4_0->setText(whole);
    }
    if (const QString input = renameOverInput(); !input.isEmpty()) {
        dialogs::messageBox(dialogs::runInputText(input, QStringLiteral("a Renamed File")), dialogs::Exclamation);
        m_focusAfterRun = Text4_0; // the controls are back on after the run
        return false;
    }
    if (dialogs::messageBox(QStringLiteral("Do you want to Rename Files to ") + shownname::escaped(Text4_0->text()),
                            dialogs::YesNo) != dialogs::AnswerYes)
        return false;
    if (!batch::CheckFreeSpace(batch::beforeLastSlash(Text4_0->text()), entries(List8_0))) {
        dialogs::messageBox(QStringLiteral("Not enough Space on Destination Folder to Copy Files"));
        return false;
    }
    WaitCursor wait;
    if (RenameFiles()) List8_0->clear();
    return true;
}

bool DistributePanel::RenameFiles() {
    WaitCursor wait;
    qint64 renamed = 0;
    int number = 1;
    clearLog();
    Label6[0]->show();
    const QStringList files = entries(List8_0);
    const QString padding = batch::renamePadding(files.size());
    const QString box = Text4_0->text();
    const QString prefix = batch::afterLastSlash(box);
    const QString folder = batch::beforeLastSlash(box);
    batch::settleEndedSetAside(folder); // what a killed rename left there

    // What the run did, so a failure can take it back: renames, and files set aside for a Yes to replace.
    struct Step {
        QString from;
        QString to;
        bool setAside = false;
    };
    std::vector<Step> journal;
    auto dropSetAside = [&] {
        for (const Step& s : journal)
            if (s.setAside) QFile::remove(s.to);
    };
    auto fail = [&](const QString& line) {
        addLogLine(line);
        // The run is taken back, newest first; the log tells these lines from the run's own renames.
        for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
            batch::FileError e = batch::moveNoReplace(it->to, it->from);
            if (e) {
                e.description += QStringLiteral(" - ") + batch::logPath(it->to);
                addLogLine(failure("Error for Undoing Rename - ", e));
            } else if (!it->setAside) {
                addLogLine(QStringLiteral("Undoing Rename - ") + batch::logPath(it->to) +
                           QStringLiteral(" To ") + batch::logPath(it->from) + stamp());
            }
        }
        setStatus(line);
        return false;
    };

    bool stopped = false;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (G().ABORT_FLG) {
            stopped = true;
            break;
        }
        const QString old = files[i];
        const QString ext = browse::GetFileExt(old);
        // A name without an extension keeps none (no trailing dot).
        const QString target = folder + QLatin1Char('/') + prefix + padding + QString::number(number) +
                               (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
        const QFileInfo targetInfo(target);
        bool itself = false;
        if (targetInfo.exists() || targetInfo.isSymLink()) {
            if (pathinside::sameFile(old, target)) {
                itself = true;
            } else {
                for (qsizetype j = 0; j < files.size(); ++j)
                    if (j != i && pathinside::sameFile(files[j], target))
                        return fail(
                            failure("Error for Rename - ",
                                    {58, QStringLiteral("File already exists - ") + batch::logPath(target)}));
                if (!askReplace(target)) {
                    logKept(target, old, "Renamed");
                    continue; // the next file is offered the same name
                }
                const QString aside = batch::hiddenSibling(target, QStringLiteral("replaced"));
                if (const batch::FileError e = batch::moveNoReplace(target, aside))
                    return fail(failure("Error for Rename - ", e));
                journal.push_back({target, aside, true});
            }
        }
        if (!itself) {
            if (const batch::FileError e = batch::moveNoReplace(old, target))
                return fail(failure("Error for Rename - ", e));
            journal.push_back({old, target, false});
        }
        const QString status =
            QStringLiteral("Renaming File - ") + batch::logPath(old) + QStringLiteral(" To ") + batch::logPath(target);
        setStatus(status);
        addLogLine(status + stamp());
        ++renamed;
        ++number;
        letInputThrough();
    }
    dropSetAside();
    setStatus(summary(renamed, " Files Renamed - ", List8_0->count()) + stoppedTail(stopped));
    return true;
}

// --- Copy ---

bool DistributePanel::BatchCopy() {
    G().ABORT_FLG = false;
    if (List8_0->count() == 0) {
        dialogs::messageBox(QStringLiteral("You must Select Files to be Copied by Dragging Files or Folders from "
                                           "Folder Explorer Window or Add Files button on the Batch Copy Window"));
        m_focusAfterRun = AddRenBtn; // the controls are back on after the run
        return false;
    }
    if (Text4_0->text().trimmed().isEmpty()) {
        dialogs::messageBox(QStringLiteral("You must You must Enter a Location to Copy the Files To. Use Open "
                                           "Button on the Right to Find Location."));
        m_focusAfterRun = Text4_0; // the controls are back on after the run
        return false;
    }
    // A relative place starts in the current folder, never in the working folder (the program's own); the
    // box shows the whole place from now on.
    const QString dest = typedplace::resolved(Text4_0->text().trimmed());
    if (dest != Text4_0->text()) Text4_0->setText(dest);
    if (!QFileInfo::exists(dest)) {
        dialogs::messageBox(QStringLiteral("Invalid Folder Path - ") + shownname::escaped(dest) +
                            QStringLiteral(" - You can create a new Folder using the Open Dialog"));
        m_focusAfterRun = OpenFolderBtn; // the controls are back on after the run
        return false;
    }
    if (const QString input = copyOverInput(dest); !input.isEmpty()) {
        dialogs::messageBox(dialogs::runInputText(input, QStringLiteral("a Copy of another File")),
                            dialogs::Exclamation);
        m_focusAfterRun = Text4_0; // the controls are back on after the run
        return false;
    }
    if (dialogs::messageBox(QStringLiteral("Do you want to Copy Files to ") + shownname::escaped(dest),
                            dialogs::YesNo) != dialogs::AnswerYes)
        return false;
    if (batch::CheckFreeSpace(dest, entries(List8_0))) {
        CopyFiles();
    } else {
        dialogs::messageBox(QStringLiteral("Not enough Space on Destination Folder to Copy Files"));
    }
    return false;
}

QString DistributePanel::copyOverInput(const QString& folder) const {
    // A listed file copied onto itself is left alone (the run says so); onto another listed file it would
    // replace that file before its own turn.
    const QStringList files = entries(List8_0);
    const batch::RunInputs inputs(files);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const qsizetype j = inputs.indexOf(folder + QLatin1Char('/') + batch::afterLastSlash(files[i]));
        if (j >= 0 && j != i && !pathinside::sameFile(files[i], files[j])) return files[j];
    }
    return {};
}

bool DistributePanel::CopyFiles() {
    WaitCursor wait;
    qint64 copied = 0;
    clearLog();
    Label6[0]->show();
    const QString folder = Text4_0->text().trimmed();
    const QStringList files = entries(List8_0);
    batch::removeEndedWork(folder); // what a killed copy run left there
    qint64 alreadyThere = 0;
    bool stopped = false;
    for (const QString& source : files) {
        if (G().ABORT_FLG) {
            stopped = true;
            break;
        }
        const QString target = folder + QLatin1Char('/') + batch::afterLastSlash(source);
        // A file copied onto itself: nothing to do, and nothing may be lost; the log says why.
        if (pathinside::sameFile(source, target)) {
            const QString line = QStringLiteral("File - ") + batch::logPath(source) +
                                 QStringLiteral(" is already in this Destination Location - not Copied");
            setStatus(line);
            addLogLine(line + stamp());
            ++alreadyThere;
            continue;
        }
        bool replace = false;
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            if (!askReplace(target)) {
                logKept(target, source, "Copied");
                continue;
            }
            replace = true;
        }
        if (batch::FileError e = batch::copyFile(source, target, replace)) {
            // The line names the file the run stopped at.
            e.description += QStringLiteral(" - ") + batch::logPath(source);
            const QString line = failure("Error for File Copy - ", e);
            addLogLine(line);
            setStatus(line);
            return false;
        }
        const QString status =
            QStringLiteral("Copying File - ") + batch::logPath(source) + QStringLiteral(" To ") + batch::logPath(target);
        setStatus(status);
        addLogLine(status + stamp());
        ++copied;
        letInputThrough();
    }
    setStatus(summary(copied, " Files Copied - ", List8_0->count()) + stoppedTail(stopped));
    if (alreadyThere > 0)
        dialogs::messageBox(QString::number(alreadyThere) +
                            QStringLiteral(" Files not Copied - they are already in the Destination Location ") +
                            shownname::escaped(folder));
    return false;
}

// --- Convert ---

namespace {

// Where a file will be: its folder's real path and its name, so two spellings of one place compare equal.
QString canonicalPlace(const QString& path) {
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

struct ConvertPlan {
    QString source;
    QString converted; // beside the source; in the destination for a source of the target type
    QString dest;      // in the destination folder
    bool named = false;    // the source's name has a "."
    bool skipped = false;  // the user kept an existing file
    QString kept;          // that file
    bool copy = false;     // the destination differs from the converted file
    bool replaceConverted = false;
    bool replaceDest = false;
    QString work; // the work file of the worker
};

} // namespace

bool DistributePanel::ConvertFiles() {
    // The run stops at a Cancel as the rename and copy runs do, so it starts clear of one pressed before it
    // (or left by another of the program's cancellable works).
    G().ABORT_FLG = false;
    const QStringList types = conversionTypes();
    const QStringList bitsList = conversionBits();
    const int typeIndex = types.indexOf(CMBCNVTYPE->currentText());
    const int bitsIndex = bitsList.indexOf(CMBCNVBIT->currentText());
    if (typeIndex < 0 || bitsIndex < 0) {
        const QString line = QStringLiteral("Error for File Convert - ") + blankLed(0) + QStringLiteral(" - ") +
                             QString() + stamp();
        addLogLine(line);
        Label6[0]->setText(line);
        // Typed text in either box names no type: said in a box, not only in the log behind the list.
        const QString typed = typeIndex < 0 ? CMBCNVTYPE->currentText() : CMBCNVBIT->currentText();
        dialogs::messageBox(QStringLiteral("Files cannot be Converted To - ") + typed +
                            (typeIndex < 0 ? QStringLiteral(" - this is no File Type of the List. Select a Type to "
                                                            "Convert To from the List")
                                           : QStringLiteral(" - this is no Color Depth of the List. Select a Color "
                                                            "Depth from the List")));
        return false;
    }
    WaitCursor wait;
    qint64 converted = 0;
    clearLog();
    Image6->clear();
    Image6->show();
    Label6[0]->show();

    // The extension is the text in the caption's last brackets ("JPEG Format(JPG)" -> JPG).
    const QString caption = types[typeIndex];
    const qsizetype open = caption.lastIndexOf(QLatin1Char('('));
    const QString ext = caption.mid(open + 1, caption.size() - open - 2).toUpper();
    const int format = GetImageFileFormat(ext);
    if (format == 0 || !imaging::canWrite(format)) {
        // No file could be written in this type: say so before any work, not once per file in the log.
        const QString line = QStringLiteral("Files cannot be Converted To ") + caption +
                             QStringLiteral(" - this File Type cannot be Written. Select another Type to Convert To");
        addLogLine(line + stamp());
        setStatus(line);
        dialogs::messageBox(line);
        return false;
    }
    const int bits = bitsList[bitsIndex].left(2).trimmed().toInt();
    const int qfactor = options::saveQualityFactor(G().JPEG_QUALITY);
    const int page = G().LOAD_PAGE;

    // The plan in list order, and every replace question before the first file.
    const QStringList files = entries(List8_0);
    // A relative place starts in the current folder, never in the working folder (the program's own).
    if (const QString typed = Text4_0->text().trimmed(); !typed.isEmpty()) {
        const QString whole = typedplace::resolved(typed);
        if (whole != Text4_0->text()) Text4_0->setText(whole);
    }
    std::vector<ConvertPlan> plan;
    plan.reserve(static_cast<size_t>(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        ConvertPlan p;
        p.source = files[i];
        const QString namePart = p.source.mid(p.source.lastIndexOf(QLatin1Char('/')));
        if (i == 0 && Text4_0->text().trimmed().isEmpty()) Text4_0->setText(batch::beforeLastSlash(p.source));
        const qsizetype nameDot = namePart.lastIndexOf(QLatin1Char('.'));
        p.dest = Text4_0->text().trimmed() + (nameDot < 0 ? namePart : namePart.left(nameDot) + QLatin1Char('.') + ext);
        p.named = nameDot >= 0;
        if (p.named) {
            const qsizetype dot = p.source.size() - namePart.size() + nameDot;
            p.converted = p.source.left(dot) + QLatin1Char('.') + ext;
            // A source already of the target type is the file converted, in its own spelling. A name of the
            // target type that leads to a source of another type is not: it is checked below as the source.
            const bool ofTargetType = p.converted.compare(p.source, Qt::CaseInsensitive) == 0 ||
                                      (pathinside::sameFile(p.converted, p.source) && browse::GetFileExt(p.source) == ext);
            if (ofTargetType) p.converted = p.source;
            // The destination in the converted file's own folder is that file, whatever the case of its
            // extension.
            if (QFileInfo(p.dest).fileName().compare(QFileInfo(p.converted).fileName(), Qt::CaseInsensitive) == 0 &&
                canonicalPlace(QFileInfo(p.dest).absolutePath()) == canonicalPlace(QFileInfo(p.converted).absolutePath()))
                p.dest = p.converted;
            // Such a source is never replaced by its own conversion when there is a destination elsewhere: the
            // converted picture goes straight there, and only the source's own folder asks about the source.
            if (ofTargetType && p.dest != p.converted) p.converted = p.dest;
            p.copy = canonicalPlace(p.converted) != canonicalPlace(p.dest);
        }
        plan.push_back(p);
    }
    // No converted file takes the place of a listed one (its own source only where it is of the type
    // already, as asked below): the run is refused before anything is written.
    {
        const batch::RunInputs inputs(files);
        for (size_t i = 0; i < plan.size(); ++i) {
            const ConvertPlan& p = plan[i];
            if (!p.named) continue;
            for (const QString& target : {p.converted, p.dest}) {
                const qsizetype j = inputs.indexOf(target);
                if (j < 0 || (target == p.source && p.converted == p.source)) continue;
                const QString line = dialogs::runInputText(files[j], QStringLiteral("a Converted File"));
                addLogLine(line + stamp());
                setStatus(line);
                dialogs::messageBox(line, dialogs::Exclamation);
                m_focusAfterRun = Text4_0; // the controls are back on after the run
                return false;
            }
        }
    }
    QSet<QString> written;
    for (ConvertPlan& p : plan) {
        if (p.named) {
            const QString c = canonicalPlace(p.converted);
            if (QFileInfo::exists(p.converted) || written.contains(c)) {
                // The picture itself is named as such, not as a file that happens to be in the way.
                const bool own = p.converted == p.source && !written.contains(c);
                if (!(own ? dialogs::askToReplace(replaceOwnPictureText(p.source)) : askReplace(p.converted))) {
                    p.skipped = true;
                    p.kept = p.converted;
                }
                p.replaceConverted = true;
            }
            if (!p.skipped && p.copy) {
                const QString d = canonicalPlace(p.dest);
                if (QFileInfo::exists(p.dest) || written.contains(d)) {
                    if (!askReplace(p.dest)) {
                        p.skipped = true;
                        p.kept = p.dest;
                    }
                    p.replaceDest = true;
                }
            }
            if (!p.skipped) {
                written.insert(c);
                if (p.copy) written.insert(canonicalPlace(p.dest));
            }
        }
    }

    // What a killed run left where this one writes: its work files and copies on their way.
    QSet<QString> folders;
    for (const ConvertPlan& p : plan)
        if (p.named) folders << QFileInfo(p.converted).absolutePath() << QFileInfo(p.dest).absolutePath();
    for (const QString& f : folders)
        batch::removeEndedWork(f);

    // Workers convert ahead into work files; here the results are committed in list order.
    const int threads = g_convertThreads > 0 ? g_convertThreads.load() : std::max(1, QThread::idealThreadCount());
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    vipsbridge::start();
    const int oldConcurrency = vips_concurrency_get();
    vips_concurrency_set(1); // one file per worker
    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::deque<std::pair<size_t, QFuture<batch::ConvertResult>>> inFlight;
    size_t next = 0;
    const int previewSize = std::min(Image6->width(), Image6->height());
    auto submit = [&] {
        while (next < plan.size() && inFlight.size() < static_cast<size_t>(threads) * 2) {
            ConvertPlan& p = plan[next];
            if (p.named && !p.skipped && format != 0) {
                p.work = batch::hiddenSibling(p.converted, QStringLiteral("work"));
                batch::ConvertJob job{p.source, p.work, format, bits, qfactor, page, previewSize};
                inFlight.emplace_back(next, QtConcurrent::run(&pool, [job, stop] {
                                          if (*stop) return batch::ConvertResult{IMG_ERR_GENERAL, 0, {}};
                                          return batch::convertFile(job);
                                      }));
            }
            ++next;
        }
    };
    auto waitFor = [](QFuture<batch::ConvertResult>& f) {
        if (f.isFinished()) return;
        QFutureWatcher<batch::ConvertResult> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(f);
        if (!f.isFinished()) loop.exec();
    };

    submit();
    QString diskFull; // the line of the file a full disk stopped the run at
    bool stopped = false;
    for (size_t i = 0; i < plan.size(); ++i) {
        if (G().ABORT_FLG) {
            stopped = true;
            break;
        }
        ConvertPlan& p = plan[i];
        if (p.skipped) {
            logKept(p.kept, p.source, "Converted");
            letInputThrough();
            continue;
        }
        bool ok = false;
        QString reason; // why the file failed, shown on its line
        int number = 0; // its number, where the system gave one
        QString failedAt; // the file the failure was at, when not the converted one
        QImage preview;
        if (p.named && format != 0) {
            auto& front = inFlight.front();
            waitFor(front.second);
            // A Cancel taken while the picture was converted holds for it too: its work file goes below
            // with the rest in flight, and it is never named or copied.
            if (G().ABORT_FLG) break;
            const batch::ConvertResult r = front.second.result();
            inFlight.pop_front();
            submit();
            if (r.error == 0) {
                // The finished file takes its name only now, in list order, and replaces only what the
                // user allowed.
                // Either way the converted bytes are on the disk before the name moves.
                batch::FileError e;
                if (p.replaceConverted) {
                    try {
                        files::commitWorkFile(p.work, p.converted);
                    } catch (const KvError& failure) {
                        e = {failure.number(), errorDescription(failure.number())};
                    }
                } else if (const int code = files::syncFile(p.work)) {
                    e = batch::errorFromErrno(code);
                } else {
                    e = batch::moveNoReplace(p.work, p.converted);
                }
                if (e) QFile::remove(p.work);
                if (!e && p.copy) {
                    e = batch::copyFile(p.converted, p.dest, p.replaceDest);
                    // The copy failed where it was going, not where the converted file lies whole.
                    if (e) failedAt = p.dest;
                }
                ok = !e;
                if (e) {
                    reason = e.description;
                    number = e.number;
                }
                preview = r.preview;
            } else {
                // The system's reason where it gave one (a full disk), else the picture's.
                reason = r.systemError ? batch::errorFromErrno(r.systemError).description : imagingErrorText(r.error);
                if (r.systemError) number = batch::errorFromErrno(r.systemError).number;
            }
        } else if (!p.named) {
            reason = QStringLiteral("the file name has no extension");
        }
        if (ok) {
            const QString status = QStringLiteral("Converting File - ") + batch::logPath(p.source) +
                                   QStringLiteral(" To ") + batch::logPath(p.dest);
            setStatus(status);
            addLogLine(status + stamp());
            ++converted;
            if (!preview.isNull()) Image6->setPixmap(QPixmap::fromImage(preview));
        } else {
            QString status = QStringLiteral("Error Converting File - ") + batch::logPath(p.source) +
                             QStringLiteral(" To ") +
                             batch::logPath(!failedAt.isEmpty() ? failedAt : p.named ? p.converted : p.source);
            if (!reason.isEmpty()) status += QStringLiteral(" - ") + reason;
            setStatus(status);
            addLogLine(status + stamp());
            // A full disk fails every file after this one too: the run stops, and says so in a box, as a
            // copy does, not only on the log's line.
            if (number == ERR_DISK_FULL) {
                diskFull = status;
                break;
            }
        }
        letInputThrough();
    }
    // Work started past a cancel is finished and thrown away: nothing of it reaches the disk.
    *stop = true;
    for (auto& [index, future] : inFlight) {
        future.waitForFinished();
        QFile::remove(plan[index].work);
    }
    pool.waitForDone();
    vips_concurrency_set(oldConcurrency);
    setStatus(summary(converted, " Files Copied/Converted - ", List8_0->count()) + stoppedTail(stopped));
    if (!diskFull.isEmpty()) dialogs::messageBox(diskFull, dialogs::Exclamation);
    return true;
}

} // namespace kv
