// Building a panel the way its design gives it: each control at a place in twips inside its parent, named
// by its designer name.
#pragma once

#include "platform/system/units.h"

#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <utility>

namespace kv::design {

// Left, top, width and height in twips.
inline QRect twipsRect(const QWidget* w) {
    return pixelsToTwips(w->geometry());
}
inline void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(twipsToPixels(QRect(left, top, width, height)));
}

// The type the panels are designed in: "MS Sans Serif" 8 points, or the nearest face this system has.
inline QFont designFont() {
    QFont f;
    f.setFamilies(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    f.setPointSize(8);
    return f;
}

// A control of kind W named and placed inside its parent; extra arguments go to W's constructor first.
template <class W, class... Args>
W* make(QWidget* parent, const QString& name, int left, int top, int width, int height, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    place(w, left, top, width, height);
    return w;
}

// A control with a caption and a tool tip, named and placed inside its parent.
template <class W>
W* captioned(QWidget* parent, const QString& name, int left, int top, int width, int height,
             const QString& text, const QString& toolTip = {}) {
    auto* w = make<W>(parent, name, left, top, width, height);
    w->setText(text);
    if (!toolTip.isEmpty()) w->setToolTip(toolTip);
    return w;
}

// A small button that shows a picture (a glyph until the picture is loaded); the picture's file name below
// the program's "Bmps" is kept in the property "picture".
inline QToolButton* iconButton(QWidget* parent, const QString& name, int left, int top, int width, int height,
                               const QString& toolTip, const QString& glyph, const QString& picture = {}) {
    auto* b = make<QToolButton>(parent, name, left, top, width, height);
    b->setToolTip(toolTip);
    b->setText(glyph);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (!picture.isEmpty()) b->setProperty("picture", picture);
    return b;
}

// Loads the pictures of the icon buttons below a widget from a folder; a missing picture keeps the glyph.
void loadButtonPictures(QWidget* root, const QString& folder);

} // namespace kv::design
