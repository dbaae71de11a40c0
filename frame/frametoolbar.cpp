/*
 * Describes the frame's whole tool bar as data: one table of every tool with its id, caption,
 * kind, category, group, tip and picture, plus the order of the band's tools, the order of the
 * menu bar and the entries of each menu. Each list is built once on first use and handed out by
 * reference. defineFrameToolBar feeds them to a ToolBarComp in a fixed order: every tool first,
 * then the menus, then the band as bar 1 and the menu bar as bar 2.
 */
#include "frame/frametoolbar.h"

namespace kv {

namespace {

// Short aliases for the four ToolKind values keep each table row on one line. Button is the kind
// of the band's plain tools and of the last two unlisted rows.
constexpr ToolKind B = ToolKind::Button;
// Every row given a group is of this kind. A few state buttons have no group: ID_Draw,
// ID_mnuMagnifyingGlass and ID_mnuPan.
constexpr ToolKind S = ToolKind::StateButton;
// Every id that frameMenus defines or frameMenuBarItems lists is of this kind. So is
// ID_mnuUtilities, which neither uses.
constexpr ToolKind M = ToolKind::Menu;
// Every row of this kind has a category starting with "Menu"; the band's rows are all Button or
// StateButton.
constexpr ToolKind T = ToolKind::TextEntry;

// The braces fill ToolDef in field order: id, caption, kind, category, group, tip, picture. The
// texts are read as Latin-1, and group, tip and picture default to empty, as in most menu rows.
ToolDef tool(const char* id, const char* caption, ToolKind kind, const char* category, const char* group = "",
             const char* tip = "", const char* picture = "") {
    return {QString::fromLatin1(id),       QString::fromLatin1(caption), kind,
            QString::fromLatin1(category), QString::fromLatin1(group),   QString::fromLatin1(tip),
            QString::fromLatin1(picture)};
}

// The rows are the band's 22 tools, each also named in frameBandItems, then the nine menu-bar
// menus, then each menu's entries, and last three rows no list names. Category strings do not
// always match the menu that lists a row: the Color menu's rows carry "MenuColors", the Options
// menu's "MenuUtilities" and the Windows menu's "MenuWindow".
std::vector<ToolDef> buildTable() {
    // Band and menu rows never share a group name: the band uses "SelectViewBtn" and "FontShape",
    // while the menus use "SelectEdit", "SelectView", "Draw_Object", "DrawGroup" and
    // "MenuFontShape". Normal on the band and Normal in the View menu are therefore in different
    // groups.
    return {
        // The band.
        tool("ID_Back", "Back", B, "General", "", "Go Back to Main Window - F10"),
        tool("ID_NextPicture", "NextPicture", B, "General", "", "Click to go to the Next Picture - F11"),
        tool("ID_Select", "Select", B, "General", "", "Select Files to View", "Select.png"),
        tool("ID_Open", "Open", B, "General", "", "Open Picture File", "OpenBtn.png"),
        tool("ID_Close", "Close", B, "General", "", "Close Picture or File Window"),
        tool("ID_New", "New", B, "General", "", "Create New Picture"),
        tool("ID_Save", "Save", B, "General", "", "Save Picture File"),
        tool("ID_Print", "Print", B, "General", "", "Print Pictures", "Print.png"),
        tool("ID_Send", "Send", B, "E-Mail", "", "Send Pictures and Text", "Send.png"),
        tool("ID_Receive", "Receive", B, "E-Mail", "", "Receive Pictures and Text", "Receive.png"),
        tool("ID_Normal", "Normal", S, "View", "SelectViewBtn", "Display Normal Unstretched View"),
        tool("ID_Stretched", "Stretched", S, "View", "SelectViewBtn", "Stretch Picture into Window Size"),
        tool("ID_Resize", "Resize", B, "Image", "", "Resize the Picture - Ctrl T"),
        tool("ID_Flip", "Flip", B, "Image", "", "Flip the Picture Over - Ctrl Q"),
        tool("ID_Rotate", "Rotate", B, "Image", "", "Rotate Image by Angle - Ctrl M"),
        tool("ID_Reverse", "Reverse", B, "Image", "", "Reverse the Picture - Ctrl K"),
        tool("ID_Brightness", "Brightness", B, "Color", "", "Adjust the Picture Brightness - Ctrl J"),
        tool("ID_Contrast", "Contrast", B, "Color", "", "Adjust Picture Contrast - Ctrl G"),
        tool("ID_Draw", "Draw", S, "Draw", "", "Enable Drawing on Picture - Ctrl U"),
        tool("ID_Font", "Font", S, "Draw", "FontShape", "Add Text to Picture - Ctrl W"),
        tool("ID_Shapes", "Shapes", S, "Draw", "FontShape", "Add Geometric Shapes to Picture - Ctrl H"),
        tool("ID_Help", "Help", B, "Help", "", "Help with Kolvane", "HelpBtn.png"),
        // The menu bar.
        tool("ID_mnuFile", "&File", M, "Menu"),
        tool("ID_mnuEdit", "&Edit", M, "Menu"),
        tool("ID_mnuView", "&View", M, "Menu"),
        tool("ID_mnuImage", "&Image", M, "Menu"),
        tool("ID_mnuColor", "&Color", M, "Menu"),
        tool("ID_mnuDraw", "&Draw", M, "Menu"),
        tool("ID_mnuOptions", "&Options", M, "Menu"),
        tool("ID_mnuWindows", ".&Windows", M, "Menu"),
        tool("ID_mnuHelp", "&Help", M, "Menu"),
        // File.
        tool("ID_mnuOpen", "Open File", T, "MenuFile", "", "Open Picture File"),
        tool("ID_mnuClose", "Close File", T, "MenuFile"),
        tool("ID_mnuOpenInternet", "Open File Located on the Internet", T, "MenuFile"),
        tool("ID_mnuBlank", "Blank Picture Frame", T, "MenuFile"),
        tool("ID_mnuCapture", "Capture Screen", T, "MenuFile"),
        tool("ID_mnuFind", "Find Files", T, "MenuFile"),
        tool("ID_mnuFindNext", "Find Next", T, "MenuFile"),
        tool("ID_mnuSave", "Save File As", T, "MenuFile"),
        tool("ID_mnuRename", "Rename File", T, "MenuFile"),
        tool("ID_mnuDelete", "Delete File", T, "MenuFile"),
        tool("ID_mnuConvert", "Convert File Type", T, "MenuFile"),
        tool("ID_mnuFileProperties", "File Properties", T, "MenuFile"),
        tool("ID_mnuPrint", "Print", T, "MenuFile"),
        tool("ID_mnuPrinterSetup", "Printer Setup", T, "MenuFile"),
        tool("ID_mnuSend", "Send File", T, "MenuFile"),
        tool("ID_mnuReceive", "Receive Files", T, "MenuFile"),
        tool("ID_mnuExit", "Exit", T, "MenuFile"),
        // Edit.
        tool("ID_mnuUndo", "Undo Last Operation", T, "MenuEdit"),
        tool("ID_mnuCopyPicture", "Copy Picture", T, "MenuEdit"),
        tool("ID_mnuCopyPictureArea", "Copy Picture Area", T, "MenuEdit"),
        tool("ID_mnuPaste", "Paste", T, "MenuEdit"),
        tool("ID_mnuSelectArea", "Select Image Area", M, "MenuEdit"),
        tool("ID_mnuNone", "None", S, "MenuEdit", "SelectEdit"),
        tool("ID_mnuRectangularArea", "Rectangular Area", S, "MenuEdit", "SelectEdit"),
        tool("ID_mnuRectangleCorners", "Rectangle with Rounded Corners", S, "MenuEdit", "SelectEdit"),
        tool("ID_mnuEllipse", "Ellipse/Circle", S, "MenuEdit", "SelectEdit"),
        tool("ID_mnuUserDraw", "User Draw", S, "MenuEdit", "SelectEdit"),
        tool("ID_mnuCrop", "Crop Selected Area", T, "MenuEdit"),
        tool("ID_mnuCancelArea", "Cancel Selected Area", T, "MenuEdit", "",
             "Cancel Area Selected to Copy or Edit"),
        tool("ID_mnuQuickTipsEdit", "Quick Tips for Editing", T, "MenuEdit"),
        // View.
        tool("ID_mnuNormal", "Normal", S, "MenuView", "SelectView"),
        tool("ID_mnuStretch", "Stretch Image to Window", S, "MenuView", "SelectView"),
        tool("ID_mnuZoom", "Zoom", S, "MenuView", "SelectView"),
        tool("ID_mnuFitImage", "Fit Image to Window", S, "MenuView", "SelectView"),
        tool("ID_mnuSnap", "Snap Image to Window", T, "MenuView"),
        tool("ID_mnuMagnifyingGlass", "Magnifying Glass", S, "MenuView"),
        tool("ID_mnuPan", "Pan Window", S, "MenuView"),
        // Image.
        tool("ID_mnuFlip", "Flip Image", T, "MenuImage"),
        tool("ID_mnuReverse", "Reverse", T, "MenuImage"),
        tool("ID_mnuRotate", "Rotate", M, "MenuImage"),
        tool("ID_mnuRotate90", "Rotate by 90 Degrees", T, "MenuRotate"),
        tool("ID_mnuRotate180", "Rotate by 180 Degrees", T, "MenuRotate"),
        tool("ID_mnuRotate270", "Rotate by 270 Degrees", T, "MenuRotate"),
        tool("ID_mnuRotatePreset", "Rotate by Preset Angle", T, "MenuRotate"),
        tool("ID_mnuShear", "Shear", T, "MenuImage"),
        tool("ID_mnuResize", "Resize", T, "MenuImage"),
        tool("ID_mnuEffects", "Effects", M, "MenuImage"),
        tool("ID_mnuPosterize", "Posterize", T, "MenuEffects"),
        tool("ID_mnuMosiac", "Mosiac", T, "MenuEffects"),
        tool("ID_mnuAverage", "Average", T, "MenuEffects"),
        tool("ID_mnuMedian", "Median", T, "MenuEffects"),
        tool("ID_mnuSharpen", "Sharpen", T, "MenuEffects"),
        tool("ID_mnuNoise", "Noise Addition", T, "MenuEffects"),
        tool("ID_mnuEmboss", "Emboss", T, "MenuEffects"),
        tool("ID_mnuUnderlay", "Underlay", T, "MenuEffects"),
        tool("ID_mnuEnhanceEdges", "Enhance Edges", T, "MenuEffects"),
        tool("ID_mnuSpatialFilters", "Spatial Filters", M, "MenuImage"),
        tool("ID_mnuGradient", "Gradient", T, "MenuSpatialFilters"),
        tool("ID_mnuLaplacian", "Laplacian", T, "MenuSpatialFilters"),
        tool("ID_mnuSorbel", "Sorbel", T, "MenuSpatialFilters"),
        tool("ID_mnuPrewitt", "Prewitt", T, "MenuSpatialFilters"),
        tool("ID_mnuShift", "Shift and Difference", T, "MenuSpatialFilters"),
        tool("ID_mnuLineSegment", "Line Segment", T, "MenuSpatialFilters"),
        // Color.
        tool("ID_mnuHalfTone", "HalfTone", T, "MenuColors"),
        tool("ID_mnuGrayScale", "GrayScale", T, "MenuColors"),
        tool("ID_mnuResolution", "Resolution", T, "MenuColors"),
        tool("ID_mnuInvert", "Invert", T, "MenuColors"),
        tool("ID_mnuBrightness", "Brightness", T, "MenuColors"),
        tool("ID_mnuContrast", "Contrast", T, "MenuColors"),
        tool("ID_mnuHistogramContrast", "Histogram Contrast", T, "MenuColors"),
        tool("ID_mnuHue", "Hue", T, "MenuColors"),
        tool("ID_mnuSaturation", "Saturation", T, "MenuColors"),
        tool("ID_mnuHistogramEqualize", "Histogram Equalize", T, "MenuColors"),
        tool("ID_mnuStretchIntensity", "Stretch Intensity", T, "MenuColors"),
        tool("ID_mnuGammaCorrect", "Gamma Correct", T, "MenuColors"),
        tool("ID_mnuIntensityDetect", "Intensity Detect", T, "MenuColors"),
        tool("ID_mnuRemoveRedEye", "Remove Red Eye", T, "MenuColors", "", "Remove Red Eye"),
        tool("ID_mnuFill", "Fill", T, "MenuColors"),
        tool("ID_mnuCountUniqueColors", "Count Unique Colors", T, "MenuColors"),
        // Draw; the two draw switches stand at positions 115 and 116 of the collection.
        tool("ID_mnuSetObjecttoDraw", "Set Object to Draw", M, "MenuDraw"),
        tool("ID_mnuSetObjectEllipse", "Set Object to Ellipse", S, "MenuDraw", "Draw_Object"),
        tool("ID_mnuSetObjectRectangle", "Set Object to Rectangle", S, "MenuDraw", "Draw_Object"),
        tool("ID_mnuSetObjectLine", "Set Object to Line", S, "MenuDraw", "Draw_Object"),
        tool("ID_mnuEnableDraw", "Enable Draw", S, "MenuDraw", "DrawGroup"),
        tool("ID_mnuDisableDraw", "DisableDraw", S, "MenuDraw", "DrawGroup"),
        tool("ID_mnuSetObjectColor", "Set Object to Draw Color", T, "MenuDraw"),
        tool("ID_mnuSetObjectThickness", "Set Object to Draw Thickness", T, "MenuDraw"),
        tool("ID_mnuAddText", "Add Text to Picture", S, "MenuDraw", "MenuFontShape"),
        tool("ID_mnuAddShapes", "Add Shapes to Picture", S, "MenuDraw", "MenuFontShape"),
        // Options, Windows, Help.
        tool("ID_mnuSetApplicationColors", "Set Application Colors", T, "MenuUtilities"),
        tool("ID_mnuSetApplicationOptions", "Set Application Options", T, "MenuUtilities"),
        tool("ID_mnuSetWorkingFolders", "Set Working Folders", T, "MenuUtilities"),
        tool("ID_mnuCascade", "Cascade", T, "MenuWindow"),
        tool("ID_mnuTileHorizontal", "Tile Horizontal", T, "MenuWindow"),
        tool("ID_mnuTileVertical", "Tile Vertical", T, "MenuWindow"),
        tool("ID_mnuHelpContents", "Help Table of Contents", T, "MenuHelp"),
        tool("ID_mnuSearchHelp", "Search for Help on Topic", T, "MenuHelp"),
        tool("ID_mnuQuickTips", "Quick Tips", T, "MenuHelp"),
        tool("ID_mnuAbout", "About Kolvane", T, "MenuHelp"),
        // On no bar and in no menu.
        tool("ID_Invert", "Invert", B, "Color", "", "Invert Pictures Colors"),
        tool("ID_mnuDespeckle", "Despeckle", B, "MenuEffects", "", "Despeckle Image"),
        tool("ID_mnuUtilities", "&Utilities", M, "Menu"),
    };
}

} // namespace

// Built on the first call and kept after that. C++ initializes a function-local static once, even
// if first calls race, and every caller gets the same vector.
const std::vector<ToolDef>& frameToolTable() {
    static const std::vector<ToolDef> table = buildTable();
    return table;
}

// 28 entries: the 22 band ids in the table's band order, and six "|" entries, which name no tool
// in the table. They stand after Print, Receive, Stretched, Reverse, Contrast and Shapes.
const QStringList& frameBandItems() {
    static const QStringList items{"ID_Back",
                                   "ID_NextPicture",
                                   "ID_Select",
                                   "ID_Open",
                                   "ID_Close",
                                   "ID_New",
                                   "ID_Save",
                                   "ID_Print",
                                   "|",
                                   "ID_Send",
                                   "ID_Receive",
                                   "|",
                                   "ID_Normal",
                                   "ID_Stretched",
                                   "|",
                                   "ID_Resize",
                                   "ID_Flip",
                                   "ID_Rotate",
                                   "ID_Reverse",
                                   "|",
                                   "ID_Brightness",
                                   "ID_Contrast",
                                   "|",
                                   "ID_Draw",
                                   "ID_Font",
                                   "ID_Shapes",
                                   "|",
                                   "ID_Help"};
    return items;
}

// The nine menu-bar ids, in the table's order. ID_mnuUtilities, also a menu with category "Menu",
// is not among them.
const QStringList& frameMenuBarItems() {
    static const QStringList items{"ID_mnuFile",    "ID_mnuEdit",    "ID_mnuView",
                                   "ID_mnuImage",   "ID_mnuColor",   "ID_mnuDraw",
                                   "ID_mnuOptions", "ID_mnuWindows", "ID_mnuHelp"};
    return items;
}

// There are fourteen definitions, and every id defined is a menu-kind row. "-" entries name no
// tool. A menu lists a submenu by putting the submenu's id among its entries: ID_mnuSelectArea in
// Edit, ID_mnuRotate, ID_mnuEffects and ID_mnuSpatialFilters in Image, and ID_mnuSetObjecttoDraw
// in Draw. Each submenu is defined after the menu that lists it. ID_mnuDespeckle and ID_Invert
// appear in no menu.
const std::vector<FrameMenu>& frameMenus() {
    static const std::vector<FrameMenu> menus{
        {"ID_mnuFile", {"ID_mnuOpen",    "ID_mnuClose",          "ID_mnuOpenInternet",
                        "ID_mnuBlank",   "ID_mnuCapture",        "-",
                        "ID_mnuFind",    "ID_mnuFindNext",       "-",
                        "ID_mnuSave",    "ID_mnuRename",         "ID_mnuDelete",
                        "ID_mnuConvert", "ID_mnuFileProperties", "-",
                        "ID_mnuPrint",   "ID_mnuPrinterSetup",   "-",
                        "ID_mnuSend",    "ID_mnuReceive",        "-",
                        "ID_mnuExit"}},
        {"ID_mnuEdit",
         {"ID_mnuUndo", "ID_mnuCopyPicture", "ID_mnuCopyPictureArea", "ID_mnuPaste", "-", "ID_mnuSelectArea",
          "ID_mnuCrop", "ID_mnuCancelArea", "-", "ID_mnuQuickTipsEdit"}},
        {"ID_mnuSelectArea",
         {"ID_mnuNone", "ID_mnuRectangularArea", "ID_mnuRectangleCorners", "ID_mnuEllipse",
          "ID_mnuUserDraw"}},
        {"ID_mnuView",
         {"ID_mnuNormal", "ID_mnuStretch", "ID_mnuZoom", "ID_mnuFitImage", "ID_mnuSnap",
          "ID_mnuMagnifyingGlass", "-", "ID_mnuPan"}},
        {"ID_mnuImage",
         {"ID_mnuFlip", "ID_mnuReverse", "ID_mnuRotate", "ID_mnuShear", "ID_mnuResize", "ID_mnuEffects",
          "ID_mnuSpatialFilters"}},
        {"ID_mnuRotate", {"ID_mnuRotate90", "ID_mnuRotate180", "ID_mnuRotate270", "ID_mnuRotatePreset"}},
        {"ID_mnuEffects",
         {"ID_mnuPosterize", "ID_mnuMosiac", "ID_mnuAverage", "ID_mnuMedian", "ID_mnuSharpen", "ID_mnuNoise",
          "ID_mnuEmboss", "ID_mnuUnderlay", "ID_mnuEnhanceEdges"}},
        {"ID_mnuSpatialFilters",
         {"ID_mnuGradient", "ID_mnuLaplacian", "ID_mnuSorbel", "ID_mnuPrewitt", "ID_mnuShift",
          "ID_mnuLineSegment"}},
        {"ID_mnuColor",
         {"ID_mnuHalfTone", "ID_mnuGrayScale", "ID_mnuResolution", "-", "ID_mnuInvert", "ID_mnuBrightness",
          "ID_mnuContrast", "ID_mnuHistogramContrast", "ID_mnuHue", "ID_mnuSaturation",
          "ID_mnuHistogramEqualize", "ID_mnuStretchIntensity", "ID_mnuGammaCorrect", "ID_mnuIntensityDetect",
          "ID_mnuRemoveRedEye", "ID_mnuFill", "ID_mnuCountUniqueColors"}},
        {"ID_mnuDraw",
         {"ID_mnuSetObjecttoDraw", "ID_mnuSetObjectColor", "ID_mnuSetObjectThickness", "ID_mnuEnableDraw",
          "ID_mnuDisableDraw", "-", "ID_mnuAddText", "ID_mnuAddShapes"}},
        {"ID_mnuSetObjecttoDraw",
         {"ID_mnuSetObjectEllipse", "ID_mnuSetObjectRectangle", "ID_mnuSetObjectLine"}},
        {"ID_mnuOptions",
         {"ID_mnuSetApplicationColors", "ID_mnuSetApplicationOptions", "ID_mnuSetWorkingFolders"}},
        {"ID_mnuWindows", {"ID_mnuCascade", "ID_mnuTileHorizontal", "ID_mnuTileVertical"}},
        {"ID_mnuHelp", {"ID_mnuHelpContents", "ID_mnuSearchHelp", "ID_mnuQuickTips", "-", "ID_mnuAbout"}},
    };
    return menus;
}

// Tools go in first, so every id a menu or bar names is already in the bar when that menu or bar
// is defined. Only fixed tools come from here: the Windows-menu tools keyed by window captions are
// not in the table, and leaveWindowList removes them from the frame's bar by caption.
void defineFrameToolBar(ToolBarComp& bar) {
    for (const ToolDef& def : frameToolTable())
        bar.addTool(def);
    for (const FrameMenu& m : frameMenus())
        bar.defineMenu(m.id, m.entries);
    // The band is bar 1, named "ToolBar1", and the menu bar is bar 2, named "Menu1". Each takes
    // its list in the order given.
    bar.defineBar(1, QStringLiteral("ToolBar1"), frameBandItems());
    bar.defineMenuBar(2, QStringLiteral("Menu1"), frameMenuBarItems());
}

} // namespace kv
