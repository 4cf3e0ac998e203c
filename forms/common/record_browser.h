#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_set.h"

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
// A browser derives from this class (or from KeyedRecordBrowser), builds its
// labels and field controls in its constructor, hands them over with setFields,
// and ends its constructor with load(). It supplies viewData, its editHook and
// its Update; a browser with other enabled states overrides applyMode, and one
// that shows another record after a delete overrides showAfterDelete.
//
// With no record set (reading the table failed) or no record in it (an empty
// table, or its last record deleted) the navigation buttons, Edit, Update and
// Delete do nothing. A write refused because another user changed or deleted the
// row since the table was read is reported, and the table is read again.
//
// The window deletes itself when closed.
class RecordBrowser : public QWidget {
  Q_OBJECT

 public:
  struct Texts {
    QString caption;      // the window title, and the caption of Frame3
    QString viewCaption;  // the caption of Frame2
    std::string loadStatement;
  };

 protected:
  RecordBrowser(Texts texts, QWidget* parent);

  // Puts the area holding the labels and field controls above the two frames.
  // `controls` are the field controls: enabled in edit mode only.
  void setFields(QWidget* area, std::vector<QWidget*> controls);

  // Reads the table and shows its first record in browse mode. Reports a failed
  // read with RunSql's message and an empty table with "没有纪录！"; either way
  // the field controls are left empty.
  void load();

  // Copies the current record into the field controls; with no current record
  // they are emptied (fieldText gives empty texts).
  virtual void viewData() = 0;
  // Runs when Edit has enabled the field controls.
  virtual void editHook() {}
  virtual void onUpdate() = 0;
  // Sets the enabled states of the current mode.
  virtual void applyMode();
  // After a confirmed delete: shows the record that savedBookmark names.
  virtual void showAfterDelete();

  bool hasRecord() const;
  // The value of a column of the current record as text; empty for NULL and when
  // there is no current record.
  QString fieldText(std::size_t position) const;
  QString fieldText(std::string_view name) const;

  // Sets records to the record set of `statement`; false, with RunSql's message
  // shown and records empty, when it does not open.
  bool openRecords(const std::string& statement);
  // Makes the record that savedBookmark names current, when there is one, and
  // shows it.
  void showSavedRecord();
  // Tells the user why a write of records was refused. After a conflict with
  // another user the table is read again (load).
  void reportWriteFailure(const data::DbError& error);

  void setFieldsEnabled(bool enabled);
  void setNavigationEnabled(bool enabled);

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
  void onFirst();
  void onPrevious();
  void onNext();
  void onLast();
  void onEdit();
  void onCancel();
  void onDelete();
  // Deletes the record on show, leaving savedBookmark on the record that followed
  // it (the first one when it was the last). On failure savedBookmark names the
  // record on show again, unless the table had to be read again.
  bool deleteRecordOnShow();

  Texts texts;
  QVBoxLayout* column;
  std::vector<QWidget*> fieldControls;
};

}  // namespace velmora
