#pragma once

#include <QString>
#include <string>
#include <vector>

#include "checks.h"
#include "record_browser.h"

class QLineEdit;

namespace velmora {

// A record browser whose "更新数据" replaces the record on show: after the
// browser's checks, and a lookup that no other record holds the new key, it
// deletes the record and appends one built from the field controls, trimmed.
// The delete and the append run in one transaction: when either is refused the
// stored record is back, the user sees why, and the form stays in edit mode with
// the input (unless another user's change forced a fresh read of the table).
//
// After a successful Update the new record is on show; it now comes last in the
// paging order, since it was appended.
class KeyedRecordBrowser : public RecordBrowser {
  Q_OBJECT

 public:
  struct UpdateTexts {
    QString editFirstMessage;  // Update pressed in browse mode
    QString successMessage;
    QString successCaption;
  };

  // The column that no two records may share.
  struct DuplicateKey {
    std::size_t column;  // its position in the record
    QLineEdit* control;  // where the user types it; gets the focus on a duplicate
    std::string lookup;  // selects the rows holding the key given as its one parameter
    QString message;     // shown when another record holds the key
  };

 protected:
  KeyedRecordBrowser(Texts texts, UpdateTexts updateTexts, QWidget* parent);

  // Checks that run before the duplicate lookup, in order.
  virtual std::vector<Check> checks() = 0;
  virtual DuplicateKey duplicateKey() = 0;
  // Checks that run after the duplicate lookup; a browser whose date checks come
  // last puts them here.
  virtual std::vector<Check> checksAfterDuplicate() { return {}; }
  // The texts of the new record's columns, by position, as the controls hold them.
  virtual std::vector<QString> newRecord() = 0;

  void onUpdate() override;

 private:
  // False after telling the user that another record holds the key, or that the
  // lookup could not run.
  bool keyIsFree();
  bool replaceRecordOnShow();

  UpdateTexts updateTexts;
};

}  // namespace velmora
