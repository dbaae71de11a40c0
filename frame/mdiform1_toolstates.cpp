// The frame's tool states per window kind: no window, a picture window, a document window.
#include "frame/mdiform1.h"

#include "platform/widgets/toolbars.h"

namespace kv {

namespace {

// Hidden as well as disabled by NoChildWin; EnableTextButtons only disables them and leaves their
// visibility.
const QStringList PICTURE_MENUS{"ID_mnuEdit", "ID_mnuView", "ID_mnuImage", "ID_mnuColor", "ID_mnuDraw"};
const QStringList CLOSE_TOOLS{"ID_Close", "ID_mnuClose", "ID_mnuFileProperties"};
const QStringList PRINT_SAVE_TOOLS{"ID_Print", "ID_mnuPrint", "ID_Save", "ID_mnuSave", "ID_mnuConvert"};
const QStringList SEND_TOOLS{"ID_Send", "ID_mnuSend", "ID_mnuDelete", "ID_mnuRename"};
const QStringList PICTURE_BUTTONS{"ID_Normal",  "ID_Stretched", "ID_Flip",       "ID_Resize",
                                  "ID_Reverse", "ID_Rotate",    "ID_Brightness", "ID_Contrast",
                                  "ID_Invert",  "ID_Draw",      "ID_Font",       "ID_Shapes"};

void enable(ToolBarComp& bar, const QStringList& ids, bool on) {
    for (const QString& id : ids)
        bar.setEnabled(id, on);
}

} // namespace

// Hides the picture menus before disabling the tool groups; ID_mnuFile is left as it was.
void MDIForm1::NoChildWin() {
    for (const QString& id : PICTURE_MENUS) {
        ToolBarComp1->setEnabled(id, false);
        ToolBarComp1->setVisible(id, false);
    }
    DisableButtons();
}

void MDIForm1::DisableButtons() {
    enable(*ToolBarComp1, CLOSE_TOOLS, false);
    enable(*ToolBarComp1, PRINT_SAVE_TOOLS, false);
    enable(*ToolBarComp1, SEND_TOOLS, false);
    enable(*ToolBarComp1, PICTURE_BUTTONS, false);
}

void MDIForm1::EnableButtons() {
    // Draw tools are reset before any menu is enabled; the menus are shown only while VISIBLE_FLG
    // is set.
    ResetDrawTools();
    // Menus are only ever shown here, never hidden.
    for (const QString& id : QStringList{"ID_mnuFile"} + PICTURE_MENUS) {
        ToolBarComp1->setEnabled(id, true);
        if (VISIBLE_FLG) ToolBarComp1->setVisible(id, true);
    }
    enable(*ToolBarComp1, CLOSE_TOOLS, true);
    enable(*ToolBarComp1, PRINT_SAVE_TOOLS, true);
    enable(*ToolBarComp1, SEND_TOOLS, true);
    ToolBarComp1->setEnabled(QStringLiteral("ID_mnuCopyPictureArea"), true);
    enable(*ToolBarComp1, PICTURE_BUTTONS, true);
}

// A document window keeps the close tools but loses print, save and the picture tools; SEND_TOOLS
// keep whatever state they had.
void MDIForm1::EnableTextButtons() {
    enable(*ToolBarComp1, PICTURE_MENUS, false);
    enable(*ToolBarComp1, CLOSE_TOOLS, true);
    enable(*ToolBarComp1, PRINT_SAVE_TOOLS, false);
    ToolBarComp1->setEnabled(QStringLiteral("ID_mnuCopyPictureArea"), false);
    enable(*ToolBarComp1, PICTURE_BUTTONS, false);
}

void MDIForm1::ResetDrawTools() {
    // Clicks raised by these two presses are dropped, and the flag is false afterwards.
    IGNORECLICK_FLG = true;
    ToolBarComp1->setState(QStringLiteral("ID_mnuNone"), true);
    ToolBarComp1->setState(QStringLiteral("ID_mnuSetObjectLine"), true);
    IGNORECLICK_FLG = false;
}

void MDIForm1::SetToolState(const QString& id, bool pressed) {
    // Nothing happens when the tool is missing or already in the wanted state; otherwise the
    // change may raise a click that is routed normally.
    if (!ToolBarComp1->hasTool(id) || ToolBarComp1->state(id) == pressed) return;
    ToolBarComp1->setState(id, pressed);
}

void MDIForm1::SetToolStateQuietly(const QString& id, bool pressed) {
    // The previous value is restored rather than cleared, so a quiet call inside another
    // suppressed stretch keeps clicks ignored.
    const bool held = IGNORECLICK_FLG;
    IGNORECLICK_FLG = true;
    ToolBarComp1->setState(id, pressed);
    IGNORECLICK_FLG = held;
}

} // namespace kv
