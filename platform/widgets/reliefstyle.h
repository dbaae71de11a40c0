// A style that draws the text of the widgets using it in one of the five 3-D text styles, for controls whose
// text the toolkit draws itself (tool bars, the menu bar, tab captions).
#pragma once

#include <QProxyStyle>

namespace kv {

class ReliefTextStyle : public QProxyStyle {
    Q_OBJECT
  public:
    // The shared style for a 3-D text style 1..4; null for 0 (flat) and for values outside 0..4, so a widget
    // given null goes back to the application's style.
    static QStyle* forTextStyle(int textStyle);

    int textStyle() const { return m_textStyle; }

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

  private:
    ReliefTextStyle(QStyle* base, int textStyle);

    int m_textStyle;
};

} // namespace kv
