// "Add Text to Image": the text to place on a picture with its font, colours, style and an optional
// rectangle around it. The dialog keeps nothing of its own: it reads and writes the drawing settings of the
// frame's active picture window by name. The font and colour buttons write at once; OK writes the text,
// the style and the rectangle option and switches draw mode on; Cancel switches it off.
#pragma once

#include "editing/drawingdialog.h"

#include <QList>
#include <QString>
#include <functional>

class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace kv {

class StyledCheckBox;

// One entry of the style list and the text style code it stands for.
using TextStyleEntry = DrawingListEntry;
// The 13 entries in list order (two share code 11).
const QList<TextStyleEntry>& TextStyleTable();

class AddText1 : public DrawingDialog {
    Q_OBJECT
  public:
    static constexpr int HELP_TOPIC = 321;

    AddText1(DrawingWindow window, QWidget* parent = nullptr);

    void FontBtn_Click();
    void TextClrBtn_Click();
    void ShadClrBtn_Click();
    void HiLiteClrBtn_Click();
    void RectClrBtn_Click();
    void OKBtn_Click() override;
    // The colours, the window's text settings on the examples, the focus to the text.
    void Form_Activate() override;

    // Label1: 0 .. 5
    QPlainTextEdit* Text1;
    QToolButton* FontBtn;
    QToolButton* TextClrBtn;
    QToolButton* ShadClrBtn;
    QToolButton* HiLiteClrBtn;
    QToolButton* RectClrBtn;
    QListWidget* List1;
    StyledCheckBox* CHKRECTANGLE;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Form_Load();
    void colorButton(const char* field, const QString& title, const std::function<void(VbColor)>& example);
    // The window's font family, bold and italic on a font.
    QFont withWindowFont(QFont font) const;
    void showFontOnExamples();
};

} // namespace kv
