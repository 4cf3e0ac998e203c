/*
 * Turns a table's rules into the ordered checks of its add form. AddFormChecks finds each rule's
 * control through the bindings and leaves the single-control tests to RuleCheck, while the key
 * test becomes a closure around the caller's lookup. Building the list tests nothing: the tests
 * run when the checks' functions are called, so the form and controls must still exist then.
 */
#include "add_form_checks.h"

#include <stdexcept>

#include "db_error_box.h"

namespace velmora {

Check RuleCheck(data::RuleTest test, QWidget* control, const QString& message, bool movesFocus) {
  Check check;
  switch (test) {
    case data::RuleTest::Filled:
      check = RequireFilled(control, message);
      break;
    case data::RuleTest::Numeric:
      check = RequireNumber(control, message, control);
      break;
    case data::RuleTest::Score:
      check = RequireScore(control, message);
      break;
    case data::RuleTest::Date:
      check = RequireDate(control, message);
      break;
    case data::RuleTest::Unique:
      throw std::logic_error("a key is checked by its lookup");
  }
  // The focus set by the Require functions can only be taken away here; a Score check has none to
  // begin with, so movesFocus changes nothing for it.
  if (!movesFocus) check.focus = nullptr;
  return check;
}

std::vector<Check> AddFormChecks(QWidget* form, const data::TableDescriptor& table,
                                 const Bindings& bindings, KeyLookup keyTaken,
                                 AddFormCheckOptions options) {
  const data::RecordRules& rules = table.rules;
  std::vector<Check> checks;
  for (const data::RecordRule& rule : rules.checks) {
    const QString message = QString::fromUtf8(rule.message);
    QWidget* control = BindingOf(bindings, table.Column(rule.column)).control;
    switch (rule.test) {
      case data::RuleTest::Filled:
        checks.push_back(RuleCheck(rule.test, control, message, options.blanksMoveFocus));
        break;
      case data::RuleTest::Numeric:
        checks.push_back(RuleCheck(rule.test, control, message, false));
        break;
      case data::RuleTest::Score:
        checks.push_back(RuleCheck(rule.test, control, message, false));
        break;
      case data::RuleTest::Date:
        checks.push_back(RuleCheck(rule.test, control, message, true));
        break;
      case data::RuleTest::Unique: {
        // Leaves the switch, not the loop: rules after the key rule still get their checks.
        if (!keyTaken) break;
        // The bindings and the lookup are copied into the closure, but the table is held by
        // reference and must outlive the returned checks.
        auto taken = [form, bindings, &table, keyTaken] {
          std::vector<std::string> key;
          for (std::size_t column : table.rules.key)
            key.push_back(WrittenText(BindingOf(bindings, table.Column(column))).toStdString());
          std::optional<bool> answer;
          try {
            answer = keyTaken(key);
          } catch (const data::DbError& error) {
            ShowDbError(form, error);
          }
          // A missing answer must not pass for a free key; the throw makes RunChecks stop with
          // false and no second message.
          if (!answer) throw CheckAbandoned{};
          return *answer;
        };
        checks.push_back({taken, message, options.keyFocus, options.keyEmptied});
        break;
      }
    }
  }
  return checks;
}

}  // namespace velmora
