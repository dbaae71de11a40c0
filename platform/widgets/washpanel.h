// The gradient ("wash") panel: a colour wash between a start and an end colour in one of five styles, with
// an outer and an inner bevel. renderWash paints it into a picture without a window, so the panel on the
// screen and the picture made from it are the same pixels.
#pragma once

#include "platform/widgets/colors.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QWidget>

namespace kv {

// Wash styles in the order the style box lists them.
enum WashStyle : int {
    WASH_SOLID = 0,
    WASH_HORIZONTAL = 1,
    WASH_HCYLINDRICAL = 2,
    WASH_VERTICAL = 3,
    WASH_VCYLINDRICAL = 4
};
// Bevel styles: flat draws nothing, raised is light top-left and dark bottom-right, lowered the reverse.
enum BevelStyle : int { BEVEL_FLAT = 0, BEVEL_RAISED = 1, BEVEL_LOWERED = 2 };

struct WashSettings {
    int washStyle = WASH_HORIZONTAL;
    int innerBevel = BEVEL_RAISED;
    int outerBevel = BEVEL_LOWERED;
    int innerWidth = 1;
    int outerWidth = 2;
    VbColor startColor = 0x00800000;
    VbColor endColor = 0x00FFFFFF;
};

// The wash at a size, 24 bits (RGB32). Horizontal runs from the start colour at the left edge to the end
// colour at the right edge, Vertical top to bottom; the cylindrical styles have the start colour at both
// edges and the end colour along the middle. The outer bevel lies at the edge, the inner one inside it, in
// the application palette's Light and Dark. An empty size gives a null image.
QImage renderWash(QSize size, const WashSettings& settings);

// The panel on the screen: paints renderWash at its own size.
class WashPanel : public QWidget {
    Q_OBJECT
  public:
    explicit WashPanel(QWidget* parent = nullptr);

    const WashSettings& settings() const { return m_settings; }
    // Values out of range are brought to the nearest one the panel has.
    void setWashStyle(int style);
    void setInnerBevel(int style);
    void setOuterBevel(int style);
    void setInnerWidth(int width);
    void setOuterWidth(int width);
    void setStartColor(VbColor c);
    void setEndColor(VbColor c);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void changed();
    WashSettings m_settings;
    QImage m_cache;
};

} // namespace kv
