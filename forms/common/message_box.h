#pragma once

// The two message boxes every form uses, and the seam through which tests see
// and answer them without a modal loop.

#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace velmora {

struct MessageBoxRequest {
  enum class Icon { None, Exclamation, Information };
  // OkCancelSafe: 取消 is the default button, for what cannot be undone.
  enum class Buttons { Ok, OkCancel, OkCancelSafe };
  Icon icon;
  Buttons buttons;
  QString caption;
  QString text;
};

// The warning box: exclamation icon, one OK button, caption "警告" unless the
// caller names another.
void WarningBox(QWidget* parent, const QString& text,
                const QString& caption = QStringLiteral("警告"));

// The information box: information icon, one OK button, under `caption`.
void InformationBox(QWidget* parent, const QString& text, const QString& caption);

// The confirmation box: OK and Cancel, no icon. True only when OK was chosen.
bool ConfirmBox(QWidget* parent, const QString& text, const QString& caption);

// The same with 取消 as the default button.
bool ConfirmBoxCancelDefault(QWidget* parent, const QString& text, const QString& caption);

// The real box for a request, not yet shown.
QMessageBox* BuildMessageBox(QWidget* parent, const MessageBoxRequest& request);

// While a handler is set, every box goes to it instead of the screen; it returns
// true for OK. An empty handler restores the real boxes.
using MessageBoxHandler = std::function<bool(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace velmora
