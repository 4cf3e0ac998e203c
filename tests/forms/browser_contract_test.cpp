// What every record browser does, run over each browser of the kinds table:
// paging, the two modes and what they enable, Cancel, Delete and its
// confirmation, Update, an empty table, a table that cannot be read, and rows
// that a second connection changed, deleted or refuses to let go.

#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

#include "tests/forms/form_driver.h"
#include "tests/forms/form_kinds.h"
#include "tests/support/gui.h"

using velmora::MessageBoxRequest;
using namespace velmora::test;

namespace {

// The text typed, and expected back from the table, in the tests that change a record through its
// free column.
const QString kEdited = QStringLiteral("改过");

// Starts a data row of `kind`, tagged "form/tag", with the form's name as its
// first value.
QTestData& caseOf(const BrowserKind& kind, const char* tag) {
  // The returned row lets the caller stream the remaining values. The form name goes in first, so
  // "form" has to be the first column declared, which formColumn sees to.
  return QTest::newRow(qPrintable(kind.form + QLatin1Char('/') + QLatin1String(tag))) << kind.form;
}

// Builds a typing step. The step lists mix bare button names, which are pressed, with entries of
// the form "field=text", which are typed.
QString editFree(const BrowserKind& kind, const QString& text) {
  return kind.fields[kind.freeColumn] + QLatin1Char('=') + text;
}

// The joined form of a record whose fields are all empty, so only the separators are left: a
// browser with four fields gives "|||".
QString noRecord(const BrowserKind& kind) {
  return QString(kind.fields.size() - 1, QLatin1Char('|'));
}

// The last record of the table as a fresh read delivers it.
QString lastStored(const TestDatabase& db, const BrowserKind& kind, bool first = false) {
  // Columns are listed by name in the order of kind.columns, so the joined result lines up with
  // kind.rows and with what the form shows.
  std::string columns;
  for (const QString& column : kind.columns)
    columns += (columns.empty() ? "" : ", ") + column.toStdString();
  // Without an ORDER BY, first and last mean the order in which the database returns the rows for
  // this query. An empty table yields the same text as a form with empty fields, so callers need
  // no special case.
  const std::vector<Row> rows = db.rows("select " + columns + " from " + kind.table);
  if (rows.empty()) return noRecord(kind);
  QStringList values;
  // With `first` set the front row is taken instead, which the conflict test uses. A NULL becomes
  // an empty string.
  for (const auto& value : first ? rows.front() : rows.back())
    values.append(QString::fromStdString(value.value_or("")));
  return Joined(values);
}

// The records met by pressing "下一条记录" once per record from the one on show, sorted.
QStringList walkForward(QWidget* form, const BrowserKind& kind, qsizetype count) {
  QStringList seen;
  // The button is pressed before the record is read, so the record on show comes last, after the
  // wrap. With three records and the first on show, the walk meets the second, the third and the
  // first. A count of 0 presses nothing and gives an empty list.
  for (qsizetype i = 0; i < count; ++i) {
    Click(form, QStringLiteral("nextCommand"));
    seen.append(ShownRecord(form, kind));
  }
  seen.sort();
  return seen;
}

// "c0 = ? and c1 = ? …" naming the first row by all its values.
std::string whereFirstRow(const BrowserKind& kind) {
  // The placeholders follow kind.columns, and firstRowValues gives its values in the same order;
  // the two must be changed together. All columns are compared, so a row that differs in one value
  // is not matched.
  std::string where;
  for (const QString& column : kind.columns)
    where += (where.empty() ? "" : " and ") + column.toStdString() + " = ?";
  return where;
}

// The parameters for whereFirstRow, taken from the row as the table of kinds defines it and not
// from what the form shows.
std::vector<std::string> firstRowValues(const BrowserKind& kind) {
  std::vector<std::string> values;
  for (const QString& value : kind.rows[0]) values.push_back(value.toStdString());
  return values;
}

}  // namespace

// Qt Test runs each private slot as a test, once per row made by the slot of the same name ending
// in _data. Tests that need only the form name build their rows inline with formColumn(true); the
// others declare further columns first. The test bodies look the browser up by that name and take
// their expectations from its BrowserKind, so a new browser is covered by describing it there.
class BrowserContractTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void everyRegisteredBrowserIsInTheTable();

  void loadShowsTheFirstRecordInBrowseMode_data() { formColumn(true); }
  void loadShowsTheFirstRecordInBrowseMode();
  void framesAndButtons_data() { formColumn(true); }
  void framesAndButtons();
  void navigation_data();
  void navigation();
  void enabledStates_data();
  void enabledStates();
  void editKeepsTheRecordOnShow_data() { formColumn(true); }
  void editKeepsTheRecordOnShow();
  void cancel_data();
  void cancel();
  void deleteRecord_data();
  void deleteRecord();
  void nothingToActOn_data();
  void nothingToActOn();
  void updateInBrowseMode_data() { formColumn(true); }
  void updateInBrowseMode();
  void updateStores_data() { formColumn(true); }
  void updateStores();
  void conflict_data();
  void conflict();
  void updateReplaces_data();
  void updateReplaces();
  void keyOfAnotherRecord_data();
  void keyOfAnotherRecord();
  void refusedWriteKeepsTheStoredRecord_data() { formColumn(true); }
  void refusedWriteKeepsTheStoredRecord();
  void refusedDeleteKeepsTheRecordOnShow_data() { formColumn(true); }
  void refusedDeleteKeepsTheRecordOnShow();
  void failedReadLeavesTheFormInert_data() { formColumn(true); }
  void failedReadLeavesTheFormInert();

 private:
  // The column "form", and when `rows` says so one row per browser.
  static void formColumn(bool rows) {
    // With `rows` false only the column is declared, which leaves the caller free to add its own
    // columns before the first row is made. The values of a row are streamed in the order of the
    // columns, so "form" stays first.
    QTest::addColumn<QString>("form");
    if (rows)
      for (const BrowserKind& kind : BrowserKinds()) caseOf(kind, "each");
  }

  // The rows are stored before the form opens because the browser reads its table on loading. The
  // count takes rows from the start of kind.rows; 0 leaves the table empty.
  FormHandle<QWidget> open(const BrowserKind& kind, int count) {
    StoreBrowserRows(*db, kind, count);
    return OpenRegisteredForm(kind.form);
  }
};

// A browser registered without a row here would escape the contract.
void BrowserContractTest::everyRegisteredBrowserIsInTheTable() {
  // A registered form counts as a browser when it holds both a firstCommand and an editCommand.
  // The names from the table are sorted because the lists are compared element by element, so the
  // order of the kinds does not matter.
  QStringList inTable;
  for (const BrowserKind& kind : BrowserKinds()) inTable.append(kind.form);
  inTable.sort();
  QCOMPARE(RegisteredFormsHolding({QStringLiteral("firstCommand"), QStringLiteral("editCommand")}),
           inTable);
}

void BrowserContractTest::loadShowsTheFirstRecordInBrowseMode() {
  QFETCH(QString, form);
  const BrowserKind& kind = BrowserKindOf(form);
  auto browser = open(kind, 3);
  QCOMPARE(browser->objectName(), kind.form);
  QCOMPARE(browser->windowTitle(), kind.caption);
  // Frame2 has a caption of its own, while Frame3 repeats the caption of the window.
  QCOMPARE(Control<QGroupBox>(browser.get(), QStringLiteral("Frame2"))->title(), kind.viewCaption);
  QCOMPARE(Control<QGroupBox>(browser.get(), QStringLiteral("Frame3"))->title(), kind.caption);
  QCOMPARE(ShownRecord(browser.get(), kind), Joined(kind.rows[0]));
  QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, false));
  QVERIFY(boxes->boxes().isEmpty());
}

// Checks the layout the browsers share: the fields on top, Frame2 with the navigation buttons
// below them, then Frame3 with the editing buttons. One record is enough, since no data is
// compared.
void BrowserContractTest::framesAndButtons() {
  QFETCH(QString, form);
  const BrowserKind& kind = BrowserKindOf(form);
  auto browser = open(kind, 1);
  QWidget* window = browser.get();
  // y() is relative to the parent widget, so positions are mapped to the window before fields and
  // frames are compared.
  const auto top = [window](const QWidget* widget) { return widget->mapTo(window, QPoint()).y(); };
  auto* frame2 = Control<QGroupBox>(window, QStringLiteral("Frame2"));
  auto* frame3 = Control<QGroupBox>(window, QStringLiteral("Frame3"));
  for (const QString& name : kind.fields) {
    QWidget* field = Control(window, name);
    // Top plus height is the first pixel row below the field. A field may therefore touch the
    // frame but not overlap it.
    QVERIFY2(top(field) + field->height() <= top(frame2), qPrintable(name));
  }
  QVERIFY(top(frame3) >= top(frame2) + frame2->height());
  QCOMPARE(frame2->width(), frame3->width());

  // Each entry is "object name|caption", and the order in the list is the order expected from left
  // to right.
  const QList<QPair<QGroupBox*, QStringList>> rows = {
      {frame2,
       {QStringLiteral("firstCommand|第一条记录"), QStringLiteral("previousCommand|上一条记录"),
        QStringLiteral("nextCommand|下一条记录"), QStringLiteral("lastCommand|最后一条记录")}},
      {frame3,
       {QStringLiteral("editCommand|修改记录"), QStringLiteral("updateCommand|更新数据"),
        QStringLiteral("cancelCommand|取消修改记录"), QStringLiteral("deleteCommand|删除记录")}},
  };
  for (const auto& [frame, buttons] : rows) {
    QPushButton* previous = nullptr;
    for (const QString& entry : buttons) {
      const QStringList parts = entry.split(QLatin1Char('|'));
      // The button is looked up from its frame and not from the window, so a button placed in the
      // wrong frame is caught as well.
      auto* button = Control<QPushButton>(frame, parts[0]);
      QCOMPARE(button->text(), parts[1]);
      // FontFault describes what is wrong with the font, so an empty string means it is as
      // expected.
      QCOMPARE(FontFault(button, 12.0, false), QString());
      if (previous) {
        QCOMPARE(button->y(), previous->y());
        // right() is the last pixel inside the button, x + width - 1. A button at 0 with a width
        // of 80 ends at 79, and the next one may start at 80.
        QVERIFY(button->x() > previous->geometry().right());
      }
      previous = button;
    }
  }
  // In each frame the button with the longer caption has to be wider: six characters against five
  // here, and six against four in Frame3.
  QVERIFY(Control(window, QStringLiteral("lastCommand"))->width() >
          Control(window, QStringLiteral("firstCommand"))->width());
  QVERIFY(Control(window, QStringLiteral("cancelCommand"))->width() >
          Control(window, QStringLiteral("editCommand"))->width());
}

// shownIndex is the position in kind.rows of the record expected after the steps, counted from 0
// and starting on record 0.
void BrowserContractTest::navigation_data() {
  formColumn(false);
  QTest::addColumn<int>("count");
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<int>("shownIndex");
  for (const BrowserKind& kind : BrowserKinds()) {
    caseOf(kind, "next") << 3 << QStringList{"nextCommand"} << 1;
    // With three records, Last goes to index 2 and Next then wraps to 0.
    caseOf(kind, "next-from-last-wraps-to-first")
        << 3 << QStringList{"lastCommand", "nextCommand"} << 0;
    caseOf(kind, "next-round-the-table")
        << 3 << QStringList{"nextCommand", "nextCommand", "nextCommand"} << 0;
    // Last comes first here because Previous from the opening record would wrap, which is the next
    // case: from 2, Previous gives 1.
    caseOf(kind, "previous") << 3 << QStringList{"lastCommand", "previousCommand"} << 1;
    caseOf(kind, "previous-from-first-wraps-to-last") << 3 << QStringList{"previousCommand"} << 2;
    caseOf(kind, "previous-round-the-table")
        << 3 << QStringList{"previousCommand", "previousCommand", "previousCommand"} << 0;
    caseOf(kind, "last") << 3 << QStringList{"lastCommand"} << 2;
    caseOf(kind, "first-after-last") << 3 << QStringList{"lastCommand", "firstCommand"} << 0;
    // With a single record, the wrap leads back to the same record, so index 0 stays on show
    // whichever button is pressed.
    caseOf(kind, "next-with-one-record") << 1 << QStringList{"nextCommand"} << 0;
    caseOf(kind, "previous-with-one-record") << 1 << QStringList{"previousCommand"} << 0;
    caseOf(kind, "last-with-one-record") << 1 << QStringList{"lastCommand"} << 0;
  }
}

// Besides the record, the states are compared with browse mode, since moving about must not change
// the mode.
void BrowserContractTest::navigation() {
  QFETCH(QString, form);
  QFETCH(int, count);
  QFETCH(QStringList, steps);
  QFETCH(int, shownIndex);
  const BrowserKind& kind = BrowserKindOf(form);
  auto browser = open(kind, count);
  Perform(browser.get(), steps);
  QCOMPARE(ShownRecord(browser.get(), kind), Joined(kind.rows[shownIndex]));
  QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, false));
  QVERIFY(boxes->boxes().isEmpty());
}

// The steps lead to a mode and `editing` names it. What was stored or said on the way is left to
// the other tests.
void BrowserContractTest::enabledStates_data() {
  formColumn(false);
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<bool>("editing");
  for (const BrowserKind& kind : BrowserKinds()) {
    caseOf(kind, "after-edit") << QStringList{"editCommand"} << true;
    caseOf(kind, "after-edit-pressed-twice") << QStringList{"editCommand", "editCommand"} << true;
    caseOf(kind, "after-cancel-in-edit-mode")
        << QStringList{"editCommand", "cancelCommand"} << false;
    caseOf(kind, "after-cancel-in-browse-mode") << QStringList{"cancelCommand"} << false;
    caseOf(kind, "after-update-in-browse-mode") << QStringList{"updateCommand"} << false;
    caseOf(kind, "after-successful-update")
        << QStringList{"editCommand", editFree(kind, kEdited), "updateCommand"} << false;
    // Emptying the first field makes the update fail its check. The form has to stay in edit mode
    // so that the input can be corrected.
    caseOf(kind, "after-refused-update")
        << QStringList{"editCommand", kind.fields[0] + QLatin1Char('='), "updateCommand"} << true;
    // Deleting does not change the mode, in edit mode or in browse mode. That holds for either
    // answer to the question, so none is set here.
    caseOf(kind, "after-delete-in-edit-mode")
        << QStringList{"editCommand", "deleteCommand"} << true;
    caseOf(kind, "after-delete-in-browse-mode") << QStringList{"deleteCommand"} << false;
  }
}

void BrowserContractTest::enabledStates() {
  QFETCH(QString, form);
  QFETCH(QStringList, steps);
  QFETCH(bool, editing);
  const BrowserKind& kind = BrowserKindOf(form);
  auto browser = open(kind, 3);
  Perform(browser.get(), steps);
  QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, editing));
}

// Pressed again in edit mode, Edit is not refused and the input stays.
void BrowserContractTest::editKeepsTheRecordOnShow() {
  QFETCH(QString, form);
  const BrowserKind& kind = BrowserKindOf(form);
  auto browser = open(kind, 3);
  // Moving to the second record first shows that Edit keeps the position: a browser that jumped
  // back to the first record would pass if the test started there.
  Perform(browser.get(), {QStringLiteral("nextCommand"), QStringLiteral("editCommand")});
  QCOMPARE(ShownRecord(browser.get(), kind), Joined(kind.rows[1]));
  // The text is typed before the second press, so a second Edit that loaded the stored record
  // again would lose it and fail the comparison below.
  Perform(browser.get(), {editFree(kind, kEdited), QStringLiteral("editCommand")});
  QStringList typed = kind.rows[1];
  typed[kind.freeColumn] = kEdited;
  QCOMPARE(ShownRecord(browser.get(), kind), Joined(typed));
  QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, true));
  QVERIFY(boxes->boxes().isEmpty());
}

void BrowserContractTest::cancel_data() {
  formColumn(false);
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<int>("shownIndex");
  for (const BrowserKind& kind : BrowserKinds()) {
    QStringList edits = {"nextCommand", "editCommand"};
    // Every field is overwritten, the key included, so a field that Cancel forgets to restore
    // shows up in the comparison with row 1.
    for (const QString& field : kind.fields) edits.append(field + QStringLiteral("=别的"));
    caseOf(kind, "in-browse-mode") << QStringList{} << 0;
    caseOf(kind, "in-browse-mode-on-another-record") << QStringList{"lastCommand"} << 2;
    caseOf(kind, "in-edit-mode-discards-the-edits") << edits << 1;
  }
}

// Runs Cancel in both modes. Whether it speaks depends on the mode and on the kind: browsers with
// modesByButtons turn the button off in browse mode, the others answer with a message.
void BrowserContractTest::cancel() {
  QFETCH(QString, form);
  QFETCH(QStringList, steps);
  QFETCH(int, shownIndex);
  const BrowserKind& kind = BrowserKindOf(form);
  const bool editing = steps.contains(QStringLiteral("editCommand"));
  // In browse mode there is nothing to cancel: said so, or the button is off.
  const QStringList said =
      editing || kind.modesByButtons ? QStringList{} : QStringList{kNothingToCancel};
  auto browser = open(kind, 3);
  Perform(browser.get(), steps);
  boxes->clear();
  Click(browser.get(), QStringLiteral("cancelCommand"));
  QCOMPARE(boxes->texts(), said);
  QCOMPARE(ShownRecord(browser.get(), kind), Joined(kind.rows[shownIndex]));
  QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, false));

  // Back in browse mode, whatever mode Cancel found.
  boxes->clear();
  // The two presses probe the mode from outside. A browser that is really in browse mode refuses
  // Update with its "edit first" message and then Cancel with its own, or has both buttons off and
  // says nothing.
  Perform(browser.get(), {QStringLiteral("updateCommand"), QStringLiteral("cancelCommand")});
  const QStringList inBrowseMode =
      kind.modesByButtons ? QStringList{} : QStringList{kind.editFirst, kNothingToCancel};
  QCOMPARE(boxes->texts(), inBrowseMode);
  QCOMPARE(StoredRecords(*db, kind), BrowserRows(kind, {0, 1, 2}));
}

// storedAfter lists the indexes in kind.rows that must remain in the table. After a delete, the
// record that followed is expected on show: deleting index 1 of three shows 2, and deleting the
// last one wraps to 0.
void BrowserContractTest::deleteRecord_data() {
  formColumn(false);
  QTest::addColumn<int>("count");
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<bool>("confirm");
  QTest::addColumn<QList<int>>("storedAfter");
  // The record on show after the delete, unless the browser then shows the last
  // record of the table; -1 for none.
  QTest::addColumn<int>("shownIndex");
  QTest::addColumn<bool>("editing");
  for (const BrowserKind& kind : BrowserKinds()) {
    const QStringList edited = {"nextCommand", "editCommand", editFree(kind, kEdited)};
    caseOf(kind, "first-record") << 3 << QStringList{} << true << QList<int>{1, 2} << 1 << false;
    caseOf(kind, "middle-record") << 3 << QStringList{"nextCommand"} << true << QList<int>{0, 2}
                                  << 2 << false;
    caseOf(kind, "last-record") << 3 << QStringList{"lastCommand"} << true << QList<int>{0, 1} << 0
                                << false;
    caseOf(kind, "only-record-leaves-the-fields-empty")
        << 1 << QStringList{} << true << QList<int>{} << -1 << false;
    caseOf(kind, "answered-cancel-keeps-the-record")
        << 3 << QStringList{"nextCommand"} << false << QList<int>{0, 1, 2} << 1 << false;
    // The edited text goes with the deleted record. The next record, index 2, is shown with its
    // stored values while edit mode stays on.
    caseOf(kind, "in-edit-mode-keeps-edit-mode")
        << 3 << edited << true << QList<int>{0, 2} << 2 << true;
    // Declining the question keeps the record but not the typed text: index 1 is shown as stored,
    // and edit mode stays on.
    caseOf(kind, "answered-cancel-in-edit-mode-shows-the-stored-values")
        << 3 << edited << false << QList<int>{0, 1, 2} << 1 << true;
  }
}

void BrowserContractTest::deleteRecord() {
  QFETCH(QString, form);
  QFETCH(int, count);
  QFETCH(QStringList, steps);
  QFETCH(bool, confirm);
  QFETCH(QList<int>, storedAfter);
  QFETCH(int, shownIndex);
  QFETCH(bool, editing);
  const BrowserKind& kind = BrowserKindOf(form);
  auto browser = open(kind, count);
  Perform(browser.get(), steps);
  boxes->clear();
  // The answer has to be set before the click, because the question is asked and answered while
  // the click is being handled.
  boxes->answerNext(confirm);
  Click(browser.get(), QStringLiteral("deleteCommand"));

  QCOMPARE(boxes->boxes().size(), 1);
  const RecordedBox& box = boxes->boxes().first();
  QCOMPARE(box.text, QStringLiteral("是否删除当前记录？"));
  QCOMPARE(box.caption, QStringLiteral("删除当前记录"));
  QCOMPARE(box.icon, MessageBoxRequest::Icon::None);
  QCOMPARE(box.buttons, MessageBoxRequest::Buttons::OkCancel);
  const QStringList stored = BrowserRows(kind, storedAfter);
  QCOMPARE(StoredRecords(*db, kind), stored);
  QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, editing));
  QString shown = shownIndex < 0 ? noRecord(kind) : Joined(kind.rows[shownIndex]);
  // Only a confirmed delete writes, so a declined one keeps the index from the row. If the table
  // is now empty, lastStored gives the empty record, which agrees with -1.
  if (confirm && kind.showsLastAfterWrite) shown = lastStored(*db, kind);
  QCOMPARE(ShownRecord(browser.get(), kind), shown);
  // Cancel leads back to browse mode before the walk below. The record must not change with it,
  // since the edits were already dropped by the delete.
  if (editing) {
    Click(browser.get(), QStringLiteral("cancelCommand"));
    QCOMPARE(ShownRecord(browser.get(), kind), shown);
    QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, false));
  }
  // What the browser holds is what the table holds.
  QCOMPARE(walkForward(browser.get(), kind, stored.size()), stored);
}

// Three ways to a browser without a record: the table was empty, or the only record was deleted in
// either mode. stepBoxes holds what may be said on the way there.
void BrowserContractTest::nothingToActOn_data() {
  formColumn(false);
  QTest::addColumn<int>("count");
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QStringList>("stepBoxes");
  QTest::addColumn<bool>("editing");
  for (const BrowserKind& kind : BrowserKinds()) {
    // On an empty table the message comes from loading the form, before any step.
    caseOf(kind, "empty-table") << 0 << QStringList{} << QStringList{"没有纪录！"} << false;
    // No answer is set for the question, and the case relies on it counting as accepted. Once the
    // record is gone, the browser does not add the "no record" message that loading shows.
    caseOf(kind, "only-record-deleted")
        << 1 << QStringList{"deleteCommand"} << QStringList{"是否删除当前记录？"} << false;
    caseOf(kind, "only-record-deleted-in-edit-mode")
        << 1 << QStringList{"editCommand", "deleteCommand"} << QStringList{"是否删除当前记录？"}
        << true;
  }
}

// With no record, every button that is on does nothing and says nothing.
void BrowserContractTest::nothingToActOn() {
  QFETCH(QString, form);
  QFETCH(int, count);
  QFETCH(QStringList, steps);
  QFETCH(QStringList, stepBoxes);
  QFETCH(bool, editing);
  const BrowserKind& kind = BrowserKindOf(form);
  auto browser = open(kind, count);
  Perform(browser.get(), steps);
  QCOMPARE(boxes->texts(), stepBoxes);
  boxes->clear();
  // Cancel is left out of the list because in browse mode some browsers answer it with a message
  // of their own.
  Perform(browser.get(), {QStringLiteral("firstCommand"), QStringLiteral("previousCommand"),
                          QStringLiteral("nextCommand"), QStringLiteral("lastCommand"),
                          QStringLiteral("editCommand"), QStringLiteral("updateCommand"),
                          QStringLiteral("deleteCommand")});
  QCOMPARE(boxes->texts(), QStringList());
  QCOMPARE(ShownRecord(browser.get(), kind), noRecord(kind));
  // Pressing Edit without a record must not enter edit mode. A browser that was already editing
  // when its last record went stays there until Cancel.
  QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, editing));
  if (editing) {
    Click(browser.get(), QStringLiteral("cancelCommand"));
    QCOMPARE(boxes->texts(), QStringList());
    QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, false));
  }
}

void BrowserContractTest::updateInBrowseMode() {
  QFETCH(QString, form);
  const BrowserKind& kind = BrowserKindOf(form);
  auto browser = open(kind, 3);
  Click(browser.get(), QStringLiteral("updateCommand"));
  // These browsers have Update turned off in browse mode, so the click does nothing. The others
  // warn and leave the focus on the button.
  if (kind.modesByButtons) {
    QVERIFY(boxes->boxes().isEmpty());
  } else {
    QCOMPARE(boxes->texts(), QStringList{kind.editFirst});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(FocusName(), QStringLiteral("updateCommand"));
  }
  QCOMPARE(StoredRecords(*db, kind), BrowserRows(kind, {0, 1, 2}));
}

// Edits the middle of three records, so that writing to the first or last record by mistake would
// show in the stored rows.
void BrowserContractTest::updateStores() {
  QFETCH(QString, form);
  const BrowserKind& kind = BrowserKindOf(form);
  auto browser = open(kind, 3);
  Perform(browser.get(), {QStringLiteral("nextCommand"), QStringLiteral("editCommand"),
                          editFree(kind, kEdited), QStringLiteral("updateCommand")});

  QCOMPARE(boxes->boxes().size(), 1);
  const RecordedBox& box = boxes->boxes().first();
  QCOMPARE(box.text, kind.updated);
  QCOMPARE(box.caption, kind.updatedCaption);
  QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
  QStringList changed = kind.rows[1];
  changed[kind.freeColumn] = kEdited;
  // BrowserRows is in sorted order, and the changed record is appended at the end, so the list is
  // sorted again before it is compared.
  QStringList stored = BrowserRows(kind, {0, 2}) << Joined(changed);
  stored.sort();
  QCOMPARE(StoredRecords(*db, kind), stored);
  // After a write, some browsers show the last record of the table and not the one just edited.
  // Which one is last is read back from the database.
  QCOMPARE(ShownRecord(browser.get(), kind),
           kind.showsLastAfterWrite ? lastStored(*db, kind) : Joined(changed));
  QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, false));
  // The walk checks the records the browser itself holds: an update that reached the table but
  // left the old values in the form would fail here.
  QCOMPARE(walkForward(browser.get(), kind, 3), stored);
}

void BrowserContractTest::conflict_data() {
  formColumn(false);
  QTest::addColumn<bool>("deletedMeanwhile");
  QTest::addColumn<bool>("deleting");
  for (const BrowserKind& kind : BrowserKinds()) {
    caseOf(kind, "update-of-a-row-changed-meanwhile") << false << false;
    caseOf(kind, "update-of-a-row-deleted-meanwhile") << true << false;
    caseOf(kind, "delete-of-a-row-changed-meanwhile") << false << true;
    caseOf(kind, "delete-of-a-row-deleted-meanwhile") << true << true;
  }
}

// Another connection changes or deletes the record on show after the browser read
// it: the browser's write is refused and said to be, nothing of the other's
// change is lost, and the browser reads the table again and goes on working.
void BrowserContractTest::conflict() {
  QFETCH(QString, form);
  QFETCH(bool, deletedMeanwhile);
  QFETCH(bool, deleting);
  const BrowserKind& kind = BrowserKindOf(form);
  auto browser = open(kind, 3);
  const QString otherValue = QStringLiteral("他人改过");
  // Rows 1 and 2 survive in each case. Row 0 is either gone or, further down, added back with the
  // other connection's value.
  QStringList expected = BrowserRows(kind, {1, 2});
  std::vector<std::string> params = firstRowValues(kind);
  if (deletedMeanwhile) {
    db->execute("delete from " + kind.table + " where " + whereFirstRow(kind), params);
  } else {
    // The new value goes to the front because the placeholder in "set" comes before those in
    // "where".
    params.insert(params.begin(), otherValue.toStdString());
    db->execute("update " + kind.table + " set " + kind.columns[kind.freeColumn].toStdString() +
                    " = ? where " + whereFirstRow(kind),
                params);
    QStringList changed = kind.rows[0];
    changed[kind.freeColumn] = otherValue;
    expected.append(Joined(changed));
    expected.sort();
  }
  if (deleting)
    Click(browser.get(), QStringLiteral("deleteCommand"));
  else
    Perform(browser.get(), {QStringLiteral("editCommand"), editFree(kind, kEdited),
                            QStringLiteral("updateCommand")});

  // A delete asks its question first, so the conflict is the last box and not always the only one.
  QCOMPARE(boxes->texts().last(), kWriteConflict);
  QCOMPARE(StoredRecords(*db, kind), expected);
  // Reading the table again puts the first record on show, even for browsers that show the last
  // one after a successful write.
  QCOMPARE(ShownRecord(browser.get(), kind), lastStored(*db, kind, true));
  // A conflict ends edit mode, unlike a write the database refuses, because the record being
  // edited no longer exists as it was read.
  QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, false));
  QCOMPARE(walkForward(browser.get(), kind, expected.size()), expected);

  boxes->clear();
  // The record now on show comes from the second read, so editing it finds the row unchanged and
  // goes through.
  Perform(browser.get(), {QStringLiteral("editCommand"), editFree(kind, QStringLiteral("再改")),
                          QStringLiteral("updateCommand")});
  QCOMPARE(boxes->texts(), QStringList{kind.updated});
}

// Each replacement has three parts: a tag, the record as typed and the record as stored, both
// joined into one text. A browser without replacements adds no row.
void BrowserContractTest::updateReplaces_data() {
  formColumn(false);
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("stored");
  for (const BrowserKind& kind : BrowserKinds())
    for (const QStringList& edit : kind.replacements)
      caseOf(kind, qPrintable(edit[0])) << edit[1] << edit[2];
}

// The first record edited in every field: replaced by the record as stored, which
// is then on show in browse mode.
void BrowserContractTest::updateReplaces() {
  QFETCH(QString, form);
  QFETCH(QString, typed);
  QFETCH(QString, stored);
  const BrowserKind& kind = BrowserKindOf(form);
  auto browser = open(kind, 3);
  Click(browser.get(), QStringLiteral("editCommand"));
  ReplaceTexts(browser.get(), kind.fields, typed);
  Click(browser.get(), QStringLiteral("updateCommand"));

  QCOMPARE(boxes->boxes().size(), 1);
  const RecordedBox& box = boxes->boxes().first();
  QCOMPARE(box.text, kind.updated);
  QCOMPARE(box.caption, kind.updatedCaption);
  QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
  QStringList expected = BrowserRows(kind, {1, 2}) << stored;
  expected.sort();
  QCOMPARE(StoredRecords(*db, kind), expected);
  // The replaced record itself is expected on show. For a browser that shows the last record after
  // a write, this holds only if the replaced record is then the last one.
  QCOMPARE(ShownRecord(browser.get(), kind), stored);
  QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, false));
}

void BrowserContractTest::keyOfAnotherRecord_data() {
  formColumn(false);
  QTest::addColumn<bool>("storedWithBlanks");
  for (const BrowserKind& kind : BrowserKinds()) {
    // A browser with no message for a duplicate key has nothing to compare, so it gets no rows.
    if (kind.duplicate.isEmpty()) continue;
    caseOf(kind, "same-key") << false;
    caseOf(kind, "key-stored-with-blanks") << true;
  }
}

// The second record renumbered to the first one's key: refused, with nothing
// written, the input kept and the focus on the key. A key stored with blanks
// around it is held by its record wherever the table's add form compares keys
// trimmed; elsewhere it is another key.
void BrowserContractTest::keyOfAnotherRecord() {
  QFETCH(QString, form);
  QFETCH(bool, storedWithBlanks);
  // A copy and not a reference, because the first key may be changed below. The shared table of
  // kinds has to stay as it is for the other tests.
  BrowserKind kind = BrowserKindOf(form);
  const QString key = kind.rows[0][0];
  // Only the stored key gets the blank; `key` was taken before and is typed bare. A key "7" is
  // then stored as " 7" while "7" is typed into the second record.
  if (storedWithBlanks) kind.rows[0][0] = QLatin1Char(' ') + key;
  auto browser = open(kind, 3);
  const QString keyField = kind.fields[0];
  Perform(browser.get(), {QStringLiteral("nextCommand"), QStringLiteral("editCommand"),
                          keyField + QLatin1Char('=') + key, QStringLiteral("updateCommand")});

  QStringList typed = kind.rows[1];
  typed[0] = key;
  // The bare key clashes when the stored one is the same, or when the blank is ignored in the
  // comparison. The record read back must still have its blank, since BrowserRows works on the
  // changed copy.
  if (!storedWithBlanks || kind.keysTrimmed) {
    QCOMPARE(boxes->texts(), QStringList{kind.duplicate});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(FocusName(), keyField);
    QCOMPARE(ShownRecord(browser.get(), kind), Joined(typed));
    QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, true));
    QCOMPARE(StoredRecords(*db, kind), BrowserRows(kind, {0, 1, 2}));
  } else {
    QCOMPARE(boxes->texts(), QStringList{kind.updated});
    // Here " 7" and "7" are two keys, so the first record keeps its own and the second takes the
    // typed one.
    QStringList stored = BrowserRows(kind, {0, 2}) << Joined(typed);
    stored.sort();
    QCOMPARE(StoredRecords(*db, kind), stored);
  }
}

// The database refuses to store the edited record: the user is told why, the
// stored record and what the browser holds stay as they were, and the input stays
// for another try.
void BrowserContractTest::refusedWriteKeepsTheStoredRecord() {
  QFETCH(QString, form);
  const BrowserKind& kind = BrowserKindOf(form);
  // The condition looks at the incoming value only, so the rows that open() stores after the
  // refusals are set up are accepted, and just the edit to REJECT is turned down.
  const std::string refused = "NEW." + kind.columns[kind.freeColumn].toStdString() + " = 'REJECT'";
  // Both statements are refused, so the outcome does not depend on whether the browser writes its
  // change as an insert or as an update.
  db->refuse("INSERT", kind.table, refused, "write refused");
  db->refuse("UPDATE", kind.table, refused, "write refused");
  auto browser = open(kind, 3);
  Perform(browser.get(), {QStringLiteral("editCommand"), editFree(kind, QStringLiteral("REJECT")),
                          QStringLiteral("updateCommand")});
  QCOMPARE(boxes->boxes().size(), 1);
  QVERIFY2(boxes->texts().first().contains(QStringLiteral("write refused")),
           qPrintable(boxes->texts().first()));
  QStringList typed = kind.rows[0];
  typed[kind.freeColumn] = QStringLiteral("REJECT");
  QCOMPARE(ShownRecord(browser.get(), kind), Joined(typed));
  QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, true));
  QCOMPARE(StoredRecords(*db, kind), BrowserRows(kind, {0, 1, 2}));

  boxes->clear();
  // Cancel must bring back the stored values from what the browser holds. If the refused text had
  // been taken over there, it would show here or in the walk.
  Click(browser.get(), QStringLiteral("cancelCommand"));
  QCOMPARE(ShownRecord(browser.get(), kind), Joined(kind.rows[0]));
  QCOMPARE(walkForward(browser.get(), kind, 3), BrowserRows(kind, {0, 1, 2}));
  QVERIFY(boxes->boxes().isEmpty());

  // Nothing was left half-written: another try goes through.
  Perform(browser.get(), {QStringLiteral("editCommand"), editFree(kind, kEdited),
                          QStringLiteral("updateCommand")});
  QCOMPARE(boxes->texts(), QStringList{kind.updated});
  QStringList changed = kind.rows[0];
  changed[kind.freeColumn] = kEdited;
  QStringList stored = BrowserRows(kind, {1, 2}) << Joined(changed);
  stored.sort();
  QCOMPARE(StoredRecords(*db, kind), stored);
}

// The second record is the one protected, so the test also shows that a refused delete does not
// move the browser to another record.
void BrowserContractTest::refusedDeleteKeepsTheRecordOnShow() {
  QFETCH(QString, form);
  const BrowserKind& kind = BrowserKindOf(form);
  db->refuse("DELETE", kind.table,
             "OLD." + kind.columns[kind.freeColumn].toStdString() + " = '" +
                 kind.rows[1][kind.freeColumn].toStdString() + "'",
             "delete refused");
  auto browser = open(kind, 3);
  Perform(browser.get(), {QStringLiteral("nextCommand"), QStringLiteral("deleteCommand")});
  // The first box is the question, taken as accepted, and the second gives the reason from the
  // database.
  QCOMPARE(boxes->boxes().size(), 2);
  QVERIFY2(boxes->texts().last().contains(QStringLiteral("delete refused")),
           qPrintable(boxes->texts().last()));
  QCOMPARE(ShownRecord(browser.get(), kind), Joined(kind.rows[1]));
  QCOMPARE(StoredRecords(*db, kind), BrowserRows(kind, {0, 1, 2}));
  QCOMPARE(walkForward(browser.get(), kind, 3), BrowserRows(kind, {0, 1, 2}));
}

void BrowserContractTest::failedReadLeavesTheFormInert() {
  QFETCH(QString, form);
  const BrowserKind& kind = BrowserKindOf(form);
  // open() cannot be used here: the rows have to be stored while the connection still works, and
  // it has to be broken before the form loads.
  StoreBrowserRows(*db, kind, 3);
  db->breakConnection();
  auto browser = OpenRegisteredForm(kind.form);
  QCOMPARE(boxes->boxes().size(), 1);
  QVERIFY2(boxes->texts().first().startsWith(kConnectionFailure),
           qPrintable(boxes->texts().first()));
  boxes->clear();
  // Only loading may report the failure. The buttons pressed afterwards find no record and must
  // neither speak nor change the mode; Cancel is left out, as it may answer in browse mode.
  Perform(browser.get(), {QStringLiteral("firstCommand"), QStringLiteral("nextCommand"),
                          QStringLiteral("previousCommand"), QStringLiteral("lastCommand"),
                          QStringLiteral("editCommand"), QStringLiteral("updateCommand"),
                          QStringLiteral("deleteCommand")});
  QCOMPARE(boxes->texts(), QStringList());
  QCOMPARE(ShownRecord(browser.get(), kind), noRecord(kind));
  QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, false));
}

// Supplies main() with the application object that widgets need and runs the tests. The include
// below it is required because the class with Q_OBJECT is defined in a source file, not in a
// header.
QTEST_MAIN(BrowserContractTest)
#include "browser_contract_test.moc"
