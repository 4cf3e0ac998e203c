/*
 * Brackets the delivery of each event with one database action, and shows an exception that
 * escapes a handler in a box.
 */
#include "app/guarded_application.h"

#include <QWidget>
#include <stdexcept>

#include "data/module1.h"
#include "forms/common/db_error_box.h"

namespace velmora {

namespace {

const QString kGoesOn = QStringLiteral("程序可以继续使用。");

// A receiver that is no widget, such as a timer, has no window, so the active one stands in.
QWidget* windowOf(QObject* receiver) {
  if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget->window();
  return QApplication::activeWindow();
}

}  // namespace

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  // One event handled is one user action: its queries share one connection.
  const data::ActionConnection action;
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& failure) {
    ShowFailure(windowOf(receiver), failure, kGoesOn);
  } catch (...) {
    ShowFailure(windowOf(receiver), std::runtime_error("未知的异常"), kGoesOn);
  }
  // Reached only after an exception.
  return false;
}

}  // namespace velmora
