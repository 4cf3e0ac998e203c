// What every add form does, run over each add form of the kinds table and driven
// by the rules of its table: each check refuses in its turn with its message, its
// focus and what it empties, before any later one; a record that passes is stored
// as the rules write it; a database that cannot be reached or refuses the record
// loses nothing of the input; 取消添加 unloads.

#include <QPushButton>
#include <QtTest>

#include "data/record_rules.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/form_kinds.h"
#include "tests/support/gui.h"

using velmora::MessageBoxRequest;
using velmora::data::AddFormRules;
using velmora::data::AddFormRulesFor;
using velmora::data::RecordRule;
using velmora::data::RecordRules;
using velmora::data::RuleTest;
using namespace velmora::test;

namespace {

const AddFormKind& kindOf(const QString& form) {
  for (const AddFormKind& kind : AddFormKinds())
    if (kind.form == form) return kind;
  qFatal("%s is not an add form of the table", qPrintable(form));
}

const RecordRules& rulesOf(const AddFormKind& kind) {
  const RecordRules* rules = AddFormRulesFor(kind.table);
  if (!rules) qFatal("%s has no rules", kind.table.c_str());
  return *rules;
}

// The columns whose values a rule tests.
std::vector<std::size_t> columnsOf(const RecordRules& rules, const RecordRule& rule) {
  return rule.test == RuleTest::Unique ? rules.key : std::vector<std::size_t>{rule.column};
}

const char* testName(RuleTest test) {
  switch (test) {
    case RuleTest::Filled:
      return "blank";
    case RuleTest::Numeric:
    case RuleTest::Score:
      return "not-a-number";
    case RuleTest::Date:
      return "not-a-date";
    case RuleTest::Unique:
      return "key-taken";
  }
  return "";
}

// Whether the value that makes `failing` fail passes `other`, on the same column.
bool failurePasses(const RecordRule& failing, const RecordRule& other) {
  if (failing.test == RuleTest::Unique) return other.test != RuleTest::Unique;
  return failing.test != RuleTest::Filled && other.test == RuleTest::Filled;
}

// Makes `rule` fail on `input`: blanks, letters, a day that does not exist, or
// the key of the record stored beforehand.
void makeFail(const AddFormKind& kind, const RecordRules& rules, const RecordRule& rule,
              QStringList& input) {
  for (std::size_t column : columnsOf(rules, rule)) {
    switch (rule.test) {
      case RuleTest::Filled:
        input[column] = QStringLiteral("  ");
        break;
      case RuleTest::Numeric:
      case RuleTest::Score:
        input[column] = QStringLiteral("1a");
        break;
      case RuleTest::Date:
        input[column] = QStringLiteral("2001-02-30");
        break;
      case RuleTest::Unique:
        input[column] = kind.stored[column];
        break;
    }
  }
}

// The input on which check `failing` is the first to fail; with `laterToo`, every
// later check that can fail along with it fails too.
QStringList inputFailing(const AddFormKind& kind, std::size_t failing, bool laterToo) {
  const RecordRules& rules = rulesOf(kind);
  QStringList input = kind.typed;
  makeFail(kind, rules, rules.checks[failing], input);
  std::vector<std::size_t> changed = columnsOf(rules, rules.checks[failing]);
  for (std::size_t later = failing + 1; laterToo && later < rules.checks.size(); ++later) {
    const RecordRule& rule = rules.checks[later];
    bool free = true;
    for (std::size_t column : columnsOf(rules, rule)) {
      if (std::find(changed.begin(), changed.end(), column) != changed.end()) free = false;
      for (std::size_t earlier = 0; earlier <= failing; ++earlier) {
        const std::vector<std::size_t> tested = columnsOf(rules, rules.checks[earlier]);
        if (std::find(tested.begin(), tested.end(), column) != tested.end() &&
            !failurePasses(rule, rules.checks[earlier]))
          free = false;
      }
    }
    if (!free) continue;
    makeFail(kind, rules, rule, input);
    for (std::size_t column : columnsOf(rules, rule)) changed.push_back(column);
  }
  return input;
}

// `input` as the form shows it once the checks before `reached` have passed: each
// date rewritten as the form writes it.
QStringList shownAfterChecks(const AddFormKind& kind, QStringList input, std::size_t reached) {
  const RecordRules& rules = rulesOf(kind);
  for (std::size_t i = 0; i < reached && i < rules.checks.size(); ++i)
    if (rules.checks[i].test == RuleTest::Date)
      input[rules.checks[i].column] = kind.written[rules.checks[i].column];
  return input;
}

std::size_t uniqueCheck(const RecordRules& rules) {
  for (std::size_t i = 0; i < rules.checks.size(); ++i)
    if (rules.checks[i].test == RuleTest::Unique) return i;
  qFatal("%s has no key check", rules.table);
}

QString focusAfter(const AddFormKind& kind, const RecordRule& rule) {
  switch (rule.test) {
    case RuleTest::Filled:
      return kind.blanksMoveFocus ? kind.fields[rule.column] : kind.ok;
    case RuleTest::Numeric:
    case RuleTest::Score:
      return kind.ok;
    case RuleTest::Date:
      return kind.fields[rule.column];
    case RuleTest::Unique:
      return kind.keyFocus.isEmpty() ? kind.ok : kind.keyFocus;
  }
  return {};
}

void formColumn() {
  QTest::addColumn<QString>("form");
  for (const AddFormKind& kind : AddFormKinds()) QTest::newRow(qPrintable(kind.form)) << kind.form;
}

}  // namespace

class AddFormContractTest : public FormTestCase {
  Q_OBJECT

 private slots:
  // A table with rules but no add form here, or the other way round, would
  // escape the contract.
  void everyTableWithRulesHasItsForm() {
    QStringList ruled;
    for (const RecordRules& rules : AddFormRules()) ruled.append(QString::fromUtf8(rules.table));
    QStringList forms;
    for (const AddFormKind& kind : AddFormKinds()) forms.append(QString::fromStdString(kind.table));
    ruled.sort();
    forms.sort();
    QCOMPARE(forms, ruled);
  }

  // The rules are the form's checks: its messages in its order, each on its field.
  void rulesAreTheFormsChecks_data() { formColumn(); }
  void rulesAreTheFormsChecks() {
    QFETCH(QString, form);
    const AddFormKind& kind = kindOf(form);
    QStringList checks;
    for (const RecordRule& rule : rulesOf(kind).checks)
      checks.append(kind.fields[rule.column] + QLatin1Char(':') + QString::fromUtf8(rule.message));
    QCOMPARE(checks, kind.checks);
  }

  void eachCheckInItsTurn_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("check");
    QTest::addColumn<bool>("laterToo");
    for (const AddFormKind& kind : AddFormKinds()) {
      const RecordRules& rules = rulesOf(kind);
      for (std::size_t i = 0; i < rules.checks.size(); ++i) {
        const QString tag = QStringLiteral("%1/%2-%3-%4")
                                .arg(kind.form)
                                .arg(i + 1)
                                .arg(QLatin1String(testName(rules.checks[i].test)))
                                .arg(kind.fields[rules.checks[i].column]);
        QTest::newRow(qPrintable(tag)) << kind.form << int(i) << false;
        if (i + 1 < rules.checks.size())
          QTest::newRow(qPrintable(tag + QStringLiteral("-before-the-later-ones")))
              << kind.form << int(i) << true;
      }
    }
  }
  void eachCheckInItsTurn() {
    QFETCH(QString, form);
    QFETCH(int, check);
    QFETCH(bool, laterToo);
    const AddFormKind& kind = kindOf(form);
    const RecordRule& rule = rulesOf(kind).checks[std::size_t(check)];
    const QStringList input = inputFailing(kind, std::size_t(check), laterToo);
    QStringList shown = shownAfterChecks(kind, input, std::size_t(check));
    if (rule.test == RuleTest::Unique)
      for (const QString& emptied : kind.keyEmptied) shown[kind.fields.indexOf(emptied)].clear();
    StoreAddFormRows(*db, kind);
    auto added = OpenRegisteredForm(kind.form);
    ReplaceTexts(added.get(), kind.fields, Joined(input));
    Click(added.get(), kind.ok);

    QCOMPARE(boxes->texts(), QStringList{QString::fromUtf8(rule.message)});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(boxes->boxes().first().icon, MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(FocusName(), focusAfter(kind, rule));
    QCOMPARE(Texts(added.get(), kind.fields), Joined(shown));
    QVERIFY(added->isVisible());
    QCOMPARE(StoredRecords(*db, kind), QStringList{Joined(kind.stored)});
  }

  void keyWithBlanks_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("typedWithBlanks");
    for (const AddFormKind& kind : AddFormKinds()) {
      QTest::newRow(qPrintable(kind.form + QStringLiteral("/stored-key-typed-with-blanks")))
          << kind.form << true;
      QTest::newRow(qPrintable(kind.form + QStringLiteral("/key-stored-with-blanks")))
          << kind.form << false;
    }
  }
  // The key of the record stored beforehand, with blanks around its first column
  // as typed or as stored: taken where the table compares keys trimmed, another
  // key elsewhere.
  void keyWithBlanks() {
    QFETCH(QString, form);
    QFETCH(bool, typedWithBlanks);
    AddFormKind kind = kindOf(form);
    const RecordRules& rules = rulesOf(kind);
    QStringList input = kind.typed;
    for (std::size_t column : rules.key) input[column] = kind.stored[column];
    const std::size_t first = rules.key.front();
    (typedWithBlanks ? input : kind.stored)[first] =
        QLatin1Char(' ') + kind.stored[first] + QLatin1Char(' ');
    StoreAddFormRows(*db, kind);
    auto added = OpenRegisteredForm(kind.form);
    ReplaceTexts(added.get(), kind.fields, Joined(input));
    Click(added.get(), kind.ok);

    if (typedWithBlanks ? kind.typedKeyTrimmed : kind.storedKeyTrimmed) {
      QCOMPARE(boxes->texts(),
               QStringList{QString::fromUtf8(rules.checks[uniqueCheck(rules)].message)});
      QCOMPARE(StoredRecords(*db, kind), QStringList{Joined(kind.stored)});
    } else {
      QCOMPARE(boxes->texts(), QStringList{kind.added});
      QCOMPARE(StoredRecords(*db, kind).size(), 2);
    }
  }

  void storesTheRecordAsTheRulesWriteIt_data() { formColumn(); }
  void storesTheRecordAsTheRulesWriteIt() {
    QFETCH(QString, form);
    const AddFormKind& kind = kindOf(form);
    const RecordRules& rules = rulesOf(kind);
    StoreAddFormRows(*db, kind);
    auto added = OpenRegisteredForm(kind.form);
    ReplaceTexts(added.get(), kind.fields, Joined(kind.typed));
    Click(added.get(), kind.ok);

    QCOMPARE(boxes->boxes().size(), 1);
    const RecordedBox& box = boxes->boxes().first();
    QCOMPARE(box.text, kind.added);
    QCOMPARE(box.caption, kind.addedCaption);
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::Ok);
    QStringList stored = {Joined(kind.stored), Joined(kind.written)};
    stored.sort();
    QCOMPARE(StoredRecords(*db, kind), stored);
    if (kind.afterAdd == AfterAdd::Unloads) {
      QTRY_VERIFY(added.unloaded());
      return;
    }
    QApplication::processEvents();
    QVERIFY(!added.unloaded());
    QCOMPARE(added->isVisible(), kind.afterAdd == AfterAdd::StaysOpen);
    QCOMPARE(Texts(added.get(), kind.fields),
             Joined(shownAfterChecks(kind, kind.typed, rules.checks.size())));

    // Shown again as it was, the record just stored is taken.
    boxes->clear();
    QVERIFY(ShowActive(added.get()));
    Click(added.get(), kind.ok);
    QCOMPARE(boxes->texts(),
             QStringList{QString::fromUtf8(rules.checks[uniqueCheck(rules)].message)});
    QCOMPARE(StoredRecords(*db, kind), stored);
  }

  void failureKeepsTheInput_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("unreachable");
    for (const AddFormKind& kind : AddFormKinds()) {
      QTest::newRow(qPrintable(kind.form + QStringLiteral("/database-unreachable")))
          << kind.form << true;
      QTest::newRow(qPrintable(kind.form + QStringLiteral("/record-refused")))
          << kind.form << false;
    }
  }
  // Nothing stored, the user told why, the form open with what was typed (dates
  // rewritten by the checks that ran).
  void failureKeepsTheInput() {
    QFETCH(QString, form);
    QFETCH(bool, unreachable);
    const AddFormKind& kind = kindOf(form);
    const RecordRules& rules = rulesOf(kind);
    const std::string column = kind.columns[kind.freeColumn].toStdString();
    db->refuse("INSERT", kind.table, "NEW." + column + " = 'REJECT'", "append refused");
    StoreAddFormRows(*db, kind);
    auto added = OpenRegisteredForm(kind.form);
    QStringList input = kind.typed;
    input[kind.freeColumn] = QStringLiteral("REJECT");
    ReplaceTexts(added.get(), kind.fields, Joined(input));
    if (unreachable) db->breakConnection();
    Click(added.get(), kind.ok);

    QCOMPARE(boxes->boxes().size(), 1);
    const QString text = boxes->texts().first();
    QVERIFY2(unreachable ? text.startsWith(kConnectionFailure)
                         : text.contains(QStringLiteral("append refused")),
             qPrintable(text));
    QTest::qWait(0);
    QVERIFY(!added.unloaded());
    QVERIFY(added->isVisible());
    const std::size_t reached = unreachable ? uniqueCheck(rules) : rules.checks.size();
    QCOMPARE(Texts(added.get(), kind.fields), Joined(shownAfterChecks(kind, input, reached)));
    QCOMPARE(StoredRecords(*db, kind), QStringList{Joined(kind.stored)});
  }

  void cancelUnloadsWithoutStoring_data() { formColumn(); }
  void cancelUnloadsWithoutStoring() {
    QFETCH(QString, form);
    const AddFormKind& kind = kindOf(form);
    StoreAddFormRows(*db, kind);
    auto added = OpenRegisteredForm(kind.form);
    ReplaceTexts(added.get(), kind.fields, Joined(kind.typed));
    Click(added.get(), kind.cancel);
    QTRY_VERIFY(added.unloaded());
    QVERIFY(boxes->boxes().isEmpty());
    QCOMPARE(StoredRecords(*db, kind), QStringList{Joined(kind.stored)});
  }
};

QTEST_MAIN(AddFormContractTest)
#include "add_form_contract_test.moc"
