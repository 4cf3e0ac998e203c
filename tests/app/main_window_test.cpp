// The main window: its status bar, how it shows, hides and closes the task forms, and
// its placement kept between runs. Its menus are the menu table's.

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <memory>
#include <optional>

#include "app/frm_main.h"
#include "app/task_forms.h"
#include "tests/support/gb18030_locale.h"

namespace velmora {
namespace {

// A task form that counts its load steps, holds a text, and can refuse to close.
class TestForm : public QWidget {
 public:
  // The line edit is a child of the form, so it goes when the form is deleted. Text typed into it
  // therefore shows whether a later showing is the same instance or a new one.
  TestForm(const char* name, QWidget* parent) : QWidget(parent), text(new QLineEdit(this)) {
    // loadedForms() finds a form by this name, so it must equal the one used to look it up.
    setObjectName(QLatin1String(name));
    resize(240, 120);
    ++loads;
  }

  // Counts constructions, not live forms, and is shared by all the names. init() sets it back to
  // 0.
  static inline int loads = 0;
  QLineEdit* text;
  bool refuseClose = false;

 protected:
  // An event left unaccepted makes QWidget::close() return false and keeps the form.
  void closeEvent(QCloseEvent* event) override { event->setAccepted(!refuseClose); }
};

// The names are arrays at namespace scope because a string literal cannot be a template argument,
// and makeTestForm takes the name as one.
constexpr char kAdduser[] = "frmAdduser";
constexpr char kAddsinfo[] = "frmAddsinfo";
constexpr char kModifyclassinfo[] = "frmModifyclassinfo";

// Putting the name in the template leaves a function that takes just the parent, which is the
// shape the form table's third field is called with.
template <const char* Name>
QWidget* makeTestForm(QWidget* parent) {
  return new TestForm(Name, parent);
}

// One form of each placement.
std::vector<TaskForm> testForms() {
  // In these tests the three forms are reached through adduserMenu, addsinfoMenu and
  // modifycinfoMenu, in this order.
  return {{kAdduser, Placement::CentredOnScreen, &makeTestForm<kAdduser>},
          {kAddsinfo, Placement::MdiChild, &makeTestForm<kAddsinfo>},
          {kModifyclassinfo, Placement::OwnWindow, &makeTestForm<kModifyclassinfo>}};
}

// Stands in for the callback that exitMenu runs, in tests that do not look at it; exitSavesNothing
// passes a counting one instead.
void noEnd() {}

// A missing item fails the test, but QVERIFY2 returns from this helper alone, so the caller runs
// on to its next line.
void choose(frmMain& window, const char* item) {
  QAction* action = window.findChild<QAction*>(QLatin1String(item));
  QVERIFY2(action, item);
  action->trigger();
}

// Lists the live forms of that name, hidden ones included, since allWidgets() does not look at
// visibility. TestForm has no Q_OBJECT, hence dynamic_cast rather than qobject_cast.
QList<TestForm*> loadedForms(const char* name) {
  // A widget closed through deleteLater() lives until its deferred delete is delivered, and no
  // event loop runs between the test's lines. Delivering these events here makes the count exact,
  // and also means that a pointer to a closed form is dangling after this call.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QList<TestForm*> forms;
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* form = dynamic_cast<TestForm*>(widget); form && form->objectName() == name)
      forms.append(form);
  return forms;
}

QMdiArea* workspace(frmMain& window) { return qobject_cast<QMdiArea*>(window.centralWidget()); }

// Shows `window` and opens `form` with its menu `item`; nullptr when the window did
// not show or the form did not load.
TestForm* openThroughMenu(frmMain& window, const QString& item, const QString& form) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return nullptr;
  // The temporary behind qPrintable lives to the end of the full expression, so the pointer stays
  // valid throughout the call.
  choose(window, qPrintable(item));
  const QList<TestForm*> loaded = loadedForms(qPrintable(form));
  return loaded.isEmpty() ? nullptr : loaded.at(0);
}

QString statusText(frmMain& window) {
  return window.findChild<QLabel*>(QStringLiteral("sbStatusBar_1"))->text();
}

// The order left, top, width, height is shared by writePlacement, readPlacement and inUnits, which
// match values to keys by index alone.
const QStringList kKeys{"MainLeft", "MainTop", "MainWidth", "MainHeight"};

// Absent keys are null QStrings.
void writePlacement(const QStringList& values) {
  // The settings object is local, so its destructor writes the values out before a window built
  // afterwards reads them.
  QSettings settings(QStringLiteral("Velmora"), QStringLiteral("Velmora"));
  settings.beginGroup(QStringLiteral("Settings"));
  // `values` needs one entry per key. An empty but non-null string is stored as an empty value,
  // which is a different case from an absent key.
  for (qsizetype i = 0; i < kKeys.size(); ++i)
    if (!values[i].isNull()) settings.setValue(kKeys[i], values[i]);
}

QStringList readPlacement() {
  QSettings settings(QStringLiteral("Velmora"), QStringLiteral("Velmora"));
  settings.beginGroup(QStringLiteral("Settings"));
  QStringList values;
  // An absent key comes back as an empty string, so it cannot be told here from a key stored
  // empty.
  for (const QString& key : kKeys) values.append(settings.value(key).toString());
  return values;
}

// At 96 dots per inch one pixel is 15 units of 1/1440 inch.
QStringList inUnits(const QRect& pixels) {
  // For example, the rectangle at 96,192 of 480 by 384 pixels gives "1440", "2880", "7200",
  // "5760".
  return {QString::number(pixels.x() * 15), QString::number(pixels.y() * 15),
          QString::number(pixels.width() * 15), QString::number(pixels.height() * 15)};
}

// 100, 200 and 400 are not multiples of 15, so no save of whole pixels can produce this list.
// Reading it back unchanged proves that nothing was saved.
const QStringList kEarlierPlacement{"100", "200", "300", "400"};

}  // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each function. The main
// windows are locals of the tests, so they are already destroyed when cleanup() counts the forms
// left over.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void statusBarPanels_data();
  void statusBarPanels();
  void ownWindowsOpenOverTheMainWindow_data();
  void ownWindowsOpenOverTheMainWindow();
  // Borrows the rows of formShownOnce, so the test must fetch the same column names.
  void escapeClosesOwnWindows_data() { formShownOnce_data(); }
  void escapeClosesOwnWindows();
  void placementRestored_data();
  void placementRestored();
  void placementSavedOnClose_data();
  void placementSavedOnClose();
  void exitSavesNothing();
  void closingClosesEveryForm();
  void formRefusingCloseKeepsWindowOpen();
  void formShownOnce_data();
  void formShownOnce();
  void formHiddenThenClosed_data();
  void formHiddenThenClosed();
  void addUserStatusTextStays();
  void unbuiltFormsAndHelpDoNothing();
  void menusFromTheKeyboard();

 private:
  std::unique_ptr<QTemporaryDir> settings_;
};

void MainWindowTest::init() {
  // A new directory for each row keeps a placement saved by one test from reaching the next.
  settings_ = std::make_unique<QTemporaryDir>();
  QVERIFY(settings_->isValid());
  // This has to come before any QSettings object is made, as the path does not affect existing
  // ones. It takes effect where native settings are files, as on Unix; on Windows and macOS
  // setPath() ignores the native format.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_->path());
  TestForm::loads = 0;
  // The factor of 15 used throughout is 1440 / 96, so at another resolution the expected
  // placements would be wrong. A failure in init() makes Qt Test skip the test function.
  QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96.0);
  QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), 96.0);
}

void MainWindowTest::cleanup() {
  // A form still alive here has outlived its main window.
  QCOMPARE(loadedForms(kAdduser).size() + loadedForms(kAddsinfo).size() +
               loadedForms(kModifyclassinfo).size(),
           0);
  settings_.reset();
}

void MainWindowTest::statusBarPanels_data() {
  QTest::addColumn<QString>("desktop");
  QTest::newRow("english") << "en_US";
  QTest::newRow("gb18030") << "zh_CN.GB18030";
}

// The date and time in Chinese forms whatever the desktop's locale.
void MainWindowTest::statusBarPanels() {
  QFETCH(QString, desktop);
  // Left empty for the English row; once filled, it holds until the test function ends.
  std::optional<test::Gb18030Locale> gb18030;
  if (desktop.endsWith(QLatin1String("GB18030"))) gb18030.emplace();
  const QLocale saved;
  // The part before the dot names the locale: "zh_CN.GB18030" gives "zh_CN", and "en_US" stays
  // whole.
  QLocale::setDefault(QLocale(desktop.section(u'.', 0, 0)));
  const QDateTime before = QDateTime::currentDateTime();
  frmMain window(testForms(), noEnd);
  const QDateTime after = QDateTime::currentDateTime();
  // Restored ahead of the first check, because a failing check returns at once and would leave the
  // changed default to the tests that follow.
  QLocale::setDefault(saved);

  QCOMPARE(window.statusBar()->objectName(), QStringLiteral("sbStatusBar"));
  QCOMPARE(statusText(window), QStringLiteral("Status"));
  const QString date = window.findChild<QLabel*>(QStringLiteral("sbStatusBar_2"))->text();
  const QString time = window.findChild<QLabel*>(QStringLiteral("sbStatusBar_3"))->text();
  // Month and day are not padded: the fifth of March reads 3月5日.
  const auto chineseDate = [](QDate day) {
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
  };
  // Each part is padded to two digits, so five minutes and seven seconds past nine reads 09:05:07.
  const auto clock = [](QTime at) {
    return QStringLiteral("%1:%2:%3")
        .arg(at.hour(), 2, 10, QChar(u'0'))
        .arg(at.minute(), 2, 10, QChar(u'0'))
        .arg(at.second(), 2, 10, QChar(u'0'));
  };
  // The clock may have ticked over between the two readings.
  QVERIFY2(date == chineseDate(before.date()) || date == chineseDate(after.date()),
           qPrintable(date));
  QVERIFY2(time == clock(before.time()) || time == clock(after.time()), qPrintable(time));
}

void MainWindowTest::ownWindowsOpenOverTheMainWindow_data() {
  // The point (-1, -1) is a marker for the bottom right corner, not a position.
  QTest::addColumn<QPoint>("mainAt");   // from the screen's top-left corner
  QTest::addColumn<QSize>("formSize");  // empty: as large as the screen and half again
  QTest::addColumn<bool>("centred");    // else only wholly on the screen
  QTest::newRow("centred-over-the-main-window") << QPoint(40, 30) << QSize(240, 120) << true;
  QTest::newRow("main-window-at-the-bottom-right") << QPoint(-1, -1) << QSize(240, 120) << false;
  QTest::newRow("larger-than-the-screen") << QPoint(40, 30) << QSize() << false;
}

// Over the main window, as far as the screen allows; never partly off it.
void MainWindowTest::ownWindowsOpenOverTheMainWindow() {
  QFETCH(QPoint, mainAt);
  QFETCH(QSize, formSize);
  QFETCH(bool, centred);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Static so that the lambda below can read it without a capture. It is assigned separately
  // because a static's initialiser would run for the first row only.
  static QSize size;
  // A default QSize counts as empty. On a screen of 800 by 600 the form then asks for 1200 by 900,
  // so the containment check passes only if the main window cuts it down.
  size = formSize.isEmpty() ? screen.size() * 3 / 2 : formSize;
  const auto makeForm = [](QWidget* parent) -> QWidget* {
    auto* form = new QWidget(parent);
    form->setObjectName(QLatin1String(kModifyclassinfo));
    form->resize(size);
    return form;
  };
  frmMain window({{kModifyclassinfo, Placement::OwnWindow, makeForm}}, noEnd);
  // The window otherwise opens maximised, as placementRestored checks, and the size and position
  // set below would not be the ones shown.
  window.setWindowState(Qt::WindowNoState);
  const QSize mainSize(screen.width() / 2, screen.height() / 2);
  window.resize(mainSize);
  // On a screen of 1200 by 900 the main window is 600 by 450 and starts 200 left of and 150 above
  // the corner. Its own centre is then off the screen, so a form merely centred over it would be
  // too.
  window.move(mainAt == QPoint(-1, -1)
                  ? screen.bottomRight() - QPoint(mainSize.width() / 3, mainSize.height() / 3)
                  : screen.topLeft() + mainAt);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));

  choose(window, "modifycinfoMenu");
  auto* form = window.findChild<QWidget*>(QLatin1String(kModifyclassinfo));
  QVERIFY(form && form->isWindow() && form->isVisible());
  // The frame is added by the window system, so frameGeometry() is reliable only once the form is
  // on screen.
  QVERIFY(QTest::qWaitForWindowExposed(form));
  const QRect placed = form->frameGeometry();
  QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                   .arg(placed.x())
                                                   .arg(placed.y())
                                                   .arg(placed.width())
                                                   .arg(placed.height())));
  if (centred) {
    // The tolerance is the sum of the horizontal and vertical distances: 2 across and 2 down still
    // passes, 3 and 2 does not.
    const QPoint offset = placed.center() - window.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QString::number(offset.manhattanLength())));
  }
  QVERIFY(window.close());
}

// Esc closes a window of its own as its close box does; a child window stays.
void MainWindowTest::escapeClosesOwnWindows() {
  QFETCH(QString, item);
  QFETCH(QString, form);
  QFETCH(Placement, placement);
  frmMain window(testForms(), noEnd);
  TestForm* shown = openThroughMenu(window, item, form);
  QVERIFY(shown);
  // For a child window, window() is the main window; for the other placements it is the form
  // itself.
  shown->window()->activateWindow();
  QTRY_COMPARE(QApplication::activeWindow(), shown->window());
  // The key goes to the line edit, not to the form, so Esc must also work while a field has the
  // focus.
  shown->text->setFocus();
  QTest::keyClick(shown->text, Qt::Key_Escape);
  // Counting delivers the pending deletes, so `shown` must not be used after this line.
  QCOMPARE(loadedForms(qPrintable(form)).size(), placement == Placement::MdiChild ? 1 : 0);
  QVERIFY(window.close());
}

void MainWindowTest::placementRestored_data() {
  QTest::addColumn<QStringList>("stored");
  QTest::addColumn<QRect>("normal");

  // The four keys fall back one by one: a bad or absent value gives the default for that key and
  // leaves the others alone.
  QTest::newRow("empty-store-gives-defaults")
      << QStringList{QString(), QString(), QString(), QString()} << QRect(67, 67, 433, 433);
  // Units divided by 15 give pixels: 1440 / 15 = 96, 2880 / 15 = 192, 7200 / 15 = 480 and 5760 /
  // 15 = 384.
  QTest::newRow("stored-values") << QStringList{"1440", "2880", "7200", "5760"}
                                 << QRect(96, 192, 480, 384);
  // Only the left edge is usable here, giving 96. A word, an empty value and a number with a
  // trailing letter each count as no number.
  QTest::newRow("not-a-number-gives-default")
      << QStringList{"1440", "abc", "", "7200x"} << QRect(96, 67, 433, 433);
  // "1.44e3" is 1440, so it gives the same 96 as the plain form.
  QTest::newRow("exponent-form") << QStringList{"1.44e3", "2880", "7200", "5760"}
                                 << QRect(96, 192, 480, 384);
}

void MainWindowTest::placementRestored() {
  QFETCH(QStringList, stored);
  QFETCH(QRect, normal);
  writePlacement(stored);

  frmMain window(testForms(), noEnd);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // The stored placement is not visible yet: the window starts maximised, and showNormal() brings
  // the placement out.
  QVERIFY(window.isMaximized());
  window.showNormal();
  // pos() includes the window frame and size() leaves it out, the same pair that the saving tests
  // read. The check retries because the window system may apply the change late.
  QTRY_COMPARE(QRect(window.pos(), window.size()), normal);
}

void MainWindowTest::placementSavedOnClose_data() {
  QTest::addColumn<Qt::WindowState>("state");
  QTest::newRow("normal") << Qt::WindowNoState;
  QTest::newRow("maximised") << Qt::WindowMaximized;
  QTest::newRow("minimised") << Qt::WindowMinimized;
}

void MainWindowTest::placementSavedOnClose() {
  QFETCH(Qt::WindowState, state);
  // Known values are stored first, so that the minimised row can tell "not saved" from "saved".
  writePlacement(kEarlierPlacement);
  const QRect normal(96, 192, 480, 384);
  {
    frmMain window(testForms(), noEnd);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Leaves the maximised start state first, so that the move and resize act on the normal
    // placement.
    window.showNormal();
    window.move(normal.topLeft());
    window.resize(normal.size());
    window.setWindowState(state);
    QTRY_COMPARE(window.windowState(), state);
    // Taken in the state under test: for the maximised row this is the full-size rectangle, and
    // that is what the store must hold.
    const QRect current(window.pos(), window.size());

    QVERIFY(window.close());
    // A minimised window leaves the earlier values in place.
    QCOMPARE(readPlacement(), state == Qt::WindowMinimized ? kEarlierPlacement : inUnits(current));
  }
  // The other two rows did not store the normal rectangle, so there is nothing to take back.
  if (state != Qt::WindowNoState) return;

  // The next start takes the normal placement back.
  frmMain next(testForms(), noEnd);
  next.show();
  QVERIFY(QTest::qWaitForWindowExposed(&next));
  next.showNormal();
  QTRY_COMPARE(QRect(next.pos(), next.size()), normal);
}

void MainWindowTest::exitSavesNothing() {
  writePlacement(kEarlierPlacement);
  int ended = 0;
  // The callback is what exitMenu runs; here it counts its calls and leaves the window open for
  // the checks that follow.
  frmMain window(testForms(), [&ended] { ++ended; });
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  choose(window, "addsinfoMenu");

  choose(window, "exitMenu");

  QCOMPARE(ended, 1);
  // No close step ran: the windows are as they were, the store too.
  QVERIFY(window.isVisible());
  QCOMPARE(loadedForms(kAddsinfo).size(), 1);
  QCOMPARE(readPlacement(), kEarlierPlacement);
  // An ordinary close still works after the callback has returned, and unloads the form opened
  // above.
  QVERIFY(window.close());
}

void MainWindowTest::closingClosesEveryForm() {
  frmMain window(testForms(), noEnd);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  for (const char* item : {"adduserMenu", "addsinfoMenu", "modifycinfoMenu"}) choose(window, item);
  // A hidden form is still loaded, so closing the main window must find it by more than what is
  // visible.
  loadedForms(kAdduser).at(0)->hide();  // as a form does after its task succeeded

  QVERIFY(window.close());

  QCOMPARE(loadedForms(kAdduser).size(), 0);
  QCOMPARE(loadedForms(kAddsinfo).size(), 0);
  QCOMPARE(loadedForms(kModifyclassinfo).size(), 0);
  const QWidgetList windows = QApplication::topLevelWidgets();
  // With Qt's default setting the application quits when its last visible window closes, so one
  // left showing would keep it running.
  QVERIFY(std::none_of(windows.begin(), windows.end(),
                       [](const QWidget* shown) { return shown->isVisible(); }));
  // The window was never taken out of its maximised start state, so the maximised rectangle is the
  // one saved.
  QCOMPARE(readPlacement(), inUnits(QRect(window.pos(), window.size())));
}

void MainWindowTest::formRefusingCloseKeepsWindowOpen() {
  writePlacement(kEarlierPlacement);
  frmMain window(testForms(), noEnd);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  choose(window, "modifycinfoMenu");
  TestForm* form = loadedForms(kModifyclassinfo).at(0);
  form->refuseClose = true;

  // The form's refusal travels up: the main window's own close() returns false.
  QVERIFY(!window.close());
  QVERIFY(window.isVisible());
  QVERIFY(form->isVisible());
  // The placement is not written when a form has refused, so a cancelled close leaves no trace in
  // the store.
  QCOMPARE(readPlacement(), kEarlierPlacement);

  form->refuseClose = false;
  QVERIFY(window.close());
}

// These rows also serve escapeClosesOwnWindows and formHiddenThenClosed, so a change to a column
// name or type must be made in all three tests.
void MainWindowTest::formShownOnce_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<QString>("form");
  QTest::addColumn<Placement>("placement");
  QTest::newRow("child-window") << "addsinfoMenu" << kAddsinfo << Placement::MdiChild;
  QTest::newRow("own-window") << "modifycinfoMenu" << kModifyclassinfo << Placement::OwnWindow;
  QTest::newRow("centred-on-screen") << "adduserMenu" << kAdduser << Placement::CentredOnScreen;
}

void MainWindowTest::formShownOnce() {
  QFETCH(QString, item);
  QFETCH(QString, form);
  QFETCH(Placement, placement);
  frmMain window(testForms(), noEnd);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));

  choose(window, qPrintable(item));
  choose(window, qPrintable(item));

  // The load count would also catch a second form that was built and then thrown away, which the
  // list of live forms below would miss.
  QCOMPARE(TestForm::loads, 1);
  const QList<TestForm*> forms = loadedForms(qPrintable(form));
  QCOMPARE(forms.size(), 1);
  TestForm* shown = forms[0];
  QVERIFY(shown->isVisible());
  const QList<QMdiSubWindow*> children = workspace(window)->subWindowList();
  if (placement == Placement::MdiChild) {
    QCOMPARE(children.size(), 1);
    // The workspace puts a frame around a child form, so the form's parent is the QMdiSubWindow
    // and not the main window.
    QCOMPARE(shown->parentWidget(), children[0]);
    QCOMPARE(workspace(window)->activeSubWindow(), children[0]);
  } else {
    QVERIFY(children.isEmpty());
    QVERIFY(shown->isWindow());
    // A form in a window of its own is still owned by the main window, which deletes it if it is
    // left open.
    QCOMPARE(shown->parentWidget(), &window);
  }
  if (placement == Placement::CentredOnScreen) {
    const QPoint offset =
        shown->frameGeometry().center() - window.screen()->availableGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QString::number(offset.manhattanLength())));
  }
  QVERIFY(window.close());
}

void MainWindowTest::formHiddenThenClosed_data() { formShownOnce_data(); }

// Hidden, the form keeps what it held; closed, by the user or by itself, it is unloaded
// and the next showing loads it afresh.
void MainWindowTest::formHiddenThenClosed() {
  QFETCH(QString, item);
  QFETCH(QString, form);
  QFETCH(Placement, placement);
  frmMain window(testForms(), noEnd);
  TestForm* shown = openThroughMenu(window, item, form);
  QVERIFY(shown);
  shown->text->setText(QStringLiteral("kept"));

  // Hiding is done on the form itself, as its own code would do it; for a child form the frame
  // around it has to disappear as well.
  shown->hide();
  if (placement == Placement::MdiChild)
    QVERIFY(!workspace(window)->subWindowList().at(0)->isVisible());
  choose(window, qPrintable(item));
  QCOMPARE(TestForm::loads, 1);
  QVERIFY(shown->isVisible());
  QCOMPARE(shown->text->text(), QStringLiteral("kept"));

  // The close box: of the child window's frame, or of the form's own window.
  QWidget* closeBox = placement == Placement::MdiChild ? shown->parentWidget() : shown;
  QVERIFY(closeBox->close());
  // From here `shown` points to a deleted form.
  QCOMPARE(loadedForms(qPrintable(form)).size(), 0);
  QVERIFY(workspace(window)->subWindowList().isEmpty());

  choose(window, qPrintable(item));
  // The second construction shows that closing really unloaded the form, unlike hiding.
  QCOMPARE(TestForm::loads, 2);
  const QList<TestForm*> forms = loadedForms(qPrintable(form));
  QCOMPARE(forms.size(), 1);
  QVERIFY(forms[0]->text->text().isEmpty());

  // A form that unloads itself leaves no empty frame behind.
  QVERIFY(forms[0]->close());
  QCOMPARE(loadedForms(qPrintable(form)).size(), 0);
  // This time the form was closed directly and not through its frame, so the frame's removal may
  // take another turn of the event loop.
  QTRY_VERIFY(workspace(window)->subWindowList().isEmpty());
  QVERIFY(window.close());
}

void MainWindowTest::addUserStatusTextStays() {
  frmMain window(testForms(), noEnd);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));

  choose(window, "adduserMenu");
  choose(window, "adduserMenu");
  QCOMPARE(loadedForms(kAdduser).size(), 1);
  QCOMPARE(statusText(window), QStringLiteral("添加用户"));

  // Neither opening another form nor closing the user form sets the text back to "Status".
  choose(window, "addsinfoMenu");
  loadedForms(kAdduser).at(0)->close();
  QCOMPARE(statusText(window), QStringLiteral("添加用户"));
  QVERIFY(window.close());
}

void MainWindowTest::unbuiltFormsAndHelpDoNothing() {
  std::vector<TaskForm> unbuilt = TaskForms();
  // The names and placements stay those of the real registry, but no form can be built.
  for (TaskForm& form : unbuilt) form.make = nullptr;
  frmMain window(std::move(unbuilt), noEnd);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  const QWidgetList before = QApplication::allWidgets();

  // The items with handlers of their own besides 添加用户's are tested apart.
  const QStringList ownHandlers = {QStringLiteral("exitMenu"), QStringLiteral("adduserMenu"),
                                   QStringLiteral("backupMenu"), QStringLiteral("restoreMenu")};
  // Actions that open a menu are skipped, as they are not commands.
  for (QAction* action : window.findChildren<QAction*>())
    if (!action->menu() && !ownHandlers.contains(action->objectName())) action->trigger();
  QCOMPARE(statusText(window), QStringLiteral("Status"));
  // This text is set by the item itself, even when there is no form to show.
  choose(window, "adduserMenu");
  QCOMPARE(statusText(window), QStringLiteral("添加用户"));

  QVERIFY(workspace(window)->subWindowList().isEmpty());
  // An equal widget count means that no item left a message box or an empty frame behind.
  QCOMPARE(QApplication::allWidgets().size(), before.size());
}

// F10 opens the first menu; the arrows walk the menus and items, Return runs one and
// Esc leaves. Alt alone gives the menu bar the focus. No caption changes.
void MainWindowTest::menusFromTheKeyboard() {
  frmMain window(testForms(), noEnd);
  window.show();
  window.activateWindow();
  // Key handling for menus depends on the active window, so the test waits for activation and not
  // just for exposure.
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QMenuBar* bar = window.menuBar();
  const auto openMenu = []() -> QMenu* {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  };

  QTest::keyClick(&window, Qt::Key_F10);
  QTRY_VERIFY(openMenu());
  QCOMPARE(openMenu()->objectName(), QStringLiteral("sysMenu"));
  QCOMPARE(openMenu()->title(), QStringLiteral("系统"));
  QTest::keyClick(openMenu(), Qt::Key_Right);
  QTRY_COMPARE(openMenu()->objectName(), QStringLiteral("sinfoMenu"));
  QMenu* menu = openMenu();
  // Moving to the next menu may open it with no item marked; Down then marks the first one.
  if (menu->activeAction() == nullptr) QTest::keyClick(menu, Qt::Key_Down);
  QCOMPARE(menu->activeAction()->objectName(), QStringLiteral("addsinfoMenu"));
  QTest::keyClick(menu, Qt::Key_Return);
  QTRY_VERIFY(!openMenu());
  QCOMPARE(loadedForms(kAddsinfo).size(), 1);

  QTest::keyClick(&window, Qt::Key_F10);
  QTRY_VERIFY(openMenu());
  QTest::keyClick(openMenu(), Qt::Key_Escape);
  // After the popup closes, the menu bar may still hold the focus; the second Esc goes to
  // whichever widget has it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QTRY_VERIFY(!openMenu());

  QWidget* before = QApplication::focusWidget();
  // Without this check the focus test after Alt could pass with Alt having done nothing.
  QVERIFY(before != bar);
  // Press and release with no key between them is what counts as Alt alone.
  QTest::keyPress(before, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(before, Qt::Key_Alt, Qt::AltModifier);
  QTRY_COMPARE(QApplication::focusWidget(), bar);
  QVERIFY(!openMenu());
  QTest::keyClick(bar, Qt::Key_Down);
  QTRY_VERIFY(openMenu());
  QCOMPARE(openMenu()->objectName(), QStringLiteral("sysMenu"));
  QTest::keyClick(openMenu(), Qt::Key_Escape);
  // Qt reads an ampersand in a caption as the mark of an access key, so the captions must hold
  // none.
  for (QAction* action : bar->actions())
    QVERIFY2(!action->text().contains('&'), qPrintable(action->text()));
}

}  // namespace velmora

// Supplies main() with a QApplication, which widgets need. The moc file is included below it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(velmora::MainWindowTest)
#include "main_window_test.moc"
