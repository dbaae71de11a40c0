// The picture window's Image commands: flip, reverse, the quarter turns, rotate by an angle, shear and
// resize, each on the whole picture or, with a marked region, on the region as a floating copy turned in
// Image3 and pasted back around the same centre; and the underlay of this picture under another window's.
#include "editor/childfm1.h"
#include "editor/picturework.h"

#include "editing/listform1.h"
#include "editing/newsize1.h"
#include "frame/mdiform1.h"
#include "frame/windowlist.h"
#include "platform/files/shownname.h"
#include "platform/system/errors.h"
#include "platform/imaging/imageregion.h"
#include "platform/view/imageview.h"
#include "platform/dialogs/workwait.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include <QPointer>
#include <QScopedValueRollback>

#include <optional>

namespace kv {

using ops::GeometryOp;

namespace {

constexpr VbColor WHITE = 0x00FFFFFF;

QString g_commandName;

std::function<void()>& transformHook() {
    static std::function<void()> hook;
    return hook;
}

// The command's name a transform's wait box shows.
QString geometryName(const GeometryOp& op) {
    switch (op.kind) {
    case ops::GeometryKind::Flip:
        return QStringLiteral("Flip");
    case ops::GeometryKind::Reverse:
        return QStringLiteral("Reverse");
    case ops::GeometryKind::Rotate:
        return QStringLiteral("Rotate");
    case ops::GeometryKind::Shear:
        return QStringLiteral("Shear");
    default:
        return op.resample ? QStringLiteral("Resample") : QStringLiteral("Resize");
    }
}

} // namespace

// ------------------------------------------------------------------------------------- fixed transforms

void ChildFm1::fixedTransform(const GeometryOp& op, bool snap) {
    try {
        if (Image1->HasRgn()) {
            transformSelection(op);
            return;
        }
        // A window still waiting for its picture has nothing to turn.
        if (!Image1->bitmap().hasBitmap()) return;
        // A failed or cancelled transform leaves the picture as it was.
        transformWholePicture(op);
        if (snap) ViewSnap();
    } catch (...) {
        // These commands end silently on a failure.
    }
}

void ChildFm1::mnuImageFlip_Click() {
    fixedTransform(GeometryOp::flip(), false);
}

void ChildFm1::mnuImageReverse_Click() {
    fixedTransform(GeometryOp::reverse(), false);
}

void ChildFm1::mnuImageRotate90_Click() {
    fixedTransform(GeometryOp::rotate(9000, true, WHITE), true);
}

void ChildFm1::mnuImageRotate180_Click() {
    fixedTransform(GeometryOp::rotate(18000, true, WHITE), true);
}

void ChildFm1::mnuImageRotate270_Click() {
    fixedTransform(GeometryOp::rotate(27000, true, WHITE), true);
}

void runPictureWork(QWidget& window, bool& longWork, const std::function<void()>& work) {
    // One at a time: nothing that runs while the window waits may start another.
    if (longWork) throwImagingError(IMG_ERR_GENERAL);
    const QScopedValueRollback<bool> running(longWork, true);
    window.setCursor(Qt::WaitCursor);
    const struct CursorBack {
        QWidget& w;
        ~CursorBack() { w.unsetCursor(); }
    } back{window};
    const bool ended = runCancellable(QStringLiteral("Processing Picture - ") + CommandName::current(), &window,
                                      [&, hook = transformHook()] {
                                          if (hook) hook();
                                          work();
                                      });
    if (!ended) throw KvError(ERR_DIALOG_CANCEL, QStringLiteral("Cancelled"));
}

CommandName::CommandName(const QString& name) : m_previous(g_commandName) {
    g_commandName = name;
}

CommandName::~CommandName() {
    g_commandName = m_previous;
}

QString CommandName::current() {
    return g_commandName;
}

void ChildFm1::transformWholePicture(const GeometryOp& op) {
    ImagingBitmap& bitmap = Image1->bitmap();
    if (!bitmap.hasBitmap()) throwImagingError(IMG_ERR_INVALID_BITMAP);
    // The work turns the frame shown; the picture, its undo steps and its changed state stay as they were
    // until a complete result is there (a failure or a Cancel leaves them so).
    StopAnimation();
    const ImagingPage page = bitmap.currentPage();
    ImagingPage result;
    {
        const CommandName name(geometryName(op));
        runPictureWork(*this, m_longWork, [&] { result = ops::transformPage(page, op); });
    }
    // The work read a picture: no result is memory it could not have.
    if (result.image.isNull()) throw KvError(ERR_OUT_OF_MEMORY);
    if (!G().UNDOOFF_FLG) SAVEUNDO_FLG = -1;
    ImageEdit edit(*this);
    bitmap.setPage(std::move(result));
    MODIFIED_FLG = true;
}

void ChildFm1::setTransformHook(std::function<void()> hook) {
    transformHook() = std::move(hook);
}

// ------------------------------------------------------------------------------- rotate and shear

void ChildFm1::reportImageError(const KvError& error) {
    const QString text = error.source() + QLatin1Char(' ') + QString::number(error.number()) + QLatin1Char('\r') +
                         error.description();
    MsgBox(text, dialogs::OKOnly, dialogs::DEFAULT_TITLE);
}

void ChildFm1::angleTransform(bool rotate) {
    try {
        if (!Image1->bitmap().hasBitmap()) throwImagingError(IMG_ERR_INVALID_BITMAP);
        LEADDlg1.Angle = 0;
        if (Image1->HasRgn()) {
            // The region forms give the dialog neither colours nor a fill.
            LEADDlg1.Bitmap = 0;
            if (rotate) {
                LEADDlg1.ShowRotateDlg(this, false);
                RotateSelection(LEADDlg1.Angle, LEADDlg1.YesNo);
            } else {
                LEADDlg1.ShowShearDlg(this, false);
                ShearSelection(static_cast<qint16>(LEADDlg1.Angle), LEADDlg1.YesNo);
            }
            return;
        }
        // The dialog holds the picture only while it is open.
        LEADDlg1.Bitmap = Image1->Bitmap();
        if (rotate) {
            LEADDlg1.BackColor = G().SELWINBACK_COLOR;
            LEADDlg1.TextColor = G().SELWINTEXT_COLOR;
            LEADDlg1.ShowRotateDlg(this, true);
        } else {
            LEADDlg1.FillColor = WHITE;
            LEADDlg1.ShowShearDlg(this, true);
        }
        LEADDlg1.Bitmap = 0;
        const GeometryOp op = rotate ? GeometryOp::rotate(LEADDlg1.Angle, LEADDlg1.YesNo, LEADDlg1.FillColor)
                                     : GeometryOp::shear(static_cast<qint16>(LEADDlg1.Angle), LEADDlg1.YesNo,
                                                         LEADDlg1.FillColor);
        transformWholePicture(op);
        ViewNormal();
        ViewSnap();
    } catch (const KvError& e) {
        LEADDlg1.Bitmap = 0;
        guarded([&] { Image1->setAutoRepaint(true); });
        if (e.number() == IMG_ERR_DIALOG_CANCEL || e.number() == ERR_DIALOG_CANCEL) return;
        reportImageError(e);
    } catch (const std::bad_alloc&) {
        LEADDlg1.Bitmap = 0;
        guarded([&] { Image1->setAutoRepaint(true); });
        reportImageError(KvError(IMG_ERR_NO_MEMORY, imagingErrorText(IMG_ERR_NO_MEMORY)));
    }
}

void ChildFm1::mnuImageRotateAngle_Click() {
    angleTransform(true);
}

void ChildFm1::mnuImageShear_Click() {
    angleTransform(false);
}

// ------------------------------------------------------------------------------------------ resize

void ChildFm1::mnuImageResize_Click() {
    const bool region = Image1->HasRgn();
    // Without a picture, or with a reference width of 0, there is no size to start from.
    if (!Image1->bitmap().hasBitmap()) return;
    if ((region ? Image1->RgnWidth() : Image1->BitmapWidth()) <= 0) return;
    bool ok = false, resample = false;
    int width = 0, height = 0;
    {
        // Loaded for this use and unloaded at the end of the block, whatever happens.
        NewSize1 dialog(this);
        int formType = region ? NewSize1::FORM_REGION : NewSize1::FORM_PICTURE;
        dialog.InitTheForm(formType);
        dialog.showModal();
        dialog.GetResults(ok, width, height, resample);
    }
    if (!ok) return;
    if (region) {
        try {
            ResizeSelection(width, height, resample);
        } catch (...) {
        }
        return;
    }
    // A result the layer could not hold is refused before any snapshot, with rotate's and shear's report.
    const int bits = resample ? 32 : Image1->bitmap().image().depth();
    if (!ops::fitsBudget(QSize(width, height), bits)) {
        reportImageError(KvError(IMG_ERR_NO_MEMORY, imagingErrorText(IMG_ERR_NO_MEMORY), QStringLiteral("Kolvanex Imaging")));
        return;
    }
    // A resize that fails or is cancelled leaves the picture as it was and unchanged in the window's eyes.
    bool resized = false;
    guarded([&] {
        transformWholePicture(GeometryOp::resize(width, height, resample));
        resized = true;
    });
    if (!resized) return;
    guarded([&] { ViewNormal(); });
    guarded([&] { ViewSnap(); });
    guarded([&] { SetMDILabels(); });
}

// ------------------------------------------------------------------------------- region transforms

void ChildFm1::FlipSelection() {
    transformSelection(GeometryOp::flip());
}

void ChildFm1::ReverseSelection() {
    transformSelection(GeometryOp::reverse());
}

void ChildFm1::RotateSelection(qint32 angle, bool resize) {
    transformSelection(GeometryOp::rotate(angle, resize, 0));
}

void ChildFm1::ShearSelection(qint16 angle, bool horizontal) {
    transformSelection(GeometryOp::shear(angle, horizontal, 0));
}

void ChildFm1::ResizeSelection(int width, int height, bool resample) {
    transformSelection(GeometryOp::resize(width, height, resample));
}

void ChildFm1::transformSelection(const GeometryOp& op) {
    if (!Image1->HasRgn() || Image1->RgnWidth() <= 0 || Image1->RgnHeight() <= 0) return;
    // What a failure part-way puts back.
    const ImagingPage pictureBefore = Image1->bitmap().currentPage();
    const ImageRegion regionBefore = Image1->region();
    const ImagingPage backupBefore = Image2->bitmap().currentPage();
    const bool frameBefore = Image1->RgnFrameShown();
    // The step of this change: the marking's when nothing changed since it, else one of its own.
    takeRegionStep();
    // The backups below take no step of their own.
    const int selUndoBefore = SELUNDO_FLG;
    SELUNDO_FLG = -1;
    try {
        // 1, 2: the floating copy of the region (pixels and outline), never drawn here.
        Image1->setFloaterVisible(false);
        Image1->FloaterFromRgn();
        // 3: what lay under the region before its last paste goes back.
        RestoreSelectionArea();
        // 4: the copy into the scratch picture; the floater is dropped.
        Image3->bitmap().setPage(Image1->floaterPage());
        const QImage outline = Image1->FloaterOutline().mask();
        Image1->FreeFloater();
        // 5: the copy and its outline transformed together, off the window thread; a Cancel puts
        // everything back as a failure does, silently.
        const ImagingPage copy = Image3->bitmap().currentPage();
        ImagingPage turned;
        QImage newOutline;
        {
            const CommandName name(geometryName(op));
            runPictureWork(*this, m_longWork, [&] {
                turned = ops::transformPage(copy, op);
                newOutline = ops::transformMask(outline, op);
            });
        }
        if (turned.image.isNull()) throw KvError(ERR_OUT_OF_MEMORY);
        Image3->bitmap().setPage(std::move(turned));
        // 6, 7: the new outline around the old region's centre, at a whole pixel.
        Image1->setRgnFrame(false);
        const QRect old = regionBefore.bounds();
        const double cx = old.left() + old.width() / 2.0;
        const double cy = old.top() + old.height() / 2.0;
        const int w3 = Image3->BitmapWidth(), h3 = Image3->BitmapHeight();
        const QPoint at(static_cast<int>(roundHalfEven(cx - w3 / 2.0)),
                        static_cast<int>(roundHalfEven(cy - h3 / 2.0)));
        Image1->SetRgn(ImageRegion::fromMask(newOutline, at));
        // 8: the backup of what lies under the new region.
        SaveSelectionArea();
        // 9: the turned copy pasted; only pixels inside the new region (and the picture) change.
        if (Image1->HasRgn()) Image1->Combine(QRect(at, QSize(w3, h3)), Image3->bitmap().image(), QPoint(0, 0));
        // 10, 11: the new region's part of the window repainted, its frame shown again.
        guarded([&] {
            const QRectF r = Image1->PictureToControl(QRectF(Image1->region().bounds()));
            Image1->RepaintRect(r.left(), r.top(), r.width(), r.height());
        });
        Image1->setRgnFrame(Image1->HasRgn());
        // 12, 13.
        MODIFIED_FLG = true;
        Image3->setBitmap(0);
        SELUNDO_FLG = selUndoBefore;
    } catch (...) {
        // Picture, region, backup and frame as they were.
        guarded([&] { Image1->FreeFloater(); });
        guarded([&] { Image1->bitmap().setPage(pictureBefore); });
        guarded([&] {
            if (regionBefore.present())
                Image1->SetRgn(regionBefore);
            else
                Image1->FreeRgn();
        });
        guarded([&] { Image2->bitmap().setPage(backupBefore); });
        guarded([&] { Image1->setRgnFrame(frameBefore); });
        guarded([&] { Image3->setBitmap(0); });
        SELUNDO_FLG = selUndoBefore;
        throw;
    }
}

// ---------------------------------------------------------------------------------------------- underlay

void ChildFm1::mnuImageEffectsUnderlay_Click() {
    MDIForm1& f = frame();
    // Only picture windows are offered, in window-list order, each title one entry whatever it holds.
    QList<QPointer<ChildFm1>> windows;
    QStringList titles;
    const ChildWindowLists& lists = childWindowLists();
    for (int i = 0; i < f.NUM_CHILDWINDOWS && i < lists.CHILDWIN_HANDLES.size(); ++i) {
        auto* child = qobject_cast<ChildFm1*>(f.childByHandle(lists.CHILDWIN_HANDLES[i]));
        if (!child) continue;
        windows << child;
        titles << shownname::escaped(lists.CHILDWIN_CAPTIONS.value(i, child->caption()));
    }
    int chosen = 0;
    int mode = ops::UNDERLAY_TILE;
    {
        ListForm1 list(this);
        list.InitTheForm(QStringLiteral("Underlay Image"), titles);
        list.showModal();
        if (!list.UserResult()) return;
        chosen = list.GetAmount();
    }
    {
        ListForm1 list(this);
        // Captions a user reads; the position picks the mode (first tile, second stretch).
        list.InitTheForm(QStringLiteral("Underlay Effect"), QStringLiteral("Tile;Stretch"));
        list.showModal();
        if (!list.UserResult()) return;
        mode = list.GetAmount() == 1 ? ops::UNDERLAY_STRETCH : ops::UNDERLAY_TILE;
    }
    if (chosen < 0 || chosen >= windows.size() || !windows[chosen]) return;
    const QPointer<ChildFm1> target = windows[chosen];
    if (!Image1->bitmap().hasBitmap() || !target->Image1->bitmap().hasBitmap()) return;
    // The work lays this picture's frame shown under the chosen window's, inside its marking, off the window
    // thread under the chosen window's wait box; that picture, its undo steps and its changed state stay as
    // they were until the result is there (a failure or a Cancel leaves them so).
    target->StopAnimation();
    const ImagingPage under = Image1->bitmap().currentPage();
    const ImagingPage page = target->Image1->bitmap().currentPage();
    const std::optional<ImageRegion> region =
        target->Image1->HasRgn() ? std::optional(target->Image1->region()) : std::nullopt;
    ImagingPage result;
    try {
        const CommandName name(QStringLiteral("Underlay"));
        runPictureWork(*target, target->m_longWork,
                       [&] { result = ops::underlayPage(page, under, mode, region ? &*region : nullptr); });
    } catch (...) {
        return;
    }
    if (!target || result.image.isNull()) return;
    // The changed window carries the undo step, the bracket and the mark; it comes to the front.
    if (!G().UNDOOFF_FLG) target->SAVEUNDO_FLG = -1;
    {
        ImageEdit edit(*target);
        target->Image1->bitmap().setPage(std::move(result));
        target->MODIFIED_FLG = true;
    }
    if (target != this) guarded([&] { f.focusChild(target); });
}

} // namespace kv
