#pragma once

// The task forms of each kind that the contract tests run over, with what a test
// needs to know of each form. A form of a kind registered later is covered by
// adding its row to that kind's table.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>

#include "tests/forms/form_driver.h"
#include "tests/support/test_database.h"

namespace velmora::test {

// Creates the task form that the registry holds under `name`, as the main window's
// menu does, and shows it as the active window. The program stops when no form
// of that name is registered or it does not become active.
FormHandle<QWidget> OpenRegisteredForm(const QString& name);

// The names of the registered forms that hold every one of the named controls, sorted.
QStringList RegisteredFormsHolding(const QStringList& controls);

// Values joined by "|", as Texts and StoredRows give them.
QString Joined(const QStringList& values);

inline const QString kNothingToCancel = QStringLiteral("什么都没有修改，有什么好取消的！");
inline const QString kWriteConflict =
    QStringLiteral("该记录已被其他用户修改或删除，操作未执行。\n已重新读取全部记录。");

// A record browser.
struct BrowserKind {
  QString form;
  QString caption;      // the window title, and the caption of Frame3
  QString viewCaption;  // the caption of Frame2
  std::string table;
  QStringList columns;      // in the table's order
  QStringList fields;       // the control that shows each column, in the same order
  QList<QStringList> rows;  // three records, each shown as it is stored
  // Stores what the form reads besides its table (the lists it offers); may be null.
  void (*prepare)(const TestDatabase& db);
  int freeColumn;  // a column whose control takes any text as it stands
  // Edit mode is told by "更新数据" and "取消修改记录", which are disabled in browse
  // mode, and the frames are never disabled; else the common modes, in which those
  // two say in browse mode that there is nothing to do.
  bool modesByButtons;
  QString editFirst;  // what "更新数据" says in browse mode (common modes)
  QString updated;
  QString updatedCaption;
  // After an Update or a confirmed Delete the table is read again and its last
  // record shown; else the changed record, or the record after the deleted one.
  bool showsLastAfterWrite;
  // What Update says when another record holds the key typed into the first field;
  // empty: the browser does not check a key.
  QString duplicate;
  // Whether a stored key is compared trimmed of blanks, as the table's add form
  // compares it; else as stored.
  bool keysTrimmed;
  // Edits of the first record that Update stores: {tag, as typed, as stored}.
  QList<QStringList> replacements;
};

const QList<BrowserKind>& BrowserKinds();
const BrowserKind& BrowserKindOf(const QString& form);

// Stores what the browser needs and the first `count` of its rows.
void StoreBrowserRows(const TestDatabase& db, const BrowserKind& kind, int count);
// The records of `kind`'s table, each joined, sorted.
QStringList StoredRecords(const TestDatabase& db, const BrowserKind& kind);
// Rows of kind.rows by index, each joined, sorted.
QStringList BrowserRows(const BrowserKind& kind, const QList<int>& indexes);
// The texts of the field controls, joined.
QString ShownRecord(const QWidget* form, const BrowserKind& kind);
// "name:on"/"name:off" of the field controls, the navigation and the edit buttons
// with their frames, as they stand in browse mode or in edit mode, and as they
// stand on `form`.
QStringList BrowserModeStates(const BrowserKind& kind, bool editing);
QStringList BrowserStates(const QWidget* form, const BrowserKind& kind);

enum class AfterAdd { StaysOpen, Hides, Unloads };

// An add form, run by the rules of its table (data/record_rules.h).
struct AddFormKind {
  QString form;
  std::string table;
  QStringList columns;  // in the table's order
  QStringList fields;   // the control of each column, in the same order
  QString ok;
  QString cancel;
  // Stores what the form offers in its lists; may be null.
  void (*prepare)(const TestDatabase& db);
  QStringList stored;   // a record stored beforehand
  QStringList typed;    // a new record as a user types it, which passes every check
  QStringList written;  // that record as the form stores it
  // "field:message" of each check in the order the form runs them; the key check
  // names the first key column.
  QStringList checks;
  bool blanksMoveFocus;    // whether a blank field gets the focus after its message
  QString keyFocus;        // where a taken key puts the focus; empty: it stays
  QStringList keyEmptied;  // what a taken key empties
  QString added;
  QString addedCaption;
  AfterAdd afterAdd;
  int freeColumn;  // a column whose control takes any text as it stands
  // Whether a stored key is taken when typed with blanks around it, and whether a
  // key stored with blanks around it is taken when typed without them.
  bool typedKeyTrimmed;
  bool storedKeyTrimmed;
};

const QList<AddFormKind>& AddFormKinds();

// Stores what the form offers and its record stored beforehand.
void StoreAddFormRows(const TestDatabase& db, const AddFormKind& kind);
// The records of `kind`'s table, each joined, sorted.
QStringList StoredRecords(const TestDatabase& db, const AddFormKind& kind);

}  // namespace velmora::test
