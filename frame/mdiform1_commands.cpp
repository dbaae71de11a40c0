// The frame's own file, window and help commands. Closing the frame is its unload, and the commands the
// main window offers the same way are handed to it; the others arrive with their own work and are seams
// until then: each notes that it was reached.
#include "frame/mdiform1.h"

#include "frame/waitcursor.h"
#include "shell/kolvanex1.h"

namespace kv {

void MDIForm1::CloseFrame() {
    close();
}

void MDIForm1::mnuFileOpen_Click() {
    seamReached(QStringLiteral("mnuFileOpen_Click"));
}
void MDIForm1::mnuFileNew_Click() {
    seamReached(QStringLiteral("mnuFileNew_Click"));
}
void MDIForm1::mnuFileOpenInternet_Click() {
    seamReached(QStringLiteral("mnuFileOpenInternet_Click"));
}
void MDIForm1::mnuFileFind_Click() {
    HourGlass wait;
    if (Kolvanex1* main = Kolvanex1::instance()) main->FindFileRoutine();
}
void MDIForm1::mnuFileFindNext_Click() {
    if (Kolvanex1* main = Kolvanex1::instance()) main->FindNext();
}
void MDIForm1::mnuFileProptee_Click() {
    seamReached(QStringLiteral("mnuFileProptee_Click"));
}
void MDIForm1::BackToMainWindow() {
    seamReached(QStringLiteral("BackToMainWindow"));
}
void MDIForm1::ShowNextPictureWindow() {
    seamReached(QStringLiteral("ShowNextPictureWindow"));
}
void MDIForm1::ArrangeCascade() {
    seamReached(QStringLiteral("ArrangeCascade"));
}
void MDIForm1::ArrangeTileHorizontal() {
    seamReached(QStringLiteral("ArrangeTileHorizontal"));
}
void MDIForm1::ArrangeTileVertical() {
    seamReached(QStringLiteral("ArrangeTileVertical"));
}
void MDIForm1::ShowHelpContents() {
    seamReached(QStringLiteral("ShowHelpContents"));
}
void MDIForm1::SearchHelp() {
    seamReached(QStringLiteral("SearchHelp"));
}
void MDIForm1::ShowAbout() {
    if (Kolvanex1* main = Kolvanex1::instance()) main->ShowAbout();
}
void MDIForm1::ShowQuickTips() {
    if (Kolvanex1* main = Kolvanex1::instance()) main->ShowQuickTips();
}
void MDIForm1::ShowWorkingFolders() {
    if (Kolvanex1* main = Kolvanex1::instance()) main->ShowWorkingFolders();
}
void MDIForm1::ShowNewPictureDialog() {
    seamReached(QStringLiteral("ShowNewPictureDialog"));
}

} // namespace kv
