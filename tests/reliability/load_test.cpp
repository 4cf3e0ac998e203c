// Many staff writing at once. The load test runs itself again as N clients, each
// taking the forms' own write paths in a random mix until its time is up: adding
// classes, courses, students and results (the add forms' look at the key under its
// lock, then the new row, in one transaction), editing them, replacing a grade's
// plan, changing a password and saving score sheets. There are only a few keys at a
// time, so clients meet on them on purpose. Each client writes a line for every write the database
// acknowledged; at the end the parent checks that each of them is stored, that no
// key is stored twice and that every plan is whole.
//
//   load_test [--plant FAULT] [clients] [seconds]    (defaults: 20 clients, 60 seconds)
//
// --plant runs the clients with one fault planted in the test's own copy of a write
// path (see Plant): the run must then fail.

#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/class_store.h"
#include "data/course_store.h"
#include "data/db_error.h"
#include "data/key_lock.h"
#include "data/module1.h"
#include "data/plan_store.h"
#include "data/result_sheet.h"
#include "data/result_store.h"
#include "data/student_store.h"
#include "data/user_store.h"
#include "tests/support/test_database.h"

using namespace velmora;

namespace {

constexpr int kPlanSize = 3;
const std::vector<std::string> kCourses = {"语文", "数学"};
const std::vector<std::string> kExams = {"E1", "E2"};
const std::vector<std::string> kGrades = {"初中一年级", "初中二年级"};
const std::vector<std::string> kUsers = {"u1", "u2", "u3"};
// Keys are new every half second, the same for every client (taken from the wall
// clock), two of each kind at a time: once a key is stored every later add of it is
// refused, so without new keys the clients would stop meeting after the first ones.
constexpr long kKeyMilliseconds = 500;
constexpr int kKeysAtOnce = 2;
// Writers that serialise badly show as lock timeouts and a collapse of throughput
// before they store anything wrong. Clean runs of the sanitizer build on a busy
// machine had no lock timeout and acknowledged 3.6 writes per client-second
// (PostgreSQL over TLS, 20 clients) and 14 (SQLite, 5 clients); a writer looking a
// key up before its lock on SQLite fell to 0.2 with lock timeouts. The bound sits
// between, low enough that a loaded machine does not trip it.
constexpr double kMaxLockTimeoutShare = 0.01;
constexpr double kMinAcknowledgedPerClientSecond = 1.0;

// Faults the load test can plant in its own copy of a write path, to show that its
// checks catch them: an add that takes the key's lock but does not look the key up
// under it, an add that looks before it locks (writers then serialise badly on
// SQLite), a plan replacement and an edit that are acknowledged but rolled back.
enum class Plant { None, KeyNotLookedUp, LookupBeforeLock, PlanRolledBack, EditRolledBack };

const std::map<std::string, Plant> kPlants = {{"key-not-looked-up", Plant::KeyNotLookedUp},
                                              {"lookup-before-lock", Plant::LookupBeforeLock},
                                              {"plan-rolled-back", Plant::PlanRolledBack},
                                              {"edit-rolled-back", Plant::EditRolledBack}};

// The fault the parent was asked to plant, handed to its clients in the environment.
constexpr const char* kPlantVariable = "VELMORA_LOAD_TEST_PLANT";

Plant PlantedFault() {
  const char* name = std::getenv(kPlantVariable);
  const auto it = kPlants.find(name ? name : "");
  return it == kPlants.end() ? Plant::None : it->second;
}

// What a client did with one attempted write.
enum class Outcome { Acknowledged, Duplicate, Conflict, LockTimeout, Failed, Absent };

class Client {
 public:
  Client(int id, std::ofstream& log)
      : id_(id), log_(log), random_(std::random_device{}()), planted_(PlantedFault()) {}

  Outcome attempt() {
    token_ = "c" + std::to_string(id_) + "-" + std::to_string(++writes_);
    try {
      switch (pick(10)) {
        case 0:
          return addKeyed("class", data::ClassStore(), key("L"));
        case 1:
          return addKeyed("course", data::CourseStore(), key("K"));
        case 2:
          return addStudent();
        case 3:
          return addResult();
        case 4:
          return edit(data::ClassStore(), key("L", 4), 2);
        case 5:
          return edit(data::StudentStore(), key("S", 4), 7);
        case 6:
          return replacePlan();
        case 7:
          return changePassword();
        case 8:
          return saveSheet();
        default:
          return edit(data::CourseStore(), key("K", 4), 3);
      }
    } catch (const data::DbError& error) {
      if (error.category() == data::DbError::Category::Conflict) return Outcome::Conflict;
      if (error.category() == data::DbError::Category::Transaction) return Outcome::LockTimeout;
      std::fprintf(stderr, "client %d: %s\n", id_, error.what());
      return Outcome::Failed;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "client %d: %s\n", id_, error.what());
      return Outcome::Failed;
    }
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  const std::string& pickOf(const std::vector<std::string>& list) {
    return list[static_cast<std::size_t>(pick(static_cast<int>(list.size())))];
  }
  // One of the keys of now, or of the last few seconds for the writes that find a
  // stored record.
  std::string key(const char* kind, int age = 0) {
    const long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count() /
                     kKeyMilliseconds;
    return kind + std::to_string(now - pick(age + 1)) + "-" + std::to_string(pick(kKeysAtOnce));
  }
  std::string score() { return std::to_string(pick(101)); }

  // One line per acknowledged write: what, its key, the value it stored.
  // An edit also names the value it replaced.
  Outcome acknowledge(const std::string& what, const std::string& key, const std::string& value,
                      const std::optional<std::string>& replaced = std::nullopt) {
    log_ << what << '\t' << key << '\t' << value;
    if (replaced) log_ << '\t' << *replaced;
    log_ << '\n' << std::flush;
    return Outcome::Acknowledged;
  }

  // The values of a row of `store`'s table by column, in the schema's order.
  static data::ColumnValues row(const data::TableStore& store,
                                const std::vector<std::string>& values) {
    data::ColumnValues named;
    for (std::size_t i = 0; i < values.size(); ++i)
      named.push_back({store.Table().columns.at(i), values[i]});
    return named;
  }

  // The add forms' write path: the store looks the key up again under its lock and
  // appends the row through the record set of the first look. The planted faults
  // take the lock without that second look, or look before the lock.
  Outcome add(const data::TableStore& store, std::unique_ptr<data::RecordSet> through,
              const std::vector<std::string>& values) {
    if (planted_ != Plant::KeyNotLookedUp && planted_ != Plant::LookupBeforeLock)
      return store.Add(*through, row(store, values)) == data::WriteOutcome::KeyTaken
                 ? Outcome::Duplicate
                 : Outcome::Acknowledged;
    const data::Key key = store.KeyOf(row(store, values));
    data::Transaction transaction(*through);
    if (planted_ == Plant::LookupBeforeLock) {
      auto rows = transaction.Query(store.KeyLookup(), store.KeyParams(key));
      if (store.HoldsKey(*rows, key)) return Outcome::Duplicate;
    }
    transaction.LockKey(data::KeyLockText(key));
    through->AddNew();
    data::SetValues(*through, row(store, values));
    through->Update();
    transaction.Commit();
    return Outcome::Acknowledged;
  }

  // Column 0 the key, every other column the write's token; through the lookup's
  // record set, which reads every row, as the class and course add forms do.
  Outcome addKeyed(const std::string& what, const data::TableStore& store, const std::string& key) {
    std::vector<std::string> values(store.Table().columns.size(), token_);
    values[0] = key;
    if (add(store, data::Query(store.AllRows(), {}), values) == Outcome::Duplicate)
      return Outcome::Duplicate;
    return acknowledge("add " + what, key, token_);
  }

  Outcome addStudent() {
    const std::string id = key("S");
    const data::TableStore& store = data::StudentStore();
    const std::vector<std::string> values = {id,  token_,       "男",   "2010-01-01", key("L"),
                                             "1", "2022-09-01", token_, token_};
    if (add(store, data::Query(store.AllRows(), {}), values) == Outcome::Duplicate)
      return Outcome::Duplicate;
    return acknowledge("add student", id, token_);
  }

  Outcome addResult() {
    const std::vector<std::string> triple = {pickOf(kExams), key("S", 4), pickOf(kCourses)};
    const data::TableStore& store = data::ResultStore();
    const std::string result = score();
    const std::vector<std::string> values = {triple[0], triple[1], token_,
                                             key("L"),  triple[2], result};
    if (add(store, data::Query(store.KeyLookup(), store.KeyParams(triple)), values) ==
        Outcome::Duplicate)
      return Outcome::Duplicate;
    return acknowledge("result", data::KeyLockText(triple), result);
  }

  // A browser's edit of one column of a record through its store, guarded against
  // changes since it was read: the edits of a record so form one chain.
  Outcome edit(const data::TableStore& store, const std::string& key, std::size_t column) {
    const char* table = store.Table().name;
    auto records = data::Query(
        std::string("select * from ") + table + " where " + store.Table().columns.at(0) + " = ?",
        {key});
    if (records->Eof()) return Outcome::Absent;
    const std::string replaced = records->Fields(column).Value().value_or("");
    const data::ColumnValues values = {{store.Table().columns.at(column), token_}};
    if (planted_ == Plant::EditRolledBack) {
      data::Transaction transaction(*records);
      data::SetValues(*records, values);
      records->Update();
      transaction.Rollback();
    } else {
      store.Change(*records, values, false);
    }
    return acknowledge(std::string("edit ") + table, key, token_, replaced);
  }

  // The course plan form's write path: the plan store replaces the grade's plan
  // whole. The planted fault is the test's own copy of it, rolled back while it
  // reports success.
  Outcome replacePlan() {
    const std::string& grade = pickOf(kGrades);
    auto plan = data::Query(data::PlanStore().KeyRows(), {grade});
    const std::vector<std::string> courses(kPlanSize, token_);
    if (planted_ == Plant::PlanRolledBack) {
      data::Transaction transaction(*plan);
      transaction.LockKey(data::KeyLockText({grade}));
      transaction.Execute("delete from gradecourse_Info where grade = ?", {grade});
      for (const std::string& course : courses) {
        plan->AddNew();
        data::SetValues(*plan, {{"grade", grade}, {"course_Name", course}});
        plan->Update();
      }
      transaction.Rollback();
    } else {
      data::ReplacePlan(*plan, grade, courses);
    }
    return acknowledge("plan", grade, token_);
  }

  // The password form's write path; what it stored is what the record set holds.
  Outcome changePassword() {
    const std::string& user = pickOf(kUsers);
    auto users = data::Query(data::UserStore().KeyRows(), {user});
    if (users->Eof()) return Outcome::Absent;
    data::SetPassword(*users, token_);
    return acknowledge("password", user, users->Fields("user_PWD").Value().value_or(""));
  }

  Outcome saveSheet() {
    const data::SheetKey sheet{pickOf(kExams), key("L", 4), pickOf(kCourses)};
    const std::vector<data::SheetRow> rows = data::ReadSheet(sheet);
    std::vector<data::ScoreWrite> writes;
    for (std::size_t row = 0; row < rows.size(); ++row)
      if (!rows[row].repeated && rows[row].stored.count <= 1) writes.push_back({row, score()});
    if (writes.empty()) return Outcome::Absent;
    if (data::SaveScores(sheet, rows, writes).conflict) return Outcome::Conflict;
    for (const data::ScoreWrite& write : writes)
      acknowledge("result",
                  data::KeyLockText({sheet.exam, rows[write.row].studentId, sheet.course}),
                  write.score);
    return Outcome::Acknowledged;
  }

  const int id_;
  std::ofstream& log_;
  std::mt19937 random_;
  const Plant planted_;
  long writes_ = 0;
  std::string token_;
};

int runClient(int id, const std::string& logPath, int seconds) {
  std::ofstream log(logPath);
  Client client(id, log);
  std::map<Outcome, long> counts;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) ++counts[client.attempt()];
  log << "=\t" << counts[Outcome::Acknowledged] << '\t' << counts[Outcome::Duplicate] << '\t'
      << counts[Outcome::Conflict] << '\t' << counts[Outcome::LockTimeout] << '\t'
      << counts[Outcome::Failed] << '\n';
  return log.flush() ? 0 : 1;
}

// What the acknowledged writes left to find in the database.
struct Acknowledged {
  long counts[5] = {};                                    // as runClient's last line
  std::map<std::string, std::set<std::string>> values;    // what and key -> every value stored
  std::map<std::string, std::set<std::string>> replaced;  // edits: what and key -> values replaced
  bool complete = true;                                   // every client wrote its counts
};

Acknowledged readLogs(const std::filesystem::path& folder, int clients) {
  Acknowledged acknowledged;
  for (int id = 0; id < clients; ++id) {
    std::ifstream in(folder / std::to_string(id));
    bool ended = false;
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> parts;
      std::stringstream split(line);
      for (std::string part; std::getline(split, part, '\t');) parts.push_back(part);
      if (parts.size() == 6 && parts[0] == "=") {
        for (std::size_t i = 0; i < 5; ++i)
          acknowledged.counts[i] += std::atol(parts[i + 1].c_str());
        ended = true;
      } else if (parts.size() == 3 || parts.size() == 4) {
        acknowledged.values[parts[0] + '\t' + parts[1]].insert(parts[2]);
        if (parts.size() == 4) acknowledged.replaced[parts[0] + '\t' + parts[1]].insert(parts[3]);
      }
    }
    acknowledged.complete = acknowledged.complete && ended;
  }
  return acknowledged;
}

// A stored record as the checks see it: its key, the value the writes of `what`
// set, and the value its add stored when that is an acknowledged value too.
struct Stored {
  std::string key;
  std::string value;
  std::string added;
};

// Every fault of the stored data against the acknowledged writes.
std::vector<std::string> faults(const test::TestDatabase& db, const Acknowledged& acknowledged) {
  std::vector<std::string> found;
  const auto twice = [&](const std::string& table, const std::string& key) {
    for (const auto& row : db.rows("select " + key + ", count(*) from " + table + " group by " +
                                   key + " having count(*) > 1"))
      found.push_back(table + ": key stored " + row.back().value_or("") +
                      " times: " + row[0].value_or(""));
  };
  twice("class_Info", "class_No");
  twice("course_Info", "course_No");
  twice("student_Info", "student_ID");
  twice("result_Info", "exam_No, student_ID, course_Name");

  // Every acknowledged write of `what` is stored: its key is there, holding one of the
  // values acknowledged for it (a later write overwrites an earlier one), and nothing
  // holds a value no write stored.
  const auto check = [&](const std::string& what, const std::vector<Stored>& stored,
                         const std::set<std::string>& before) {
    std::set<std::string> keys;
    for (const Stored& record : stored) {
      keys.insert(record.key);
      const auto it = acknowledged.values.find(what + '\t' + record.key);
      const bool acked = it != acknowledged.values.end() && it->second.contains(record.value);
      if (!acked && !before.contains(record.value) && record.value != record.added)
        found.push_back(what + " " + record.key + ": holds " + record.value +
                        ", which no acknowledged write stored");
      // Each edit read the value it replaced: the stored one is the chain's last.
      const auto replaced = acknowledged.replaced.find(what + '\t' + record.key);
      if (replaced != acknowledged.replaced.end() && replaced->second.contains(record.value))
        found.push_back(what + " " + record.key + ": holds " + record.value +
                        ", which an acknowledged edit replaced");
    }
    const std::string prefix = what + '\t';
    for (auto it = acknowledged.values.lower_bound(prefix);
         it != acknowledged.values.end() && it->first.starts_with(prefix); ++it)
      if (!keys.contains(it->first.substr(prefix.size())))
        found.push_back(what + " " + it->first.substr(prefix.size()) +
                        ": acknowledged, not stored");
  };
  const auto read = [&](const std::string& sql, std::size_t keyColumns) {
    std::vector<Stored> stored;
    for (const auto& row : db.rows(sql)) {
      std::vector<std::string> key;
      for (std::size_t i = 0; i < keyColumns; ++i) key.push_back(row[i].value_or(""));
      stored.push_back({data::KeyLockText(key), row[keyColumns].value_or(""),
                        row.size() > keyColumns + 1 ? row[keyColumns + 1].value_or("") : ""});
    }
    return stored;
  };
  check("add class", read("select class_No, Grade from class_Info", 1), {});
  check("add course", read("select course_No, course_Name from course_Info", 1), {});
  check("add student", read("select student_ID, student_Name from student_Info", 1), {});
  check("edit class_Info", read("select class_No, director, Grade from class_Info", 1), {});
  check("edit course_Info", read("select course_No, course_Des, course_Name from course_Info", 1),
        {});
  check("edit student_Info", read("select student_ID, address, student_Name from student_Info", 1),
        {});
  check("result", read("select exam_No, student_ID, course_Name, result from result_Info", 3), {});
  check("password", read("select user_ID, user_PWD from user_Info", 1),
        {data::PasswordToStore("start")});

  std::vector<Stored> plans;
  for (const std::string& grade : kGrades) {
    const auto plan = db.rows("select course_Name from gradecourse_Info where grade = ?", {grade});
    std::set<std::string> tokens;
    for (const auto& row : plan) tokens.insert(row[0].value_or(""));
    if (plan.empty()) continue;
    if (plan.size() != kPlanSize || tokens.size() != 1)
      found.push_back("plan " + grade + ": " + std::to_string(plan.size()) + " courses from " +
                      std::to_string(tokens.size()) + " plans");
    plans.push_back({grade, *tokens.begin(), ""});
  }
  check("plan", plans, {});
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--client")
    return runClient(std::atoi(argv[2]), argv[3], std::atoi(argv[4]));
  std::vector<std::string> args(argv + 1, argv + argc);
  unsetenv(kPlantVariable);
  if (args.size() >= 2 && args[0] == "--plant") {
    if (!kPlants.contains(args[1])) args.assign(3, "");  // refused below
    setenv(kPlantVariable, args[1].c_str(), 1);
    args.erase(args.begin(), args.begin() + 2);
  }
  const int clients = args.size() > 0 ? std::atoi(args[0].c_str()) : 20;
  const int seconds = args.size() > 1 ? std::atoi(args[1].c_str()) : 60;
  if (args.size() > 2 || clients < 1 || clients > 200 || seconds < 1 || seconds > 3600) {
    std::fprintf(stderr,
                 "usage: velmora-load-test [--plant key-not-looked-up|lookup-before-lock|"
                 "plan-rolled-back|edit-rolled-back] [clients 1..200] [seconds 1..3600]\n");
    return 2;
  }

  test::TestDatabase db;
  for (const std::string& user : kUsers)
    db.execute("insert into user_Info values (?, ?)", {user, data::PasswordToStore("start")});
  const std::filesystem::path logs = db.folder() / "load-test";
  std::filesystem::create_directory(logs);

  std::vector<pid_t> running;
  for (int id = 0; id < clients; ++id) {
    const pid_t client = fork();
    if (client < 0) return 2;
    if (client == 0) {
      const std::string number = std::to_string(id);
      const std::string log = (logs / number).string();
      const std::string time = std::to_string(seconds);
      execl("/proc/self/exe", argv[0], "--client", number.c_str(), log.c_str(), time.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    running.push_back(client);
  }
  int unwell = 0;
  for (const pid_t client : running) {
    int status = 0;
    if (waitpid(client, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++unwell;
  }

  const Acknowledged acknowledged = readLogs(logs, clients);
  std::vector<std::string> found = faults(db, acknowledged);
  if (unwell || !acknowledged.complete)
    found.push_back(std::to_string(unwell) + " clients did not end well");
  const long* n = acknowledged.counts;
  const long attempted = n[0] + n[1] + n[2] + n[3] + n[4];
  if (n[3] > kMaxLockTimeoutShare * static_cast<double>(attempted))
    found.push_back(std::to_string(n[3]) + " lock timeouts: writers wait on each other");
  if (n[0] < kMinAcknowledgedPerClientSecond * clients * seconds)
    found.push_back(std::to_string(n[0]) + " writes acknowledged: throughput collapsed");
  std::printf(
      "load test (%s, %d clients, %d s): %ld writes acknowledged, %ld refused (%ld duplicate "
      "keys, %ld conflicts, %ld lock timeouts), %ld failed; %zu faults in the stored data\n",
      test::EngineName(db.engine()), clients, seconds, n[0], n[1] + n[2] + n[3], n[1], n[2], n[3],
      n[4], found.size());
  for (const std::string& fault : found) std::fprintf(stderr, "%s\n", fault.c_str());
  return found.empty() && n[4] == 0 ? 0 : 1;
}
