// The print page's arithmetic in preview twips, with no window: slots, the fit of a picture into its
// slot, the fields the layout writes, the scroll bars' values and moves, and the aspect adjustment.
// Every value is a double in exact preview twips; nothing is snapped to screen pixels.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace kv::printlayout {

// The page preview " Paper 8 1/2 x 11" and where its first slot begins.
inline constexpr double PAGE_WIDTH = 2175;
inline constexpr double PAGE_HEIGHT = 2625;
inline constexpr double FIRST_SLOT_TOP = 300;
// 7 % of the preview width, taken from every slot's width; half of it is the left margin. Written so it is
// exact in binary.
inline constexpr double SLOT_MARGIN = PAGE_WIDTH * 7 / 100;

// Largest whole number not above v.
double down(double v);
// Nearest whole number, halves to the even neighbour.
std::int64_t near(double v);

// A number as the layout writes it into fields and labels: a point, at most 15 significant digits (so
// binary noise never shows), no leading blank.
QString number(double v);
// The value of a field: the decimal number at the start of its text, leading blanks skipped; 0 when none.
double fieldValue(const QString& text);

struct Rect {
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// Rows of a page of n pictures: n in one column, in two columns two a row (at least one).
int rowsFor(int n, bool twoColumns);

// The slot frame of a picture: its size from the rows and columns, its top and column offset from the pass.
Rect slotFor(int rows, int columns, double slotTop, double columnLeft);

// The bitmap size the fit counts: a side under 128 pixels makes both five times larger.
struct Size {
    double width = 0, height = 0;
};
Size countedSize(int width, int height);

// The picture's size in a room of availW x availH. More than 8 bits per pixel fills one side with its
// aspect kept; 8 bits or fewer is never made larger than its counted size, and keeps its aspect too.
Size fitPicture(Size counted, int bits, double availW, double availH);

// What laying one picture out into a slot gives.
struct PictureLayout {
    double availWidth = 0, availHeight = 0; // room for the picture inside the slot
    double labelShare = 0;                  // the slot's share kept for the label
    Size fit;                               // the picture's size
    // The fields, as the layout writes them.
    double height = 0, width = 0, top = 0, left = 0, labelTop = 0, labelLeft = 0;
    double pictTop = 0;  // the top taken to a whole number
    double pictLeft = 0; // the left field's value
};
// count: the number of pictures of the pass.
PictureLayout layoutPicture(const Rect& slot, int bitmapWidth, int bitmapHeight, int bits, int count);

// "Available Space/Image: <slot height> x <slot width> [1 Inch = <avail width / 8.5> Units]", in whole twips.
QString availableSpaceText(const Rect& slot, double availWidth);

// The scroll bars' values for a picture at `picture` (preview) in `slot`; columnOffset is the right
// column's offset for a picture there, else 0.
int sizeBarH(const Rect& picture, const Rect& slot, double columnOffset);
int sizeBarV(const Rect& picture, const Rect& slot);
std::optional<int> positionBarH(const Rect& picture, const Rect& slot);
std::optional<int> positionBarV(const Rect& picture, const Rect& slot);

// The proportional change of width and height after an edit; nullopt when a base size is not positive.
struct AspectResult {
    double baseWidth = 0, baseHeight = 0; // the new base of the next adjustment
    double width = 0, height = 0;         // what the fields show
};
std::optional<AspectResult> adjustAspect(double newW, double newH, double oldW, double oldH);

// The preview page on a sheet of paper: one scale factor for both directions (preview twips per printer
// pixel), so pictures keep their shape on every paper size, and the page centred on the sheet.
struct PaperMapping {
    double twipsPerPixel = 1;
    double offsetX = 0, offsetY = 0; // printer pixels from the sheet's corner to the preview's corner
};
PaperMapping paperMapping(double sheetWidth, double sheetHeight);

// How many times its designed size the page preview is shown in a panel of `room` (any one unit for all
// three sizes): the room beyond the designed panel goes to the preview, which keeps the page's shape and
// never shows smaller than designed. The other controls make way for it; nothing of the page changes.
double previewZoom(double roomWidth, double roomHeight, double designedWidth, double designedHeight,
                   double previewWidth, double previewHeight);

} // namespace kv::printlayout
