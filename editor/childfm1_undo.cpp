// The picture window's edit protocol and undo: the bracket every picture change runs in, the snapshots
// it takes, the undo command and the window's undo folder.
#include "editor/childfm1.h"

#include "frame/mdiform1.h"
#include "platform/view/imageview.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include "platform/system/errors.h"

#include <QDir>
#include <QTimer>

#include <algorithm>
#include <new>
#include <optional>

namespace kv {

void ChildFm1::CreateUndoFolder() {
    guarded([&] { undo.create(G().PROGRAM_PATH, m_filePath, G().UNDOOFF_FLG); });
    m_fileSnapshot = 0;
}

void ChildFm1::ClearUndoNames() {
    undo.clearNames();
}

void ChildFm1::DeleteUndoFiles() {
    undo.cleanup();
}

void ChildFm1::SetSelectionKind(int kind) {
    SELECT_KIND = kind;
}

void ChildFm1::BeginImageEdit() {
    // An edit works on the frame shown: the animation ends there.
    StopAnimation();
    setCursor(Qt::WaitCursor);
    guarded([&] { Image4->setBitmap(Image1->Bitmap()); });
    m_editStartSize = QSize(Image1->bitmap().BitmapWidth(), Image1->bitmap().BitmapHeight());
    m_editStartBits = Image1->bitmap().BitmapBits();
    if (SAVEUNDO_FLG != 0) SaveUndoSnapshot();
    // The change is painted once, at EndImageEdit.
    guarded([&] { Image1->setAutoRepaint(false); });
}

void ChildFm1::EndImageEdit() {
    unsetCursor();
    guarded([&] { Image1->setAutoRepaint(true); });
    refreshLabelsIfChanged(m_editStartSize, m_editStartBits);
}

void ChildFm1::refreshLabelsIfChanged(const QSize& size, int bits) {
    const ImagingBitmap& b = Image1->bitmap();
    if (QSize(b.BitmapWidth(), b.BitmapHeight()) == size && b.BitmapBits() == bits) return;
    // The labels belong to the active picture: a window in the background leaves them alone.
    if (frame().ActiveForm() != this) return;
    guarded([&] { SetMDILabels(); });
}

void ChildFm1::SaveUndoSnapshot() {
    if (SAVEUNDO_FLG == 0) return;
    SAVEUNDO_FLG = 0;
    ImagingPage page;
    guarded([&] { page = Image1->bitmap().currentPage(); });
    // The newest step already holds this very picture (a marking's step before its crop or paste).
    if (undo.holdsNewest(page.image)) return;
    bool pushed = false;
    std::optional<UndoFileStack::Refusal> thrown;
    try {
        pushed = undo.push(page);
    } catch (const std::bad_alloc&) {
        thrown = UndoFileStack::Refusal::TooLarge;
    } catch (...) {
        thrown = UndoFileStack::Refusal::WriteFailed;
    }
    const UndoFileStack::Refusal refusal = thrown.value_or(undo.refusal());
    if (!pushed) {
        if (refusal != UndoFileStack::Refusal::NoPicture) undoStepNotKept(refusal, thrown ? 0 : undo.refusalCode());
        return;
    }
    m_undoGapSaid = false;
    if (undo.droppedForCount()) {
        // The numbers moved down by one with the files.
        if (m_fileSnapshot > 0) --m_fileSnapshot;
        sayOnce(m_undoCountSaid, undoStepsCountText());
    }
    if (undo.droppedOldest()) sayOnce(m_undoDropSaid, undoStepsDroppedText());
    // An unchanged picture is the file's; another picture written under that number replaces it.
    if (!MODIFIED_FLG)
        m_fileSnapshot = undo.UNDO_COUNT;
    else if (m_fileSnapshot == undo.UNDO_COUNT)
        m_fileSnapshot = 0;
}

void ChildFm1::sayOnce(bool& said, const QString& text) {
    if (said) return;
    said = true;
    // Said after the command: the box must not come between the snapshot and the change.
    QTimer::singleShot(0, this, [this, text] {
        if (!isUnloaded()) MsgBox(text);
    });
}

void ChildFm1::undoStepNotKept(UndoFileStack::Refusal refusal, int code) {
    // Older steps are no undo of this change: offered after it, one Undo would take back several edits.
    undo.cutHistory();
    m_fileSnapshot = 0;
    QString folder = undo.UNDO_FOLDER;
    if (folder.isEmpty()) folder = G().PROGRAM_PATH + QStringLiteral("/Temp");
    int number = ERR_PATH_FILE_ACCESS;
    QString detail;
    switch (refusal) {
    case UndoFileStack::Refusal::NoFolder:
        number = ERR_PATH_NOT_FOUND;
        break;
    case UndoFileStack::Refusal::TooLarge:
        number = ERR_OUT_OF_MEMORY;
        break;
    case UndoFileStack::Refusal::DiskRoom:
        number = ERR_DISK_FULL;
        detail = QStringLiteral("less than %1 MB would be left free")
                     .arg(UndoFileStack::limits().minFreeBytes / (qint64(1) << 20));
        break;
    default:
        number = numberForErrno(code);
        break;
    }
    // Said once until a step is kept again: the words say that the later changes are not kept either.
    sayOnce(m_undoGapSaid, undoStepNotKeptText(number, detail, QDir::toNativeSeparators(folder)));
}

QString ChildFm1::undoStepNotKeptText(int number, const QString& detail, const QString& folder) {
    QString cause = QStringLiteral("Error - %1 - ").arg(number) + errorDescription(number);
    if (!detail.isEmpty()) cause += QStringLiteral(" - ") + detail;
    return QStringLiteral("No Undo step could be kept for this change - ") + cause + QStringLiteral(" - ") +
           folder +
           QStringLiteral("\nUndo cannot go back past this change, nor past later ones until a step can be kept "
                          "again");
}

QString ChildFm1::undoStepsDroppedText() {
    return QStringLiteral("The oldest Undo steps of this Picture were dropped to stay within memory");
}

QString ChildFm1::undoStepsCountText() {
    return QStringLiteral("The oldest Undo steps of this Picture are dropped to stay within %1 steps")
        .arg(std::min(UndoFileStack::limits().maxSnapshots, UndoFileStack::MAX_SNAPSHOTS));
}

void ChildFm1::mnuEditUndo_Click() {
    if (undo.UNDO_COUNT <= 0) undo.UNDO_COUNT = 1;
    if (undo.UNDO_NAMES.value(undo.UNDO_COUNT).trimmed().isEmpty()) return;
    if (caption().startsWith(QLatin1String("http"), Qt::CaseInsensitive)) return;
    ImagingPage page;
    if (!undo.read(undo.UNDO_COUNT, page)) return;
    const QSize sizeBefore(Image1->bitmap().BitmapWidth(), Image1->bitmap().BitmapHeight());
    const int bitsBefore = Image1->bitmap().BitmapBits();
    guarded([&] {
        Image4->bitmap().setPage(page);
        Image1->setBitmap(Image4->Bitmap());
        Image1->ForceRepaint();
    });
    // The picture shown differs from its file unless it is the snapshot taken of the file's picture.
    MODIFIED_FLG = undo.UNDO_COUNT != m_fileSnapshot;
    guarded([&] { Image2->setBitmap(0); });
    undo.UNDO_COUNT = std::max(0, undo.UNDO_COUNT - 1);
    refreshLabelsIfChanged(sizeBefore, bitsBefore);
}

} // namespace kv
