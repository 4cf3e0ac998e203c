#pragma once

// The checks of an add form, built from the rules that the admin tool's import
// applies too (data/record_rules.h): the same tests in the same order with the
// same messages, each on the control that its column's binding names.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "checks.h"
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
std::vector<Check> AddFormChecks(QWidget* form, const char* table, const Bindings& bindings,
                                 KeyLookup keyTaken, AddFormCheckOptions options = {});

}  // namespace velmora
