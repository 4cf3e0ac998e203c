#pragma once

// The checks of a form, built from its table's rules (data/table_descriptor.h),
// which the admin tool's import applies too: the same tests in the same order with
// the same messages, each on the control that its column's binding names.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "checks.h"
#include "data/table_descriptor.h"
#include "field_binding.h"

namespace velmora {

struct AddFormCheckOptions {
  // Whether a blank field gets the focus after its message (a date that is not
  // one always does, a number that is not one never does).
  bool blanksMoveFocus = true;
  // Where a key that is taken puts the focus (nullptr: nowhere), and what it
  // empties.
  QWidget* keyFocus = nullptr;
  std::vector<QWidget*> keyEmptied = {};
};

// Answers whether a stored record holds the key, given the texts of its columns as
// the form writes them; std::nullopt once it has shown why it could not tell. It
// may throw DbError, which is shown.
using KeyLookup = std::function<std::optional<bool>(const std::vector<std::string>& key)>;

// The checks of `form`, the add form of `table`, in the rules' order, on the
// controls of `bindings`. A date check rewrites its control as yyyy-mm-dd as soon
// as it passes. Without `keyTaken` the key is not checked (the result browser runs
// the same checks but changes a result in place, whatever its key).
std::vector<Check> AddFormChecks(QWidget* form, const data::TableDescriptor& table,
                                 const Bindings& bindings, KeyLookup keyTaken,
                                 AddFormCheckOptions options = {});

// The check of one rule other than Unique on `control`, moving the focus into it
// after its message when `movesFocus`.
Check RuleCheck(data::RuleTest test, QWidget* control, const QString& message, bool movesFocus);

}  // namespace velmora
