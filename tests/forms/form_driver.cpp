#include "tests/forms/form_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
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
    else
      qFatal("%s is neither a line edit nor a combo box", qPrintable(name));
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
  for (const QStringList& row : rows) {
    std::vector<std::string> values;
    for (const QString& value : row) values.push_back(value.toStdString());
    db.execute(insert, values);
  }
}

namespace {

// Triggers that make the database refuse some writes of class_Info.
struct Refusals {
  Engine engine;
  std::vector<std::string> inserts;
  std::vector<std::string> deletes;
};

const Refusals kRefusals[] = {
    {Engine::SQLite,
     {"CREATE TRIGGER refuse_insert BEFORE INSERT ON class_Info WHEN NEW.director = 'REJECT' "
      "BEGIN SELECT RAISE(ABORT, 'append refused'); END"},
     {"CREATE TRIGGER refuse_delete BEFORE DELETE ON class_Info WHEN OLD.director = 'KEEP' "
      "BEGIN SELECT RAISE(ABORT, 'delete refused'); END"}},
    {Engine::PostgreSQL,
     {"CREATE FUNCTION refuse_insert() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "IF NEW.director = 'REJECT' THEN RAISE EXCEPTION 'append refused'; END IF; "
      "RETURN NEW; END $$",
      "CREATE TRIGGER refuse_insert BEFORE INSERT ON class_Info FOR EACH ROW "
      "EXECUTE FUNCTION refuse_insert()"},
     {"CREATE FUNCTION refuse_delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "IF OLD.director = 'KEEP' THEN RAISE EXCEPTION 'delete refused'; END IF; "
      "RETURN OLD; END $$",
      "CREATE TRIGGER refuse_delete BEFORE DELETE ON class_Info FOR EACH ROW "
      "EXECUTE FUNCTION refuse_delete()"}},
};

const Refusals& refusalsOf(Engine engine) {
  for (const auto& refusals : kRefusals)
    if (refusals.engine == engine) return refusals;
  qFatal("no refusal triggers for %s", EngineName(engine));
}

}  // namespace

void RefuseClassInserts(const TestDatabase& db) {
  for (const auto& statement : refusalsOf(db.engine()).inserts) db.execute(statement);
}

void RefuseClassDeletes(const TestDatabase& db) {
  for (const auto& statement : refusalsOf(db.engine()).deletes) db.execute(statement);
}

}  // namespace velmora::test
