/*
 * Works a form through the object names of its controls, and reads back what it shows and what the
 * database holds. Perform runs a list of text steps, handing each to Click, ReplaceText or Pick.
 * Pick and ClickItem scroll to an entry and click it with the mouse. Where a helper's own check
 * finds that a request does not fit the form, qFatal ends the whole run instead of failing one
 * test. StoredRows and StoreRows go to the test database directly.
 */
#include "tests/forms/form_driver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <vector>

#include "tests/support/gui.h"

namespace velmora::test {

bool ShowActive(QWidget* form) {
  form->show();
  form->activateWindow();
  return QTest::qWaitForWindowActive(form);
}

void Click(QWidget* form, const QString& buttonName) {
  QTest::mouseClick(Control<QAbstractButton>(form, buttonName), Qt::LeftButton);
}

void Perform(QWidget* form, const QStringList& steps) {
  for (const QString& step : steps) {
    // The first sign decides and the rest belongs to the value: "a=b>c" puts "b>c" into a. A step
    // without a sign names a button.
    const qsizetype split = step.indexOf(QRegularExpression(QStringLiteral("[=>]")));
    if (split < 0)
      Click(form, step);
    else if (step[split] == QLatin1Char('='))
      ReplaceText(Control(form, step.left(split)), step.mid(split + 1));
    else
      Pick(form, step.left(split), step.mid(split + 1));
  }
}

void ReplaceTexts(QWidget* form, const QStringList& names, const QString& joined) {
  // Empty parts are kept, so "x||z" clears the second of three fields.
  const QStringList values = joined.split(QLatin1Char('|'));
  if (values.size() != names.size())
    qFatal("%s does not give one value per field", qPrintable(joined));
  for (qsizetype i = 0; i < names.size(); ++i) ReplaceText(Control(form, names[i]), values[i]);
}

// Gives the format ReplaceTexts takes; a bar inside a value is not escaped.
QString Texts(const QWidget* form, const QStringList& names) {
  QStringList texts;
  for (const QString& name : names) {
    QWidget* control = Control(form, name);
    if (auto* combo = qobject_cast<QComboBox*>(control))
      texts.append(combo->currentText());
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
      texts.append(edit->text());
    else if (auto* box = qobject_cast<QPlainTextEdit*>(control))
      texts.append(box->toPlainText());
    else
      qFatal("%s is neither a line edit, a combo box nor a multi-line box", qPrintable(name));
  }
  return texts.join(QLatin1Char('|'));
}

void Pick(QWidget* form, const QString& comboName, const QString& text) {
  auto* combo = Control<QComboBox>(form, comboName);
  // Exact and case-sensitive, so a longer entry that merely contains the text is not picked.
  const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) qFatal("%s does not list %s", qPrintable(comboName), qPrintable(text));
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  // A click before the popup is on screen could miss the entry.
  if (!QTest::qWaitForWindowExposed(view->window())) qFatal("the list did not open");
  const QModelIndex item = view->model()->index(index, combo->modelColumn());
  view->scrollTo(item);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
  // Choosing an entry closes the list, so an open one means the click did not count.
  if (view->isVisible()) qFatal("the list of %s stayed open", qPrintable(comboName));
}

QStringList Items(const QWidget* form, const QString& name) {
  QStringList items;
  QWidget* control = Control(form, name);
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
  } else if (auto* list = qobject_cast<QListWidget*>(control)) {
    for (int i = 0; i < list->count(); ++i) items.append(list->item(i)->text());
  } else {
    qFatal("%s is neither a list box nor a combo box", qPrintable(name));
  }
  return items;
}

void ClickItem(QWidget* form, const QString& listName, int row) {
  auto* list = Control<QListWidget>(form, listName);
  QListWidgetItem* item = list->item(row);
  if (!item) qFatal("%s has no item %d", qPrintable(listName), row);
  // Scrolling comes first, because the click position is read from where the item is then drawn.
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Gives entries such as "cmdLoad:on"; a control inside a disabled parent counts as off.
QStringList EnabledStates(const QWidget* form, const QStringList& names) {
  QStringList states;
  for (const QString& name : names)
    states.append(name + (Control(form, name)->isEnabled() ? ":on" : ":off"));
  return states;
}

QString FocusName() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return QStringLiteral("(none)");
  // An editable combo box's line edit stands for the combo box.
  if (auto* combo = qobject_cast<QComboBox*>(focus->parentWidget())) return combo->objectName();
  return focus->objectName();
}

// Rows are sorted as text, so expectations need not follow the query's order. NULL reads as
// <null>, distinct from an empty string.
QStringList StoredRows(const TestDatabase& db, const std::string& sql) {
  QStringList rows;
  for (const Row& row : db.rows(sql)) {
    QStringList values;
    for (const auto& value : row)
      values.append(value ? QString::fromStdString(*value) : QStringLiteral("<null>"));
    rows.append(values.join(QLatin1Char('|')));
  }
  rows.sort();
  return rows;
}

// Each inner list must give its values in the order of the statement's placeholders.
void StoreRows(const TestDatabase& db, const std::string& insert, const QList<QStringList>& rows) {
  std::vector<std::vector<std::string>> values;
  for (const QStringList& row : rows) {
    values.emplace_back();
    for (const QString& value : row) values.back().push_back(value.toStdString());
  }
  db.executeEach(insert, values);
}

void RefuseClassInserts(const TestDatabase& db) {
  // The condition limits the refusal to rows whose director is REJECT, so a test chooses which
  // insert fails.
  db.refuse("INSERT", "class_Info", "NEW.director = 'REJECT'", "append refused");
}

void RefuseClassDeletes(const TestDatabase& db) {
  // Tests OLD, since a deleted row has no new values.
  db.refuse("DELETE", "class_Info", "OLD.director = 'KEEP'", "delete refused");
}

}  // namespace velmora::test
