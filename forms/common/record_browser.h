#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checks.h"
#include "data/record_set.h"
#include "data/table_store.h"
#include "field_binding.h"

class QGroupBox;
class QPushButton;
class QVBoxLayout;

namespace velmora {

// The record browser: one record set over a whole table, read when the form
// loads, whose current record is the record on show. In browse mode (notEditing)
// the user pages through it with the buttons of Frame2; "修改记录" enters edit
// mode, where the field controls are enabled and Frame2 is not. Frame3's four
// buttons stay enabled in both modes and each decides what to do in the mode it
// finds.
//
// A browser builds its labels and field controls in its constructor, hands them
// over with their binding table (setFields), and ends its constructor with
// load(). It supplies its checks and, where it has one, its duplicate key; a
// browser that departs from the common design overrides the piece that departs
// (applyMode and inEditMode for other enabled states, editHook, showAfterDelete,
// afterUpdateStored) and nothing else.
//
// "更新数据" is one template: the checks, the duplicate lookup, the checks after
// it, then the write by the browser's strategy, which the table's store makes:
// - Replace: the record on show is deleted and one built from the controls is
//   appended, both in one transaction; the new record is then on show (it comes
//   last in paging order, since it was appended).
// - InPlace: the record on show is changed where it stands; the table is then
//   read again with rereadStatement and its last record shown.
// A write that fails leaves the stored record as it was and the form in edit
// mode with the user's input; a write refused because another user changed or
// deleted the row since the table was read is reported, and the table is read
// again.
//
// A write that lost the connection leaves the record set on a connection that
// is gone. The next 更新数据 or 删除记录 reads the table again on a new one and
// finds the record on show in it (by its values, else by its key): unchanged, the
// action goes on; changed meanwhile, the user is told and the controls keep what
// was typed; gone, the user is told and the table is shown afresh.
//
// With no record set (reading the table failed) or no record in it (an empty
// table, or its last record deleted) the navigation buttons, Edit, Update and
// Delete do nothing.
//
// The window deletes itself when closed.
class RecordBrowser : public QWidget {
  Q_OBJECT

 public:
  struct Texts {
    QString caption;      // the window title, and the caption of Frame3
    QString viewCaption;  // the caption of Frame2
  };

  enum class WriteStrategy { Replace, InPlace };

  struct UpdateRule {
    WriteStrategy strategy;
    QString editFirstMessage;  // Update pressed in browse mode; empty: nothing is said
    QString successMessage;
    QString successCaption = QStringLiteral("警告");
    std::string rereadStatement = {};  // InPlace: read after the write
  };

  // The column that no two records may share, as the table's store matches it.
  struct DuplicateKey {
    std::size_t column;  // its position in the record
    QWidget* control;    // where the user types it; gets the focus on a duplicate
    QString message;     // shown when another record holds the key
  };

  enum class Position { First, Last };

 protected:
  // Load reads every record of the store's table; the store writes them.
  RecordBrowser(const data::TableStore& store, Texts texts, UpdateRule updateRule, QWidget* parent);

  // Puts the area holding the labels and field controls above the two frames.
  // The bound controls are enabled in edit mode only.
  void setFields(QWidget* area, Bindings bindings);

  // Reads the table and shows its first record in browse mode. Reports a failed
  // read and an empty table ("没有纪录！"); either way the fields are left empty.
  void load();

  // Copies the current record into the field controls by the binding table;
  // with no current record they are emptied.
  virtual void viewData();
  // Runs when Edit has enabled the field controls.
  virtual void editHook() {}
  // Checks that run before the duplicate lookup, in order.
  virtual std::vector<Check> checks() { return {}; }
  virtual std::optional<DuplicateKey> duplicateKey() { return std::nullopt; }
  // Checks that run after the duplicate lookup.
  virtual std::vector<Check> checksAfterDuplicate() { return {}; }
  // Runs after the success message of Update, before a record is shown again.
  virtual void afterUpdateStored() {}
  // Sets the enabled states of the current mode.
  virtual void applyMode();
  virtual bool inEditMode() const { return !notEditing; }
  // After a confirmed delete: shows the record that savedBookmark names.
  virtual void showAfterDelete();

  void enterEditMode();
  void enterBrowseMode();
  // Reads `statement` into records and shows its first or last record; with no
  // record the fields are emptied. False, after reporting it, when it did not open.
  bool reload(const std::string& statement, Position position);

  bool hasRecord() const;

  // Makes the record that savedBookmark names current, when there is one, and
  // shows it.
  void showSavedRecord();
  // Tells the user why a write of records was refused. After a conflict with
  // another user the table is read again (load).
  void reportWriteFailure(const data::DbError& error);

  void setNavigationEnabled(bool enabled);
  const Bindings& bindings() const { return fieldBindings; }
  const data::TableStore& store() const { return store_; }

  std::unique_ptr<data::RecordSet> records;
  std::optional<data::RecordBookmark> savedBookmark;
  bool notEditing = true;

  QGroupBox* Frame2;
  QPushButton* firstCommand;
  QPushButton* previousCommand;
  QPushButton* nextCommand;
  QPushButton* lastCommand;
  QGroupBox* Frame3;
  QPushButton* editCommand;
  QPushButton* updateCommand;
  QPushButton* cancelCommand;
  QPushButton* deleteCommand;

 private:
  // The value of a column of the current record as text; empty for NULL and when
  // there is no current record.
  QString fieldText(std::size_t position) const;

  void onFirst();
  void onPrevious();
  void onNext();
  void onLast();
  void onEdit();
  void onUpdate();
  void onCancel();
  void onDelete();
  // Deletes the record on show, leaving savedBookmark on the record that followed
  // it (the first one when it was the last). On failure savedBookmark names the
  // record on show again, unless the table had to be read again.
  bool deleteRecordOnShow();
  // After a lost connection: the table read again and the record on show found
  // in it. True when the action may go on; false after telling the user why not.
  bool reconnect();
  // False after telling the user that another record holds the key, or that the
  // lookup could not run.
  bool keyIsFree(const DuplicateKey& key);
  // The key when the user typed another than the record's own; nullptr otherwise.
  const DuplicateKey* changedKey(const std::optional<DuplicateKey>& key) const;
  // False when the write was refused, after saying why.
  bool writeRecordOnShow(const DuplicateKey* changed);

  const data::TableStore& store_;
  Texts texts;
  UpdateRule updateRule;
  QVBoxLayout* column;
  Bindings fieldBindings;
  bool connectionLost = false;
};

}  // namespace velmora
