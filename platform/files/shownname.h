// A name or path as a box, a question or a list shows it: control characters (a line break, a tab) and
// direction marks would break the line or turn the text around, so they are shown as <U+XXXX> and
// never acted on. The one rule for every name the program shows from the disk or the keyboard.
#pragma once

#include <QString>

namespace kv::shownname {

// Whether the character is shown escaped: a control character, a format character (direction marks and
// overrides, joiners) or a line or paragraph separator.
bool isEscaped(QChar c);

// The text with every such character written as <U+XXXX> (four or more upper-case hex digits).
QString escaped(const QString& text);

} // namespace kv::shownname
