#pragma once

// Where the main window was: kept in the per-user settings store, application "Velmora",
// section "Settings", as the decimal text of lengths in units of 1/1440 inch.

#include <QRect>
#include <QString>

class QScreen;

namespace velmora {

// The left and top edges of the window's frame and the window's width and height, in
// 1/1440 inch.
struct MainPlacement {
  int left;
  int top;
  int width;
  int height;
  bool operator==(const MainPlacement&) const = default;
};

// Reads "MainLeft", "MainTop", "MainWidth" and "MainHeight". An absent key, or one whose
// text is not a number, gives its default: 1000, 1000, 6500, 6500.
MainPlacement LoadMainPlacement();

// Writes the four keys in that order. False when the store could not be written.
[[nodiscard]] bool SaveMainPlacement(const MainPlacement& placement);

// The file that holds the store, for messages.
QString MainPlacementStore();

// Conversions with the screen's logical resolution, to the nearest pixel or unit.
QRect ToPixels(const MainPlacement& placement, const QScreen& screen);
MainPlacement FromPixels(const QRect& rect, const QScreen& screen);

}  // namespace velmora
