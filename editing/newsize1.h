// "Resize": the modal dialog that asks for a new width and height in pixels, for the whole picture or for
// its marked region, keeping the proportions if wanted and resampling if wanted. The caller creates it,
// calls InitTheForm, shows it with showModal(), reads GetResults and destroys it: OK and Cancel only hide
// the dialog. The close box counts as Cancel. The reference size (the picture's or the region's) is read
// anew from the frame's active picture window every time a rule needs it.
#pragma once

#include "core/modalhelp.h"
#include "platform/text/help.h"

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <functional>

class QLineEdit;
class QScrollBar;

namespace kv {

class GradientPanel;
class StyledCheckBox;
class StyledFrame;
class TextButton;

class NewSize1 : public QDialog {
    Q_OBJECT
  public:
    // The dialog's help page.
    static constexpr int HELP_TOPIC = help::TOPIC_TRANSFORMS;
    // Form types: the whole picture, or its marked region.
    static constexpr int FORM_PICTURE = 0;
    static constexpr int FORM_REGION = 3;
    // Largest sizes the scroll bars take.
    static constexpr int MAX_WIDTH = 16384;
    static constexpr int MAX_SIDE = 32767;

    explicit NewSize1(QWidget* parent = nullptr);
    ~NewSize1() override;

    void InitTheForm(int& FormType);
    // Shows the dialog modally through the dialogs layer (tests answer it there).
    void showModal();
    // The scroll bars' values, not the boxes'.
    void GetResults(bool& fOK, int& nValue1, int& nValue2, bool& fResample) const;

    // The reference size for a form type: (0, 0) when there is no picture window. By default the active
    // picture window's Image1 (region box for FORM_REGION, else the bitmap); an empty function restores that.
    using ReferenceSource = std::function<QSize(int formType)>;
    static void setReferenceSource(ReferenceSource source);
    static QSize activeWindowReference(int formType);
    QSize referenceSize() const;
    // round(16384 x RH / RW), at most 32767 (32767 when RW is 0).
    int heightBound() const;

    // A box's text as a whole number: decimal digits with an optional "." and decimals, blanks around
    // allowed, rounded half to even. False for anything else (signs, letters, other separators).
    static bool readNumber(const QString& text, qint64& value);
    // The words OK says over a box whose number is not within its side's limits.
    static QString limitText(bool width, int maximum);

    void OKBtn_Click();
    void CancelBtn_Click();
    // Opens the help page of the focused control (F1 too).
    void HelpBtn_Click();
    void CHKASPECT_Click();
    void Form_Activate();

    GradientPanel* Frame1;
    StyledFrame* Frame2[2];
    QLineEdit* TxtHeight1;
    QScrollBar* SCHeight1;
    QLineEdit* TxtWidth1;
    QScrollBar* SCWeight1;
    StyledCheckBox* CHKASPECT;
    StyledCheckBox* CHKRESAMPLE;
    TextButton* OKBtn;
    TextButton* CancelBtn;
    TextButton* HelpBtn;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    // One dimension's pair of controls with its echo flags.
    struct Side {
        QLineEdit* box;
        QScrollBar* bar;
        bool txtFlag = false; // the box is setting the bar
        bool scFlag = false;  // the bar is setting the box
    };
    void barChanged(bool width);
    void textChanged(bool width);
    // The other side's value for this side's value with the proportions kept (unrounded).
    double keptOther(bool width, int value) const;
    bool boxAccepted(const Side& side) const;

    Side m_width;
    Side m_height;
    bool m_result = false;
    int m_formType = FORM_PICTURE;
    ModalHelp m_help{this};
};

} // namespace kv
