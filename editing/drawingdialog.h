// What the two drawing dialogs (text and shape) share: the picture window they write to, the row of OK,
// Cancel and Help, the numbered labels, and the colour buttons that each stand for one colour field of the
// window, showing it as a swatch and writing the colour chosen at once.
#pragma once

#include "editing/drawingwindow.h"
#include "platform/widgets/colors.h"
#include "platform/dialogs/dialogs.h"
#include "core/modalhelp.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <utility>

class QListWidget;
class QToolButton;

namespace kv {

class GradientPanel;
class StyledLabel;
class TextButton;

// One entry of a dialog's list (a text style or a shape) and the code it stands for.
struct DrawingListEntry {
    const char* name;
    int code;
};

// The caption a list shows for an entry: its name in words ("TEXTSTYLE_RAISEDEXTRAHEAVY" "Raised Extra
// Heavy", "ARROW2_L_AND_B" "Two-Way Arrow Left and Bottom", "TRIANGLE_RIGHT_LB" "Right Triangle Left
// Bottom"). An entry that only marks the last code of a kind ("..._MAX") shows the caption of the entry it
// draws like with " (last)" after it, so no two entries of a list read the same.
QString entryCaption(const QList<DrawingListEntry>& entries, qsizetype index);

class DrawingDialog : public QDialog {
    Q_OBJECT
  public:
    // The object name, the title, the window flags and the client area in twips.
    struct Look {
        const char* name;
        const char* title;
        Qt::WindowFlags flags;
        int width, height;
    };

    // Shows the dialog modally through the dialogs layer (tests answer it there).
    void showModal();

    virtual void OKBtn_Click() = 0;
    // Switches draw mode off and closes.
    void CancelBtn_Click();
    void HelpBtn_Click();
    virtual void Form_Activate() = 0;

    GradientPanel* Frame1 = nullptr;
    QList<StyledLabel*> Label1;
    TextButton* OKBtn = nullptr;
    TextButton* CancelBtn = nullptr;
    TextButton* HelpBtn = nullptr;
    dialogs::CommonDialog CommonDialog1;

  protected:
    // The dialog with its client area filled by the gradient panel.
    DrawingDialog(DrawingWindow window, int helpTopic, const Look& look, QWidget* parent);

    // Label1(index) at a place in twips, one line high.
    void makeLabel(int index, int left, int top, int width, const char* text);
    // OK, Cancel and Help at their lefts on one line, with their tips; none takes Enter for itself.
    void makeButtons(const int (&lefts)[3], int top, const QString& okTip, const QString& cancelTip,
                     const QString& helpTip);
    // After the controls are made: the three buttons' clicks, every control's keys through the dialog's
    // eventFilter, and Form_Activate at each activation.
    void connectCommon();
    // The entries' captions, each holding its code, and the row the window's index field names (else the
    // first).
    void fillList(QListWidget* list, const QList<DrawingListEntry>& entries, const char* indexField);

    // A colour button for a colour field of the window: it shows the field's colour.
    void colorRow(QToolButton* button, const char* field);
    VbColor colorField(const char* field) const;
    // The colour dialog on the field's colour; the colour chosen is written to the field and shown on the
    // buttons. False when it was cancelled (the stored colour stays, a system colour too).
    bool chooseColor(const char* field, const QString& title);
    void showColorOnButtons();

    // Escape is Cancel; the close box leaves draw mode as it is.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

    DrawingWindow m_window;
    ModalHelp m_help{this};

  private:
    int m_helpTopic;
    QList<std::pair<QToolButton*, const char*>> m_colorButtons;
};

} // namespace kv
