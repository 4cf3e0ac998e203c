/*
 * Computes the new size first and the position after it, because the clamp reads the frame's width
 * and height as resized. With an area 800 wide, a 600-wide frame at x 300 moves to 200.
 */
#include "window_fit.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

namespace velmora {

void FitIntoWorkArea(QWidget* form, bool growOnly) {
  auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
  if (!frame || !frame->mdiArea()) return;
  const QSize area = frame->mdiArea()->viewport()->size();
  QSize size = frame->sizeHint().boundedTo(area).expandedTo(frame->minimumSizeHint());
  if (growOnly) size = size.expandedTo(frame->size());
  if (size != frame->size()) frame->resize(size);
  const QPoint at(std::max(0, std::min(frame->x(), area.width() - frame->width())),
                  std::max(0, std::min(frame->y(), area.height() - frame->height())));
  if (at != frame->pos()) frame->move(at);
}

}  // namespace velmora
