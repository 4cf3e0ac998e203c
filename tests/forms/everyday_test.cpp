// Every task form as the main window's menus show it, tried the way daily use tries
// it: Return and Enter press the focused button, disabled controls stay readable
// (contrast computed from each control's palette), and the query forms open wide
// enough for their titles, grow with their window and count what they found.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/frm_main.h"
#include "app/task_forms.h"
#include "form_driver.h"
#include "forms/common/controls.h"
#include "forms/common/file_dialog.h"
#include "forms/common/grid_print.h"
#include "forms/common/result_grid.h"

namespace velmora::test {

namespace {

// The menu item that shows each task form.
const QHash<QString, QString> kMenuItems = {
    {"frmAdduser", "adduserMenu"},
    {"frmModifyuserinfo", "modifypwdMenu"},
    {"frmUserRoles", "userRolesMenu"},
    {"frmChangeLog", "changeLogMenu"},
    {"frmAddsinfo", "addsinfoMenu"},
    {"frmModifysinfo", "modifysinfo_Menu"},
    {"frmInquiresinfo", "inquiresinfoMenu"},
    {"frmInquireGraduates", "graduatesMenu"},
    {"frmAddclassinfo", "addcinfoMenu"},
    {"frmModifyclassinfo", "modifycinfoMenu"},
    {"frmPromote", "promoteMenu"},
    {"frmAddcourseinfo", "addcourseMenu"},
    {"frmModifycourseinfo", "modifycourseMenu"},
    {"frmSetcourseinfo", "gradecourseMenu"},
    {"frmAddresult", "addresultMenu"},
    {"frmModifyresult", "modifyresultMenu"},
    {"frmInquireresult", "inquireresultMenu"},
    {"frmClassScores", "classScoresMenu"},
    {"frmScoreStats", "scoreStatsMenu"},
    {"frmImport", "importMenu"},
};

// Handed to each main window here as its second constructor argument; it does nothing, so a call
// to it leaves the test process running as before.
void noEnd() {}

// Shows the named form through its menu item; nullptr when it did not appear.
QWidget* showByMenu(frmMain& window, const QString& form) {
  // The action is looked up by object name and used without a null test, so a form added to
  // TaskForms() also needs an entry in kMenuItems that names an existing menu item.
  window.findChild<QAction*>(kMenuItems.value(form))->trigger();
  // The search follows directly on the trigger, with no waiting, so the form must exist under the
  // window by the time the action's handlers return.
  return window.findChild<QWidget*>(form);
}

// Holds palette roles, not colours; the caller looks them up in the Disabled group of the
// control's own palette.
struct ColourPair {
  QPalette::ColorRole text;
  QPalette::ColorRole background;
};

// The colours a disabled control draws its text and background in.
std::optional<ColourPair> coloursOf(const QWidget* control) {
  // qobject_cast accepts subclasses too, so derived line edits, lists and combo boxes fall under
  // this rule without being named.
  if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control) ||
      qobject_cast<const QListWidget*>(control) || qobject_cast<const QComboBox*>(control))
    return ColourPair{QPalette::Text, QPalette::Base};
  if (qobject_cast<const QPushButton*>(control))
    return ColourPair{QPalette::ButtonText, QPalette::Button};
  if (qobject_cast<const QLabel*>(control) || qobject_cast<const QCheckBox*>(control) ||
      qobject_cast<const QGroupBox*>(control))
    return ColourPair{QPalette::WindowText, QPalette::Window};
  // Anything else, such as a plain container, a scroll bar or a table view, has no pair and is
  // passed over by the contrast check.
  return std::nullopt;
}

}  // namespace

// Qt Test runs each private slot as a test, once per row of the matching _data slot. The same
// records are inserted again for each row, and some tests count exact matches, so they rely on
// FormTestCase giving them a db without the previous run's records.
class EverydayTest : public FormTestCase {
  Q_OBJECT

 private slots:
  // Shared by other data slots. The _data ending matters: Qt Test does not run a slot with that
  // ending as a test of its own.
  void everyForm_data() {
    QTest::addColumn<QString>("form");
    for (const TaskForm& task : TaskForms())
      QTest::newRow(task.name) << QString::fromLatin1(task.name);
  }

  // Disabled, every control's text keeps a contrast of at least 4.5:1 against its
  // background, in the colours its palette gives it.
  void disabledControlsStayReadable_data() { everyForm_data(); }
  // No control is actually disabled here. The test reads the Disabled colour group from each
  // control's palette, so controls that happen to be enabled when the form opens are measured as
  // well.
  void disabledControlsStayReadable() {
    QFETCH(QString, form);
    // Stored before the form opens, so a form that reads classes or courses while opening finds
    // one of each.
    db->execute("insert into class_Info values ('101', '初中一年级', '王老师', '201')");
    db->execute("insert into course_Info values ('1', '语文', '必修', '')");
    frmMain window(TaskForms(), noEnd);
    window.show();
    QWidget* shown = showByMenu(window, form);
    QVERIFY(shown);
    QStringList faint;
    // The search is recursive, so controls inside group boxes and the inner line edit of an
    // editable combo box are measured too.
    for (QWidget* control : shown->findChildren<QWidget*>()) {
      const std::optional<ColourPair> pair = coloursOf(control);
      if (!pair) continue;
      const QPalette& palette = control->palette();
      const double contrast = ContrastRatio(palette.color(QPalette::Disabled, pair->text),
                                            palette.color(QPalette::Disabled, pair->background));
      // Failures are gathered instead of stopping at the first, so one run names every faint
      // control of the form. Grey 190 on grey 239, for example, would be listed with 1.62:1.
      if (contrast < 4.5)
        faint << QStringLiteral("%1 %2:1").arg(control->objectName()).arg(contrast, 0, 'f', 2);
    }
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1String(", "))));
    // Disabled still looks disabled: not the enabled text colour.
    const QPalette& palette = shown->palette();
    // Without this, a palette that gives disabled text the enabled colour would pass the contrast
    // check with ease.
    QVERIFY(palette.color(QPalette::Disabled, QPalette::Text) !=
            palette.color(QPalette::Active, QPalette::Text));
  }

  void contrastIsMeasuredAsGuidelinesDo_data() {
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // The two extremes bound the scale: white over black is (1 + 0.05) / (0 + 0.05) = 21, and
    // equal colours give 1.
    QTest::newRow("black-on-white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("alike") << QColor(Qt::gray) << QColor(Qt::gray) << 1.0;
    QTest::newRow("qt-disabled-grey") << QColor(190, 190, 190) << QColor(239, 239, 239) << 1.62;
    // The lighter colour comes first here and second in the row above, so the ratio must not
    // depend on the order of the arguments.
    QTest::newRow("either-order") << QColor(239, 239, 239) << QColor(118, 118, 118) << 3.95;
  }
  void contrastIsMeasuredAsGuidelinesDo() {
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // The tolerance covers expected values rounded to two decimals: the grey pair works out near
    // 1.617 and is written as 1.62.
    QVERIFY2(std::abs(ContrastRatio(a, b) - ratio) < 0.01,
             qPrintable(QString::number(ContrastRatio(a, b))));
  }

  // Return and Enter on a focused push button press it, as Space does, in every form.
  void enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("key");
    for (const TaskForm& task : TaskForms()) {
      // Return is the key of the main block and Enter usually that of the keypad. Qt reports them
      // as different keys, so each form gets a row for both, for example frmImport-return and
      // frmImport-enter.
      QTest::addRow("%s-return", task.name)
          << QString::fromLatin1(task.name) << int(Qt::Key_Return);
      QTest::addRow("%s-enter", task.name) << QString::fromLatin1(task.name) << int(Qt::Key_Enter);
    }
  }
  void enterPressesTheFocusedButton() {
    QFETCH(QString, form);
    QFETCH(int, key);
    frmMain window(TaskForms(), noEnd);
    window.show();
    QWidget* shown = showByMenu(window, form);
    QVERIFY(shown);
    shown->window()->activateWindow();
    // A widget only gets the keyboard focus while its window is active, so the key presses have to
    // wait for that.
    QTRY_COMPARE(QApplication::activeWindow(), shown->window());
    // Collects the buttons that did not answer with exactly one click, which is why it must be
    // empty at the end.
    QStringList pressed;
    // Turns null when the form is destroyed. The list of buttons in the loop is a snapshot whose
    // pointers die with the form, so this is tested before each one is touched.
    QPointer<QWidget> alive(shown);
    // A button that asks for a file is answered as if the dialog were cancelled.
    SetOpenFileHandler([](const OpenFileRequest&) { return QString(); });
    // Each in turn until one closes the form; boxes are answered OK.
    for (QPushButton* button : shown->findChildren<QPushButton*>()) {
      if (!alive) break;
      // Asked afresh at each turn, because an earlier press may have disabled or hidden a button.
      // If the form was only hidden and not destroyed, its remaining buttons are skipped here.
      if (!button->isEnabled() || !button->isVisible()) continue;
      // A new spy for each button counts that press alone: 0 means the key was ignored, 2 that it
      // was handled twice.
      QSignalSpy clicked(button, &QPushButton::clicked);
      button->setFocus();
      QTest::keyClick(button, static_cast<Qt::Key>(key));
      if (clicked.count() != 1) pressed << button->objectName();
    }
    // Taken back before the check below, since a failing QVERIFY2 returns at once and would leave
    // the handler in place for later tests.
    SetOpenFileHandler({});
    QVERIFY2(pressed.isEmpty(), qPrintable("not pressed: " + pressed.join(QLatin1String(", "))));
  }

  // Complements the test above: there a click signal is enough, here the press must also reach the
  // code behind the button.
  void enterOnConfirmRunsTheChecks() {
    frmMain window(TaskForms(), noEnd);
    window.show();
    QWidget* form = showByMenu(window, QStringLiteral("frmAddclassinfo"));
    QVERIFY(form);
    // Tabbed to "确认添加" with every field empty: its first check speaks.
    auto* confirm = Control<QPushButton>(form, QStringLiteral("Command1"));
    QCOMPARE(confirm->text(), QStringLiteral("确认添加"));
    // The reason travels with the focus event, so the button sees the same event as when the user
    // tabs to it.
    confirm->setFocus(Qt::TabFocusReason);
    QTest::keyClick(confirm, Qt::Key_Return);
    // Several empty fields could each be complained about; exactly one text shows that checking
    // stops at the first.
    QCOMPARE(boxes->texts().size(), 1);
  }

  void queryFormsFitTheirTitlesAndGrow_data() {
    QTest::addColumn<QString>("form");
    QTest::newRow("students") << "frmInquiresinfo";
    QTest::newRow("results") << "frmInquireresult";
  }
  void queryFormsFitTheirTitlesAndGrow() {
    QFETCH(QString, form);
    frmMain window(TaskForms(), noEnd);
    window.show();
    // Sizes are only worth measuring once the window is on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* shown = showByMenu(window, form);
    QVERIFY(shown);
    // The form sits inside a sub-window that carries the title bar and border. Fitting and
    // resizing concern this frame; the form follows it.
    auto* frame = qobject_cast<QMdiSubWindow*>(shown->parentWidget());
    QVERIFY(frame);
    auto* workspace = qobject_cast<QMdiArea*>(window.centralWidget());
    // Keeps the width check below honest: the grid may not gain its room by letting the frame
    // spread past the work area.
    QVERIFY(frame->width() <= workspace->viewport()->width());
    auto* grid = Control<ResultGrid>(shown, QStringLiteral("myflexgrid"));
    // Every title in full, no scrolling sideways.
    int titles = 0;
    // The viewport is the grid without its headers, scroll bars and border, so the sum of the
    // column widths can be compared with it directly.
    for (int column = 0; column < grid->model()->columnCount(); ++column)
      titles += grid->columnWidth(column);
    QVERIFY2(grid->viewport()->width() >= titles,
             qPrintable(QStringLiteral("%1 < %2").arg(grid->viewport()->width()).arg(titles)));
    // A maximum of 0 means the scroll bar has no range, so no column is hidden to the side.
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);

    const QSize before = grid->size();
    frame->resize(frame->size() + QSize(120, 160));
    // The grid must take up all the added space: from 600 by 300 it has to reach at least 720 by
    // 460. The layout follows the resize through events, hence the retrying check.
    QTRY_VERIFY(grid->width() >= before.width() + 120 && grid->height() >= before.height() + 160);
  }

  // In a main window of any size a query form lies within the work area, its criteria
  // in reach; after a query with a long address every title still shows.
  void queryFormsStayWithinTheWorkArea_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("mainWindow");
    // Only this row is wide enough for the check of the last column at the end of the test; the
    // small windows stop before it.
    QTest::newRow("students-wide") << "frmInquiresinfo" << QSize(1200, 800);
    QTest::newRow("students-small") << "frmInquiresinfo" << QSize(500, 430);
    QTest::newRow("results-small") << "frmInquireresult" << QSize(500, 430);
  }
  void queryFormsStayWithinTheWorkArea() {
    QFETCH(QString, form);
    QFETCH(QSize, mainWindow);
    // The address repeats one wide character 30 times, so that a column sized to its contents
    // would push the others out of view.
    db->execute(
        "insert into student_Info values ('1001', '张三', '男', '2009-01-01', '101', "
        "'13800000000', '2021-09-01', '" +
        QString(30, QChar(0x8DEF)).toStdString() + "', '')");
    db->execute("insert into result_Info values ('2000期中', '1001', '张三', '101', '语文', '90')");
    frmMain window(TaskForms(), noEnd);
    // A maximised or full-screen state would override the size set next, so it is cleared first.
    window.setWindowState(Qt::WindowNoState);
    window.resize(mainWindow);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* shown = showByMenu(window, form);
    QVERIFY(shown);
    QWidget* area = qobject_cast<QMdiArea*>(window.centralWidget())->viewport();
    // Maps the widget's top left corner into the viewport's coordinates and asks for its whole
    // rectangle, so a partly cut off control fails. The widget must be a descendant of the
    // viewport for mapTo to work.
    const auto inArea = [area](const QWidget* widget) {
      return area->rect().contains(QRect(widget->mapTo(area, QPoint()), widget->size()));
    };
    auto* frame = qobject_cast<QMdiSubWindow*>(shown->parentWidget());
    // A negative position would put the title bar, and with it the means to move the form, out of
    // reach.
    QVERIFY(frame->x() >= 0 && frame->y() >= 0);
    for (const char* control : {"Check1_0", "txtSID", "cmdInquire"})
      QVERIFY2(inArea(Control(shown, control)), control);

    Perform(shown, {"txtSID=1001"});
    // A mouse click, unlike setChecked, only works if the box can be hit where it is drawn.
    QTest::mouseClick(Control<QCheckBox>(shown, QStringLiteral("Check1_0")), Qt::LeftButton);
    Click(shown, QStringLiteral("cmdInquire"));
    QCOMPARE(boxes->texts(), QStringList());
    QVERIFY(frame->x() >= 0 && frame->y() >= 0);
    // The frame cannot shrink below its minimum size hint. If that is 520 and the area only 480
    // wide, 520 is accepted and 521 is not.
    QVERIFY(frame->width() <= std::max(area->width(), frame->minimumSizeHint().width()));
    if (mainWindow.width() < 1000) return;
    auto* grid = Control<ResultGrid>(shown, QStringLiteral("myflexgrid"));
    // The last column's right edge is what has to fit: at position 700 with a width of 80, the
    // viewport must be at least 780 wide.
    const int last = grid->model()->columnCount() - 1;
    QVERIFY2(
        grid->columnViewportPosition(last) + grid->columnWidth(last) <= grid->viewport()->width(),
        qPrintable(QStringLiteral("%1 + %2 > %3")
                       .arg(grid->columnViewportPosition(last))
                       .arg(grid->columnWidth(last))
                       .arg(grid->viewport()->width())));
    QVERIFY(inArea(frame));
  }

  // 修改记录 opens with room for a change's 原值 and 新值, and after 查询 every column shows
  // when the main window has room for them; in any main window it stays within the work area.
  void changeLogShowsTheValuesOfAChange_data() {
    QTest::addColumn<QSize>("mainWindow");
    QTest::newRow("wide") << QSize(1280, 900);
    QTest::newRow("small") << QSize(500, 430);
  }
  void changeLogShowsTheValuesOfAChange() {
    QFETCH(QSize, mainWindow);
    // The two placeholders take the old and the new text, each four lines long, which differ only
    // in the director.
    db->execute(
        "insert into change_Log (changed_At, user_ID, table_Name, row_Key, action, old_Values, "
        "new_Values) values ('2027-01-04 18:31:29', 'velmora-admin:root', 'class_Info', '101', "
        "'修改', ?, ?)",
        {"class_No=101\nGrade=初中一年级\ndirector=李老师\nclassroom=201",
         "class_No=101\nGrade=初中一年级\ndirector=王老师\nclassroom=201"});
    frmMain window(TaskForms(), noEnd);
    window.setWindowState(Qt::WindowNoState);
    window.resize(mainWindow);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* shown = showByMenu(window, QStringLiteral("frmChangeLog"));
    QVERIFY(shown);
    QWidget* area = qobject_cast<QMdiArea*>(window.centralWidget())->viewport();
    auto* frame = qobject_cast<QMdiSubWindow*>(shown->parentWidget());
    auto* grid = Control<ResultGrid>(shown, QStringLiteral("gridLog"));
    const auto withinArea = [&] {
      return frame->x() >= 0 && frame->y() >= 0 &&
             frame->width() <= std::max(area->width(), frame->minimumSizeHint().width());
    };
    const auto inView = [grid](int column) {
      return grid->columnViewportPosition(column) + grid->columnWidth(column) <=
             grid->viewport()->width();
    };
    // Zero-based grid columns, matching the places of old_Values and new_Values in the column list
    // of the insert above.
    const int oldValues = 5;
    const int newValues = 6;
    QVERIFY(withinArea());
    // Measured before the query, while the grid has no result, to compare with the widths the
    // change needs afterwards.
    const int oldWidth = grid->columnWidth(oldValues);
    const int newWidth = grid->columnWidth(newValues);

    Click(shown, QStringLiteral("cmdInquire"));
    QCOMPARE(boxes->texts(), QStringList());
    QCOMPARE(grid->resultModel().resultRows(), 1);
    // The columns had the room their texts take from the start.
    QVERIFY2(oldWidth >= grid->columnWidth(oldValues) && newWidth >= grid->columnWidth(newValues),
             qPrintable(QStringLiteral("%1, %2 at first; %3, %4 for the change")
                            .arg(oldWidth)
                            .arg(newWidth)
                            .arg(grid->columnWidth(oldValues))
                            .arg(grid->columnWidth(newValues))));
    QVERIFY(withinArea());
    if (mainWindow.width() < 1000) return;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
      QVERIFY2(inView(column), qPrintable(grid->resultModel().title(column)));
    // Covers the bottom and right edges as well, which withinArea leaves open.
    QVERIFY(area->rect().contains(QRect(frame->pos(), frame->size())));
  }

  // Without a mouse: F10, the arrows to 成绩管理 > 按班级录入成绩, Return; the sheet opens
  // and reads its lists from the database.
  void scoreSheetOpensFromTheKeyboard() {
    db->execute("insert into class_Info values ('101', '初中一年级', '王老师', '101')");
    frmMain window(TaskForms(), noEnd);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Looked up anew at each call, since moving sideways closes one menu and opens another; a kept
    // pointer would name the wrong one.
    const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    QTest::keyClick(&window, Qt::Key_F10);
    QTRY_VERIFY(openMenu());
    // Four steps from the menu F10 opens lead to the fifth one. Adding or moving a menu before it
    // changes this count, and the next check then fails.
    for (int i = 0; i < 4; ++i) QTest::keyClick(openMenu(), Qt::Key_Right);
    QTRY_COMPARE(openMenu()->objectName(), QStringLiteral("resultMenu"));
    QMenu* menu = openMenu();
    // Steps down until the wanted item is active. The limit of 8 ends the loop if the item is
    // never reached, and must grow if the menu puts more entries before it.
    for (int i = 0; i < 8 && (!menu->activeAction() || menu->activeAction()->objectName() !=
                                                           QLatin1String("classScoresMenu"));
         ++i)
      QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->activeAction()->objectName(), QStringLiteral("classScoresMenu"));
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(window.findChild<QWidget*>(QStringLiteral("frmClassScores")));
    // The class stored at the start must be listed, which shows that the form opened this way
    // really queries the database.
    QCOMPARE(Items(window.findChild<QWidget*>(QStringLiteral("frmClassScores")), "comboClassNo"),
             QStringList{"101"});
  }

  // The score sheet opens tall enough for 25 students in a main window of 1280 × 900 and
  // grows with it.
  void scoreSheetFitsAClass() {
    db->execute("insert into class_Info values ('101', '初中一年级', '王老师', '101')");
    std::vector<std::vector<std::string>> students;
    // Students 1000 to 1049, twice the 25 that must fit, so the taller window still has further
    // rows to show.
    for (int i = 0; i < 50; ++i)
      students.push_back({std::to_string(1000 + i), "学生" + std::to_string(i), "101"});
    db->executeEach(
        "insert into student_Info (student_ID, student_Name, class_No) values (?, ?, ?)", students);
    frmMain window(TaskForms(), noEnd);
    window.setWindowState(Qt::WindowNoState);
    window.resize(1280, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* shown = showByMenu(window, QStringLiteral("frmClassScores"));
    QVERIFY(shown);
    Perform(shown, {"comboExamNo=2000期中", "comboClassNo=101", "comboCourse=语文", "cmdLoad"});
    QCOMPARE(boxes->texts(), QStringList());
    auto* grid = Control<QAbstractItemView>(shown, QStringLiteral("gridScores"));
    // Whole rows only, through integer division: 600 pixels at 24 a row give 25, 599 give 24. It
    // takes the first row's height for all and needs at least one row loaded.
    const auto rowsShown = [grid] {
      return grid->viewport()->height() / qobject_cast<QTableView*>(grid)->rowHeight(0);
    };
    QVERIFY2(rowsShown() >= 25, qPrintable(QString::number(rowsShown())));
    const int before = rowsShown();
    // Only the main window is made taller, so extra rows prove that the sheet follows it.
    window.resize(1280, 1100);
    QTRY_VERIFY2(rowsShown() > before, qPrintable(QString::number(rowsShown())));
  }

  // A class list to hand out: margins of at least 15 mm, body text of at least 9 pt,
  // and, for a query by class, a heading naming the class's grade, head teacher and
  // classroom. Read back from the PDF with poppler's word boxes.
  void classListPrintsWithinMarginsAndNamesTheClass_data() {
    QTest::addColumn<int>("criterion");    // ticked: 0 by number, 2 by class
    QTest::addColumn<double>("marginMm");  // the printer's own margins
    QTest::addColumn<QString>("details");  // the heading's line about the class
    // A printer margin of 5 mm lies below the 15 mm floor and must be widened; the 25 mm of the
    // next row must be kept.
    QTest::newRow("by-class-narrow-margins") << 2 << 5.0 << "初中一年级　班主任：王老师　教室：201";
    QTest::newRow("by-class-wide-margins") << 2 << 25.0 << "初中一年级　班主任：王老师　教室：201";
    QTest::newRow("by-number-no-class-line") << 0 << 5.0 << "";
  }
  void classListPrintsWithinMarginsAndNamesTheClass() {
    QFETCH(int, criterion);
    QFETCH(double, marginMm);
    QFETCH(QString, details);
    db->execute("insert into class_Info values ('101', '初中一年级', '王老师', '201')");
    // Both students are in class 101, so the query by class finds two rows and the one by number
    // only student 100.
    db->execute(
        "insert into student_Info values ('100', '张三', '男', '2001-09-01', '101', '1', "
        "'2007-09-01', '东路', ''), ('101', '李四', '女', '2001-10-01', '101', '2', "
        "'2007-09-01', '西路', '')");
    frmMain window(TaskForms(), noEnd);
    window.show();
    QWidget* shown = showByMenu(window, QStringLiteral("frmInquiresinfo"));
    QVERIFY(shown);
    Control<QCheckBox>(shown, QStringLiteral("Check1_%1").arg(criterion))->setChecked(true);
    ReplaceText(
        Control(shown, criterion == 0 ? QStringLiteral("txtSID") : QStringLiteral("txtClassno")),
        criterion == 0 ? QStringLiteral("100") : QStringLiteral("101"));
    Click(shown, QStringLiteral("cmdInquire"));
    auto* grid = Control<ResultGrid>(shown, QStringLiteral("myflexgrid"));
    // Checked before printing, so a wrong heading is told apart from one that is lost on the page.
    QCOMPARE(grid->printHeading().details, details);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("class.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(marginMm, marginMm, marginMm, marginMm),
                           QPageLayout::Millimeter);
    // Comes before printing because it adjusts the printer to the result. The bounds checked below
    // are those of upright A4, so the page must still have that shape afterwards.
    SuitPageToResult(printer, grid->resultModel(), grid->font());
    QVERIFY(PrintResult(printer, grid->resultModel(), grid->printHeading(), grid->font(),
                        QDate(2026, 12, 24)));

    QProcess poppler;
    // Needs pdftotext on the search path. With -bbox it writes each word with its box in points,
    // and the dash sends this to standard output.
    poppler.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QVERIFY(poppler.waitForFinished(30000) && poppler.exitCode() == 0);
    // From here on this local hides the fixture's boxes, so message texts cannot be asked for by
    // that name below.
    const QString boxes = QString::fromUtf8(poppler.readAllStandardOutput());
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    constexpr double kPointsPerMm = 72 / 25.4;
    // The smallest allowed distance from a page edge, in points, less half a point for rounding: 5
    // mm counts as 15 and gives about 42.0, 25 mm gives about 70.4.
    const double least = std::max(marginMm, 15.0) * kPointsPerMm - 0.5;
    QStringList words;
    QStringList outside;
    double bodyHeight = 0;
    for (auto match = word.globalMatch(boxes); match.hasNext();) {
      const QRegularExpressionMatch next = match.next();
      const double x0 = next.captured(1).toDouble(), y0 = next.captured(2).toDouble();
      const double x1 = next.captured(3).toDouble(), y1 = next.captured(4).toDouble();
      words << next.captured(5);
      // A4 is about 595 by 842 points. With a least distance of 42.0, a word must end by 553
      // across and 800 down.
      if (x0 < least || y0 < least || x1 > 595 - least || y1 > 842 - least)
        outside << next.captured(5);
      // Samples the body size from words known to be in the table; the last match counts. If none
      // is found the height stays 0 and the check below fails.
      if (next.captured(5) == QLatin1String("101") || next.captured(5) == QLatin1String("张三"))
        bodyHeight = y1 - y0;
    }
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char(' '))));
    QVERIFY2(bodyHeight >= 9, qPrintable(QString::number(bodyHeight)));
    // Words are joined without gaps because the converter splits text at blanks. The wide spaces
    // are taken out of the expected line below for the same reason.
    const QString text = words.join(QString());
    QVERIFY2(text.contains(QStringLiteral("查询学籍信息")), qPrintable(text));
    QVERIFY2(text.contains(QString(details).remove(u'　')), qPrintable(text));
    // An empty details string is contained in any text, so the check above proves nothing for the
    // query by number; this one demands that the class line is absent there.
    QCOMPARE(text.contains(QStringLiteral("班主任")), !details.isEmpty());
  }

  // "共 N 条记录" under the grid after every query, an empty result included.
  void queryFormsCountTheirResult_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("criterion");  // the text box of the ticked criterion 0
    QTest::newRow("students") << "frmInquiresinfo"
                              << "txtSID";
    QTest::newRow("results") << "frmInquireresult"
                             << "txtSID";
  }
  void queryFormsCountTheirResult() {
    QFETCH(QString, form);
    QFETCH(QString, criterion);
    db->execute(
        "insert into student_Info values ('100', '张三', '男', '2001-09-01', '101', '1', "
        "'2007-09-01', '东路', '')");
    db->execute("insert into result_Info values ('2000期中', '100', '张三', '101', '语文', '90')");
    frmMain window(TaskForms(), noEnd);
    window.show();
    QWidget* shown = showByMenu(window, form);
    QVERIFY(shown);
    auto* count = Control<QLabel>(shown, QStringLiteral("lblRecordCount"));
    // Before the first query the label is blank, which differs from a count of zero.
    QCOMPARE(count->text(), QString());
    Control<QCheckBox>(shown, QStringLiteral("Check1_0"))->setChecked(true);
    // The order matters: the empty result comes second, so a label left over from the first query
    // would still say 1 and fail.
    for (const auto& [typed, said] :
         {std::pair{"100", "共 1 条记录"}, std::pair{"999", "共 0 条记录"}}) {
      ReplaceText(Control(shown, criterion), QString::fromLatin1(typed));
      Click(shown, QStringLiteral("cmdInquire"));
      QCOMPARE(count->text(), QString::fromUtf8(said));
    }
    // An empty result is reported by the label alone, without a message box.
    QCOMPARE(boxes->texts(), QStringList());
  }
};

}  // namespace velmora::test

// Supplies main with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(velmora::test::EverydayTest)
#include "everyday_test.moc"
