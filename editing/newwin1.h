// "Create New Image File": the modeless dialog that asks for the height, width, colour format and name of a
// new picture and opens a picture window holding a blank picture of that size. It serves File New (mode
// "B", optionally followed by the gradient background dialog) and the first step of a screen capture
// (mode "S"). One dialog at a time: showDialog gives an open one the focus.
#pragma once

#include "platform/imaging/imaging.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QComboBox;
class QLineEdit;

namespace kv {

class ChildFm1;
class GradientPanel;
class StyledCheckBox;
class StyledLabel;
class TextButton;

class NewWin1 : public QDialog {
    Q_OBJECT
  public:
    // The loaded dialog, or null.
    static NewWin1* instance();
    // Loads and shows the dialog, or brings the loaded one forward.
    static void showDialog();
    // Unloads the loaded dialog (as its close box does); nothing when none is loaded.
    static void unloadDialog();
    // The blank picture an accepted OK made for the window it is opening (an empty page otherwise); the
    // new window's load takes it, so the window holds its picture from its first activation on.
    static ImagingPage takeBlankPicture();

    ~NewWin1() override;

    void Form_Load();
    void Form_Activate();
    void OKBtn_Click();
    void CancelBtn_Click();
    void HelpBtn_Click();

    bool okAccepted() const { return m_accepted; }

    // Public fields written by OK (16-bit whole numbers).
    int NWWIDTH = 0;
    int NWHEIGHT = 0;
    int NWBITPERPIX = 0;

    GradientPanel* Frame1;
    StyledLabel* Label1[5];
    QLineEdit* Text1[3];
    QComboBox* CMBFORMAT;
    StyledCheckBox* CHKFRAME;
    TextButton* OKBtn;
    TextButton* CancelBtn;
    TextButton* HelpBtn;

    static constexpr int HELP_TOPIC = 330;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    explicit NewWin1(QWidget* parent = nullptr);
    // Shows a refusal, puts the focus in the box, and answers false.
    bool refuse(const QString& text, QWidget* focus);
    bool checkEntries();
    void Form_Unload();

    bool m_accepted = false;
    bool m_unloaded = false;
    QPointer<ChildFm1> m_newWindow;
};

// A height or width as the dialog takes it: a whole number 1 to 32767 (blanks around it allowed), else 0.
int newPictureDimension(const QString& text);

} // namespace kv
