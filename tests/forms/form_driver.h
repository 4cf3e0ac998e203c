#pragma once

// Driving a form as a user does, and reading back what the user sees and what
// the database holds.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>

#include "tests/support/gui.h"
#include "tests/support/test_database.h"

namespace velmora::test {

// A QtTest case each of whose test functions gets a fresh database and records the
// message boxes it causes.
class FormTestCase : public QObject {
  Q_OBJECT

 protected:
  std::unique_ptr<TestDatabase> db;
  std::unique_ptr<MessageBoxRecorder> boxes;

 private slots:
  void init() {
    db = std::make_unique<TestDatabase>();
    boxes = std::make_unique<MessageBoxRecorder>();
  }
  void cleanup() {
    boxes.reset();
    db.reset();
  }
};

// Holds a form that may unload itself (it deletes itself when closed): deletes it
// when the holder goes, unless it is gone already.
template <class Form>
class FormHandle {
 public:
  explicit FormHandle(Form* form) : form_(form) {}
  ~FormHandle() { delete form_.data(); }
  FormHandle(const FormHandle&) = delete;
  FormHandle& operator=(const FormHandle&) = delete;

  Form* get() const { return form_.data(); }
  Form* operator->() const { return form_.data(); }
  bool unloaded() const { return form_.isNull(); }

 private:
  QPointer<Form> form_;
};

// The child control named `name`; the program stops when the form has none, since
// no test can go on without it.
template <class T = QWidget>
T* Control(const QWidget* form, const QString& name) {
  auto* control = form->findChild<T*>(name);
  if (!control) qFatal("%s has no control %s", qPrintable(form->objectName()), qPrintable(name));
  return control;
}

// Shows the form as the active window, so that the focus can be read. True once
// it is active.
bool ShowActive(QWidget* form);

// Clicks the named button or check box.
void Click(QWidget* form, const QString& buttonName);

// Runs user steps in order: "name" clicks that button, "name=text" replaces the
// text of that field, "name>item" picks the entry from that combo box's list.
void Perform(QWidget* form, const QStringList& steps);

// Replaces the texts of the named fields with the values of `joined`, which are
// separated by "|".
void ReplaceTexts(QWidget* form, const QStringList& names, const QString& joined);

// The texts of the named line edits, combo boxes and multi-line boxes, joined by "|".
QString Texts(const QWidget* form, const QStringList& names);

// Chooses `text` from the list of the named combo box as a user does: opens the
// list and clicks the item. The program stops when the list lacks it.
void Pick(QWidget* form, const QString& comboName, const QString& text);

// The item texts of the named list box, or of the named combo box's list.
QStringList Items(const QWidget* form, const QString& name);

// Clicks the item at `row` of the named list box.
void ClickItem(QWidget* form, const QString& listName, int row);

// "name:on" or "name:off" for each named control, as the user sees it.
QStringList EnabledStates(const QWidget* form, const QStringList& names);

// The name of the control holding the focus, or "(none)".
QString FocusName();

// Every row of a query as its values joined by "|" (NULL as "<null>"), sorted.
QStringList StoredRows(const TestDatabase& db, const std::string& sql);

// Stores the rows in one transaction, each row's values given in column order.
void StoreRows(const TestDatabase& db, const std::string& insert, const QList<QStringList>& rows);

// From now on the database refuses to insert a class whose director is "REJECT",
// with an error text holding "append refused".
void RefuseClassInserts(const TestDatabase& db);

// From now on the database refuses to delete a class whose director is "KEEP",
// with an error text holding "delete refused".
void RefuseClassDeletes(const TestDatabase& db);

}  // namespace velmora::test
