#pragma once

// The busy cursor over every window while the program works in a handler (a query,
// a write that waits for a lock, sorting a large result), where no event is
// processed until the work ends.

class QWidget;

namespace velmora {

// While it lives the cursor is the busy one. On construction the window of `shown`
// (when given) is painted at once, so that it shows its state, a pressed button
// released, before the work starts. A message box shown meanwhile has the normal
// cursor (message_box.h). Nests.
class BusyCursor {
 public:
  explicit BusyCursor(QWidget* shown = nullptr);
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace velmora
