// The Options tab's rules without a window: reading number fields, centimetres and pixels, the range
// checks, the colour boxes and their presets, the recipient list and the address-book picker's folder.
#pragma once

#include "core/globals.h"

#include <QLocale>
#include <QString>
#include <array>

namespace kv::options {

// The number a field holds: the number at the start of its text. Blanks anywhere are ignored; reading
// stops at the first character that cannot continue a decimal number (so "3,000" reads 3); a text without
// a leading number gives 0. "." is a decimal point, and so is `otherDecimal` when given. A number too big
// for a double gives an infinity of its sign, never an error.
double leadingNumber(const QString& text, QChar otherDecimal = QChar());

// Thumbnail sizes: pixels are stored, centimetres shown; twips per centimetre come from the screen.
int centimetresToPixels(double centimetres, double twipsPerCm);
double pixelsToCentimetres(double pixels, double twipsPerCm);
// A centimetre value as the fields show it: the locale's number with two decimals ("" without a scale).
QString centimetreText(double pixels, double twipsPerCm, const QLocale& locale);
// A centimetre field read back: the locale's decimal separator and "." are both accepted.
double readCentimetres(const QString& text, const QLocale& locale);

// The range checks of Apply, in order; the first that fails names its message and its field (Text6 index).
enum class OptionCheck { Passed, FirstBlock, NextBlock, ThumbnailSize };
OptionCheck checkOptionNumbers(double firstBlock, double nextBlock, double heightCm, double widthCm);
QString checkMessage(OptionCheck check);
int checkField(OptionCheck check);

// The colour each box of the colours page shows and edits (boxes 0 .. 27).
inline constexpr int COLOR_BOX_COUNT = 28;
VbColor ColorScheme::*colorOfBox(int box);

// The preset colours of boxes 0 .. 23: index 0 "Window's Colors", 1 "Default Colors".
std::array<VbColor, 24> presetColors(int index);

// The e-mail tab's recipient text: each non-blank favourite in order, each followed by CR LF.
QString recipientText(const std::array<QString, 12>& favourites);

// Where the address-book picker starts: the program folder for exactly "MailAddr.MLS", else the explorer's.
QString addressBookStartFolder(const QString& addressBookFile, const QString& programPath,
                               const QString& explorerFolder);

// The quality factor every save that follows the JPEG quality option writes with (Save As, batch convert):
// the option's value, or 10 for one outside 1..100 (0 among them).
int saveQualityFactor(int jpegQualityOption);

// The help topic of an options page (0 colours: 34, the others 35).
int optionsHelpTopic(int page);

} // namespace kv::options
