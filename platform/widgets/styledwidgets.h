// The program's own coloured controls (label, gradient panel, text button, frame, check box, option button)
// and helpers that give plain Qt controls a back colour, text colour and bold type.
#pragma once

#include "platform/widgets/colors.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <optional>

class QPainter;

namespace kv {

// 3-D text styles, passed to a control as the index the options give.
enum TextStyle3D : int {
    TextFlat = 0,
    TextRaisedLight = 1,
    TextRaisedHeavy = 2,
    TextLoweredLight = 3,
    TextLoweredHeavy = 4,
};

// The settings shared by the program's own controls. Colours are stored as given (system colours
// included) and resolved against the application palette when painting, so a desktop theme change
// shows at once. A setter returns false when the control refuses the value: a kind without that setting,
// or a 3-D text style outside 0..4; the old value is kept then.
class StyledControl {
  public:
    virtual ~StyledControl();

    VbColor backColor() const { return m_back; }
    bool setBackColor(VbColor c);
    VbColor textColor() const { return m_text; }
    bool setTextColor(VbColor c);

    // No gradient end means a flat back colour.
    bool acceptsGradientEnd() const { return m_caps & CanGradient; }
    bool hasGradientEnd() const { return m_gradientEnd.has_value(); }
    VbColor gradientEndColor() const { return m_gradientEnd.value_or(m_back); } // the back colour when none
    bool setGradientEndColor(VbColor c);
    void clearGradientEnd();

    bool bold() const;
    void setBold(bool on);

    bool acceptsTextStyle3D() const { return m_caps & CanTextStyle3D; }
    int textStyle3D() const { return m_textStyle; }
    bool setTextStyle3D(int style);

    // The colours as painted now.
    QColor backQColor() const { return toQColor(m_back); }
    QColor textQColor() const { return toQColor(m_text); }
    QColor gradientEndQColor() const { return toQColor(gradientEndColor()); }

  protected:
    enum Capability : unsigned { CanGradient = 1, CanTextStyle3D = 2 };
    // Leaf controls keep bold in their own font (so size hints follow); containers keep it apart, because a
    // font set on a container would reach every control inside it.
    enum class BoldIn { Font, Caption };

    StyledControl(QWidget* self, unsigned caps, BoldIn boldIn, VbColor back, VbColor text);

    // Back colour, or the vertical gradient from it to the gradient end.
    void paintBackground(QPainter& p, const QRectF& r) const;
    // The caption font: the widget's font with this control's bold.
    QFont captionFont() const;
    // How far the relief of the current 3-D style reaches beyond the text, in pixels.
    int reliefExtent() const;
    // Text in the text colour with the current 3-D style, or etched grey when the widget is disabled.
    void drawCaption(QPainter& p, const QRect& r, int flags, const QString& text) const;
    // Flags that show or hide mnemonic underlines as the style wants.
    int mnemonicFlags() const;

  private:
    void changed(bool geometry);

    QWidget* m_self;
    unsigned m_caps;
    BoldIn m_boldIn;
    VbColor m_back;
    VbColor m_text;
    std::optional<VbColor> m_gradientEnd;
    bool m_bold = false; // BoldIn::Caption only
    int m_textStyle = TextFlat;
};

// A label: back colour (optionally a gradient), text colour, bold, 3-D text style, alignment and word wrap
// from QLabel. Shows plain text only.
class StyledLabel : public QLabel, public StyledControl {
    Q_OBJECT
  public:
    explicit StyledLabel(QWidget* parent = nullptr);
    explicit StyledLabel(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int w) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A container filled with a vertical gradient from the back colour to the gradient end, with an optional
// centred caption in the text colour.
class GradientPanel : public QWidget, public StyledControl {
    Q_OBJECT
  public:
    explicit GradientPanel(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_caption;
};

// A push button with a caption over a gradient face. Pressed, or checked when checkable, it is drawn sunken.
class TextButton : public QPushButton, public StyledControl {
    Q_OBJECT
  public:
    explicit TextButton(QWidget* parent = nullptr);
    explicit TextButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A group box whose caption takes the text colour, bold and 3-D style; its whole area shows the back colour.
class StyledFrame : public QGroupBox, public StyledControl {
    Q_OBJECT
  public:
    explicit StyledFrame(QWidget* parent = nullptr);
    explicit StyledFrame(const QString& title, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class StyledCheckBox : public QCheckBox, public StyledControl {
    Q_OBJECT
  public:
    explicit StyledCheckBox(QWidget* parent = nullptr);
    explicit StyledCheckBox(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class StyledOptionButton : public QRadioButton, public StyledControl {
    Q_OBJECT
  public:
    explicit StyledOptionButton(QWidget* parent = nullptr);
    explicit StyledOptionButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

namespace style {

// The program's own control behind a widget, or null for a plain Qt widget.
StyledControl* styled(QWidget* w);
const StyledControl* styled(const QWidget* w);

// Back colour, text colour and bold for any control. The program's own controls take the values as their
// settings; plain Qt controls take them through their palette and font, in the roles their kind paints
// with (list, tree and text boxes: base and text; combo boxes: those and the button roles; buttons: the
// button roles; tab bars, tool bars, menu bars, labels, check boxes and other widgets: the window roles,
// with the background filled). A tab strip is coloured on its tab bar and a shell file list on its views.
// Applying the same values again changes nothing. A null widget is ignored.
void setBackColor(QWidget* w, VbColor back);
void setTextColor(QWidget* w, VbColor text);
void setColors(QWidget* w, VbColor back, VbColor text);
void setBold(QWidget* w, bool bold);
// Only the program's own controls that have the setting accept these; false otherwise.
bool setGradientEndColor(QWidget* w, VbColor end);
bool setTextStyle3D(QWidget* w, int style);

// The colours and bold a control shows now (read the same roles the setters write).
QColor backColor(const QWidget* w);
QColor textColor(const QWidget* w);
bool isBold(const QWidget* w);

// Relief colours for a 3-D text style over a back colour.
QColor reliefLight(const QColor& back);
QColor reliefDark(const QColor& back, bool heavy);

// Draws text with a 3-D style: raised puts a light copy up-left and a dark copy down-right, lowered the
// other way round; light styles offset by one pixel, heavy ones draw the dark side two pixels deep.
void drawText3D(QPainter& p, const QRect& r, int flags, const QString& text, const QColor& textColor,
                const QColor& back, int textStyle);

} // namespace style

} // namespace kv
