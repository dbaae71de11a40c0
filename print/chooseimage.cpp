/*
 * Builds the picture open filter and runs the imaging open dialog with it, taking the start
 * folder, colours and bold flag from the globals in G(). Only a successful choice writes the
 * file's folder back into G().IMAGEDIALOG_FOLDER and returns the filter index, so the next dialog
 * starts where the last chosen file was.
 */
#include "print/chooseimage.h"

#include "platform/dialogs/imagingdialogs.h"
#include "core/globals.h"

#include <QFileInfo>

namespace kv {

const QString& PictureOpenFilter() {
    // A function-local static, built on the first call and then shared by every caller through the
    // returned reference.
    static const QString filter = QStringLiteral(
        "JPeg and Lead Compressed|*.JPG;*.JPE;*.JPEG;*.CMP|"
        "TIFF Formats|*.TIFF;*.TIF;*.MPT|"
        "Bitmap Files|*.BMP|"
        "Icons and Cursor Files|*.ICO;*.CUR|"
        "PCX Formats|*.PCX;*.DCX|"
        "Kodak Formats|*.PCD;*.FPX|"
        "Microsoft Fax |*.AWD|"
        "Meta Files|*.WMF;*.EMF|"
        "Raw Fax Format|*.FAX|"
        "XPicMap|*.XPM|"
        "Interchange File Format|*.IFF|"
        "Portable Bitmap Utilities|*.PBM|"
        "Dr. Halo|*.CUT|"
        "Photoshop 3.0 Format|*.PSD|"
        "Portable Network Graphics Format|*.PNG|"
        "TrueVision TARGA Format|*.TGA|"
        "Encapsulated PostScript|*.EPS|"
        "JBIG Format|*.JBG|"
        "Sun Raster Format|*.RAS|"
        "WordPerfect Format|*.WPG|"
        "Macintosh Pict Format|*.PCT|"
        "Microsoft Windows ClipBoard|*.CLP|"
        "X Window Dump|*.XWD|"
        "Flic Animation|*.FLC|"
        "Windows Animated Cursor|*.ANI|"
        "Silicon Graphics Image|*.SGI|"
        "Sounds/Wave Files|*.WAV;*.SND|"
        "MIDI Files|*.MID;*.RMI|"
        "Audio/Video Files|*.AVI;*.MPG;*.MPEG;*.MOV;*.ASF;*.WMV;*.MP2|"
        "Music Files|*.MP3;*.M3U;*.WMA|"
        "Miscellaneous 1-Bit Formats|*.MAC;*.IMG;*.MSP;*.ICA;*.CAL");
    return filter;
}

bool ChooseImageFile(QWidget* owner, QString& path, int& filterIndex) {
    path.clear();
    try {
        ImagingDialogs dialog;
        dialog.Filter = PictureOpenFilter();
        // A stored index of zero or below falls back to the first pair.
        dialog.FilterIndex = filterIndex > 0 ? filterIndex : 1;
        dialog.InitialDir = G().IMAGEDIALOG_FOLDER;
        dialog.BackColor = G().SELWINBACK_COLOR;
        dialog.TextColor = G().SELWINTEXT_COLOR;
        dialog.FontBold = G().BOLDFONT_FLG;
        dialog.ShowOpenDlg(owner);
        path = dialog.FileName;
        // A blank or all-space name counts as a cancel: filterIndex and the remembered folder keep
        // their old values.
        if (path.trimmed().isEmpty()) return false;
        filterIndex = dialog.FilterIndex;
        G().IMAGEDIALOG_FOLDER = QFileInfo(path).absolutePath();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace kv
