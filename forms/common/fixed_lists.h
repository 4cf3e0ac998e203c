#pragma once

// The fixed lists that the forms offer in their combo boxes.

#include <QStringList>

namespace velmora {

// The six grades of the school, junior first.
QStringList Grades();

// The exam numbers offered by the result forms, oldest first.
QStringList ExamNumbers();

// "男", "女".
QStringList Sexes();
// The two course types.
QStringList CourseTypes();

}  // namespace velmora
