#include "record_browser.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls.h"
#include "data/module1.h"
#include "message_box.h"

namespace velmora {

namespace {

constexpr int kButtonWidth = 110;
// "最后一条记录" and "取消修改记录" need the room.
constexpr int kWideButtonWidth = 130;

QPushButton* newButton(const char* objectName, const QString& caption, int width,
                       QGroupBox* frame) {
  auto* button = new QPushButton(caption, frame);
  button->setObjectName(QString::fromLatin1(objectName));
  button->setFont(ButtonFont());
  button->setFixedWidth(width);
  frame->layout()->addWidget(button);
  return button;
}

QGroupBox* newFrame(const char* objectName, const QString& caption, QWidget* parent) {
  auto* frame = new QGroupBox(caption, parent);
  frame->setObjectName(QString::fromLatin1(objectName));
  new QHBoxLayout(frame);
  return frame;
}

}  // namespace

RecordBrowser::RecordBrowser(Texts texts_, QWidget* parent)
    : QWidget(parent), texts(std::move(texts_)) {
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

void RecordBrowser::setFields(QWidget* area, std::vector<QWidget*> controls) {
  column->insertWidget(0, area);
  fieldControls = std::move(controls);
}

void RecordBrowser::load() {
  savedBookmark.reset();
  notEditing = true;
  applyMode();
  if (openRecords(texts.loadStatement)) {
    if (records->Eof()) {
      WarningBox(this, QStringLiteral("没有纪录！"));
    } else {
      records->MoveFirst();
      savedBookmark = records->Bookmark();
    }
  }
  viewData();
}

void RecordBrowser::applyMode() {
  Frame2->setEnabled(notEditing);
  setNavigationEnabled(notEditing);
  setFieldsEnabled(!notEditing);
}

void RecordBrowser::showAfterDelete() { showSavedRecord(); }

bool RecordBrowser::hasRecord() const {
  return records && records->RecordCount() > 0 && !records->Eof() && !records->Bof();
}

QString RecordBrowser::fieldText(std::size_t position) const {
  if (!hasRecord()) return {};
  return QString::fromStdString(records->Fields(position).Value().value_or(std::string()));
}

QString RecordBrowser::fieldText(std::string_view name) const {
  if (!hasRecord()) return {};
  return QString::fromStdString(records->Fields(name).Value().value_or(std::string()));
}

bool RecordBrowser::openRecords(const std::string& statement) {
  std::string message;
  records = data::RunSql(statement, {}, message);
  if (!records) WarningBox(this, QString::fromStdString(message));
  return records != nullptr;
}

void RecordBrowser::showSavedRecord() {
  if (hasRecord() && savedBookmark) records->SetBookmark(*savedBookmark);
  viewData();
}

void RecordBrowser::reportWriteFailure(const data::DbError& error) {
  if (error.category() != data::DbError::Category::Conflict) {
    WarningBox(this, QString::fromUtf8(error.what()));
    return;
  }
  // The rows read at Load no longer match the database; only a fresh read lets
  // the user go on.
  WarningBox(this,
             QStringLiteral("该记录已被其他用户修改或删除，操作未执行。已重新读取全部记录。"));
  load();
}

void RecordBrowser::setFieldsEnabled(bool enabled) {
  for (QWidget* control : fieldControls) control->setEnabled(enabled);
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
  notEditing = false;
  applyMode();
  editHook();
  savedBookmark = records->Bookmark();
}

void RecordBrowser::onCancel() {
  if (notEditing) {
    WarningBox(this, QStringLiteral("什么都没有修改，有什么好取消的！"));
    return;
  }
  notEditing = true;
  applyMode();
  showSavedRecord();
}

void RecordBrowser::onDelete() {
  if (!hasRecord()) return;
  savedBookmark = records->Bookmark();
  if (ConfirmBox(this, QStringLiteral("是否删除当前记录？"), QStringLiteral("删除当前记录")) &&
      deleteRecordOnShow()) {
    showAfterDelete();
    return;
  }
  showSavedRecord();
}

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
    records->Delete();
  } catch (const data::DbError& error) {
    savedBookmark = onShow;
    reportWriteFailure(error);
    return false;
  }
  return true;
}

}  // namespace velmora
