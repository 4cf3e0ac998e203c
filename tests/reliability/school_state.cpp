/*
 * Fills, resets and prints the database that the reliability tests compare before and after a
 * step. The admin's password is hashed in one call and kept in a function-local static, which each
 * fill then writes into user_Info, so that call has to come before the first fill. A reset empties
 * the tables and fills them again. The snapshot turns every row into one line of text, so two
 * states compare as plain string lists.
 */
#include "tests/reliability/school_state.h"

#include <map>

#include "data/password_hash.h"
#include "data/schema.h"
#include "tests/forms/school_rows.h"

namespace velmora::test {

namespace {

// Passwords the tests type; a hash of any other shows as "hash of ?".
const char* const kKnownPasswords[] = {"secret!", "new pw", "other pw"};

std::string& adminHash() {
  static std::string hash;
  return hash;
}

}  // namespace

void PrepareSchoolState() { adminHash() = data::HashPassword("secret!"); }

void StoreSchoolState(const TestDatabase& db) {
  // Has to run first: the update below has no where clause and fills the student rows that exist
  // at that moment.
  StoreSchool(db);
  // The student browser writes a whole record back; its checks want these filled.
  db.execute(
      "update student_Info set student_Sex = '男', born_Date = '2001-09-01', "
      "tele_Number = '138', ru_Date = '2007-09-01', address = '西路2号'");
  db.execute("insert into user_Info values ('admin', ?)", {adminHash()});
  db.executeEach("insert into course_Info values (?, ?, ?, ?)",
                 {{"1", "语文", "必修", "基础"}, {"2", "英语", "考查", ""}});
  db.executeEach("insert into result_Info values (?, ?, ?, ?, ?, ?)",
                 {{"2000期中", "1001", "张三", "101", "语文", "90"},
                  {"2000期中", "1003", "王五", "102", "英语", "80"}});
}

void RestoreSchoolState(const TestDatabase& db) {
  for (const auto& table : data::Tables()) db.execute(std::string("delete from ") + table.name);
  StoreSchoolState(db);
}

QStringList SchoolState(const TestDatabase& db) {
  QStringList state;
  for (const auto& table : data::Tables()) {
    const bool users = std::string_view(table.name) == "user_Info";
    for (Row& row : db.rows(std::string("select * from ") + table.name)) {
      QStringList values{QString::fromUtf8(table.name)};
      for (std::size_t i = 0; i < row.size(); ++i) {
        std::optional<std::string>& value = row[i];
        if (users && i == 1 && value && data::IsPasswordHash(*value)) {
          // Verifying is slow by design; a hash once seen is remembered.
          static std::map<std::string, std::string> known;
          // A hash not met before enters as "?" and is tried against the known passwords; one
          // already in the map skips that loop. A hash of "new pw" therefore shows as "hash of new
          // pw" each time, and one that matches none stays "hash of ?".
          auto [at, added] = known.try_emplace(*value, "?");
          if (added)
            for (const char* password : kKnownPasswords)
              if (data::VerifyPassword(*value, password)) at->second = password;
          value = "hash of " + at->second;
        }
        values.append(value ? QString::fromStdString(*value) : QStringLiteral("<null>"));
      }
      state.append(values.join(QLatin1Char('|')));
    }
  }
  // The select names no order, so sorting keeps the comparison independent of the order in which
  // rows come back.
  state.sort();
  return state;
}

}  // namespace velmora::test
