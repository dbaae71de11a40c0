// The frame's tool click: every band button and menu item goes to the frame, to the main window, or by
// member name to the active child window.
#include "frame/mdiform1.h"

#include "frame/framechild.h"
#include "frame/frametoolbar.h"
#include "platform/widgets/toolbars.h"
#include "core/globals.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"

namespace kv {

namespace {

using FrameCommand = void (*)(MDIForm1&);

// A row either calls a member of the active child window by name, or runs its command.
struct FrameRoute {
    // Compared by content with the clicked id after its Latin-1 conversion; the first row whose id
    // matches is the only one that runs.
    const char* id;
    // Name of the active child's method, passed to callActive; read only when run is null.
    const char* member;
    // When set, runs instead of member, which such rows leave null.
    FrameCommand run;
};

// Calls the given method of the main window; while Kolvanex1::instance() returns null the command
// is skipped without a message.
void onMain(void (Kolvanex1::*command)()) {
    if (Kolvanex1* main = Kolvanex1::instance()) (main->*command)();
}

// Writes the one-letter mode into the main window's WKSENTRECVD; like onMain it does nothing while
// there is no main window.
void setMailMode(const char* mode) {
    if (Kolvanex1* main = Kolvanex1::instance()) main->WKSENTRECVD = QString::fromLatin1(mode);
}

// With at least one child window the active child closes its own document; with none, the click
// closes the frame itself.
void closeRow(MDIForm1& f) {
    if (f.NUM_CHILDWINDOWS > 0)
        f.callActive("mnuFileClose_Click");
    else
        f.CloseFrame();
}

void receiveRow(MDIForm1&) {
    // The mode is written first, so it is in place when the main window's handler runs.
    setMailMode("R");
    onMain(&Kolvanex1::SendEMailBtn_Click);
}

void sendRow(MDIForm1& f) {
    // Sending writes S the same way but goes to the active child window, not to the main window.
    setMailMode("S");
    f.callActive("mnuFileSend_Click");
}

// Runs the text or shape command and shows the same choice on both of its tool pairs.
void fontShapeRow(MDIForm1& f, const char* member, const char* pressed, const char* released) {
    f.callActive(member);
    // While IGNORECLICK_FLG is set, ToolBarComp1_ToolClick returns at once, so these state changes
    // run no row. Example: ID_Font presses ID_mnuAddText and raises ID_mnuAddShapes, and
    // ID_mnuAddText presses ID_Font and raises ID_Shapes.
    f.IGNORECLICK_FLG = true;
    guarded([&] { f.ToolBarComp1->setState(QString::fromLatin1(pressed), true); });
    guarded([&] { f.ToolBarComp1->setState(QString::fromLatin1(released), false); });
    // Cleared so that later clicks are routed again.
    f.IGNORECLICK_FLG = false;
}

void drawRow(MDIForm1& f) {
    // An invalid QVariant, as when no window answers, counts as drawing on, so the click then
    // calls mnuDrawDisable_Click.
    const QVariant drawing = f.activeField("DRAWMODE_FLG");
    const bool on = !drawing.isValid() || drawing.toBool();
    f.callActive(on ? "mnuDrawDisable_Click" : "mnuDrawEnable_Click");
    // ToolBarComp1_ToolClick drops one click while the active child's SHUTOFFCLICK_FLG is true and
    // clears it, so the click raised by pressing the menu twin runs no second toggle.
    f.setActiveField("SHUTOFFCLICK_FLG", true);
    guarded([&] {
        f.SetToolState(on ? QStringLiteral("ID_mnuDisableDraw") : QStringLiteral("ID_mnuEnableDraw"), true);
    });
    // Cleared here too, because SetToolState raises no click when the tool is missing or already
    // pressed, and a flag left set would swallow the next real click.
    f.setActiveField("SHUTOFFCLICK_FLG", false);
}

void captureRow(MDIForm1& f) {
    // SCREENCAPTURE_FLG on the frame and TEXTFILE_FLG off on the main window, when there is one,
    // are both in place before the new-picture dialog is shown.
    f.SCREENCAPTURE_FLG = true;
    if (Kolvanex1* main = Kolvanex1::instance()) main->TEXTFILE_FLG = false;
    f.ShowNewPictureDialog();
}

// In the order the ids are compared.
const FrameRoute ROUTES[] = {
    {"ID_Back", nullptr, [](MDIForm1& f) { f.BackToMainWindow(); }},
    {"ID_NextPicture", nullptr,
     [](MDIForm1& f) {
         // Does nothing while NUM_CHILDWINDOWS is zero.
         if (f.NUM_CHILDWINDOWS > 0) f.ShowNextPictureWindow();
     }},
    {"ID_Close", nullptr, closeRow},
    {"ID_New", nullptr, [](MDIForm1& f) { f.mnuFileNew_Click(); }},
    {"ID_Select", nullptr,
     [](MDIForm1&) {
         // The selection mode goes into the shared globals before the main window's
         // mnuSelect_Click runs.
         G().SELECT_MODE = QStringLiteral("O");
         onMain(&Kolvanex1::mnuSelect_Click);
     }},
    {"ID_Open", nullptr, [](MDIForm1& f) { f.mnuFileOpen_Click(); }},
    {"ID_Print", "mnuFilePrint_Click", nullptr},
    {"ID_Save", "mnuFileSaveAs_Click", nullptr},
    {"ID_Receive", nullptr, receiveRow},
    {"ID_Send", nullptr, sendRow},
    // The band button presses its menu twin; the click that raises runs the twin's row.
    {"ID_Normal", nullptr, [](MDIForm1& f) { f.SetToolState(QStringLiteral("ID_mnuNormal"), true); }},
    {"ID_Stretched", nullptr, [](MDIForm1& f) { f.SetToolState(QStringLiteral("ID_mnuStretch"), true); }},
    {"ID_Flip", "mnuImageFlip_Click", nullptr},
    {"ID_Resize", "mnuImageResize_Click", nullptr},
    {"ID_Reverse", "mnuImageReverse_Click", nullptr},
    {"ID_Rotate", "mnuImageRotateAngle_Click", nullptr},
    {"ID_Brightness", "mnuColorBrightness_Click", nullptr},
    {"ID_Contrast", "mnuColorContrast_Click", nullptr},
    {"ID_Invert", "mnuColorInvert_Click", nullptr},
    {"ID_Font", nullptr,
     [](MDIForm1& f) { fontShapeRow(f, "mnuDrawText_Click", "ID_mnuAddText", "ID_mnuAddShapes"); }},
    {"ID_Shapes", nullptr,
     [](MDIForm1& f) { fontShapeRow(f, "mnuDrawShape_Click", "ID_mnuAddShapes", "ID_mnuAddText"); }},
    {"ID_Draw", nullptr, drawRow},
    {"ID_Help", nullptr, [](MDIForm1& f) { f.ShowHelpContents(); }},
    {"ID_mnuBlank", nullptr, [](MDIForm1& f) { f.mnuFileNew_Click(); }},
    {"ID_mnuCapture", nullptr, captureRow},
    {"ID_mnuClose", nullptr, closeRow},
    {"ID_mnuConvert", "mnuFileConvert_Click", nullptr},
    {"ID_mnuDelete", "mnuFileDelete_Click", nullptr},
    {"ID_mnuExit", nullptr, [](MDIForm1& f) { f.close(); }},
    {"ID_mnuFileProperties", nullptr, [](MDIForm1& f) { f.mnuFileProptee_Click(); }},
    {"ID_mnuFind", nullptr, [](MDIForm1& f) { f.mnuFileFind_Click(); }},
    {"ID_mnuFindNext", nullptr, [](MDIForm1& f) { f.mnuFileFindNext_Click(); }},
    {"ID_mnuOpen", nullptr, [](MDIForm1& f) { f.mnuFileOpen_Click(); }},
    {"ID_mnuOpenInternet", nullptr, [](MDIForm1& f) { f.mnuFileOpenInternet_Click(); }},
    {"ID_mnuPrint", "mnuFilePrint_Click", nullptr},
    {"ID_mnuPrinterSetup", nullptr, [](MDIForm1&) { onMain(&Kolvanex1::mnuFilePrintSetup_Click); }},
    {"ID_mnuReceive", nullptr, receiveRow},
    {"ID_mnuRename", "mnuFileRename_Click", nullptr},
    {"ID_mnuSave", "mnuFileSaveAs_Click", nullptr},
    {"ID_mnuSend", nullptr, sendRow},
    {"ID_mnuCancelArea", nullptr,
     [](MDIForm1& f) {
         // The selection is cancelled in the active child first; ResetDrawTools then presses
         // ID_mnuNone and ID_mnuSetObjectLine with clicks ignored.
         f.callActive("mnuEditSelectCancel_Click");
         f.ResetDrawTools();
     }},
    {"ID_mnuCopyPicture", "mnuEditCopyPict_Click", nullptr},
    {"ID_mnuCopyPictureArea", "mnuEditCopy_Click", nullptr},
    {"ID_mnuCrop", "mnuEditCrop_Click", nullptr},
    {"ID_mnuEllipse", "mnuEditSelectCircle_Click", nullptr},
    {"ID_mnuNone", "mnuEditSelectNone_Click", nullptr},
    {"ID_mnuPaste", "mnuEditPaste_Click", nullptr},
    {"ID_mnuQuickTipsEdit", "mnuEditQuikTips_Click", nullptr},
    {"ID_mnuRectangleCorners", "mnuEditSelectRoundRect_Click", nullptr},
    {"ID_mnuRectangularArea", "mnuEditSelectRectangle_Click", nullptr},
    {"ID_mnuUndo", "mnuEditUndo_Click", nullptr},
    {"ID_mnuUserDraw", "mnuEditSelectUser_Click", nullptr},
    {"ID_mnuFitImage", "mnuViewFit_Click", nullptr},
    {"ID_mnuNormal", nullptr,
     [](MDIForm1& f) {
         // Runs the view change once, then presses the band twin.
         f.callActive("mnuViewNormal_Click");
         // When ID_Normal is pressed already, as after its own click, SetToolState returns without
         // raising another click, so the two twin rows stop after one round.
         f.SetToolState(QStringLiteral("ID_Normal"), true);
     }},
    {"ID_mnuPan", "mnuViewPanWin_Click", nullptr},
    {"ID_mnuSnap", "mnuViewSnap_Click", nullptr},
    {"ID_mnuStretch", nullptr,
     [](MDIForm1& f) {
         // The same pattern as ID_mnuNormal, with ID_Stretched as the band twin.
         f.callActive("mnuViewStretch_Click");
         f.SetToolState(QStringLiteral("ID_Stretched"), true);
     }},
    {"ID_mnuZoom", "mnuViewZoom_Click", nullptr},
    {"ID_mnuMagnifyingGlass", "MagnifyingGlass", nullptr},
    {"ID_mnuFlip", "mnuImageFlip_Click", nullptr},
    {"ID_mnuReverse", "mnuImageReverse_Click", nullptr},
    {"ID_mnuRotate90", "mnuImageRotate90_Click", nullptr},
    {"ID_mnuRotate180", "mnuImageRotate180_Click", nullptr},
    {"ID_mnuRotate270", "mnuImageRotate270_Click", nullptr},
    {"ID_mnuRotatePreset", "mnuImageRotateAngle_Click", nullptr},
    {"ID_mnuShear", "mnuImageShear_Click", nullptr},
    {"ID_mnuResize", "mnuImageResize_Click", nullptr},
    {"ID_mnuPosterize", "mnuImageEffectsPosterize_Click", nullptr},
    {"ID_mnuMosiac", "mnuImageEffectsMosiac_Click", nullptr},
    {"ID_mnuAverage", "mnuImageEffectsAverage_Click", nullptr},
    {"ID_mnuMedian", "mnuImageEffectsMedian_Click", nullptr},
    {"ID_mnuSharpen", "mnuImageEffectsSharpen_Click", nullptr},
    {"ID_mnuNoise", "mnuImageEffectsNoise_Click", nullptr},
    {"ID_mnuEmboss", "mnuImageEffectsEmboss_Click", nullptr},
    {"ID_mnuUnderlay", "mnuImageEffectsUnderlay_Click", nullptr},
    {"ID_mnuEnhanceEdges", "mnuImageEffectsEdges_Click", nullptr},
    {"ID_mnuGradient", "mnuImageFiltersGradient_Click", nullptr},
    {"ID_mnuLaplacian", "mnuImageFiltersLaplacian_Click", nullptr},
    {"ID_mnuSorbel", "mnuImageFiltersSorbel_Click", nullptr},
    {"ID_mnuPrewitt", "mnuImageFiltersPrewitt_Click", nullptr},
    {"ID_mnuShift", "mnuImageFiltersShift_Click", nullptr},
    {"ID_mnuLineSegment", "mnuImageFiltersLine_Click", nullptr},
    {"ID_mnuHalfTone", "mnuColorHalfTone_Click", nullptr},
    {"ID_mnuGrayScale", "mnuColorGreyScale_Click", nullptr},
    {"ID_mnuResolution", "mnuColorResolution_Click", nullptr},
    {"ID_mnuInvert", "mnuColorInvert_Click", nullptr},
    {"ID_mnuBrightness", "mnuColorBrightness_Click", nullptr},
    {"ID_mnuContrast", "mnuColorContrast_Click", nullptr},
    {"ID_mnuHistogramContrast", "mnuColorHistoContrast_Click", nullptr},
    {"ID_mnuHue", "mnuColorHue_Click", nullptr},
    {"ID_mnuSaturation", "mnuColorSaturation_Click", nullptr},
    {"ID_mnuHistogramEqualize", "mnuColorHistEqual_Click", nullptr},
    {"ID_mnuStretchIntensity", "mnuColorStretchInt_Click", nullptr},
    {"ID_mnuGammaCorrect", "mnuColorGammaCorrect_Click", nullptr},
    {"ID_mnuIntensityDetect", "mnuColorIntDetect_Click", nullptr},
    {"ID_mnuFill", "mnuColorFill_Click", nullptr},
    {"ID_mnuRemoveRedEye", "mnuColorRemoveRedEye_Click", nullptr},
    {"ID_mnuCountUniqueColors", "mnuColorCount_Click", nullptr},
    {"ID_mnuSetObjectColor", "mnuDrawColor_Click", nullptr},
    {"ID_mnuSetObjectThickness", "mnuDrawThick_Click", nullptr},
    {"ID_mnuEnableDraw", "mnuDrawEnable_Click", nullptr},
    {"ID_mnuDisableDraw", "mnuDrawDisable_Click", nullptr},
    {"ID_mnuSetObjectEllipse", "mnuDrawObjEllipse_Click", nullptr},
    {"ID_mnuSetObjectRectangle", "mnuDrawObjRect_Click", nullptr},
    {"ID_mnuSetObjectLine", "mnuDrawObjLine_Click", nullptr},
    {"ID_mnuAddText", nullptr,
     [](MDIForm1& f) { fontShapeRow(f, "mnuDrawText_Click", "ID_Font", "ID_Shapes"); }},
    {"ID_mnuAddShapes", nullptr,
     [](MDIForm1& f) { fontShapeRow(f, "mnuDrawShape_Click", "ID_Shapes", "ID_Font"); }},
    {"ID_mnuSetApplicationColors", nullptr, [](MDIForm1&) { onMain(&Kolvanex1::mnuUtilitiesColors_Click); }},
    {"ID_mnuSetApplicationOptions", nullptr,
     [](MDIForm1&) { onMain(&Kolvanex1::mnuUtilitiesOptions_Click); }},
    {"ID_mnuSetWorkingFolders", nullptr, [](MDIForm1& f) { f.ShowWorkingFolders(); }},
    {"ID_mnuCascade", nullptr, [](MDIForm1& f) { f.ArrangeCascade(); }},
    {"ID_mnuTileHorizontal", nullptr, [](MDIForm1& f) { f.ArrangeTileHorizontal(); }},
    {"ID_mnuTileVertical", nullptr, [](MDIForm1& f) { f.ArrangeTileVertical(); }},
    {"ID_mnuHelpContents", nullptr, [](MDIForm1& f) { f.ShowHelpContents(); }},
    {"ID_mnuSearchHelp", nullptr, [](MDIForm1& f) { f.SearchHelp(); }},
    {"ID_mnuQuickTips", nullptr, [](MDIForm1& f) { f.ShowQuickTips(); }},
    {"ID_mnuAbout", nullptr, [](MDIForm1& f) { f.ShowAbout(); }},
};

} // namespace

// One entry per ROUTES row, in table order.
QStringList MDIForm1::routedToolIds() {
    QStringList ids;
    for (const FrameRoute& r : ROUTES)
        ids << QString::fromLatin1(r.id);
    return ids;
}

// A click passes, in order, the suppression flags, the grouped state-button check, the ROUTES
// table and last the window list; the first stage that takes it returns.
void MDIForm1::ToolBarComp1_ToolClick(const QString& id) {
    // Set while ResetDrawTools, fontShapeRow and SetToolStateQuietly change tool states
    // themselves.
    if (IGNORECLICK_FLG) return;
    if (NUM_CHILDWINDOWS > 0) {
        const QVariant shutOff = activeField("SHUTOFFCLICK_FLG");
        // Without an active window the guard cannot be read: the click is dropped as well.
        if (!shutOff.isValid()) return;
        // A set flag swallows exactly this one click and is cleared, so the next click is routed
        // normally.
        if (shutOff.toBool()) {
            setActiveField("SHUTOFFCLICK_FLG", false);
            return;
        }
    }
    // A click on a grouped state tool that was pressed already leaves it pressed and runs nothing.
    if (const ToolDef* def = ToolBarComp1->definition(id);
        def && def->kind == ToolKind::StateButton && !def->group.isEmpty() && !ToolBarComp1->state(id)) {
        // Pressed back through SetToolStateQuietly, whose IGNORECLICK_FLG makes the resulting
        // click return at the first check.
        SetToolStateQuietly(id, true);
        return;
    }
    const QByteArray key = id.toLatin1();
    for (const FrameRoute& r : ROUTES) {
        // A QByteArray compared with a C string compares characters, not pointers.
        if (key != r.id) continue;
        guarded([&] {
            // A row's function takes precedence; member is used only by rows without one.
            if (r.run)
                r.run(*this);
            else
                callActive(r.member);
        });
        // The first matching row ends the search, so a later row with the same id would never run.
        return;
    }
    // Ids that match no row are ignored unless the toolbar files them under WINDOWLIST_CATEGORY.
    if (ToolBarComp1->category(id) != WINDOWLIST_CATEGORY) return;
    for (FrameChild* child : childWindows()) {
        // An entry matches a child by caption or list caption; the first match in childWindows()
        // order is focused.
        if (child->caption() != id && child->listCaption() != id) continue;
        guarded([&] {
            child->SHUTOFFCLICK_FLG = true;
            focusChild(child);
            // The activation sets its tool states quietly, so no click is left for the guard to drop.
            child->SHUTOFFCLICK_FLG = false;
        });
        // The list entry is pressed quietly, so its own state change does not come back as a new
        // click.
        SetToolStateQuietly(id, true);
        return;
    }
}

} // namespace kv
