/*
 * Replaces the record on show with a new one built from the field controls. Update runs the form's
 * checks, looks the key up, then deletes and appends inside one transaction; a step that fails
 * stops the rest. The form goes back to browse mode only after the commit.
 */
#include "keyed_record_browser.h"

#include <QLineEdit>

#include "data/module1.h"
#include "message_box.h"
#include "text.h"

namespace velmora {

KeyedRecordBrowser::KeyedRecordBrowser(Texts texts, UpdateTexts updateTexts_, QWidget* parent)
    : RecordBrowser(std::move(texts), parent), updateTexts(std::move(updateTexts_)) {}

void KeyedRecordBrowser::onUpdate() {
  if (!hasRecord()) return;
  if (notEditing) {
    WarningBox(this, updateTexts.editFirstMessage);
    return;
  }
  if (!RunChecks(this, checks()) || !keyIsFree() || !RunChecks(this, checksAfterDuplicate()) ||
      !replaceRecordOnShow())
    return;
  WarningBox(this, updateTexts.successMessage, updateTexts.successCaption);
  // The record saved by Edit is gone; the appended one is current.
  savedBookmark = records->Bookmark();
  viewData();
  notEditing = true;
  applyMode();
}

bool KeyedRecordBrowser::keyIsFree() {
  const DuplicateKey key = duplicateKey();
  const QString typed = TrimBlanks(key.control->text());
  // The record on show may keep its own key.
  if (typed == TrimBlanks(fieldText(key.column))) return true;

  std::string message;
  // A lookup that cannot run counts as a key that is not free, so the update stops after showing
  // the error text.
  auto holders = data::RunSql(key.lookup, {typed.toStdString()}, message);
  if (!holders) {
    WarningBox(this, QString::fromStdString(message));
    return false;
  }
  const bool taken = !holders->Eof();
  holders->Close();
  if (taken) {
    WarningBox(this, key.message);
    key.control->setFocus(Qt::OtherFocusReason);
  }
  return !taken;
}

bool KeyedRecordBrowser::replaceRecordOnShow() {
  const std::vector<QString> values = newRecord();
  try {
    data::Transaction transaction(*records);
    records->Delete();
    records->AddNew();
    // Values go in by position, values[0] into field 0, so newRecord() must list them in the
    // record set's column order.
    for (std::size_t position = 0; position < values.size(); ++position)
      records->Fields(position).SetValue(TrimBlanks(values[position]).toStdString());
    records->Update();
    transaction.Commit();
  } catch (const data::DbError& error) {
    reportWriteFailure(error);
    return false;
  }
  return true;
}

}  // namespace velmora
