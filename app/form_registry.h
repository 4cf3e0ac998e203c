#pragma once

// The task forms that the main window's menus show, each at most once.
//
// A task form is a QWidget subclass whose class name and objectName are the form's name
// and whose constructor, `explicit frmX(QWidget* parent = nullptr)`, runs its load step.
// It unloads itself with close() and may hide itself with hide(); a form that hides
// stays loaded, and showing it again shows what it held.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include "data/roles.h"

class QMdiArea;
class QWidget;

namespace velmora {

// Every window of its own opens wholly on the screen (shrunk when it is larger),
// closes on Esc as on its close box, and every form's disabled controls stay readable
// (UseReadableDisabledColours).
enum class Placement {
  MdiChild,         // inside the main window, where the workspace puts new children, as
                    // large as it asks to be within the workspace
  OwnWindow,        // a window of its own, centred over the main window
  CentredOnScreen,  // a window of its own, centred on the main window's screen
};

using FormFactory = QWidget* (*)(QWidget* parent);

template <class Form>
QWidget* MakeForm(QWidget* parent) {
  return new Form(parent);
}

// Who may open a form; its menu item is disabled for the other roles. The stores
// refuse their writes too, so the menus are a courtesy, not the guard.
enum class OpenedBy {
  Everyone,        // teachers too
  Staff,           // administrators and registrars
  Administrators,  // administrators only
};

bool MayOpen(OpenedBy openedBy, data::Role role);

struct TaskForm {
  const char* name;
  Placement placement;
  FormFactory make;  // nullptr while the form is not built: showing it does nothing
  OpenedBy openedBy = OpenedBy::Administrators;
};

class FormRegistry : public QObject {
 public:
  // Own windows are made windows with `owner` as parent, so that they go with it.
  FormRegistry(std::vector<TaskForm> forms, QMdiArea& workspace, QWidget& owner);

  // Creates the named form when it is not loaded (its load step runs), else shows it as
  // it was; either way brings it to the front. Does nothing for a form not built.
  // A form counts as unloaded once its deletion after close() has been processed.
  void show(const QString& name);

  // Closes every loaded form; false when one refused, the ones before it being closed.
  bool closeAll();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* create(const TaskForm& form);

  std::vector<TaskForm> forms_;
  QHash<QString, QPointer<QWidget>> loaded_;
  QMdiArea& workspace_;
  QWidget& owner_;
};

}  // namespace velmora
