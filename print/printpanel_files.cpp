// The print tab's layout files in PrintFiles: the file dialog, saving and opening a page.
#include "print/printpanel.h"
#include "print/printpanel_parts.h"

#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/system/errors.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"
#include "core/sharedfile.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>

namespace kv {

using namespace printpanelparts;

// ---------------------------------------------------------------------------------------------------
// Print layout files

QString PrintPanel::printFilesFolder() const { return QDir(G().PROGRAM_PATH).filePath(QStringLiteral("PrintFiles")); }

void PrintPanel::printFileFailure(const KvError& e, const QString& path) {
    MsgBox(e.colonText() + QStringLiteral(" - ") + path);
}

bool PrintPanel::ChoosePrintFile() {
    try {
        dialogs::CommonDialog dialog;
        const bool open = PRTFILE_MODE == QLatin1String("O");
        // Only the name is used, always in the print-files folder: the title says which folder that is.
        dialog.DialogTitle =
            (open ? QStringLiteral("Open Print File from ") : QStringLiteral("Save Print File in ")) +
            printFilesFolder();
        dialog.DefaultExt = QStringLiteral("PRT");
        dialog.Filter = QStringLiteral("Print File (*.PRT)| *.PRT");
        dialog.FileName = PRTFILE_NAME;
        dialog.InitDir = printFilesFolder();
        dialog.FileMustExist = open;
        // The dialog's own question would be about the file it shows, which is not the one written when
        // the user browsed elsewhere: the file really replaced is asked about below.
        dialog.OverwritePrompt = false;
        dialog.CancelError = true;
        // The layout is never written over a picture it lists: the dialog comes back for another name.
        QStringList listed;
        for (int i = 0; i < List3->count() && i < MAX_PICTURES; ++i)
            listed << PRT_PATH[static_cast<size_t>(i)];
        QString chosen, name, target;
        do {
            if (open)
                dialog.ShowOpen();
            else
                dialog.ShowSave();
            chosen = dialog.FileName.trimmed();
            if (chosen.isEmpty()) return false;
            name = QFileInfo(chosen).fileName();
            try {
                target = printfile::pathInFolder(printFilesFolder(), name.isEmpty() ? chosen : name);
            } catch (const KvError& e) {
                printFileFailure(e, chosen);
                return false;
            }
        } while (!open && dialogs::refusedAsRunInput(target, listed, QStringLiteral("the Print File")));
        if (!open) {
            const QFileInfo existing(target);
            // The file read here and changed since by another copy says so in the question.
            const bool changed = !m_layoutFile.isEmpty() && target == m_layoutFile &&
                                 !sharedfile::unchangedSince(target, m_layoutStamp);
            if ((existing.exists() || existing.isSymLink()) &&
                !dialogs::askToReplace(changed ? dialogs::replacePromptText(target, {}, true)
                                               : dialogs::replaceFileText(target)))
                return false;
        }
        PRTFILE_NAME = name;
        return true;
    } catch (...) {
        return false;
    }
}

void PrintPanel::SavePrintFile(const QString& name) {
    QString path = name;
    try {
        path = printfile::pathInFolder(printFilesFolder(), name);
        QDir().mkpath(printFilesFolder());
        printfile::Layout layout;
        const QFont tf = Text1[7]->font();
        layout.titleSize = tf.pointSizeF();
        layout.titleColor = fromQColor(style::textColor(Text1[7]));
        layout.title = Text1[7]->text();
        layout.titleFont = tf.family();
        layout.titleBold = tf.bold();
        layout.titleItalic = tf.italic();
        for (int i = 0; i < List3->count() && i < MAX_PICTURES; ++i) {
            const auto k = static_cast<size_t>(i);
            printfile::Picture p;
            p.left = PRT_LEFT[k];
            p.top = PRT_TOP[k];
            p.width = PRT_WIDTH[k];
            p.height = PRT_HEIGHT[k];
            p.labelSize = PRT_LABELSIZE[k];
            p.labelColor = PRT_LABELCOLOR[k];
            p.labelLeft = PRT_LABELLEFT[k];
            p.labelTop = PRT_LABELTOP[k];
            p.path = PRT_PATH[k];
            p.label = PRT_LABEL[k];
            p.labelFont = PRT_LABELFONT[k];
            p.labelBold = PRT_LABELBOLD[k];
            p.labelItalic = PRT_LABELITALIC[k];
            layout.pictures.push_back(p);
        }
        printfile::write(path, layout);
        m_layoutFile = path;
        m_layoutStamp = dialogs::FileStamp::of(path);
        keepPage();
    } catch (const KvError& e) {
        printFileFailure(e, path);
    }
}

bool PrintPanel::LoadPrintFile(const QString& name, printfile::Layout& layout) {
    QString path = name;
    try {
        path = printfile::pathInFolder(printFilesFolder(), name);
        const dialogs::FileStamp stamp = dialogs::FileStamp::of(path);
        layout = printfile::read(path);
        m_layoutFile = path;
        m_layoutStamp = stamp;
        return true;
    } catch (const KvError& e) {
        printFileFailure(e, path);
        return false;
    }
}

void PrintPanel::applyPrintLayout(const printfile::Layout& layout) {
    {
        Raised quiet(suppressEvents());
        for (size_t i = 0; i < layout.pictures.size() && i < MAX_PICTURES; ++i) {
            const printfile::Picture& p = layout.pictures[i];
            PRT_LEFT[i] = p.left;
            PRT_TOP[i] = p.top;
            PRT_WIDTH[i] = p.width;
            PRT_HEIGHT[i] = p.height;
            PRT_LABELSIZE[i] = p.labelSize;
            PRT_LABELCOLOR[i] = p.labelColor;
            PRT_LABELLEFT[i] = p.labelLeft;
            PRT_LABELTOP[i] = p.labelTop;
            PRT_PATH[i] = p.path;
            PRT_LABEL[i] = p.label;
            PRT_LABELFONT[i] = p.labelFont;
            PRT_LABELBOLD[i] = p.labelBold;
            PRT_LABELITALIC[i] = p.labelItalic;
            List3->addItem(p.path);
        }
    }
    Text1[7]->setText(layout.title);
    QFont f = Text1[7]->font();
    if (!layout.titleFont.isEmpty()) f.setFamily(layout.titleFont);
    if (layout.titleSize > 0) f.setPointSizeF(layout.titleSize);
    f.setBold(layout.titleBold);
    f.setItalic(layout.titleItalic);
    Text1[7]->setFont(f);
    style::setTextColor(Text1[7], layout.titleColor);
    Label4[12]->setText(layout.title);
}

void PrintPanel::PrtOpenBtn_Click() {
    PRTFILE_MODE = QStringLiteral("O");
    const QString before = PRTFILE_NAME;
    const QString beforeFile = m_layoutFile;
    const dialogs::FileStamp beforeStamp = m_layoutStamp;
    if (!ChoosePrintFile()) return;
    printfile::Layout layout;
    // The page stays as it was, its file too, for a file refused and for changes the user keeps: a file
    // not opened is never the one a save offers.
    if (!LoadPrintFile(PRTFILE_NAME, layout) || !mayLosePage()) {
        PRTFILE_NAME = before;
        m_layoutFile = beforeFile;
        m_layoutStamp = beforeStamp;
        return;
    }
    InitPrintArrays();
    applyPrintLayout(layout);
    // Each entry remembers its place in the file, so the entries the pass removes stay removed below.
    for (int i = 0; i < List3->count(); ++i) List3->item(i)->setData(Qt::UserRole, i);
    InitPrint();
    printfile::Layout kept = layout;
    kept.pictures.clear();
    for (int i = 0; i < List3->count(); ++i) {
        bool ok = false;
        const int at = List3->item(i)->data(Qt::UserRole).toInt(&ok);
        if (ok && at >= 0 && static_cast<size_t>(at) < layout.pictures.size())
            kept.pictures.push_back(layout.pictures[static_cast<size_t>(at)]);
    }
    // The stored places, sizes and labels replace the computed ones.
    {
        Raised quiet(suppressEvents());
        List3->clear();
    }
    applyPrintLayout(kept);
    for (int i = 0; i < List3->count(); ++i) LoadPrintPictureSettings(i);
    if (List3->count() > 0) {
        PRTCUR_INDEX = 0;
        SelectPrintPicture(0);
        setCurrentRowQuietly(0);
    }
    keepPage();
}

void PrintPanel::PrintSaveBtn_Click() {
    PRTFILE_MODE = QStringLiteral("S");
    StorePrintPictureSettings(PRTCUR_INDEX);
    if (ChoosePrintFile()) SavePrintFile(PRTFILE_NAME);
}

} // namespace kv
