// What a form's action costs in connections and time: each connection is a connect
// and a login, on a TLS server a handshake too. Counts the connections that the data
// layer opens (through the fault seam's connect step, which lets every step run) and
// times, as the best of nine, the score sheet's read–save–read-again cycle of one
// class (two actions: 读取名单, then 保存成绩 with the sheet's read after it) and the
// add-student form's load and one add. Each figure twice: with a fresh connection
// for every query, and with one connection per action, as the program's event
// handling gives each handler (data::ActionConnection).
//
// Usage: velmora-connection-bench [sqlite|postgresql]… (default: both).
// PostgreSQL needs the VELMORA_TEST_PG_* variables that tools/pg-test-server writes;
// with VELMORA_TEST_PG_SSLROOTCERT it connects over TLS, as the tests do.

#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/engine_runs.h"
#include "data/fault_injection.h"
#include "data/module1.h"
#include "data/result_sheet.h"
#include "forms/students/frm_addsinfo.h"
#include "tests/support/gui.h"
#include "tests/support/test_database.h"

namespace {

using namespace velmora;
using data::ReadSheet;
using data::SaveScores;
using data::ScoreWrite;
using data::SheetKey;
using data::SheetRow;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 9;
constexpr int kClassSize = 40;

const SheetKey kKey = {"2000期中", "101", "语文"};

// Connections opened while `action` runs.
int connectionsOf(const std::function<void()>& action) {
  int connects = 0;
  data::fault::SetHook([&](data::fault::Step step, std::string_view) -> std::optional<std::string> {
    if (step == data::fault::Step::Connect) ++connects;
    return std::nullopt;
  });
  action();
  data::fault::SetHook({});
  return connects;
}

// The best of kRuns runs of `action`, in milliseconds; `before` runs untimed first.
double bestMs(const std::function<void()>& before, const std::function<void()>& action) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    if (before) before();
    const auto start = Clock::now();
    action();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

void storeClass(const test::TestDatabase& db) {
  db.execute("insert into class_Info values ('101', '初中一年级', '王老师', '101')");
  db.execute("insert into gradecourse_Info values ('初中一年级', '语文')");
  std::vector<std::vector<std::string>> students;
  for (int i = 0; i < kClassSize; ++i)
    students.push_back({std::to_string(1000 + i), "学生" + std::to_string(i), "101"});
  db.executeEach("insert into student_Info (student_ID, student_Name, class_No) values (?, ?, ?)",
                 students);
}

// The action's queries on one connection when `perAction`, else on a fresh one each.
void asAction(bool perAction, const std::function<void()>& action) {
  if (!perAction) return action();
  const data::ActionConnection scope;
  action();
}

// Read the class (读取名单); store a score for every student and read the class
// again (保存成绩).
void sheetCycle(bool perAction, int round) {
  std::vector<SheetRow> rows;
  asAction(perAction, [&] { rows = ReadSheet(kKey); });
  asAction(perAction, [&] {
    std::vector<ScoreWrite> writes;
    for (std::size_t row = 0; row < rows.size(); ++row)
      writes.push_back({row, std::to_string(50 + (round + row) % 50)});
    if (SaveScores(kKey, rows, writes).conflict)
      throw std::runtime_error("the save met a conflict");
    ReadSheet(kKey);
  });
}

// One student typed into the add-student form and added.
void addStudent(frmAddsinfo& form, int number) {
  form.findChild<QLineEdit*>(QStringLiteral("txtSID"))->setText(QString::number(5000 + number));
  form.findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("新生"));
  form.findChild<QComboBox*>(QStringLiteral("comboSex"))->setCurrentText(QStringLiteral("男"));
  form.findChild<QLineEdit*>(QStringLiteral("txtBorndate"))->setText(QStringLiteral("2008-03-04"));
  auto* classes = form.findChild<QComboBox*>(QStringLiteral("comboClassNo"));
  classes->setCurrentIndex(classes->findText(QStringLiteral("101")));
  form.findChild<QLineEdit*>(QStringLiteral("txtTel"))->setText(QStringLiteral("137"));
  form.findChild<QLineEdit*>(QStringLiteral("txtRudate"))->setText(QStringLiteral("2020-09-01"));
  form.findChild<QPlainTextEdit*>(QStringLiteral("txtAddress"))
      ->setPlainText(QStringLiteral("南路3号"));
  form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
}

void measure(const char* engine, bool perAction, int& number) {
  int round = 0;
  const int sheetConnections = connectionsOf([&] { sheetCycle(perAction, round++); });
  const double sheetMs = bestMs({}, [&] { sheetCycle(perAction, round++); });

  frmAddsinfo* form = nullptr;
  const auto open = [&] { asAction(perAction, [&] { form = new frmAddsinfo; }); };
  const auto add = [&] { asAction(perAction, [&] { addStudent(*form, number++); }); };
  const int openConnections = connectionsOf(open);
  const int addConnections = connectionsOf(add);
  delete form;
  form = nullptr;
  const double openMs = bestMs([&] { delete form; }, open);
  const double addMs = bestMs({}, add);
  delete form;

  const char* how = perAction ? "one connection per action" : "a connection per query";
  std::printf("%-10s %-26s score sheet read, save %d, read again: %d connections, %.1f ms\n",
              engine, how, kClassSize, sheetConnections, sheetMs);
  std::printf(
      "%-10s %-26s add-student form load: %d connections, %.1f ms; one add: %d "
      "connections, %.1f ms\n",
      engine, how, openConnections, openMs, addConnections, addMs);
}

void benchmark(const char* engine) {
  setenv("VELMORA_TEST_ENGINE", engine, 1);
  test::TestDatabase db;
  storeClass(db);
  test::MessageBoxRecorder boxes;
  int number = 0;
  for (const bool perAction : {false, true}) measure(engine, perAction, number);
  if (boxes.texts().count(QStringLiteral("添加学籍信息成功！")) != number)
    throw std::runtime_error("an add did not succeed: " +
                             boxes.texts().join(QLatin1Char('|')).toStdString());
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  return velmora::bench::RunOnEngines("velmora-connection-bench", {argv + 1, argv + argc},
                                      benchmark);
}
