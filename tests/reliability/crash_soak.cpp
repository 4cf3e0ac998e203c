// Killing a writer in the middle of its writes. The soak runs itself again as the
// writer, which replaces a class record, replaces a grade's plan, adds results and
// adds or removes a class under its key's lock in a loop until it is killed with
// SIGKILL at a random moment; after each kill the stored data must be whole: the
// class record there once (old or new, never both or neither), the added class at
// most once and whole, the plan one whole plan, each result whole, and on SQLite
// PRAGMA integrity_check "ok".
//
//   crash_soak [kills] [seconds]    (defaults: 20 kills, at most 60 seconds)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "data/module1.h"
#include "tests/support/test_database.h"

using namespace velmora;

namespace {

constexpr int kPlanSize = 3;

// Runs until killed.
[[noreturn]] void writeUntilKilled() {
  for (long n = 1;; ++n) {
    std::string version = "v";
    version += std::to_string(n);
    {
      auto records = data::Query("select * from class_Info where class_No = ?", {"102"});
      data::Transaction transaction(*records);
      records->Delete();
      records->AddNew();
      for (std::size_t i = 0; i < 4; ++i)
        records->Fields(i).SetValue(i == 0 ? "102" : version + "-" + std::to_string(i));
      records->Update();
      transaction.Commit();
    }
    {
      auto plan = data::Query("select * from gradecourse_Info where grade = ?", {"初中一年级"});
      data::Transaction transaction(*plan);
      transaction.LockKey("初中一年级");
      transaction.Execute("delete from gradecourse_Info where grade = ?", {"初中一年级"});
      for (int i = 0; i < kPlanSize; ++i) {
        plan->AddNew();
        plan->Fields(0).SetValue("初中一年级");
        plan->Fields(1).SetValue(version);
        plan->Update();
      }
      transaction.Commit();
    }
    data::Execute("insert into result_Info values (?, ?, ?, ?, ?, ?)",
                  {version, "1001", "张三", "101", "语文", version});
    {
      // A new number stored as the add forms store one: looked up under its lock, in
      // the transaction that adds it (or, to add it again next time, removes it).
      auto classes = data::Query("select * from class_Info where class_No = ?", {"105"});
      data::Transaction transaction(*classes);
      transaction.LockKey("105");
      if (transaction.Query("select * from class_Info where class_No = ?", {"105"})->Eof()) {
        classes->AddNew();
        for (std::size_t i = 0; i < 4; ++i) classes->Fields(i).SetValue(i == 0 ? "105" : version);
        classes->Update();
      } else {
        transaction.Execute("delete from class_Info where class_No = ?", {"105"});
      }
      transaction.Commit();
    }
  }
}

// What is wrong with the stored data; empty when it is whole.
std::string fault(const test::TestDatabase& db) {
  const auto classes = db.rows("select * from class_Info where class_No = '102'");
  if (classes.size() != 1) return std::to_string(classes.size()) + " records of class 102";
  const std::string classVersion = classes[0][1].value_or("").substr(0, classes[0][1]->find('-'));
  for (std::size_t i = 1; i < 4; ++i)
    if (classes[0][i].value_or("") !=
        (classVersion == "old" ? "old" : classVersion + "-" + std::to_string(i)))
      return "class 102 is half written";
  const auto added = db.rows("select * from class_Info where class_No = '105'");
  if (added.size() > 1) return std::to_string(added.size()) + " records of class 105";
  if (!added.empty() && (added[0][1] != added[0][2] || added[0][1] != added[0][3]))
    return "class 105 is half written";
  const auto plan = db.rows("select course_Name from gradecourse_Info where grade = '初中一年级'");
  if (plan.size() != kPlanSize) return std::to_string(plan.size()) + " courses in the plan";
  for (const auto& row : plan)
    if (row[0] != plan[0][0]) return "the plan mixes two plans";
  for (const auto& row : db.rows("select exam_No, result from result_Info"))
    if (row[0] != row[1]) return "a result is half written";
  if (db.engine() == test::Engine::SQLite) {
    const auto check = db.rows("PRAGMA integrity_check");
    if (check.empty() || check[0][0] != "ok") return "integrity_check: " + check[0][0].value_or("");
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--writer") writeUntilKilled();
  const int kills = argc > 1 ? std::atoi(argv[1]) : 20;
  const auto limit = std::chrono::seconds(argc > 2 ? std::atoi(argv[2]) : 60);
  const auto start = std::chrono::steady_clock::now();

  test::TestDatabase db;
  db.execute("insert into class_Info values ('102', 'old', 'old', 'old')");
  for (int i = 0; i < kPlanSize; ++i)
    db.execute("insert into gradecourse_Info values ('初中一年级', 'old')");

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay(20, 400);
  int survived = 0;
  for (; survived < kills && std::chrono::steady_clock::now() - start < limit; ++survived) {
    const pid_t writer = fork();
    if (writer < 0) return 2;
    if (writer == 0) {
      execl("/proc/self/exe", argv[0], "--writer", static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    if (!WIFSIGNALED(status)) {
      std::fprintf(stderr, "the writer ended by itself (status %d)\n", status);
      return 1;
    }
    if (const std::string wrong = fault(db); !wrong.empty()) {
      std::fprintf(stderr, "after kill %d: %s\n", survived + 1, wrong.c_str());
      return 1;
    }
  }
  const auto results = db.rows("select count(*) from result_Info");
  std::printf("crash soak (%s): %d kills survived, %s results added, 0 records broken\n",
              test::EngineName(db.engine()), survived, results[0][0].value_or("0").c_str());
  return survived > 0 ? 0 : 1;
}
