#pragma once

#include "record_browser.h"

namespace velmora {

// A record browser whose "更新数据" replaces the record on show by one built from
// the field controls, trimmed, once no other record holds its key. Its checks are
// its table's rules for a changed record, in their order, on the bound controls;
// the key rule among them is the duplicate lookup.
class KeyedRecordBrowser : public RecordBrowser {
 public:
  struct UpdateTexts {
    QString editFirstMessage;  // Update pressed in browse mode
    QString successMessage;
    QString successCaption;
  };

 protected:
  KeyedRecordBrowser(const data::TableStore& store, Texts texts, UpdateTexts updateTexts,
                     QWidget* parent);

  std::vector<Check> checks() override;
  std::optional<DuplicateKey> duplicateKey() override;
  std::vector<Check> checksAfterDuplicate() override;

 private:
  // The checks of the rules before the key rule (`beforeKey`) or after it.
  std::vector<Check> ruleChecks(bool beforeKey) const;
};

}  // namespace velmora
