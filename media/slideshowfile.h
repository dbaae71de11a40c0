// The slide-show file: two lines of settings (19 and 12 numbers), then one path per line, pictures
// first and music after them. Plain code, shared by the creation tab and the runner.
#pragma once

#include "platform/widgets/colors.h"

#include <QString>
#include <QStringList>

namespace kv {

// The 31 stored values of a show, under the names the tab and the runner use. Defaults are a new show's.
struct SlideShowSettings {
    // Line 1
    int SS_PASSES = 1;
    int SS_PAINT_EFFECT = 0;
    int SS_PAINT_VALUE1 = 5;
    int SS_PAINT_VALUE2 = 10;
    int SS_PAINT_VALUE3 = 10;
    int SS_TRANS_EFFECT = 1000; // none
    int SS_TRANS_VALUE1 = 5;
    int SS_TRANS_VALUE2 = 10;
    int SS_TRANS_VALUE3 = 10;
    int SS_TRANS_STYLE = 0;
    int SS_SECONDS = 2;
    int SS_LOW_STYLE = 1;
    int SS_HIGH_STYLE = 4000;
    int SS_EXTRA_VALUE = 256;
    bool SS_PAINT_FLG = false;
    bool SS_MULTIPASS_FLG = false;
    bool SS_OMITFRAME_FLG = false;
    int SS_INNER_THICKNESS = 2;
    int SS_OUTER_THICKNESS = 1;
    // Line 2
    VbColor SS_PAINT_COLOR = 65280;
    VbColor SS_BACK_COLOR = 0;
    VbColor SS_TRANS_COLOR = 0;
    VbColor SS_STYLE1_COLOR = 255;
    VbColor SS_STYLE2_COLOR = 16711680;
    VbColor SS_STYLE3_COLOR = 255;
    VbColor SS_STYLE4_COLOR = 16711680;
    VbColor SS_FRAME_COLOR = 255;
    VbColor SS_INNERHI_COLOR = 65280;
    VbColor SS_OUTERHI_COLOR = 16711680;
    VbColor SS_INNERSHADOW_COLOR = 2;
    VbColor SS_OUTERSHADOW_COLOR = 16777215;

    bool operator==(const SlideShowSettings&) const = default;
};

struct SlideShowFileContents {
    SlideShowSettings settings;
    QStringList paths; // every line after the numbers, whole and in file order
};

namespace slideshowfile {

// The two number lines, without their line ends.
QStringList settingsLines(const SlideShowSettings& s);
// The whole file: the number lines, then the pictures, then the music, each line ending in CR LF.
QByteArray fileBytes(const SlideShowSettings& s, const QStringList& pictures, const QStringList& music);
// Replaces the file atomically. Throws KvError (the old file stays when writing fails).
void write(const QString& path, const SlideShowSettings& s, const QStringList& pictures,
           const QStringList& music);
// Reads the 31 numbers and the path lines. Throws KvError: 53 for a missing file, 62 when it ends before
// the 31st number, 13 for an item that is not a number, 6 for a number its field cannot hold.
SlideShowFileContents read(const QString& path);
// The same from the file's lines.
SlideShowFileContents parse(const QStringList& lines);

} // namespace slideshowfile
} // namespace kv
