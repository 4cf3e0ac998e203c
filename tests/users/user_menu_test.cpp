// The two user dialogs as the menu "系统" opens them: an ordinary frame with their
// controls; hidden after a success and shown again with their entries; unloaded by
// 取消. Where and how often they open is the menu table's.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include "app/frm_main.h"
#include "app/task_forms.h"
#include "forms/common/session.h"
#include "tests/forms/form_driver.h"
#include "tests/support/gui.h"
#include "tests/users/user_driver.h"

namespace velmora {
namespace {

using test::Control;

// Hidden windows stay in topLevelWidgets, so the visibility test is what keeps a dialog hidden
// after a success out of the result.
QList<QWidget*> shownWindows(const QString& name) {
  QList<QWidget*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == name && widget->isVisible()) windows.append(widget);
  return windows;
}

// The one visible window named `name`, or nullptr.
QWidget* shownWindow(const QString& name) {
  // Two visible windows of the same name give nullptr just as none does, so a QVERIFY on the
  // result also fails when a dialog opened twice.
  const QList<QWidget*> windows = shownWindows(name);
  return windows.size() == 1 ? windows.front() : nullptr;
}

void choose(frmMain& window, const char* item) {
  // The action is found by object name at any depth below the window, and trigger() fires it
  // without opening the menu. A disabled action ignores trigger(), which shows up only when the
  // caller then looks for the dialog.
  QAction* action = window.findChild<QAction*>(QLatin1String(item));
  if (!action) qFatal("the main window has no menu item %s", item);
  action->trigger();
}

// Mapping into the form makes positions comparable even when the controls sit in different
// containers. The control must be a descendant of the form, as mapTo requires.
QPoint topLeftIn(const QWidget* form, const QWidget* control) {
  return control->mapTo(form, QPoint());
}

// The rows of the entries tables: each dialog with what is typed into its boxes.
void entriesTable() {
  QTest::addColumn<QByteArray>("item");
  QTest::addColumn<QString>("form");
  QTest::addColumn<QStringList>("fields");
  // One string holds the entries for all the fields, split by "|" in the order of the fields
  // column: "lee|new pw|new pw" fills Text1_0, Text1_1 and Text1_2.
  QTest::addColumn<QString>("input");
  QTest::newRow("add-user") << QByteArray("adduserMenu") << "frmAdduser"
                            << QStringList{"Text1_0", "Text1_1", "Text1_2"} << "lee|new pw|new pw";
  QTest::newRow("change-password") << QByteArray("modifypwdMenu") << "frmModifyuserinfo"
                                   << QStringList{"Text1_1", "Text1_2"} << "new pw|new pw";
}

}  // namespace

class UserMenuTest : public test::FormTestCase {
  Q_OBJECT

 private slots:
  // Each row: a dialog, its labels with their captions and boxes in order from the
  // top, and which of the boxes mask their text.
  void dialogsHaveTheirFrameAndControls_data() {
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("labels");  // "label=caption=box"
    QTest::addColumn<QStringList>("masked");
    QTest::newRow("add-user") << QByteArray("adduserMenu") << "frmAdduser"
                              << QStringList{"Label1=请输入用户名=Text1_0",
                                             "Label2=请输入密码=Text1_1",
                                             "Label3=请确认密码=Text1_2"}
                              << QStringList{"Text1_1", "Text1_2"};
    QTest::newRow("change-password")
        << QByteArray("modifypwdMenu") << "frmModifyuserinfo"
        << QStringList{"Label2=请输入新密码=Text1_1", "Label3=请确认新密码=Text1_2"}
        << QStringList{"Text1_1", "Text1_2"};
  }
  void dialogsHaveTheirFrameAndControls() {
    QFETCH(QByteArray, item);
    QFETCH(QString, form);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, masked);
    frmMain window(TaskForms(), [] {});
    window.show();
    choose(window, item.constData());
    QWidget* dialog = shownWindow(form);
    QVERIFY(dialog);
    // An ordinary frame that can be resized, minimised and maximised.
    QCOMPARE(dialog->windowType(), Qt::Window);
    // windowType() covers only the type bits, so the hints that would alter the title bar or fix
    // the border need their own check.
    QVERIFY(
        !(dialog->windowFlags() & (Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint)));
    // QWIDGETSIZE_MAX is Qt's default maximum, so a fixed size or any other upper limit set on the
    // dialog fails here.
    QCOMPARE(dialog->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    const auto accessibleName = [](QWidget* widget) {
      return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    // Trails the loop by one box: null for the first entry, which skips the vertical check, and
    // the last box once the loop ends. The button and key checks below rely on that last value.
    QWidget* above = nullptr;
    for (const QString& entry : labels) {
      // "Label2=请输入密码=Text1_1" gives the label's name, the caption and the box's name, so a
      // caption must not contain "=".
      const QStringList parts = entry.split(QLatin1Char('='));
      auto* label = Control<QLabel>(dialog, parts[0]);
      auto* box = Control<QLineEdit>(dialog, parts[2]);
      QCOMPARE(label->text(), parts[1]);
      // The box must announce its label's caption to assistive tools, whether through a buddy
      // label or a name of its own.
      QCOMPARE(accessibleName(box), parts[1]);
      QVERIFY(box->text().isEmpty());
      QCOMPARE(box->echoMode(),
               masked.contains(parts[2]) ? QLineEdit::Password : QLineEdit::Normal);
      // The mask character comes from the style, not from the line edit; passing the box lets a
      // style sheet set on it take effect.
      if (box->echoMode() == QLineEdit::Password)
        QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box),
                 int('*'));
      QVERIFY(topLeftIn(dialog, label).x() < topLeftIn(dialog, box).x());
      if (above) QVERIFY(topLeftIn(dialog, box).y() > topLeftIn(dialog, above).y());
      above = box;
      for (QWidget* control : {static_cast<QWidget*>(label), static_cast<QWidget*>(box)}) {
        QCOMPARE(control->font().family(), QStringLiteral("宋体"));
        // QCOMPARE compares doubles with a small tolerance, so 10.8 need not match bit for bit.
        QCOMPARE(control->font().pointSizeF(), 10.8);
        QVERIFY(control->font().bold());
      }
    }

    auto* ok = Control<QPushButton>(dialog, QStringLiteral("cmdOK"));
    auto* cancel = Control<QPushButton>(dialog, QStringLiteral("cmdCancel"));
    QCOMPARE(ok->text(), QStringLiteral("确认"));
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    QVERIFY(topLeftIn(dialog, ok).y() > topLeftIn(dialog, above).y());
    QCOMPARE(topLeftIn(dialog, ok).y(), topLeftIn(dialog, cancel).y());
    QVERIFY(topLeftIn(dialog, ok).x() < topLeftIn(dialog, cancel).x());
    for (QPushButton* button : {ok, cancel}) {
      QCOMPARE(button->font().family(), QStringLiteral("宋体"));
      QVERIFY(button->font().bold());
    }
    // Neither button answers Enter or Esc.
    QTest::keyClick(above, Qt::Key_Return);
    // The keys go to the last box, from where an unhandled key passes on to its parents. An Esc
    // that hid or closed the dialog would make the shownWindow comparison fail.
    QTest::keyClick(above, Qt::Key_Escape);
    QVERIFY(boxes->boxes().isEmpty());
    QCOMPARE(shownWindow(form), dialog);
  }

  void successHidesAndTheMenuShowsTheEntriesAgain_data() { entriesTable(); }
  void successHidesAndTheMenuShowsTheEntriesAgain() {
    QFETCH(QByteArray, item);
    QFETCH(QString, form);
    QFETCH(QStringList, fields);
    QFETCH(QString, input);
    // Both rows start from the same stored and current user. The add-user row types "lee", so its
    // name does not collide with "admin".
    test::StoreUser(*db, QStringLiteral("admin"), QStringLiteral("secret!"));
    CurrentUserName() = QStringLiteral("admin");
    frmMain window(TaskForms(), [] {});
    window.show();
    choose(window, item.constData());
    // QPointer turns null if the dialog is deleted, so the check after the click can tell hidden
    // from unloaded without touching a dangling pointer.
    QPointer<QWidget> dialog = shownWindow(form);
    QVERIFY(dialog);
    test::ReplaceTexts(dialog, fields, input);
    test::Click(dialog, QStringLiteral("cmdOK"));
    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY(dialog && dialog->isHidden());

    choose(window, item.constData());
    // Comparing pointers proves that the menu shows the same dialog again, not a new one filled
    // with the old entries.
    QCOMPARE(shownWindow(form), dialog.data());
    QCOMPARE(test::Texts(dialog, fields), input);
  }

  void cancelUnloadsAndTheMenuOpensItEmpty_data() { entriesTable(); }
  void cancelUnloadsAndTheMenuOpensItEmpty() {
    QFETCH(QByteArray, item);
    QFETCH(QString, form);
    QFETCH(QStringList, fields);
    QFETCH(QString, input);
    frmMain window(TaskForms(), [] {});
    window.show();
    choose(window, item.constData());
    QPointer<QWidget> dialog = shownWindow(form);
    QVERIFY(dialog);
    test::ReplaceTexts(dialog, fields, input);
    test::Click(dialog, QStringLiteral("cmdCancel"));
    // QTRY_VERIFY runs the event loop while it waits, so a deletion deferred to that loop still
    // counts; a plain QVERIFY could look too early.
    QTRY_VERIFY(dialog.isNull());

    choose(window, item.constData());
    QWidget* again = shownWindow(form);
    QVERIFY(again);
    // Empty boxes leave only the separators, one fewer than the fields: "||" for the three boxes
    // of add-user, "|" for the two of change-password.
    QCOMPARE(test::Texts(again, fields), QString(fields.size() - 1, QLatin1Char('|')));
    QVERIFY(boxes->boxes().isEmpty());
  }
};

}  // namespace velmora

// QTEST_MAIN creates the QApplication that the widgets need and runs the private slots, each test
// once per row of its _data slot. The .moc include below is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_MAIN(velmora::UserMenuTest)
#include "user_menu_test.moc"
