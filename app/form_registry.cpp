#include "app/form_registry.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace velmora {

namespace {

QMdiSubWindow* subWindowOf(QWidget& form) {
  return qobject_cast<QMdiSubWindow*>(form.parentWidget());
}

// Before the first show, so that the window appears in place; the frame is not known
// yet and is left out.
void centreOnScreen(QWidget& form, const QScreen& screen) {
  if (!form.testAttribute(Qt::WA_Resized)) form.adjustSize();
  form.move(
      QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, form.size(), screen.availableGeometry())
          .topLeft());
}

}  // namespace

FormRegistry::FormRegistry(std::vector<TaskForm> forms, QMdiArea& workspace, QWidget& owner)
    : forms_(std::move(forms)), workspace_(workspace), owner_(owner) {}

void FormRegistry::show(const QString& name) {
  auto entry = std::find_if(forms_.begin(), forms_.end(),
                            [&name](const TaskForm& form) { return name == form.name; });
  if (entry == forms_.end() || !entry->make) return;

  QPointer<QWidget>& form = loaded_[name];
  if (!form) form = create(*entry);
  form->show();
  if (QMdiSubWindow* frame = subWindowOf(*form)) {
    frame->show();
    workspace_.setActiveSubWindow(frame);
  } else {
    form->raise();
    form->activateWindow();
  }
}

bool FormRegistry::closeAll() {
  for (const QPointer<QWidget>& form : std::as_const(loaded_))
    if (form && !form->close()) return false;
  return true;
}

QWidget* FormRegistry::create(const TaskForm& entry) {
  if (entry.placement == Placement::MdiChild) {
    QWidget* form = entry.make(nullptr);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* frame = workspace_.addSubWindow(form);
    // The frame follows its form: it hides when the form hides itself and goes when the
    // form is unloaded. (Closing the frame closes the form by itself.)
    form->installEventFilter(this);
    connect(form, &QObject::destroyed, frame, &QObject::deleteLater);
    return form;
  }
  QWidget* form = entry.make(&owner_);
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->setWindowFlag(Qt::Window);
  if (entry.placement == Placement::CentredOnScreen) centreOnScreen(*form, *owner_.screen());
  return form;
}

bool FormRegistry::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::HideToParent) {
    if (QMdiSubWindow* frame = subWindowOf(*static_cast<QWidget*>(watched))) frame->hide();
  }
  return false;
}

}  // namespace velmora
