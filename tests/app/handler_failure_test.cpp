// Failures inside event handlers: whatever a handler lets through reaches the user in
// the warning box, the program goes on, and nothing the handler began stays written.

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "app/guarded_application.h"
#include "data/class_store.h"
#include "data/module1.h"
#include "forms/common/add_form.h"
#include "forms/common/controls.h"
#include "forms/common/message_box.h"
#include "tests/support/gui.h"
#include "tests/support/test_database.h"

namespace velmora {
namespace {

// First line of the box when the fault is the program's own; a refusal by the database has a
// different one.
const QString kInternal = QStringLiteral("程序内部出错，这项操作没有完成。");

// An add form of class_Info whose binding table lacks the grade: the checks cannot
// be built, which is the program's fault and not the user's.
class MisboundAddForm : public AddForm {
 public:
  MisboundAddForm()
      : AddForm(nullptr, {.objectName = "frmMisbound", .store = &data::ClassStore()}) {
    auto* fields = new QWidget(this);
    auto* layout = new QVBoxLayout(fields);
    // The order of creation matters, because the bindings below find the fields by position.
    for (const char* name : {"txtClassno", "txtDirector", "txtClassroom"})
      layout->addWidget(NewLineEdit(QString::fromLatin1(name), fields));
    Bindings bindings;
    for (const char* column : {"class_No", "director", "classroom"})
      bindings.push_back({column, fields->findChildren<QLineEdit*>().at(bindings.size())});
    setFields(fields, bindings);
  }
};

// Makes a button, owned by the window, whose click runs the handler. Whatever the handler throws
// leaves through Qt's event delivery, the path these tests are about.
QPushButton* buttonThat(QWidget& window, std::function<void()> handler) {
  auto* button = new QPushButton(QStringLiteral("按钮"), &window);
  QObject::connect(button, &QPushButton::clicked, button, std::move(handler));
  return button;
}

}  // namespace

class HandlerFailureTest : public QObject {
  Q_OBJECT

 private slots:
  void escapedExceptionIsShownAndTheProgramGoesOn_data();
  void escapedExceptionIsShownAndTheProgramGoesOn();
  void escapedExceptionLeavesNothingWritten();
  void addFormThatCannotBuildItsChecksSaysSo();
  void boxOutlivedByNothingWhenItsParentGoes();
};

// `kind` selects what the handler throws: 0 a standard exception, 1 a database error, 2 a plain
// int, which carries no text and is therefore reported as unknown.
void HandlerFailureTest::escapedExceptionIsShownAndTheProgramGoesOn_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("detail");
  QTest::newRow("logic-error") << 0 << kInternal << QStringLiteral("程序自己的错");
  QTest::newRow("database-error") << 1 << QStringLiteral("数据库拒绝了这项修改。")
                                  << QStringLiteral("拒绝");
  QTest::newRow("not-an-exception-class") << 2 << kInternal << QStringLiteral("未知的异常");
}

void HandlerFailureTest::escapedExceptionIsShownAndTheProgramGoesOn() {
  QFETCH(int, kind);
  QFETCH(QString, first);
  QFETCH(QString, detail);
  test::MessageBoxRecorder boxes;
  QWidget window;
  int presses = 0;
  QPushButton* button = buttonThat(window, [&presses, kind] {
    ++presses;
    if (kind == 0) throw std::logic_error("程序自己的错");
    if (kind == 1) throw data::DbError(data::DbError::Category::Constraint, "23000", 0, "拒绝");
    throw 42;
  });
  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));

  QTest::mouseClick(button, Qt::LeftButton);
  // The second click shows that the first exception stopped neither the event handling nor the
  // button: two presses, two boxes.
  QTest::mouseClick(button, Qt::LeftButton);

  QCOMPARE(presses, 2);
  QCOMPARE(boxes.boxes().size(), 2);
  // The box is read line by line: the summary first, the exception's own text somewhere after it,
  // and the assurance that work can go on last.
  const QStringList lines = boxes.boxes()[0].text.split(QLatin1Char('\n'));
  QCOMPARE(lines.first(), first);
  QVERIFY2(lines.contains(detail), qPrintable(boxes.boxes()[0].text));
  QCOMPARE(lines.last(), QStringLiteral("程序可以继续使用。"));
  QCOMPARE(boxes.boxes()[0].icon, MessageBoxRequest::Icon::Exclamation);
  QCOMPARE(boxes.boxes()[0].caption, QStringLiteral("警告"));
}

// A handler that had begun a transaction when it failed: the guard unwinds it, and
// the row it wrote is gone.
void HandlerFailureTest::escapedExceptionLeavesNothingWritten() {
  test::TestDatabase db;
  test::MessageBoxRecorder boxes;
  QWidget window;
  QPushButton* button = buttonThat(window, [] {
    auto classes = data::Query("select * from class_Info", {});
    // Declared after the record set, so unwinding destroys the transaction first, while the record
    // set it was made from still exists.
    data::Transaction transaction(*classes);
    classes->AddNew();
    classes->Fields(0).SetValue("101");
    classes->Update();
    // Thrown after Update and with no commit, so the row for class 101 must be rolled back for the
    // count below to be 0.
    throw std::runtime_error("中途失败");
  });
  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));

  QTest::mouseClick(button, Qt::LeftButton);

  QCOMPARE(boxes.boxes().size(), 1);
  QVERIFY2(boxes.boxes()[0].text.contains(QStringLiteral("中途失败")),
           qPrintable(boxes.boxes()[0].text));
  QCOMPARE(db.rows("select class_No from class_Info").size(), std::size_t{0});
}

void HandlerFailureTest::addFormThatCannotBuildItsChecksSaysSo() {
  test::TestDatabase db;
  test::MessageBoxRecorder boxes;
  MisboundAddForm form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  // Every field is filled, so an empty one cannot be the reason for the refusal.
  for (QLineEdit* field : form.findChildren<QLineEdit*>()) test::ReplaceText(field, "101");

  QTest::mouseClick(form.findChild<QPushButton*>("Command1"), Qt::LeftButton);

  QCOMPARE(boxes.boxes().size(), 1);
  const QStringList lines = boxes.boxes()[0].text.split(QLatin1Char('\n'));
  QCOMPARE(lines.first(), kInternal);
  // This ending differs from the guard's "程序可以继续使用。": the user learns what became of the record,
  // and the form stays open.
  QCOMPARE(lines.last(), QStringLiteral("记录没有添加。"));
  QVERIFY(form.isVisible());
  QCOMPARE(db.rows("select class_No from class_Info").size(), std::size_t{0});
}

// A real box whose parent window is deleted while the box waits for the user: the box
// goes with its parent, once.
void HandlerFailureTest::boxOutlivedByNothingWhenItsParentGoes() {
  auto* parent = new QWidget;
  parent->show();
  QVERIFY(QTest::qWaitForWindowActive(parent));
  QPointer<QWidget> watched = parent;
  // Queued only after the wait above, which also runs events and would otherwise delete the parent
  // too early. It now fires inside the box's loop, while ConfirmBox is still waiting.
  QTimer::singleShot(0, [parent] { delete parent; });

  const bool ok = ConfirmBox(parent, QStringLiteral("确定吗？"), QStringLiteral("警告"));

  // A box that vanishes with its parent counts as not confirmed, and no modal window may stay
  // behind to block the program.
  QVERIFY(!ok);
  QVERIFY(watched.isNull());
  QVERIFY(!QApplication::activeModalWidget());
}

}  // namespace velmora

// QTEST_MAIN would create a plain QApplication; these tests need the guarded one, and it must
// exist before any widget does.
int main(int argc, char* argv[]) {
  velmora::GuardedApplication application(argc, argv);
  velmora::HandlerFailureTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "handler_failure_test.moc"
