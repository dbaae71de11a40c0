/*
 * Rewrites text for display: control, format, line and paragraph separator characters and lone
 * surrogate halves become <U+XXXX> tags, and a valid surrogate pair stays one character unless
 * that character is itself a format character.
 */
#include "platform/files/shownname.h"

namespace kv::shownname {

bool isEscaped(QChar c) {
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Surrogate: // half a character, alone
        return true;
    default:
        return false;
    }
}

QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character outside the first plane is shown as one (its two halves would print as two).
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(c, text[i + 1]);
            if (QChar::category(u) == QChar::Other_Format) {
                // The width of 4 is only a minimum, so a format character outside the first plane,
                // such as U+E0001, keeps all five digits: "<U+E0001>".
                out += QStringLiteral("<U+%1>").arg(static_cast<uint>(u), 4, 16, QLatin1Char('0')).toUpper();
            } else {
                out += c;
                out += text[i + 1];
            }
            ++i;
            continue;
        }
        // A high half with no low half after it, or a stray low half, lands here and is tagged
        // through its surrogate category.
        if (isEscaped(c))
            out += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

} // namespace kv::shownname
