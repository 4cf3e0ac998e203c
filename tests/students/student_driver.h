#pragma once

// What the student tests share: the nine field controls in column order, the
// students stored beforehand and a look at what student_Info holds.

#include <QString>
#include <QStringList>

#include "tests/support/test_database.h"

namespace velmora::test {

// The field controls of the add form and the browser, in the order of the columns
// of student_Info.
inline const QStringList kStudentFields = {
    QStringLiteral("txtSID"),      QStringLiteral("txtName"),      QStringLiteral("comboSex"),
    QStringLiteral("txtBorndate"), QStringLiteral("comboClassNo"), QStringLiteral("txtTel"),
    QStringLiteral("txtRudate"),   QStringLiteral("txtAddress"),   QStringLiteral("txtComment")};

// Stores students, each given as its nine values joined by "|", in one transaction.
void StoreStudents(const TestDatabase& db, const QStringList& students);

// Every row of student_Info as its values joined by "|" (NULL as "<null>"), sorted.
QStringList StudentRows(const TestDatabase& db);

// Stores `count` classes numbered 1 to `count`, in that order, in one statement.
void StoreNumberedClasses(const TestDatabase& db, int count);

}  // namespace velmora::test
