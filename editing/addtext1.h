// "Add Text to Image": the text to place on a picture with its font, colours, style and an optional
// rectangle around it. The dialog keeps nothing of its own: it reads and writes the drawing settings of the
// frame's active picture window by name. The font and colour buttons write at once; OK writes the text,
// the style and the rectangle option and switches draw mode on; Cancel switches it off.
#pragma once

#include "editing/drawingwindow.h"
#include "platform/dialogs.h"
#include "core/modalhelp.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace kv {

class GradientPanel;
class StyledCheckBox;
class StyledLabel;
class TextButton;

// One entry of the style list and the text style code it stands for.
struct TextStyleEntry {
    const char* name;
    int code;
};
// The 13 entries in list order (two share code 11).
const QList<TextStyleEntry>& TextStyleTable();

class AddText1 : public QDialog {
    Q_OBJECT
  public:
    static constexpr int HELP_TOPIC = 321;

    AddText1(DrawingWindow window, QWidget* parent = nullptr);

    // Shows the dialog modally through the dialogs layer (tests answer it there).
    void showModal();

    void FontBtn_Click();
    void TextClrBtn_Click();
    void ShadClrBtn_Click();
    void HiLiteClrBtn_Click();
    void RectClrBtn_Click();
    void OKBtn_Click();
    void CancelBtn_Click();
    void HelpBtn_Click();
    // The colours, the window's text settings on the examples, the focus to the text.
    void Form_Activate();

    GradientPanel* Frame1;
    QList<StyledLabel*> Label1; // 0 .. 5
    QPlainTextEdit* Text1;
    QToolButton* FontBtn;
    QToolButton* TextClrBtn;
    QToolButton* ShadClrBtn;
    QToolButton* HiLiteClrBtn;
    QToolButton* RectClrBtn;
    QListWidget* List1;
    StyledCheckBox* CHKRECTANGLE;
    TextButton* OKBtn;
    TextButton* CancelBtn;
    TextButton* HelpBtn;
    dialogs::CommonDialog CommonDialog1;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void Form_Load();
    void colorButton(const char* field, const QString& title, const std::function<void(VbColor)>& example);
    void showFontOnExamples();
    void showColorOnButtons();

    DrawingWindow m_window;
    ModalHelp m_help{this};
};

} // namespace kv
