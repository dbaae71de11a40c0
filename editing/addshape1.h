// "Add Shape to Image": one of the geometric shapes with its size, fill and border colours and the styles
// of its inner and outer band, with a preview. Like the text dialog it keeps nothing of its own: it reads
// and writes the drawing settings of the frame's active picture window by name. Sizes, colours and bands
// are written at once; OK writes the shape and switches draw mode on; Cancel switches it off.
#pragma once

#include "editing/drawingdialog.h"

#include <QList>
#include <QString>

class QLineEdit;
class QListWidget;
class QToolButton;

namespace kv {

class ImageView;
class StyledFrame;
class StyledOptionButton;

using ShapeEntry = DrawingListEntry;
// The 91 entries in list order (each "_MAX" entry repeats a code of its family: 80 codes).
const QList<ShapeEntry>& ShapeTable();

// The leading number of a text as the size boxes read it ("12abc" 12, "abc" 0), kept within 0 .. 9999.
double leadingSizeNumber(const QString& text);
// A stored size in twips as the box shows it (stored / 3.5, rounded half to even).
QString sizeBoxText(double stored);

class AddShape1 : public DrawingDialog {
    Q_OBJECT
  public:
    static constexpr int HELP_TOPIC = 322;

    AddShape1(DrawingWindow window, QWidget* parent = nullptr);

    void FillShapeList();
    void SetInnerBandStyle();
    void SetOuterBandStyle();
    // Draws the preview of the selected shape with the window's settings.
    void List1_Click();
    void Text1_LostFocus(int index);
    void ShapeClrBtn_Click();
    void BorderClrBtn_Click();
    void OKBtn_Click() override;
    void Form_Activate() override;

    bool FIRSTSHOW_FLG = false;

    // Label1: 0 .. 5
    ImageView* Image1; // the preview
    QListWidget* List1;
    QList<QLineEdit*> Text1; // 0 height, 1 width
    QToolButton* ShapeClrBtn;
    QToolButton* BorderClrBtn;
    QList<StyledFrame*> Frame2;
    QList<StyledOptionButton*> RDINSTYLE;
    QList<StyledOptionButton*> RDOUTSTYLE;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Form_Load();
    void storeSize(int index);
    void colorButton(const char* field, const QString& title);
};

} // namespace kv
