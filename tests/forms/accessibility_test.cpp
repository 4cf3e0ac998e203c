// What a screen reader needs of every task form: each field control named, by its
// label (the label's buddy) or, beside a check box, by an accessible name; each
// button by its caption; every form built from the registry the menus use.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "app/task_forms.h"
#include "form_driver.h"

namespace velmora::test {

class AccessibilityTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void everyControlHasAName_data() {
    QTest::addColumn<int>("form");
    for (std::size_t i = 0; i < TaskForms().size(); ++i)
      QTest::newRow(TaskForms()[i].name) << static_cast<int>(i);
  }
  void everyControlHasAName() {
    QFETCH(int, form);
    const TaskForm& task = TaskForms()[static_cast<std::size_t>(form)];
    QVERIFY2(task.make, "the form is not registered");
    std::unique_ptr<QWidget> widget(task.make(nullptr));
    QCOMPARE(widget->objectName(), QString::fromLatin1(task.name));
    QVERIFY(!widget->windowTitle().isEmpty());

    QStringList unnamed;
    const auto labels = widget->findChildren<QLabel*>();
    auto named = [&](QWidget* control) {
      if (!control->accessibleName().isEmpty()) return true;
      for (QLabel* label : labels)
        if (label->buddy() == control && !label->text().isEmpty()) return true;
      return false;
    };
    for (QWidget* control : widget->findChildren<QWidget*>()) {
      // The grid's parts are Qt's own, read through the table interface.
      if (qobject_cast<QAbstractItemView*>(control->parentWidget())) continue;
      const bool field = qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
                         qobject_cast<QPlainTextEdit*>(control) ||
                         qobject_cast<QListWidget*>(control);
      // An editable combo box's or a date box's own line edit is named through its owner.
      const bool part = qobject_cast<QComboBox*>(control->parentWidget()) ||
                        qobject_cast<QAbstractSpinBox*>(control->parentWidget());
      if (field && !part && !named(control)) unnamed << control->objectName();
      if (auto* button = qobject_cast<QAbstractButton*>(control);
          button && button->text().isEmpty() && button->accessibleName().isEmpty())
        unnamed << button->objectName();
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
  }
};

}  // namespace velmora::test

QTEST_MAIN(velmora::test::AccessibilityTest)
#include "accessibility_test.moc"
