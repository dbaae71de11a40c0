// The picture window's closing question: a changed picture is offered for saving before anything of the
// window is undone, and a save that is cancelled or fails keeps the window open with its changes.
#include "editor/childfm1.h"

#include "core/guard.h"
#include "core/msgbox.h"

namespace kv {

bool ChildFm1::AskToSaveChanges() {
    if (!MODIFIED_FLG) return true;
    if (DRAWMODE_FLG) guarded([&] { mnuDrawDisable_Click(); });
    // The question stands over the picture's own window, wherever that is.
    const dialogs::DialogParentScope overPicture(window());
    const int answer = MsgBox(QStringLiteral("Do You want to Save Changes to the Picture - ") +
                                  shownCaption() + QLatin1Char('?'),
                              dialogs::YesNo);
    if (answer == dialogs::AnswerNo) return true;
    // Only a No lets the changes go: a box ended without an answer keeps the window.
    if (answer != dialogs::AnswerYes) return false;
    SaveOutcome outcome = SaveOutcome::Failed;
    try {
        outcome = SavePictureAs(SaveStart::OwnFile);
    } catch (...) {
        outcome = SaveOutcome::Failed;
    }
    return outcome == SaveOutcome::Saved;
}

bool ChildFm1::QueryUnload() {
    // The window stays while a transform of its picture is computed.
    if (m_longWork) return false;
    return AskToSaveChanges();
}

} // namespace kv
