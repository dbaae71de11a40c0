// The picture window's edit protocol and undo: the bracket every picture change runs in, the snapshots
// it takes, the undo command and the window's undo folder.
#include "editor/childfm1.h"

#include "frame/mdiform1.h"
#include "platform/view/imageview.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include <QTimer>

#include <algorithm>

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
    const int cap = std::min(UndoFileStack::limits().maxSnapshots, UndoFileStack::MAX_SNAPSHOTS);
    if (undo.UNDO_COUNT >= cap) return; // the stack is full; the request stays
    SAVEUNDO_FLG = 0;
    // A snapshot that cannot be written changes neither the count nor the names.
    bool pushed = false;
    guarded([&] { pushed = undo.push(Image1->bitmap().currentPage()); });
    if (!pushed) return;
    if (undo.droppedOldest() && !m_undoDropSaid) {
        // Said once per window, after the command: the box must not come between the snapshot and the change.
        m_undoDropSaid = true;
        QTimer::singleShot(0, this, [this] {
            if (!isUnloaded()) MsgBox(undoStepsDroppedText());
        });
    }
    // An unchanged picture is the file's; another picture written under that number replaces it.
    if (!MODIFIED_FLG)
        m_fileSnapshot = undo.UNDO_COUNT;
    else if (m_fileSnapshot == undo.UNDO_COUNT)
        m_fileSnapshot = 0;
}

QString ChildFm1::undoStepsDroppedText() {
    return QStringLiteral("The oldest Undo steps of this Picture were dropped to stay within memory");
}

void ChildFm1::mnuEditUndo_Click() {
    if (undo.UNDO_COUNT <= 0) undo.UNDO_COUNT = 1;
    if (undo.UNDO_NAMES.value(undo.UNDO_COUNT).trimmed().isEmpty()) return;
    if (windowTitle().startsWith(QLatin1String("http"), Qt::CaseInsensitive)) return;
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
