#include "busy_cursor.h"

#include <QApplication>
#include <QWidget>

namespace velmora {

BusyCursor::BusyCursor(QWidget* shown) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Painting flushes the window system's queue, the cursor change with it: both reach
  // the screen now, not when the event loop next runs.
  QWidget* window = shown ? shown->window() : QApplication::activeWindow();
  if (window && window->isVisible()) window->repaint();
}

BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace velmora
