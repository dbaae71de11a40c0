// A print layout with every kind of value its file holds: a bold title, a fraction, a negative label
// offset, commas and non-ASCII text, the same picture twice. Shared by the layout file tests and the fuzz
// driver's seed.
#pragma once

#include "print/printfile.h"

namespace kvtest {

inline kv::printfile::Layout sampleLayout() {
    kv::printfile::Layout l;
    l.titleSize = 12;
    l.titleColor = 255;
    l.title = QStringLiteral("Summer, 2024 – Ærø");
    l.titleFont = QStringLiteral("DejaVu Sans");
    l.titleBold = true;
    kv::printfile::Picture p;
    p.left = 70.5;
    p.top = 170;
    p.width = 1881;
    p.height = 1410;
    p.labelSize = 9;
    p.labelColor = 0xFF;
    p.labelLeft = -3;
    p.labelTop = 1669;
    p.path = QStringLiteral("/pictures/a, b.jpg");
    p.label = QStringLiteral("Beach, evening");
    p.labelFont = QStringLiteral("DejaVu Serif");
    p.labelItalic = true;
    l.pictures = {p, p};
    return l;
}

} // namespace kvtest
