#pragma once

// The classes, students and grade plans that the result forms' tests pick from.

#include <QList>
#include <QString>
#include <QStringList>

#include "tests/support/test_database.h"

namespace velmora::test {

// Stored in this order: class 102 (初中二年级) with student 1003 王五; class 101
// (初中一年级) with students 1001 张三 and 1002 李四; class 103 (高中一年级) with no
// students, its grade having no plan. The plan of 初中一年级 is 语文, 数学; that of
// 初中二年级 英语, 物理.
void StoreSchool(const TestDatabase& db);

// The class numbers in the order they were stored.
inline const QStringList kClassNumbers = {QStringLiteral("102"), QStringLiteral("101"),
                                          QStringLiteral("103")};

inline const char* const kInsertResult = "insert into result_Info values (?, ?, ?, ?, ?, ?)";
inline const char* const kAllResults =
    "select exam_No, student_ID, student_Name, class_No, course_Name, result from result_Info";

}  // namespace velmora::test
