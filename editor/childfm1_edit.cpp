// The picture window's copy, crop and paste through the clipboard, and the editing tips.
#include "editor/childfm1.h"

#include "platform/dialogs/replacequestion.h"
#include "platform/system/errors.h"
#include "platform/imaging/imageregion.h"
#include "platform/view/imageview.h"
#include "core/globals.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"

#include <new>

namespace kv {

void ChildFm1::mnuEditCopy_Click() {
    if (SELECT_KIND == 1 && Image1->HasRgn()) {
        // The floater stays hidden until the next lift or drop replaces or frees it.
        Image1->FloaterFromRgn();
        Image3->bitmap().setPage(Image1->floaterPage());
        Image3->bitmap().Copy();
        G().PASTEPOINT_FLG = true;
        Image1->setMousePointer(POINTER_CROSS);
        return;
    }
    MsgBox(QStringLiteral("Please Select Area to Copy using Select Image Area - Rectangle"));
}

void ChildFm1::mnuEditCopyPict_Click() {
    {
        ImageEdit edit(*this);
        Image1->bitmap().Copy();
    }
    G().PASTEPOINT_FLG = false;
    Image1->setMousePointer(POINTER_DEFAULT);
    unsetCursor();
}

void ChildFm1::mnuEditCrop_Click() {
    if (!Image1->HasRgn()) {
        MsgBox(QStringLiteral("Please Use Edit Option-Select Image Area to Select Area to Crop"));
        return;
    }
    // The pixels inside the region's box as they are now, whatever the backup holds.
    ImagingPage page;
    guarded([&] { page = copyRect(Image1->bitmap().currentPage(), Image1->region().bounds()); });
    guarded([&] {
        if (Image1->bitmap().IsGrayscale()) page = greyAtDepth(page, page.bits);
    });
    guarded([&] {
        if (page.image.isNull()) return;
        takeRegionStep();
        Image1->FreeFloater();
        Image1->FreeRgn();
        Image1->setRgnFrame(false);
        Image1->bitmap().setPage(page);
        MODIFIED_FLG = true;
    });
    guarded([&] { Image2->setBitmap(0); });
    guarded([&] { SetMDILabels(); });
}

void ChildFm1::mnuEditPaste_Click() {
    Globals& g = G();
    try {
        if (!g.PASTEPOINT_FLG) {
            // Asked as every replace question is: Return, Escape and the close button keep the picture.
            if (MsgBox(QStringLiteral("You are about to Replace the Entire Picture."), dialogs::REPLACE_QUESTION) !=
                dialogs::AnswerYes)
                return;
            // The replaced picture is an undo step of its own.
            if (!g.UNDOOFF_FLG) SAVEUNDO_FLG = -1;
            {
                ImageEdit edit(*this);
                Image1->bitmap().Paste();
                MODIFIED_FLG = true;
            }
            guarded([&] {
                Image1->FreeFloater();
                Image1->FreeRgn();
                Image1->setRgnFrame(false);
            });
            guarded([&] { Image2->setBitmap(0); });
            guarded([&] { SetMDILabels(); });
            return;
        }
        if (!Image1->HasRgn()) return;
        Image3->bitmap().Paste();
        // The picture point under the last mouse point; outside the region's box, its top-left corner.
        QPoint at = picturePointAt(LASTMOUSE_X, LASTMOUSE_Y);
        const QRect box = Image1->region().bounds();
        if (at.x() < box.left() || at.x() > box.left() + box.width() || at.y() < box.top() ||
            at.y() > box.top() + box.height())
            at = box.topLeft();
        takeRegionStep();
        Image1->Combine(QRect(at, Image3->bitmap().image().size()), Image3->bitmap().image(), QPoint(0, 0));
        MODIFIED_FLG = true;
    } catch (const KvError& e) {
        if (e.number() == IMG_ERR_INVALID_PARAMETER)
            MsgBox(QStringLiteral("Cannot Copy Images between Unequal Formats"));
        else
            MsgBox(QStringLiteral("Error: %1 - %2").arg(e.number()).arg(e.description()));
    } catch (const std::bad_alloc&) {
        MsgBox(
            QStringLiteral("Error: %1 - %2").arg(ERR_OUT_OF_MEMORY).arg(errorDescription(ERR_OUT_OF_MEMORY)));
    }
}

void ChildFm1::takeRegionStep() {
    // The marking's step holds the picture before the first change inside it; a later change (another
    // paste, a crop after another command) has a step of its own, so one Undo takes back one change.
    if (G().UNDOOFF_FLG) return;
    SAVEUNDO_FLG = -1;
    guarded([&] { SaveUndoSnapshot(); });
}

void ChildFm1::mnuEditQuikTips_Click() {
    G().TIPTOPIC_CODE = QStringLiteral("EC");
    if (Kolvanex1* main = Kolvanex1::instance()) main->ShowStartTips();
}

} // namespace kv
