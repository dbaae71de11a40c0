// The format table: every format number of the program with its names, extensions and writer, what is
// read and written here, and the encoder quality of a quality factor.
#include "platform/imaging/imaging_codec.h"

#include <algorithm>

namespace kv::imaging {

namespace {

// One literal entry of the format table, turned into a FormatSpec by buildTable. extensionDefault
// is the one field not copied into FormatSpec. formatForExtension therefore reads it back from
// kRows by position, which only works while formatTable holds exactly one spec per row, in the
// same order.
struct Row {
    int number;
    const char* name;
    const char* extensions; // ";"-separated, upper case
    Codec writer;
    // The name given to the writer's codec, such as "tiff" for Qt or "PCX" for Magick. It is empty
    // for the Own, Eps and None writers.
    const char* coder;
    // A bit-set of the D, G and C depth flags the writer accepts. It is 0 on every row whose
    // writer is Codec::None.
    unsigned depths;
    bool multiPage;
    bool readable;
    bool extensionDefault; // the format an extension is saved in when several share it
};

// Formats of the program's numbering. Numbers without a writer are read-only here or not supported at
// all (readable false).
constexpr Row kRows[] = {
    {1, "ZSoft PCX", "PCX;DCX", Codec::Magick, "PCX", D1 | D4 | D8 | D24, true, true, true},
    {2, "CompuServe GIF", "GIF", Codec::Magick, "GIF", D1 | D4 | D8, true, true, true},
    {3, "Tagged Image File Format", "TIF;TIFF;MPT", Codec::Qt, "tiff",
     D1 | D4 | D8 | G8 | D24 | D32 | G16 | D48 | D64, true, true, true},
    {4, "Truevision TARGA", "TGA", Codec::Magick, "TGA", D8 | G8 | D16 | D24 | D32, false, true, true},
    {5, "LEAD Compressed", "CMP", Codec::None, "", 0, false, false, true},
    {6, "Windows Bitmap", "BMP", Codec::Qt, "bmp", D1 | D4 | D8 | D24, false, true, true},
    {10, "JPEG File Interchange Format", "JPG;JPE;JPEG", Codec::Qt, "jpeg", G8 | D24, false, true, true},
    {15, "Windows Metafile", "WMF", Codec::Own, "", D1 | D8 | D24, false, true, true},
    {16, "Encapsulated PostScript", "EPS", Codec::Eps, "", D1 | G8 | D24, false, true, true},
    {51, "MacPaint", "MAC", Codec::None, "", 0, false, true, true},
    {52, "GEM Image", "IMG", Codec::None, "", 0, false, false, true},
    {53, "Microsoft Paint", "MSP", Codec::None, "", 0, false, false, true},
    {54, "WordPerfect Graphics", "WPG", Codec::Own, "", D1 | D4 | D8, false, true, true},
    {55, "Sun Raster", "RAS", Codec::Magick, "SUN", D1 | D8 | D24, false, true, true},
    {56, "Macintosh PICT", "PCT;PICT", Codec::Magick, "PICT", D24, false, true, true},
    {57, "Kodak Photo CD", "PCD", Codec::Magick, "PCD", D24, false, true, true},
    {58, "AutoCAD DXF", "DXF", Codec::None, "", 0, false, false, true},
    {61, "FLI Animation", "FLI", Codec::None, "", 0, false, true, true},
    {62, "Computer Graphics Metafile", "CGM", Codec::None, "", 0, false, false, true},
    {66, "Raw Fax Group 3", "G3;FAX", Codec::Magick, "FAX", D1, false, true, false},
    {68, "Raw Fax", "FAX", Codec::Magick, "FAX", D1, false, true, true},
    {73, "IBM IOCA", "ICA", Codec::None, "", 0, false, false, true},
    {75, "Portable Network Graphics", "PNG", Codec::Qt, "png", D1 | C1 | D4 | D8 | G8 | D24 | D32 | G16 | D48 | D64,
     false, true, true},
    {76, "Photoshop", "PSD", Codec::Magick, "PSD", G8 | D24, false, true, true},
    {80, "Kodak FlashPix", "FPX", Codec::None, "", 0, false, false, true},
    {90, "DICOM", "DIC;DCM", Codec::None, "", 0, false, true, true},
    {91, "Windows Icon", "ICO", Codec::Qt, "ico", D32, false, true, true},
    {92, "Windows Cursor", "CUR", Codec::Qt, "cur", D32, false, true, true},
    {99, "Microsoft Fax (AWD)", "AWD", Codec::None, "", 0, false, false, true},
    {102, "Portable Bitmap (text)", "PBM", Codec::Qt, "pnm-plain", D1 | G8 | D24, false, true, false},
    {103, "Portable Bitmap", "PBM", Codec::Qt, "pnm-raw", D1 | G8 | D24, false, true, true},
    {104, "Portable Graymap (text)", "PGM", Codec::Qt, "pnm-plain", G8, false, true, false},
    {105, "Portable Graymap", "PGM", Codec::Qt, "pnm-raw", G8, false, true, true},
    {106, "Portable Pixmap (text)", "PPM", Codec::Qt, "pnm-plain", D24, false, true, false},
    {107, "Portable Pixmap", "PPM", Codec::Qt, "pnm-raw", D24, false, true, true},
    {108, "Dr. Halo", "CUT", Codec::Own, "", G8, false, true, true},
    {109, "X PixMap", "XPM", Codec::Qt, "xpm", D1 | D4 | D8 | D24 | D32, false, true, true},
    {110, "X BitMap", "XBM", Codec::Qt, "xbm", D1, false, true, true},
    {112, "Amiga Interchange File Format", "IFF", Codec::Own, "", D1 | D4 | D8 | D24, false, false, true},
    {113, "X Window Dump", "XWD", Codec::Magick, "XWD", D1 | D8 | D24, false, true, true},
    {114, "Windows Clipboard", "CLP", Codec::Own, "", D1 | D8 | D24, false, false, true},
    {115, "JBIG", "JBG;JBIG;BIE", Codec::Magick, "JBIG", D1, false, true, true},
    {116, "Enhanced Metafile", "EMF", Codec::Own, "", D1 | D8 | D24, false, false, true},
    {119, "Windows Animated Cursor", "ANI", Codec::None, "", 0, false, true, true},
    {124, "MicroStation DGN", "DGN", Codec::None, "", 0, false, false, true},
    {129, "CALS Raster", "CAL;CALS", Codec::Magick, "CALS", D1, false, true, true},
    {134, "FLIC Animation", "FLC", Codec::None, "", 0, false, true, true},
    {136, "Micrografx Draw", "DRW", Codec::None, "", 0, false, false, true},
    {137, "HP-GL Plotter", "PLT", Codec::None, "", 0, false, false, true},
    {142, "Silicon Graphics Image", "SGI;RGB", Codec::Magick, "SGI", G8 | D24 | D32, false, true, true},
};

// Copies each row in order and splits the extensions on ';'. For example, "TIF;TIFF;MPT" becomes
// three list entries. The order must match kRows for formatForExtension's index to stay in step.
std::vector<FormatSpec> buildTable() {
    std::vector<FormatSpec> t;
    for (const Row& r : kRows) {
        FormatSpec s;
        s.number = r.number;
        s.name = r.name;
        s.extensions = QString::fromLatin1(r.extensions).split(QLatin1Char(';'));
        s.writer = r.writer;
        s.coder = r.coder;
        s.depths = r.depths;
        s.multiPage = r.multiPage;
        s.readable = r.readable;
        t.push_back(s);
    }
    return t;
}

} // namespace

// Built on the first call only; C++ makes the initialization of a function-local static happen
// once even when several threads call at the same time. The vector is never changed afterwards, so
// the pointers that formatSpec hands out into it stay valid.
const std::vector<FormatSpec>& formatTable() {
    static const std::vector<FormatSpec> table = buildTable();
    return table;
}

// A linear search that returns the first spec with this number, or nullptr when no row has it.
const FormatSpec* formatSpec(int number) {
    for (const FormatSpec& s : formatTable())
        if (s.number == number) return &s;
    return nullptr;
}

// False for a number not in the table and for a read-only row. For example, 5 (no writer) gives
// false and 16 (the Eps writer) gives true.
bool canWrite(int number) {
    const FormatSpec* s = formatSpec(number);
    return s && s->writer != Codec::None;
}

// Lists the numbers in table order, keeping every row whose writer is not Codec::None.
std::vector<int> writableFormats() {
    std::vector<int> out;
    for (const FormatSpec& s : formatTable())
        if (s.writer != Codec::None) out.push_back(s.number);
    return out;
}

// The match ignores case, since both the stored extensions and ext are upper case. i walks kRows
// in step with formatTable. A row is chosen only if it is an extension default, has a writer and
// lists the extension. For example, "pbm" skips 102 (not a default) and returns 103. "fax" skips
// 66 and returns 68. "g3" is listed only by the non-default row 66, so it gives 0, as does an
// extension of a read-only format such as "MAC".
int formatForExtension(const QString& ext) {
    const QString e = ext.toUpper();
    size_t i = 0;
    for (const FormatSpec& s : formatTable()) {
        if (kRows[i++].extensionDefault && s.writer != Codec::None && s.extensions.contains(e))
            return s.number;
    }
    return 0;
}

// Lists each row that is neither readable nor writable. The first arg call fills %1 and %2, the
// second fills %3. For example, row 52 yields "GEM Image (IMG, format 52)", and a row with several
// extensions joins them with '/'.
QStringList unsupportedFormatNames() {
    QStringList out;
    for (const FormatSpec& s : formatTable())
        if (!s.readable && s.writer == Codec::None)
            out << QStringLiteral("%1 (%2, format %3)")
                       .arg(QLatin1String(s.name), s.extensions.join(QLatin1Char('/')))
                       .arg(s.number);
    return out;
}

// Turns the quality factor around and keeps the result within 1..100. For example, qfactor 2 gives
// 98, 0 gives 100, 150 gives -50 and is raised to 1, and -10 gives 110 and is lowered to 100.
int qualityForFactor(int qfactor) {
    return std::clamp(100 - qfactor, 1, 100);
}

} // namespace kv::imaging
