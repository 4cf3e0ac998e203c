#pragma once

// The fixed lists that the forms offer in their combo boxes.

#include <QStringList>

namespace velmora {

// The six grades of the school, junior first.
QStringList Grades();

// "男", "女".
QStringList Sexes();

}  // namespace velmora
