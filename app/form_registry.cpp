#include "app/form_registry.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "forms/common/controls.h"
#include "forms/common/window_fit.h"

namespace velmora {

bool MayOpen(OpenedBy openedBy, data::Role role) {
  switch (openedBy) {
    case OpenedBy::Everyone:
      return true;
    case OpenedBy::Staff:
      return role != data::Role::Teacher;
    case OpenedBy::Administrators:
      return role == data::Role::Administrator;
  }
  return false;
}

namespace {

QMdiSubWindow* subWindowOf(QWidget& form) {
  return qobject_cast<QMdiSubWindow*>(form.parentWidget());
}

// Centres a window of its own over `over`, wholly within the available part of the
// screen. Before the first show, so that the window appears in place; its frame is not
// known yet and is taken to be as thick as the main window's.
void centreOver(QWidget& form, const QRect& over, const QWidget& owner) {
  if (!form.testAttribute(Qt::WA_Resized)) form.adjustSize();
  const QRect screen = owner.screen()->availableGeometry();
  const QMargins frame(owner.geometry().left() - owner.frameGeometry().left(),
                       owner.geometry().top() - owner.frameGeometry().top(),
                       owner.frameGeometry().right() - owner.geometry().right(),
                       owner.frameGeometry().bottom() - owner.geometry().bottom());
  const QSize room = screen.size().shrunkBy(frame);
  if (form.width() > room.width() || form.height() > room.height())
    form.resize(form.size().boundedTo(room).expandedTo(form.minimumSize()));
  QRect placed =
      QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, form.size().grownBy(frame), over);
  // Right and bottom first: a window larger than the screen keeps its top-left corner on it.
  placed.moveLeft(
      std::max(screen.left(), std::min(placed.left(), screen.right() + 1 - placed.width())));
  placed.moveTop(
      std::max(screen.top(), std::min(placed.top(), screen.bottom() + 1 - placed.height())));
  form.move(placed.topLeft());
}

}  // namespace

FormRegistry::FormRegistry(std::vector<TaskForm> forms, QMdiArea& workspace, QWidget& owner)
    : forms_(std::move(forms)), workspace_(workspace), owner_(owner) {
  // A child window wider or taller than a small work area can be scrolled to.
  workspace_.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  workspace_.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  workspace_.viewport()->installEventFilter(this);
}

void FormRegistry::show(const QString& name) {
  auto entry = std::find_if(forms_.begin(), forms_.end(),
                            [&name](const TaskForm& form) { return name == form.name; });
  if (entry == forms_.end() || !entry->make) return;

  QPointer<QWidget>& form = loaded_[name];
  const bool created = !form;
  if (created) form = create(*entry);
  form->show();
  if (QMdiSubWindow* frame = subWindowOf(*form)) {
    frame->show();
    // Where the work area placed it, moved in so that the user can reach all of it.
    if (created) FitIntoWorkArea(form);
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
    UseReadableDisabledColours(*form);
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
  UseReadableDisabledColours(*form);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), form);
  connect(escape, &QShortcut::activated, form, &QWidget::close);
  centreOver(*form,
             entry.placement == Placement::CentredOnScreen ? owner_.screen()->availableGeometry()
                                                           : owner_.frameGeometry(),
             owner_);
  return form;
}

bool FormRegistry::eventFilter(QObject* watched, QEvent* event) {
  // A child window that wanted more room than the work area had grows with it.
  if (watched == workspace_.viewport()) {
    if (event->type() == QEvent::Resize)
      for (const QPointer<QWidget>& form : std::as_const(loaded_))
        if (form && subWindowOf(*form)) FitIntoWorkArea(form, true);
    return false;
  }
  if (event->type() == QEvent::HideToParent) {
    if (QMdiSubWindow* frame = subWindowOf(*static_cast<QWidget*>(watched))) frame->hide();
  }
  return false;
}

}  // namespace velmora
