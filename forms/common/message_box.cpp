#include "message_box.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>

namespace velmora {

namespace {

MessageBoxHandler& handler() {
  static MessageBoxHandler current;
  return current;
}

// A box that comes while the program is busy is waiting for the user: over it the
// cursor is the normal one again.
class NormalCursor {
 public:
  NormalCursor() : busy_(QGuiApplication::overrideCursor() != nullptr) {
    if (busy_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~NormalCursor() {
    if (busy_) QGuiApplication::restoreOverrideCursor();
  }
  NormalCursor(const NormalCursor&) = delete;
  NormalCursor& operator=(const NormalCursor&) = delete;

 private:
  bool busy_;
};

bool show(QWidget* parent, const MessageBoxRequest& request) {
  const NormalCursor normal;
  if (handler()) return handler()(request);
  // The parent owns the box, and exec() deletes it on return, unless the parent went
  // first (closed and deleted while the box was up): then exec() gives Rejected.
  QMessageBox* box = BuildMessageBox(parent, request);
  box->setAttribute(Qt::WA_DeleteOnClose);
  return box->exec() == QMessageBox::Ok;
}

}  // namespace

QMessageBox* BuildMessageBox(QWidget* parent, const MessageBoxRequest& request) {
  auto* box = new QMessageBox(parent);
  switch (request.icon) {
    case MessageBoxRequest::Icon::None:
      box->setIcon(QMessageBox::NoIcon);
      break;
    case MessageBoxRequest::Icon::Exclamation:
      box->setIcon(QMessageBox::Warning);
      break;
    case MessageBoxRequest::Icon::Information:
      box->setIcon(QMessageBox::Information);
      break;
  }
  box->setWindowTitle(request.caption);
  box->setText(request.text);
  if (request.buttons == MessageBoxRequest::Buttons::Ok) {
    box->setStandardButtons(QMessageBox::Ok);
  } else {
    box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box->setDefaultButton(request.buttons == MessageBoxRequest::Buttons::OkCancelSafe
                              ? QMessageBox::Cancel
                              : QMessageBox::Ok);
  }
  return box;
}

void WarningBox(QWidget* parent, const QString& text, const QString& caption) {
  show(parent,
       {MessageBoxRequest::Icon::Exclamation, MessageBoxRequest::Buttons::Ok, caption, text});
}

void InformationBox(QWidget* parent, const QString& text, const QString& caption) {
  show(parent,
       {MessageBoxRequest::Icon::Information, MessageBoxRequest::Buttons::Ok, caption, text});
}

bool ConfirmBox(QWidget* parent, const QString& text, const QString& caption) {
  return show(parent,
              {MessageBoxRequest::Icon::None, MessageBoxRequest::Buttons::OkCancel, caption, text});
}

bool ConfirmBoxCancelDefault(QWidget* parent, const QString& text, const QString& caption) {
  return show(parent, {MessageBoxRequest::Icon::None, MessageBoxRequest::Buttons::OkCancelSafe,
                       caption, text});
}

void SetMessageBoxHandler(MessageBoxHandler handler_) { handler() = std::move(handler_); }

}  // namespace velmora
