#pragma once

#include <QApplication>

namespace velmora {

// The program's application object. An exception that an event handler lets through
// would end the program inside Qt's event loop; here it ends only the handler: the
// user reads what failed in the warning box and the program goes on. Whatever the
// handler had begun is undone by the guards it holds (a transaction rolls back as it
// unwinds), so nothing is left half-written. Each event's handling is one user
// action, whose queries share one connection (data::ActionConnection).
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace velmora
