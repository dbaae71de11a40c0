// The picture open dialog of the print and batch tabs, and the filter it offers.
#pragma once

#include <QString>

class QWidget;

namespace kv {

// The 31 pairs of display name and patterns of the picture and media open dialogs
// ("name|patterns|name|patterns...").
const QString& PictureOpenFilter();

// Shows the imaging open dialog owned by `owner` with PictureOpenFilter at the remembered filter index,
// starting where the last one ended. True when a file was chosen: its path is in `path`, the filter the
// dialog ended on in `filterIndex`, and the next dialog starts in its folder. A blank name, a cancel or
// any failure gives false; `path` then holds what the dialog returned so far ("" after a cancel).
bool ChooseImageFile(QWidget* owner, QString& path, int& filterIndex);

} // namespace kv
