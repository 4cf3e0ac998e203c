/*
 * Splits the table's change rules around its uniqueness rule. Rules listed before it become the
 * checks the base class runs first, the uniqueness rule itself becomes the key lookup, and rules
 * after it run once the key has proved free. The order in the table descriptor thus decides which
 * message the user meets first.
 */
#include "keyed_record_browser.h"

#include "add_form_checks.h"

namespace velmora {

KeyedRecordBrowser::KeyedRecordBrowser(const data::TableStore& store, Texts texts,
                                       UpdateTexts updateTexts, QWidget* parent)
    : RecordBrowser(store, std::move(texts),
                    {WriteStrategy::Replace, std::move(updateTexts.editFirstMessage),
                     std::move(updateTexts.successMessage), std::move(updateTexts.successCaption)},
                    parent) {}

std::vector<Check> KeyedRecordBrowser::checks() { return ruleChecks(true); }

std::vector<Check> KeyedRecordBrowser::checksAfterDuplicate() { return ruleChecks(false); }

std::optional<RecordBrowser::DuplicateKey> KeyedRecordBrowser::duplicateKey() {
  const data::TableDescriptor& table = store().Table();
  for (const data::ChangeRule& rule : table.changeRules)
    if (rule.test == data::RuleTest::Unique)
      return DuplicateKey{rule.column, BindingOf(bindings(), table.Column(rule.column)).control,
                          QString::fromUtf8(rule.message)};
  return std::nullopt;
}

// With the rules A, Unique, B, true yields A and false yields B. Without a Unique rule the flag
// never flips, so true yields every rule and false an empty list.
std::vector<Check> KeyedRecordBrowser::ruleChecks(bool beforeKey) const {
  const data::TableDescriptor& table = store().Table();
  std::vector<Check> checks;
  bool before = true;
  for (const data::ChangeRule& rule : table.changeRules) {
    if (rule.test == data::RuleTest::Unique) {
      before = false;
      continue;
    }
    if (before != beforeKey) continue;
    checks.push_back(RuleCheck(rule.test, BindingOf(bindings(), table.Column(rule.column)).control,
                               QString::fromUtf8(rule.message), rule.movesFocus));
  }
  return checks;
}

}  // namespace velmora
