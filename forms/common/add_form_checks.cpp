#include "add_form_checks.h"

#include <stdexcept>

#include "data/record_rules.h"
#include "db_error_box.h"

namespace velmora {

namespace {

const FieldBinding& bindingOf(const Bindings& bindings, std::size_t column) {
  for (const FieldBinding& binding : bindings)
    if (binding.position == column) return binding;
  throw std::logic_error("no control is bound to column " + std::to_string(column));
}

}  // namespace

std::vector<Check> AddFormChecks(QWidget* form, const char* table, const Bindings& bindings,
                                 KeyLookup keyTaken, AddFormCheckOptions options) {
  const data::RecordRules* rules = data::AddFormRulesFor(table);
  if (!rules) throw std::logic_error(std::string("no add form's rules for ") + table);

  std::vector<Check> checks;
  for (const data::RecordRule& rule : rules->checks) {
    const QString message = QString::fromUtf8(rule.message);
    QWidget* control = bindingOf(bindings, rule.column).control;
    switch (rule.test) {
      case data::RuleTest::Filled: {
        Check check = RequireFilled(control, message);
        if (!options.blanksMoveFocus) check.focus = nullptr;
        checks.push_back(std::move(check));
        break;
      }
      case data::RuleTest::Numeric:
        checks.push_back(RequireNumber(control, message, nullptr));
        break;
      case data::RuleTest::Score:
        checks.push_back(RequireScore(control, message));
        break;
      case data::RuleTest::Date:
        checks.push_back(RequireDate(control, message));
        break;
      case data::RuleTest::Unique: {
        if (!keyTaken) break;
        auto taken = [form, bindings, rules, keyTaken] {
          std::vector<std::string> key;
          for (std::size_t column : rules->key)
            key.push_back(WrittenText(bindingOf(bindings, column)).toStdString());
          std::optional<bool> answer;
          try {
            answer = keyTaken(key);
          } catch (const data::DbError& error) {
            ShowDbError(form, error);
          }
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
