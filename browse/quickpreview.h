// The quick preview under the explorer's file list: the two preview controls filled in turn as pictures
// are selected, opening and closing their panes, and the zoom a click on a preview switches to.
#pragma once

#include <QString>
#include <optional>

namespace kv {

class ExplorerPanel;
class ImageView;

namespace browse {

// Height of the preview row when the preview is switched on, in twips.
inline constexpr int PREVIEW_PANE_HEIGHT = 1000;

// The zoom percent for a preview control of ctlW x ctlH twips showing a bmpW x bmpH pixel picture;
// nothing when the control is larger than the picture both ways (the zoom stays), or when there is no
// picture. Twips and pixels are compared and divided as they are, in single precision and rounded
// down, so the zoom shows a magnified part of the picture. The result may be 0 for a very large
// picture; the control holds at least 1.
std::optional<int> previewZoom(float ctlW, float ctlH, int bmpW, int bmpH);

// previewZoom applied to a control, measured in twips.
void FitPreviewZoom(ImageView& view);

// Switches the preview on: opens both panes at half the list's width, loads the page of the file into
// Image1(0) (a file that does not load leaves Image1(0) empty), sets both controls to scale to their
// pane and points QUIKPICT_FLG at Image1(1). Every step ignores its own failure.
void switchPreviewOn(ExplorerPanel& panel, const QString& path, int page);
// Switches the preview off: closes and locks the panes and hides both controls; their pictures and
// modes stay. Every step ignores its own failure.
void switchPreviewOff(ExplorerPanel& panel);

// The preview of a selected picture while the preview is on: loads the file's first page into the
// control QUIKPICT_FLG names, shows it, fits its zoom unless it scales to its pane, and flips the flag.
// A load failure throws the imaging error and leaves both controls and the flag as they were.
void previewPicture(ExplorerPanel& panel, const QString& path);

// A click on preview control `index`: scaling to the pane switches to the fitted zoom, anything else
// back to scaling.
void clickPreview(ExplorerPanel& panel, int index);

} // namespace browse
} // namespace kv
