// The picture window's Color menu: the value-dialog commands, the direct colour commands, the colour
// count, Fill and the red-eye fill on Image1's click. Also the command shapes the Effects and Spatial
// Filters commands share (childfm1_effects.cpp).
#include "editor/childfm1.h"

#include "editor/picturework.h"
#include "platform/dialogs/processtitles.h"
#include "platform/system/errors.h"
#include "platform/imaging/imaging_ops.h"
#include "platform/imaging/imageregion.h"
#include "platform/view/imageview.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include <optional>
#include <utility>

namespace kv {

namespace {

constexpr const char* IMAGING_SOURCE = "Kolvanex Imaging";
int g_injectedOperationError = 0;

KvError imagingError(int number) {
    return KvError(number, imagingErrorText(number), QString::fromLatin1(IMAGING_SOURCE));
}

constexpr int LEFT_BUTTON = 1;

} // namespace

void ChildFm1::injectOperationError(int number) {
    g_injectedOperationError = number;
}

void ChildFm1::connectColorCommands() {
    // The click comes after the mouse-up; the button of that mouse-up tells a left click from others.
    connect(Image1, &ImageView::MouseUp, this, [this](int button, int, double, double) { m_lastUpButton = button; });
    connect(Image1, &ImageView::Click, this, [this] { Image1_Click(); });
}

void ChildFm1::ApplyImageOperation(const ImageOp& op) {
    if (const int n = std::exchange(g_injectedOperationError, 0)) throw imagingError(n);
    ImagingBitmap& bitmap = Image1->bitmap();
    if (!bitmap.hasBitmap()) throw imagingError(IMG_ERR_INVALID_BITMAP);
    // The work reads the frame shown and a marking of its own; the picture, its undo steps and its changed
    // state stay as they were until a complete result is there (a Cancel leaves them so).
    StopAnimation();
    const ImagingPage page = bitmap.currentPage();
    const std::optional<ImageRegion> region = Image1->HasRgn() ? std::optional(Image1->region()) : std::nullopt;
    ImagingPage result;
    runPictureWork(*this, m_longWork, [&] { result = op(page, region ? &*region : nullptr); });
    // The work read a picture: no result is memory it could not have.
    if (result.image.isNull()) throw KvError(ERR_OUT_OF_MEMORY);
    // Every colour, effect and filter command asks for its undo step, whatever the undo option says.
    SAVEUNDO_FLG = -1;
    ImageEdit edit(*this);
    const int bitsBefore = bitmap.BitmapBits();
    bitmap.setPage(std::move(result));
    MODIFIED_FLG = true;
    // The frame's depth label follows a picture whose depth changed.
    if (bitmap.BitmapBits() != bitsBefore) guarded([&] { SetMDILabels(); });
}

void ChildFm1::reportImagingFailure(const KvError& e, bool keepAnswer) {
    const QString text = e.source() + QLatin1Char(' ') + QString::number(e.number()) + QLatin1Char('\r') +
                         e.description();
    if (keepAnswer)
        MsgBox(text);
    else
        dialogs::messageBox(text);
}

void ChildFm1::runDialogCommand(const std::function<void()>& showDialog, const std::function<ImageOp()>& operation,
                                bool normalViewAfter) {
    // A window whose picture never arrived (an internet load pending or failed) has nothing to work on.
    if (!Image1->bitmap().hasBitmap()) {
        reportImagingFailure(imagingError(IMG_ERR_INVALID_BITMAP));
        return;
    }
    try {
        LEADDlg1.Bitmap = Image1->Bitmap();
        showDialog();
        LEADDlg1.Bitmap = 0;
    } catch (const KvError& e) {
        LEADDlg1.Bitmap = 0;
        if (e.number() != IMG_ERR_DIALOG_CANCEL) reportImagingFailure(e);
        return;
    }
    const ImageOp op = operation();
    std::optional<KvError> failure;
    try {
        ApplyImageOperation(op);
        if (normalViewAfter) ViewNormal();
    } catch (const KvError& e) {
        // The user's Cancel of the work leaves everything as it was, without a word.
        if (e.number() == ERR_DIALOG_CANCEL) return;
        failure = e;
    } catch (const std::bad_alloc&) {
        failure = imagingError(IMG_ERR_NO_MEMORY);
    }
    // The bracket has ended (pointer and painting back) before the message shows.
    if (failure) reportImagingFailure(*failure);
}

void ChildFm1::runDirectCommand(const ImageOp& op) {
    if (!Image1->bitmap().hasBitmap()) throw imagingError(IMG_ERR_INVALID_BITMAP);
    // A failure (or the user's Cancel) leaves through the bracket's end to the caller, which ignores it.
    ApplyImageOperation(op);
}

void ChildFm1::runChangeCommand(int kind, ImageOp (*make)(int value)) {
    const CommandName name(changeTitle(kind));
    runDialogCommand(
        [&] {
            LEADDlg1.ChangeKind = kind;
            LEADDlg1.ChangeValue = 0;
            LEADDlg1.ShowChangeDlg(this);
        },
        [&] { return make(LEADDlg1.ChangeValue); });
}

// ---------------------------------------------------------------------------------------------------

void ChildFm1::mnuColorBrightness_Click() {
    LEADDlg1.FontBold = G().BOLDFONT_FLG;
    runChangeCommand(CHG_BRIGHTNESS, [](int v) -> ImageOp {
        return [v](const ImagingPage& p, const ImageRegion* r) { return ops::brightness(p, v, r); };
    });
}

void ChildFm1::mnuColorContrast_Click() {
    runChangeCommand(CHG_CONTRAST, [](int v) -> ImageOp {
        return [v](const ImagingPage& p, const ImageRegion* r) { return ops::contrast(p, v, r); };
    });
}

void ChildFm1::mnuColorHistoContrast_Click() {
    runChangeCommand(CHG_HISTOCONTRAST, [](int v) -> ImageOp {
        return [v](const ImagingPage& p, const ImageRegion* r) { return ops::histogramContrast(p, v, r); };
    });
}

void ChildFm1::mnuColorHue_Click() {
    runChangeCommand(CHG_HUE, [](int v) -> ImageOp {
        return [v](const ImagingPage& p, const ImageRegion* r) { return ops::hue(p, v, r); };
    });
}

void ChildFm1::mnuColorSaturation_Click() {
    runChangeCommand(CHG_SATURATION, [](int v) -> ImageOp {
        return [v](const ImagingPage& p, const ImageRegion* r) { return ops::saturation(p, v, r); };
    });
}

void ChildFm1::mnuColorIntDetect_Click() {
    const CommandName name(QStringLiteral("Intensity Detect"));
    runDialogCommand(
        [&] {
            LEADDlg1.RangeLow = 0;
            LEADDlg1.RangeHigh = 255;
            LEADDlg1.ShowRangeDlg(this);
        },
        [&]() -> ImageOp {
            const int low = LEADDlg1.RangeLow, high = LEADDlg1.RangeHigh;
            return [low, high](const ImagingPage& p, const ImageRegion* r) {
                return ops::intensityDetect(p, low, high, r);
            };
        });
}

void ChildFm1::mnuColorGammaCorrect_Click() {
    // The dialog previews on a copy and gives its values; the correction runs inside the edit, so the
    // undo step holds the picture from before it.
    const CommandName name(QStringLiteral("Gamma Correct"));
    runDialogCommand(
        [&] {
            LEADDlg1.GammaRed = 0;
            LEADDlg1.GammaGreen = 0;
            LEADDlg1.GammaBlue = 0;
            LEADDlg1.ShowGammaDlg(this);
        },
        [&]() -> ImageOp {
            const int r = LEADDlg1.GammaRed, g = LEADDlg1.GammaGreen, b = LEADDlg1.GammaBlue;
            return [r, g, b](const ImagingPage& p, const ImageRegion* region) {
                return ops::gammaCorrect(p, r, g, b, region);
            };
        });
}

void ChildFm1::mnuColorHalfTone_Click() {
    const CommandName name(QStringLiteral("HalfTone"));
    runDialogCommand(
        [&] {
            if (LEADDlg1.ShowHalftoneDlg(this) == IMG_ERR_DIALOG_CANCEL) throw imagingError(IMG_ERR_DIALOG_CANCEL);
        },
        [&]() -> ImageOp {
            const int kind = LEADDlg1.HalftoneKind, angle = LEADDlg1.HalftoneAngle;
            return [kind, angle](const ImagingPage& p, const ImageRegion* r) {
                return ops::halftone(p, kind, angle, r);
            };
        },
        true);
}

void ChildFm1::mnuColorResolution_Click() {
    const CommandName name(QStringLiteral("Color Resolution"));
    runDialogCommand([&] { LEADDlg1.ShowColorResDlg(this); },
                     [&]() -> ImageOp {
                         const int bits = LEADDlg1.ResolutionBits, palette = LEADDlg1.ResolutionPalette,
                                   dither = LEADDlg1.ResolutionDither;
                         return [=](const ImagingPage& p, const ImageRegion* r) {
                             return ops::colorResolution(p, bits, palette, dither, r);
                         };
                     },
                     true);
}

void ChildFm1::mnuColorGreyScale_Click() {
    const CommandName name(QStringLiteral("Gray Scale"));
    runDirectCommand([](const ImagingPage& p, const ImageRegion* r) { return ops::grayScale(p, r); });
}

void ChildFm1::mnuColorHistEqual_Click() {
    const CommandName name(QStringLiteral("Histogram Equalize"));
    runDirectCommand([](const ImagingPage& p, const ImageRegion* r) { return ops::histogramEqualize(p, r); });
}

void ChildFm1::mnuColorStretchInt_Click() {
    const CommandName name(QStringLiteral("Stretch Intensity"));
    runDirectCommand([](const ImagingPage& p, const ImageRegion* r) { return ops::stretchIntensity(p, r); });
}

void ChildFm1::mnuColorInvert_Click() {
    try {
        const CommandName name(QStringLiteral("Invert"));
        runDirectCommand([](const ImagingPage& p, const ImageRegion* r) { return ops::invert(p, r); });
    } catch (const KvError& e) {
        // Invert's report leaves the last answer alone; the user's Cancel needs none.
        if (e.number() != ERR_DIALOG_CANCEL) reportImagingFailure(e, false);
    } catch (const std::bad_alloc&) {
        reportImagingFailure(imagingError(IMG_ERR_NO_MEMORY), false);
    }
}

void ChildFm1::mnuColorCount_Click() {
    qint64 count = 0;
    {
        // Counting changes nothing: no undo step is asked for and the picture keeps its changed state.
        ImageEdit edit(*this);
        count = Image1->bitmap().GetColorCount();
    }
    // The count with the blank that stands for its sign.
    MsgBox(QStringLiteral("Bitmap contains  %1 Unique Colors").arg(count));
}

bool ChildFm1::fillWithChosenColour() {
    try {
        CommonDialog1.DialogTitle = QStringLiteral("Fill Color");
        CommonDialog1.CancelError = true;
        // Starts on the colour last chosen in this window.
        CommonDialog1.ShowColor();
        const quint32 colour = static_cast<quint32>(CommonDialog1.Color) & 0xFFFFFFu;
        const CommandName name(QStringLiteral("Fill"));
        try {
            ApplyImageOperation([colour](const ImagingPage& p, const ImageRegion* r) { return ops::fill(p, colour, r); });
        } catch (const std::bad_alloc&) {
            throw imagingError(IMG_ERR_NO_MEMORY);
        }
        return true;
    } catch (const KvError& e) {
        if (e.number() == ERR_DIALOG_CANCEL) return false;
        MsgBox(QStringLiteral(" %1 - %2").arg(e.number()).arg(e.description()));
        return false;
    }
}

void ChildFm1::mnuColorFill_Click() {
    fillWithChosenColour();
}

void ChildFm1::mnuColorRemoveRedEye_Click() {
    if (MAGGLASS_FLG) StopMagnifyingGlass();
    REDEYE_FLG = -1;
    mnuEditSelectCircle_Click();
}

void ChildFm1::Image1_Click() {
    if (REDEYE_FLG == 0) return;
    // A plain click would fill the whole picture: the mode waits for a left-button marking.
    if (m_lastUpButton != LEFT_BUTTON || !Image1->HasRgn()) return;
    // The fill is the one undo step; a cancelled colour dialog leaves the picture unchanged and unmarked.
    bool filled = false;
    guarded([&] { filled = fillWithChosenColour(); });
    guarded([&] { mnuEditSelectNone_Click(); });
    if (filled) MODIFIED_FLG = true;
    REDEYE_FLG = 0;
}

} // namespace kv
