// A click that opens or raises a window puts another window under the pointer: the second half of a
// double-click the user began with it would land in that window and act there. That half is dropped,
// wherever it lands.
#pragma once

#include <QPointF>
#include <Qt>

class QMouseEvent;

namespace kv {

// A button press as the window system gave it: when, where and which button.
struct PressMark {
    bool valid = false;
    quint64 timestamp = 0;
    QPointF globalPos;
    Qt::MouseButton button = Qt::NoButton;
};
PressMark pressMark(const QMouseEvent& press);

// Drops, in every window of the program, the press that completes a double-click with `first` (the same
// button within the double-click time and distance, by the events' own clock), with the double-click and
// the release that come with it. Any other press ends the watch. An invalid mark drops nothing.
void dropSecondClickOf(const PressMark& first);

} // namespace kv
