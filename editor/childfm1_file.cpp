// The picture window's File commands: Save As (a picture written in the format its new name asks for, or a
// file of another kind copied), converting any picture file, print, send, rename and delete, each handing
// the window's real path to the main window's services.
#include "editor/childfm1.h"

#include "browse/explorerpanel.h"
#include "browse/openfile.h"
#include "frame/mdiform1.h"
#include "platform/files/pathinside.h"
#include "platform/files/savefile.h"
#include "platform/files/shownname.h"
#include "platform/files/userfile.h"
#include "platform/system/errors.h"
#include "platform/dialogs/workwait.h"
#include "platform/view/imageview.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/imaging_keep.h"
#include "platform/system/units.h"
#include "core/filetypes.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/optionsrules.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"
#include "platform/dialogs/replacequestion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTemporaryFile>
#include <QUrl>
#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <fcntl.h>
#include <unistd.h>

namespace kv {

namespace {

int& convertFault() {
    static int number = 0;
    return number;
}

std::function<void()>& fileWorkHook() {
    static std::function<void()> hook;
    return hook;
}

// An http or https address (as the window loads it), not a file.
bool isInternetAddress(const QString& name) {
    const QString t = name.trimmed();
    return t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
}

// The file name an address offers: its last path part without query or fragment, with no character that
// could leave the folder or confuse a file dialog; "" when the address names no file.
QString addressFileName(const QString& address) {
    QString text = address.trimmed();
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) text.prepend(QStringLiteral("http://"));
    QString name = QUrl(text).fileName();
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    if (name == QLatin1String(".") || name == QLatin1String("..")) name.clear();
    return name;
}

// The working folder a name without a folder belongs to: the last one chosen, else the explorer's (the
// process itself works in the program's hidden data folder).
QString currentFolder() {
    const QString folder = G().CURRENT_FOLDER;
    if (!folder.isEmpty()) return folder;
    if (const Kolvanex1* main = Kolvanex1::instance()) {
        const QString shown = main->explorer->currentFolder();
        if (!shown.isEmpty() && QFileInfo(shown).isDir()) return shown;
    }
    return QDir::currentPath();
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// Both names the same file, by the one rule for that; an internet address names no file here.
bool sameFile(const QString& a, const QString& b) {
    return !isInternetAddress(a) && !isInternetAddress(b) && pathinside::sameFile(a, b);
}

// Writes the picture over page `shownPage` (from 1) of its own file, every other page read again and kept:
// result 0 or the imaging error number, -1 when the file holds one page and is no TIFF, or a TIFF page that
// cannot be copied (a plain save then). A TIFF's page is written over as that page says of itself (kind,
// resolution, compression), a photo's camera data laid in. A failure at one page of the file names it in
// `reason`. No widget is touched: it runs off the window thread.
int rewriteEveryPage(const QString& path, int format, int quality, const ImagingPage& shownPicture, int shownPage,
                     const imaging::PhotoMetadata& metadata, QString& reason) {
    ImagingBitmap file;
    int total = 0;
    try {
        file.GetFileInfo(path, 1);
        total = file.InfoTotalPages;
    } catch (...) {
        total = 0;
    }
    int chained = 0;
    if (format == 3) {
        // A TIFF's pages are counted by the reader that copies them: a page another reader stops before
        // (past its limit of entries, say) is still a page of the file.
        QFile counted;
        if (userfile::openForReading(counted, path) == userfile::Opened::Ok)
            chained = int(imaging::tiffChain(counted, std::numeric_limits<int>::max()).pages.size());
        total = std::max(total, chained);
    }
    if (total <= 1 && chained != 1) return -1;
    const auto pageReason = [&](int page) { return QStringLiteral("Page %1 of %2").arg(page).arg(total); };
    if (format == 3) {
        // A TIFF's other pages are copied as they lie in the file, keeping their depth and compression.
        int failedPage = 0;
        int pages = 0;
        QString why;
        const int result =
            imaging::replaceTiffPage(path, shownPage, shownPicture, total, failedPage, pages, why, metadata);
        // A file of one page has nothing else to keep: what cannot be copied is written plainly.
        if (total <= 1 && result != IMG_SUCCESS) return -1;
        if (result != -1) {
            if (failedPage > 0) reason = QStringLiteral("Page %1 of %2").arg(failedPage).arg(pages);
            if (!why.isEmpty()) reason = reason.isEmpty() ? why : reason + QLatin1Char(' ') + why;
            return result;
        }
    }
    // The other pages are not given up for the one shown: a file whose pages cannot be read again, or that
    // lost the picture's page meanwhile, is kept as it is.
    QFile source;
    if (userfile::openForReading(source, path) != userfile::Opened::Ok) return IMG_ERR_OPEN;
    imaging::Decoded read = imaging::decode(source, QFileInfo(path).suffix(), 1, ALL_PAGES, 0);
    const int count = int(read.pages.size());
    if (read.error != 0) {
        if (read.failedPage > 0) reason = pageReason(read.failedPage);
        return read.error;
    }
    // Every page the file lists is written again, or none: a read that came back short would replace the
    // file with fewer pages.
    if (count != total || count < shownPage) {
        if (count < total) reason = pageReason(count + 1);
        return IMG_ERR_READ;
    }
    std::vector<ImagingPage> pages = std::move(read.pages);
    ImagingPage& shown = pages[static_cast<size_t>(shownPage - 1)];
    const int delay = shown.delayMs;
    shown = shownPicture;
    shown.delayMs = delay;
    // A TIFF keeps the compression it had.
    const int compression = imaging::tiffCompression(source);
    source.close();
    return imaging::encodeToFile(pages, format, 0, quality, true, path, compression);
}

// A conversion's pictures written as the bitmap's own save writes them, a TIFF of a TIFF in the compression
// of the source's page it starts from.
int saveConverted(ImagingBitmap& work, const QString& target, int format, int bits, int qfactor, bool multi,
                  const imaging::PhotoMetadata& metadata, const QString& source, int page) {
    const int compression = format == 3 ? imaging::tiffFileCompression(source, page) : 0;
    if (compression == 0) return work.Save(target, format, bits, qfactor, multi, metadata);
    if (work.PageCount() == 0) return IMG_ERR_INVALID_BITMAP;
    if (target.trimmed().isEmpty() || QFileInfo(target).isDir()) return IMG_ERR_INVALID_FILENAME;
    std::vector<ImagingPage> pages;
    if (multi) {
        const int shown = work.ActivePage();
        for (int i = 0; i < work.PageCount(); ++i) {
            work.setActivePage(i);
            pages.push_back(work.currentPage());
        }
        work.setActivePage(shown);
    } else {
        pages.push_back(work.currentPage());
    }
    return imaging::encodeToFile(pages, format, bits, qfactor, multi, target, compression, metadata);
}

// The message of a save that failed: the file, then why (the number and its text, and the page of the file
// at fault when one is).
QString saveFailureText(const QString& path, int number, const QString& reason) {
    QString description = imagingErrorText(number);
    if (description.isEmpty()) description = errorDescription(number);
    QString text = QStringLiteral("Error Saving File - ") + path + QLatin1Char('\n') + QString::number(number) +
                   QStringLiteral(" - ") + description;
    if (!reason.isEmpty()) text += QStringLiteral(" - ") + reason;
    return text;
}

enum class CopyResult { Copied, TargetExists, Failed };

// Copies a file to a new name without ever replacing a file there, by the program's one copy (a whole copy
// on the disk or none); `why` says why a copy failed.
CopyResult copyWithoutReplacing(const QString& from, const QString& to, QString& why) {
    try {
        files::copyFile(from, to, false);
        return CopyResult::Copied;
    } catch (const KvError& e) {
        if (e.number() == ERR_FILE_EXISTS) return CopyResult::TargetExists;
        why = QStringLiteral("Error - %1 - ").arg(e.number()) + e.description();
        return CopyResult::Failed;
    }
}

// The window and picture pointers are busy for the length of a scope.
class BusyPointers {
  public:
    explicit BusyPointers(std::function<void(bool)> set) : m_set(std::move(set)) { m_set(true); }
    ~BusyPointers() { m_set(false); }
    BusyPointers(const BusyPointers&) = delete;
    BusyPointers& operator=(const BusyPointers&) = delete;

  private:
    std::function<void(bool)> m_set;
};

} // namespace

void ChildFm1::injectConvertError(int number) {
    convertFault() = number;
}

// ------------------------------------------------------------------------------------------------ Save As

void ChildFm1::mnuFileSaveAs_Click() {
    SavePictureAs();
}

ChildFm1::SaveOutcome ChildFm1::SavePictureAs(SaveStart start) {
    Globals& g = G();
    MDIForm1& f = frame();
    // The option keeps the user's value, whatever this save makes of it.
    const int quality = options::saveQualityFactor(g.JPEG_QUALITY);

    QString folder;
    QString name;
    const bool address = isInternetAddress(CURFILE_NAME);
    if (address) {
        name = addressFileName(CURFILE_NAME);
        folder = currentFolder();
        FILE_EXT = browse::GetFileExt(name);
    } else {
        FILE_EXT = browse::GetFileExt(CURFILE_NAME);
        const qsizetype slash = CURFILE_NAME.lastIndexOf(QLatin1Char('/'));
        name = slash < 0 ? CURFILE_NAME : CURFILE_NAME.mid(slash + 1);
        folder = slash < 0 ? currentFolder() : CURFILE_NAME.left(slash);
        if (slash == 0) folder = QStringLiteral("/");
    }
    if (FILE_EXT.trimmed().isEmpty()) FILE_EXT = QStringLiteral("JPG");
    if (address && name.isEmpty()) name = QStringLiteral("Picture.") + FILE_EXT;
    if (f.LASTSAVE_FOLDER.trimmed().isEmpty()) f.LASTSAVE_FOLDER = folder;

    const int kind = fileExtIndex(FILE_EXT);
    const bool picture = kind < 0 || kind <= EXT_PICTURE_LAST;

    const bool ownFolder = start == SaveStart::OwnFile && !address &&
                           CURFILE_NAME.contains(QLatin1Char('/')) && QFileInfo(folder).isDir();

    CommonDialog1.DialogTitle =
        QStringLiteral("Enter New File Name for - ") + shownname::escaped(CURFILE_NAME);
    CommonDialog1.InitDir = ownFolder ? folder : f.LASTSAVE_FOLDER;
    CommonDialog1.FileName = name;
    CommonDialog1.DefaultExt = FILE_EXT;
    CommonDialog1.Filter = QStringLiteral("*.%1|*.%1").arg(FILE_EXT);
    CommonDialog1.FilterIndex = 1;
    // The copy road never replaces a file, so it asks no replace question.
    CommonDialog1.OverwritePrompt = picture;
    CommonDialog1.CreatePrompt = true;
    // Replacing a file of the same name in another folder is asked as such.
    CommonDialog1.OwnFile = !address && QFileInfo(CURFILE_NAME).isFile() ? CURFILE_NAME : QString();
    // So is replacing the file the picture came from after something else wrote it.
    CommonDialog1.ReadFile = address ? QString() : m_readFile;
    CommonDialog1.ReadStamp = m_readStamp;
    CommonDialog1.CancelError = true;
    try {
        CommonDialog1.ShowSave();
    } catch (...) {
        return SaveOutcome::Cancelled;
    }
    const QString chosen = CommonDialog1.FileName;
    if (chosen.trimmed().isEmpty()) return SaveOutcome::Cancelled;
    // The working folder follows the folder the user chose.
    if (const QString chosenFolder = folderOf(chosen); !chosenFolder.isEmpty())
        g.CURRENT_FOLDER = chosenFolder;

    BusyPointers busy(
        [this](bool on) { guarded([&] { Image1->setMousePointer(on ? POINTER_HOURGLASS : 0); }); });
    Kolvanex1* main = Kolvanex1::instance();

    if (picture) {
        if (chosen.contains(QLatin1Char('/'))) f.LASTSAVE_FOLDER = folderOf(chosen);
        if (!confirmTargetOfOtherWindow(chosen)) return SaveOutcome::Cancelled;
        // The chosen name's extension decides the format (any writable one, "GIF" and "JPEG" included);
        // the current file's only when it names none.
        const QString chosenExt = browse::GetFileExt(chosen);
        int format = imaging::formatForExtension(chosenExt);
        if (format == 0) format = GetImageFileFormat(chosenExt);
        if (format == 0) format = GetImageFileFormat(FILE_EXT);
        int result = IMG_ERR_GENERAL;
        QString reason;
        try {
            result = writePicture(chosen, format, quality, reason);
        } catch (const KvError& e) {
            result = e.number() != 0 ? e.number() : IMG_ERR_GENERAL;
        } catch (...) {
            result = IMG_ERR_GENERAL;
        }
        // Kept at the question: nothing written, nothing to say.
        if (result == IMG_ERR_DIALOG_CANCEL) return SaveOutcome::Cancelled;
        SaveOutcome outcome = SaveOutcome::Saved;
        if (result == IMG_SUCCESS) {
            CURFILE_NAME = chosen;
            m_readFile = chosen;
            m_readStamp = dialogs::FileStamp::of(chosen);
            guarded([&] { takeSavedName(chosen); });
            MODIFIED_FLG = false;
            // No snapshot holds the picture just written until the next edit takes one.
            m_fileSnapshot = 0;
        } else {
            MsgBox(saveFailureText(chosen, result, reason));
            outcome = SaveOutcome::Failed;
        }
        guarded([&] {
            if (main) main->RefreshExplorer();
        });
        return outcome;
    }

    if (chosen.trimmed() == CURFILE_NAME.trimmed() && QFileInfo::exists(CURFILE_NAME)) {
        MsgBox(QStringLiteral("Cannot Replace Same File if not a Picture - ") + chosen);
        return SaveOutcome::Failed;
    }
    QString why;
    switch (copyWithoutReplacing(CURFILE_NAME, chosen, why)) {
    case CopyResult::Copied:
        return SaveOutcome::Saved;
    case CopyResult::TargetExists:
        MsgBox(
            QStringLiteral("Error Copying File - %1\nA File with this Name already exists - %1").arg(chosen));
        return SaveOutcome::Failed;
    case CopyResult::Failed:
        break;
    }
    MsgBox(QStringLiteral("Error Copying File - ") + chosen + QLatin1Char('\n') + why);
    return SaveOutcome::Failed;
}

void ChildFm1::runFileWork(const QString& file, const std::function<void()>& work) {
    const QScopedValueRollback<bool> running(m_longWork, true);
    // A box names the save while it runs (it cannot stop: no Cancel); a close or Exit meanwhile is told
    // that it waits for the save's end: a file half written is never given up.
    runToItsEnd(QStringLiteral("Saving File - ") + file, this, [&work, hook = fileWorkHook()] {
        if (hook) hook();
        work();
    });
}

void ChildFm1::setFileWorkHook(std::function<void()> hook) {
    fileWorkHook() = std::move(hook);
}

bool ChildFm1::confirmFewerBits(const QString& path, int page, const imaging::Depth& written) const {
    if (!QFileInfo(path).isFile()) return true;
    const imaging::Depth held = imaging::fileDepth(path, page);
    if (!imaging::losesDeepSamples(held, written)) return true;
    const dialogs::DialogParentScope overPicture(window());
    return dialogs::askToReplace(dialogs::fewerBitsText(path, held.bits, written.bits), dialogs::Exclamation);
}

int ChildFm1::writePicture(const QString& path, int format, int quality, QString& reason) {
    ImagingBitmap& picture = Image1->bitmap();
    const imaging::FormatSpec* spec = imaging::formatSpec(format);
    const bool ownFile = m_filePage >= 1 && picture.PageCount() == 1 && spec && spec->multiPage &&
                         QFileInfo(path).isFile() && sameFile(path, CURFILE_NAME);
    // A file of 16 bits a sample is not written over with fewer unasked.
    if (!confirmFewerBits(path, ownFile ? m_filePage : 1, imaging::writtenDepth(picture.currentPage(), format, 0)))
        return IMG_ERR_DIALOG_CANCEL;
    if (ownFile) {
        const ImagingPage shown = picture.currentPage();
        const int shownPage = m_filePage;
        int result = -1;
        // A file of thousands of pages is read and written again while the window goes on painting.
        runFileWork(path, [&] {
            result = rewriteEveryPage(path, format, quality, shown, shownPage, m_photoMetadata, reason);
        });
        if (result >= 0) return result;
    }
    // A big picture's encoding (a PNG of tens of megapixels takes seconds on one core) runs while the window
    // goes on painting, and an animation goes on turning its frames: the work encodes the frame taken here,
    // never the window's picture. A photo keeps what the file it was opened from said of it (camera, date
    // taken, place, colour profile), whatever the window saved it as since.
    const ImagingPage shown = picture.currentPage();
    if (shown.image.isNull()) return IMG_ERR_INVALID_BITMAP;
    if (path.trimmed().isEmpty() || QFileInfo(path).isDir()) return IMG_ERR_INVALID_FILENAME;
    // A TIFF keeps the compression of the TIFF page the picture was read from (or last saved as).
    const int compression = format == 3 ? imaging::tiffFileCompression(m_readFile, m_filePage) : 0;
    int result = IMG_ERR_GENERAL;
    runFileWork(path, [&] {
        result = imaging::encodeToFile({shown}, format, 0, quality, false, path, compression, m_photoMetadata);
    });
    // The file now holds the picture alone.
    if (result == IMG_SUCCESS) m_filePage = 1;
    return result;
}

bool ChildFm1::confirmTargetOfOtherWindow(const QString& target) const {
    for (FrameChild* other : frame().childWindows()) {
        if (other == this) continue;
        QString shown = other->property("CURFILE_NAME").toString();
        if (shown.isEmpty())
            if (const auto* picture = qobject_cast<const ChildFm1*>(other)) shown = picture->filePath();
        if (!sameFile(shown, target)) continue;
        return dialogs::askToReplace(dialogs::wholePath(target) +
                                         QStringLiteral(" is open in another Window - Replace it?"),
                                     dialogs::Exclamation);
    }
    return true;
}

void ChildFm1::takeSavedName(const QString& path) {
    MDIForm1& f = frame();
    const QString caption = renameInWindowList(path);
    HOLD_CAPTION = caption;
    if (f.ActiveForm() != this) return;
    f.setWindowTitle(APP_CAPTION + QStringLiteral(" - ") + shownCaption());
    f.setStatusText(0, shownCaption());
    f.Label1[0]->setToolTip(shownCaption());
    updateStatusPanel();
}

// ------------------------------------------------------------------------------------------------ Convert

void ChildFm1::mnuFileConvert_Click() {
    ConvertPictureFile(CURFILE_NAME);
}

void ChildFm1::ConvertPictureFile(const QString& path) {
    Globals& g = G();
    MDIForm1& f = frame();
    Kolvanex1* main = Kolvanex1::instance();
    const int frameLeft = f.x();
    bool frameMoved = false;
    auto restoreFrame = [&] {
        if (!frameMoved) return;
        frameMoved = false;
        guarded([&] { f.move(frameLeft, f.y()); });
    };
    auto pointers = [this](bool busy) { setPointers(busy); };
    bool busy = false;
    auto endBusy = [&] {
        if (busy) pointers(false);
        busy = false;
    };
    try {
        // The frame stands aside while the two dialogs are open.
        f.move(twipsToPixels(10), f.y());
        frameMoved = true;

        const QString filter = PictureFilterList();
        LEADDlg1.InitialDir = main ? main->explorer->currentFolder() : QString();
        LEADDlg1.FileName = path;
        LEADDlg1.Filter = filter;
        LEADDlg1.FilterIndex = GetFilterIndex(QStringLiteral("*.") + browse::GetFileExt(path));
        // The title names the file the dialog offers, which its Open converts.
        LEADDlg1.DialogTitle = QStringLiteral("Convert From...") + shownname::escaped(path);
        LEADDlg1.PageNumber = 1;
        LEADDlg1.ShowOpenDlg(this);
        const QString source = LEADDlg1.FileName;
        if (!source.trimmed().isEmpty()) g.LOAD_PAGE = LEADDlg1.PageNumber;
        const qsizetype dot = source.lastIndexOf(QLatin1Char('.'));
        const QString base = dot < 0 ? source : source.left(dot);

        LEADDlg1.FileName = base;
        if (!g.LASTCONVERT_FOLDER.trimmed().isEmpty()) {
            // The last conversion's folder, with the source's name in it: a preset path's own folder
            // would otherwise win over the start folder.
            LEADDlg1.InitialDir = g.LASTCONVERT_FOLDER;
            LEADDlg1.FileName = QFileInfo(base).fileName();
        }
        LEADDlg1.Filter = filter;
        LEADDlg1.DialogTitle = QStringLiteral("Save File");
        LEADDlg1.OwnFile = source;
        LEADDlg1.ShowSaveDlg(this);
        const QString target = LEADDlg1.FileName; // given the format's extension when it has none
        restoreFrame();
        if (target.isEmpty()) return;

        pointers(true);
        busy = true;
        if (target.indexOf(QLatin1Char('/'), 1) > 0) g.LASTCONVERT_FOLDER = folderOf(target);
        const int format = LEADDlg1.SaveFormat;
        const int bits = LEADDlg1.SaveBits;
        const int qfactor = LEADDlg1.SaveQFactor;
        const bool multi = LEADDlg1.SaveMulti;

        if (confirmTargetOfOtherWindow(target)) {
            if (const int fault = std::exchange(convertFault(), 0)) throwImagingError(fault);
            // Reading and writing a big picture take seconds on one core: they run while the window goes on
            // painting. The picture is held by a bitmap of the work's own (not the window's work area), whose
            // memory goes with it at the end of the conversion.
            const int page = g.LOAD_PAGE;
            int saved = IMG_ERR_GENERAL;
            ImagingBitmap work;
            imaging::Depth written;
            runFileWork(target, [&] {
                work.Load(source, 0, page, ALL_PAGES);
                written = imaging::writtenDepth(work.currentPage(), format, bits);
            });
            // A target of 16 bits a sample is not written over with fewer unasked.
            if (confirmFewerBits(target, 1, written)) {
                // The photo's camera data goes with it (the first page's, where it is read from).
                const imaging::PhotoMetadata metadata =
                    page == 1 ? imaging::PhotoMetadata::read(source) : imaging::PhotoMetadata();
                runFileWork(target, [&] {
                    saved = saveConverted(work, target, format, bits, qfactor, multi, metadata, source, page);
                });
                if (saved != IMG_SUCCESS) throwImagingError(saved);
            }
        }
        endBusy();
        guarded([&] {
            if (main) main->RefreshExplorer();
        });
    } catch (const std::exception& e) {
        endBusy();
        restoreFrame();
        const auto* kvError = dynamic_cast<const KvError*>(&e);
        const int number = kvError ? kvError->number() : 0;
        if (number == IMG_ERR_DIALOG_CANCEL) return;
        if (number == IMG_ERR_LZW)
            MsgBox(QStringLiteral("GIF/TIFF - LZW Format not Supported"));
        else
            MsgBox(QStringLiteral("Error Occurred for File - ") + path +
                   QStringLiteral(" during Conversion"));
    }
}

// ------------------------------------------------------------------------- print, send, rename, delete

void ChildFm1::askToSaveBeforeHandingOn() {
    if (!MODIFIED_FLG) return;
    // The question stands over the picture's own window, wherever that is.
    const dialogs::DialogParentScope overPicture(window());
    const int answer = MsgBox(QStringLiteral("Do You want to Save Changes to the Picture - ") +
                                  shownCaption() + QStringLiteral("?"),
                              dialogs::YesNo);
    if (answer == dialogs::AnswerYes) SavePictureAs(SaveStart::OwnFile);
}

void ChildFm1::mnuFilePrint_Click() {
    askToSaveBeforeHandingOn();
    G().CURFILE_PATH = CURFILE_NAME;
    if (Kolvanex1* main = Kolvanex1::instance()) main->mnuFilePrint_Click();
    ShowMainWindow();
}

void ChildFm1::mnuFileSend_Click() {
    askToSaveBeforeHandingOn();
    G().SENDFILE_MODE = QStringLiteral("C");
    G().CURFILE_PATH = CURFILE_NAME;
    if (Kolvanex1* main = Kolvanex1::instance()) main->SendEMailBtn_Click();
}

void ChildFm1::mnuFileRename_Click() {
    // An internet picture has no file to rename.
    if (isInternetAddress(CURFILE_NAME)) return;
    G().CURFILE_PATH = CURFILE_NAME;
    if (Kolvanex1* main = Kolvanex1::instance()) main->ShowRenameFile();
}

void ChildFm1::mnuFileDelete_Click() {
    if (isInternetAddress(CURFILE_NAME)) return;
    Kolvanex1* main = Kolvanex1::instance();
    if (!main) return;
    guarded([&] { main->DeleteFile(CURFILE_NAME); });
    guarded([&] { main->RefreshExplorer(); });
}

void ChildFm1::ShowMainWindow() {
    Kolvanex1* main = Kolvanex1::instance();
    if (!main) return;
    guarded([&] {
        main->raise();
        main->activateWindow();
        main->setFocus(Qt::OtherFocusReason);
    });
}

void ChildFm1::CloseFrameWindow() {
    frame().close();
}

} // namespace kv
