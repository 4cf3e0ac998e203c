#pragma once

// Opening any form by name and taking a user's steps on it, as far as the form
// lets the user take them.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace velmora::test {

// A new instance of the form named by its class without the "frm" prefix, in
// lower case ("modifyclassinfo").
QWidget* MakeForm(const QString& name);

// What the user sees in the named controls: texts, the rows of the score sheet,
// and the entries of lists and of the result grid's second column as a set (some
// lists append on every pick by design).
QString Shown(const QWidget* form, const QStringList& names);

// The steps of Perform (tests/forms/form_driver.h), taken as far as the form lets
// the user: a click on a disabled button, a pick of an entry the list lacks and a
// click on a list item that is not there are skipped. Also "list#row" clicks that
// item, "name+" ticks a check box unless it is ticked, and "grid@row=text" types
// the score into that row of the score sheet (showing the form active first).
void Attempt(QWidget* form, const QStringList& steps);

// The form on show; deletes it when replaced or when the holder goes, unless it
// closed itself.
class Held {
 public:
  Held() = default;
  explicit Held(QWidget* form) : form_(form) {}
  ~Held() { delete form_.data(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  void reset(QWidget* form) {
    delete form_.data();
    form_ = form;
  }
  QWidget* get() const { return form_.data(); }
  bool unloaded() const { return form_.isNull(); }

 private:
  QPointer<QWidget> form_;
};

}  // namespace velmora::test
