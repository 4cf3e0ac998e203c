/*
 * Keeps one recordset open over the table and shows its current row in the bound controls.
 * notEditing switches between browsing, where the navigation buttons work, and editing, where the
 * controls accept input. savedBookmark marks the row to return to after a cancelled edit or a
 * delete, and whatever replaces the recordset must reset or renew it. A derived form hands over
 * its controls with setFields before it calls load. Update and delete reconnect first if an
 * earlier write lost the connection.
 */
#include "record_browser.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "busy_cursor.h"
#include "control_text.h"
#include "controls.h"
#include "db_error_box.h"
#include "lookups.h"
#include "message_box.h"
#include "record_found_again.h"
#include "text.h"

namespace velmora {

namespace {

constexpr int kButtonWidth = 110;
// "最后一条记录" and "取消修改记录" need the room.
constexpr int kWideButtonWidth = 130;

QPushButton* newButton(const char* objectName, const QString& caption, int width,
                       QGroupBox* frame) {
  QPushButton* button = NewPushButton(QString::fromLatin1(objectName), caption, frame);
  button->setFont(ButtonFont());
  button->setFixedWidth(width);
  frame->layout()->addWidget(button);
  return button;
}

QGroupBox* newFrame(const char* objectName, const QString& caption, QWidget* parent) {
  auto* frame = new QGroupBox(caption, parent);
  frame->setObjectName(QString::fromLatin1(objectName));
  // Constructed on the frame, the layout becomes the frame's own; newButton relies on finding it
  // there.
  new QHBoxLayout(frame);
  return frame;
}

}  // namespace

RecordBrowser::RecordBrowser(const data::TableStore& store, Texts texts_, UpdateRule updateRule_,
                             QWidget* parent)
    : QWidget(parent), store_(store), texts(std::move(texts_)), updateRule(std::move(updateRule_)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(texts.caption);
  setFont(FieldFont());

  Frame2 = newFrame("Frame2", texts.viewCaption, this);
  firstCommand = newButton("firstCommand", QStringLiteral("第一条记录"), kButtonWidth, Frame2);
  previousCommand =
      newButton("previousCommand", QStringLiteral("上一条记录"), kButtonWidth, Frame2);
  nextCommand = newButton("nextCommand", QStringLiteral("下一条记录"), kButtonWidth, Frame2);
  lastCommand = newButton("lastCommand", QStringLiteral("最后一条记录"), kWideButtonWidth, Frame2);

  Frame3 = newFrame("Frame3", texts.caption, this);
  editCommand = newButton("editCommand", QStringLiteral("修改记录"), kButtonWidth, Frame3);
  updateCommand = newButton("updateCommand", QStringLiteral("更新数据"), kButtonWidth, Frame3);
  cancelCommand =
      newButton("cancelCommand", QStringLiteral("取消修改记录"), kWideButtonWidth, Frame3);
  deleteCommand = newButton("deleteCommand", QStringLiteral("删除记录"), kButtonWidth, Frame3);

  column = new QVBoxLayout(this);
  column->addWidget(Frame2);
  column->addWidget(Frame3);

  connect(firstCommand, &QPushButton::clicked, this, &RecordBrowser::onFirst);
  connect(previousCommand, &QPushButton::clicked, this, &RecordBrowser::onPrevious);
  connect(nextCommand, &QPushButton::clicked, this, &RecordBrowser::onNext);
  connect(lastCommand, &QPushButton::clicked, this, &RecordBrowser::onLast);
  connect(editCommand, &QPushButton::clicked, this, &RecordBrowser::onEdit);
  connect(updateCommand, &QPushButton::clicked, this, &RecordBrowser::onUpdate);
  connect(cancelCommand, &QPushButton::clicked, this, &RecordBrowser::onCancel);
  connect(deleteCommand, &QPushButton::clicked, this, &RecordBrowser::onDelete);
}

void RecordBrowser::setFields(QWidget* area, Bindings bindings) {
  // Position 0 puts the fields above both button frames.
  column->insertWidget(0, area);
  fieldBindings = std::move(bindings);
}

void RecordBrowser::load() {
  savedBookmark.reset();
  notEditing = true;
  applyMode();
  // A failed read has already shown its error, so this message is kept for a read that worked and
  // found no rows.
  if (reload(store_.AllRows(), Position::First) && !hasRecord())
    WarningBox(this, QStringLiteral("没有纪录！"));
}

// Returns whether the rows could be opened, not whether there are any: an empty result gives true
// and no bookmark. After a failure records is null, and the fields are redrawn without a record.
bool RecordBrowser::reload(const std::string& statement, Position position) {
  if (records) records->Close();
  savedBookmark.reset();
  records = OpenOrWarn(this, statement);
  if (records && !records->Eof()) {
    position == Position::First ? records->MoveFirst() : records->MoveLast();
    savedBookmark = records->Bookmark();
  }
  viewData();
  return records != nullptr;
}

void RecordBrowser::viewData() { ShowRecord(records.get(), fieldBindings); }

// Navigation and the bound controls are enabled in turn, never together, so moving to another row
// cannot overwrite text being typed.
void RecordBrowser::applyMode() {
  Frame2->setEnabled(notEditing);
  setNavigationEnabled(notEditing);
  SetBoundControlsEnabled(fieldBindings, !notEditing);
}

void RecordBrowser::enterEditMode() {
  notEditing = false;
  applyMode();
}

void RecordBrowser::enterBrowseMode() {
  notEditing = true;
  applyMode();
}

void RecordBrowser::showAfterDelete() { showSavedRecord(); }

// Guards access to the current row. records is null after a failed open, closed after a Change has
// been written, and without a current row at either end.
bool RecordBrowser::hasRecord() const {
  return records && records->IsOpen() && records->RecordCount() > 0 && !records->Eof() &&
         !records->Bof();
}

QString RecordBrowser::fieldText(std::size_t position) const {
  if (!hasRecord()) return {};
  return AsText(records->Fields(position).Value());
}

void RecordBrowser::showSavedRecord() {
  if (hasRecord() && savedBookmark) records->SetBookmark(*savedBookmark);
  viewData();
}

void RecordBrowser::reportWriteFailure(const data::DbError& error) {
  // Remembered so that the next update or delete reconnects before it writes.
  if (error.category() == data::DbError::Category::ConnectionLost) connectionLost = true;
  if (error.category() != data::DbError::Category::Conflict) {
    ShowDbError(this, error);
    return;
  }
  // The rows read at Load no longer match the database; only a fresh read lets
  // the user go on.
  ShowDbError(this, error, QStringLiteral("已重新读取全部记录。"));
  // This also returns to browse mode, so whatever was typed gives way to the stored values.
  load();
}

void RecordBrowser::setNavigationEnabled(bool enabled) {
  for (QPushButton* button : {firstCommand, previousCommand, nextCommand, lastCommand})
    button->setEnabled(enabled);
}

void RecordBrowser::onFirst() {
  if (!hasRecord()) return;
  records->MoveFirst();
  viewData();
}

void RecordBrowser::onPrevious() {
  if (!hasRecord()) return;
  records->MovePrevious();
  // Browsing is circular: a step back from the first row lands before the start, where there is
  // nothing to show, and goes on to the last.
  if (records->Bof()) records->MoveLast();
  viewData();
}

void RecordBrowser::onNext() {
  if (!hasRecord()) return;
  records->MoveNext();
  if (records->Eof()) records->MoveFirst();
  viewData();
}

void RecordBrowser::onLast() {
  if (!hasRecord()) return;
  records->MoveLast();
  viewData();
}

void RecordBrowser::onEdit() {
  if (!hasRecord()) return;
  enterEditMode();
  editHook();
  // The row that Cancel goes back to.
  savedBookmark = records->Bookmark();
}

void RecordBrowser::onUpdate() {
  if (!hasRecord()) return;
  if (!inEditMode()) {
    if (!updateRule.editFirstMessage.isEmpty()) WarningBox(this, updateRule.editFirstMessage);
    return;
  }
  if (connectionLost && !reconnect()) return;
  // Kept in a local because changedKey returns a pointer into it, which the write below still
  // uses.
  const std::optional<DuplicateKey> key = duplicateKey();
  // The order matters: early checks, key lookup, later checks, write. The first step to fail stops
  // the rest. The typed text stays open for editing, unless a write conflict has reloaded the
  // records.
  if (!RunChecks(this, checks()) || (key && !keyIsFree(*key)) ||
      !RunChecks(this, checksAfterDuplicate()) || !writeRecordOnShow(changedKey(key)))
    return;
  WarningBox(this, updateRule.successMessage, updateRule.successCaption);
  afterUpdateStored();
  if (updateRule.strategy == WriteStrategy::Replace) {
    // The record saved by Edit is gone; the appended one is current.
    savedBookmark = records->Bookmark();
    viewData();
  } else {
    // Change closed the recordset after writing, so the rows are read anew and the last one is
    // shown.
    reload(updateRule.rereadStatement, Position::Last);
  }
  enterBrowseMode();
}

void RecordBrowser::onCancel() {
  if (!inEditMode()) {
    WarningBox(this, QStringLiteral("什么都没有修改，有什么好取消的！"));
    return;
  }
  // Puts the stored values back over the typed ones before the controls are disabled.
  showSavedRecord();
  enterBrowseMode();
}

void RecordBrowser::onDelete() {
  if (!hasRecord() || (connectionLost && !reconnect())) return;
  // Saved before the question, so that a refusal leaves the same row on show.
  savedBookmark = records->Bookmark();
  if (ConfirmBox(this, QStringLiteral("是否删除当前记录？"), QStringLiteral("删除当前记录")) &&
      deleteRecordOnShow()) {
    showAfterDelete();
    return;
  }
  showSavedRecord();
}

// Chooses the row to show next while the current one still exists, then steps back onto it,
// because the store deletes the current row. With rows A, B and C, deleting B saves C; deleting C
// wraps round and saves A.
bool RecordBrowser::deleteRecordOnShow() {
  const data::RecordBookmark onShow = records->Bookmark();
  records->MoveNext();
  if (records->Eof()) {
    records->MoveFirst();
    savedBookmark = records->Bookmark();
    records->MoveLast();
  } else {
    savedBookmark = records->Bookmark();
    records->MovePrevious();
  }
  try {
    const BusyCursor busy(this);
    store_.Delete(*records);
  } catch (const data::DbError& error) {
    // Restored before the failure is reported, because a conflict reloads the rows there and sets
    // a bookmark of its own, which must not be overwritten.
    savedBookmark = onShow;
    reportWriteFailure(error);
    return false;
  }
  return true;
}

// Reads all rows afresh and looks for the record on show by the values it had. True only when it
// is found unchanged; otherwise the pending update or delete stops, so the user can look at the
// new state first.
bool RecordBrowser::reconnect() {
  const RecordValues before = ValuesOf(*records);
  auto fresh = OpenOrWarn(this, store_.AllRows());
  // The flag and the old recordset stay as they are, so the next press tries again.
  if (!fresh) return false;
  connectionLost = false;
  const RecordFoundAgain found = FindRecordAgain(*fresh, before, store_.Table().rules.key);
  records->Close();
  records = std::move(fresh);
  switch (found.state) {
    case RecordFoundAgain::State::Unchanged:
      savedBookmark = found.bookmark;
      return true;
    case RecordFoundAgain::State::Changed:
      savedBookmark = found.bookmark;
      // While editing, the controls are left alone to keep the typed text; while browsing, they
      // are redrawn with the changed record.
      if (!inEditMode()) viewData();
      WarningBox(this, inEditMode()
                           ? QStringLiteral("已重新连接数据库。这条记录在连接断开期间已被修改，"
                                            "您输入的内容仍在窗口中：请核对后再按“更新数据”。")
                           : QStringLiteral("已重新连接数据库。这条记录在连接断开期间已被修改，"
                                            "现在显示的是修改后的内容，没有删除。"));
      return false;
    case RecordFoundAgain::State::Gone:
      WarningBox(this, QStringLiteral("已重新连接数据库。这条记录在连接断开期间已被删除，"
                                      "已重新读取全部记录。"));
      load();
      return false;
  }
  return false;
}

bool RecordBrowser::keyIsFree(const DuplicateKey& key) {
  // The record on show may keep its own key.
  if (!changedKey(key)) return true;
  const data::Key typed = {TrimBlanks(ControlText(key.control)).toStdString()};
  const std::optional<bool> taken = KeyIsTaken(this, store_, typed);
  if (taken.value_or(false)) {
    WarningBox(this, key.message);
    key.control->setFocus(Qt::OtherFocusReason);
  }
  // An optional without a value is not equal to false, so a lookup that failed counts as not free
  // and stops the update.
  return taken == false;
}

// Both sides are trimmed, so "101 " typed over a stored "101" is no change and needs no lookup.
// The result points into `key`, which must outlive it; null means there is no key rule or the key
// is unchanged.
const RecordBrowser::DuplicateKey* RecordBrowser::changedKey(
    const std::optional<DuplicateKey>& key) const {
  if (!key || TrimBlanks(ControlText(key->control)) == TrimBlanks(fieldText(key->column)))
    return nullptr;
  return &*key;
}

// The store looks a changed key up again under its lock, in the transaction that
// stores it: another writer may have stored the same key since the check.
bool RecordBrowser::writeRecordOnShow(const DuplicateKey* changed) {
  bool written;
  try {
    const BusyCursor busy(this);
    const data::ColumnValues values = BoundValues(fieldBindings, CurrentValues(*records));
    if (updateRule.strategy == WriteStrategy::Replace) {
      written = store_.Replace(*records, values, changed != nullptr) == data::WriteOutcome::Written;
    } else {
      written = store_.Change(*records, values, changed != nullptr) == data::WriteOutcome::Written;
      if (written) records->Close();
    }
  } catch (const data::DbError& error) {
    reportWriteFailure(error);
    return false;
  }
  // Uses `changed` without a null test, relying on the store to refuse a write only for a key it
  // was asked to look up.
  if (!written) {
    WarningBox(this, changed->message);
    changed->control->setFocus(Qt::OtherFocusReason);
  }
  return written;
}

}  // namespace velmora
