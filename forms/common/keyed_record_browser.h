#pragma once

#include "record_browser.h"

namespace velmora {

// A record browser whose "更新数据" replaces the record on show by one built from
// the field controls, trimmed, once no other record holds its key.
class KeyedRecordBrowser : public RecordBrowser {
 public:
  struct UpdateTexts {
    QString editFirstMessage;  // Update pressed in browse mode
    QString successMessage;
    QString successCaption;
  };

 protected:
  KeyedRecordBrowser(Texts texts, UpdateTexts updateTexts, QWidget* parent)
      : RecordBrowser(
            std::move(texts),
            {WriteStrategy::Replace, std::move(updateTexts.editFirstMessage),
             std::move(updateTexts.successMessage), std::move(updateTexts.successCaption)},
            parent) {}

  std::optional<DuplicateKey> duplicateKey() override { return key(); }
  virtual DuplicateKey key() = 0;
};

}  // namespace velmora
