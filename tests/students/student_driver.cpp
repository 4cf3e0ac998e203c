/*
 * Splits bar-joined students into the nine values an insert binds, reads the table back through
 * the shared row helpers and generates numbered classes inside SQL.
 */
#include "tests/students/student_driver.h"

#include <string>

#include "tests/forms/form_driver.h"

namespace velmora::test {

void StoreStudents(const TestDatabase& db, const QStringList& students) {
  QList<QStringList> rows;
  for (const QString& student : students) rows.append(student.split(QLatin1Char('|')));
  StoreRows(db, "insert into student_Info values (?, ?, ?, ?, ?, ?, ?, ?, ?)", rows);
}

QStringList StudentRows(const TestDatabase& db) {
  return StoredRows(db, "select * from student_Info");
}

void StoreNumberedClasses(const TestDatabase& db, int count) {
  // The recursion starts at 1 and stops at count: 3 gives 1, 2, 3.
  db.execute(
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
      std::to_string(count) +
      ") insert into class_Info select cast(i as text), '初中一年级', '王老师', '101' from n");
}

}  // namespace velmora::test
