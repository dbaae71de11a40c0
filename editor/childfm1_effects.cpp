// The picture window's Effects and Spatial Filters commands (Underlay: editing/childfm1_image.cpp).
#include "editor/childfm1.h"

#include "editor/picturework.h"
#include "platform/dialogs/processtitles.h"
#include "platform/system/errors.h"
#include "platform/imaging/imaging_ops.h"
#include "platform/imaging/imageregion.h"
#include "platform/view/imageview.h"

#include <QRandomGenerator>

namespace kv {

// The change dialog opens with ChangeValue reset to 0; the value it leaves there is copied into
// the operation, so the work on the frame uses that one number. A Cancel in the dialog ends the
// command silently, and any other dialog error is reported with nothing applied.
void ChildFm1::mnuImageEffectsAverage_Click() {
    runChangeCommand(CHG_AVERAGE, [](int v) -> ImageOp {
        return [v](const ImagingPage& p, const ImageRegion* r) { return ops::average(p, v, r); };
    });
}

void ChildFm1::mnuImageEffectsMedian_Click() {
    runChangeCommand(CHG_MEDIAN, [](int v) -> ImageOp {
        return [v](const ImagingPage& p, const ImageRegion* r) { return ops::median(p, v, r); };
    });
}

void ChildFm1::mnuImageEffectsMosiac_Click() {
    runChangeCommand(CHG_MOSAIC, [](int v) -> ImageOp {
        return [v](const ImagingPage& p, const ImageRegion* r) { return ops::mosaic(p, v, r); };
    });
}

void ChildFm1::mnuImageEffectsPosterize_Click() {
    runChangeCommand(CHG_POSTERIZE, [](int v) -> ImageOp {
        return [v](const ImagingPage& p, const ImageRegion* r) { return ops::posterize(p, v, r); };
    });
}

void ChildFm1::mnuImageEffectsSharpen_Click() {
    runChangeCommand(CHG_SHARPEN, [](int v) -> ImageOp {
        return [v](const ImagingPage& p, const ImageRegion* r) { return ops::sharpen(p, v, r); };
    });
}

void ChildFm1::mnuImageEffectsEmboss_Click() {
    const CommandName name(QStringLiteral("Emboss"));
    // Direction and depth are zeroed before the dialog opens and read only after it returns,
    // because runDialogCommand builds the operation only once the dialog has succeeded.
    runDialogCommand(
        [&] {
            LEADDlg1.EmbossDirection = 0;
            LEADDlg1.EmbossDepth = 0;
            LEADDlg1.ShowEmbossDlg(this);
        },
        [&]() -> ImageOp {
            const int direction = LEADDlg1.EmbossDirection, depth = LEADDlg1.EmbossDepth;
            return [direction, depth](const ImagingPage& p, const ImageRegion* r) {
                return ops::emboss(p, direction, depth, r);
            };
        });
}

void ChildFm1::mnuImageEffectsNoise_Click() {
    const CommandName name(QStringLiteral("Noise Addition"));
    runDialogCommand(
        [&] {
            LEADDlg1.NoiseRange = 0;
            LEADDlg1.NoiseChannel = 0;
            LEADDlg1.ShowNoiseDlg(this);
        },
        [&]() -> ImageOp {
            const int range = LEADDlg1.NoiseRange, channel = LEADDlg1.NoiseChannel;
            // A new pattern each time the command runs.
            const quint32 seed = QRandomGenerator::global()->generate();
            // The seed is drawn once, before the work starts, and held in the operation by value,
            // so the work adds the pattern of that one seed.
            return [range, channel, seed](const ImagingPage& p, const ImageRegion* r) {
                return ops::addNoise(p, range, channel, seed, r);
            };
        });
}

void ChildFm1::mnuImageEffectsEdges_Click() {
    // The edges are added from a scratch copy of the layer's own: Image2, the marked region's backup,
    // stays as it is.
    const CommandName name(QStringLiteral("Enhance Edges"));
    // Unlike Invert, this handler catches nothing: a failure leaves through runDirectCommand and
    // out of the click handler unreported here.
    runDirectCommand([](const ImagingPage& p, const ImageRegion* r) { return ops::enhanceEdges(p, r); });
}

void ChildFm1::mnuImageEffectsDespeckle_Click() {}

// The dialog is told the family and leaves its chosen filter in FilterCode; only that code reaches
// the operation. ViewNormal is not called afterwards because normalViewAfter keeps its default.
void ChildFm1::runFilterCommand(int family) {
    const CommandName name(filterTitle(family));
    runDialogCommand(
        [&] {
            LEADDlg1.FilterFamily = family;
            LEADDlg1.ShowFilterDlg(this);
        },
        [&]() -> ImageOp {
            const int code = LEADDlg1.FilterCode;
            return [code](const ImagingPage& p, const ImageRegion* r) { return ops::spatialFilter(p, code, r); };
        });
}

// The filter items differ only in the family passed, and that family also gives the command's
// title through filterTitle.
void ChildFm1::mnuImageFiltersGradient_Click() {
    runFilterCommand(ops::FAM_GRADIENT);
}

void ChildFm1::mnuImageFiltersLaplacian_Click() {
    runFilterCommand(ops::FAM_LAPLACIAN);
}

void ChildFm1::mnuImageFiltersSorbel_Click() {
    runFilterCommand(ops::FAM_SOBEL);
}

void ChildFm1::mnuImageFiltersPrewitt_Click() {
    runFilterCommand(ops::FAM_PREWITT);
}

void ChildFm1::mnuImageFiltersShift_Click() {
    runFilterCommand(ops::FAM_SHIFT);
}

void ChildFm1::mnuImageFiltersLine_Click() {
    runFilterCommand(ops::FAM_LINE);
}

} // namespace kv
