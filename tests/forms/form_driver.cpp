#include "tests/forms/form_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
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
  QTest::mouseClick(Control<QPushButton>(form, buttonName), Qt::LeftButton);
}

void Perform(QWidget* form, const QStringList& steps) {
  for (const QString& step : steps) {
    const qsizetype equals = step.indexOf(QLatin1Char('='));
    if (equals < 0)
      Click(form, step);
    else
      ReplaceText(Control(form, step.left(equals)), step.mid(equals + 1));
  }
}

void ReplaceTexts(QWidget* form, const QStringList& names, const QString& joined) {
  const QStringList values = joined.split(QLatin1Char('|'));
  if (values.size() != names.size())
    qFatal("%s does not give one value per field", qPrintable(joined));
  for (qsizetype i = 0; i < names.size(); ++i) ReplaceText(Control(form, names[i]), values[i]);
}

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

void StoreRows(const TestDatabase& db, const std::string& insert, const QList<QStringList>& rows) {
  std::vector<std::vector<std::string>> values;
  for (const QStringList& row : rows) {
    values.emplace_back();
    for (const QString& value : row) values.back().push_back(value.toStdString());
  }
  db.executeEach(insert, values);
}

void RefuseClassInserts(const TestDatabase& db) {
  db.refuse("INSERT", "class_Info", "NEW.director = 'REJECT'", "append refused");
}

void RefuseClassDeletes(const TestDatabase& db) {
  db.refuse("DELETE", "class_Info", "OLD.director = 'KEEP'", "delete refused");
}

}  // namespace velmora::test
