/*
 * Builds the choice lists afresh on each call, so a caller may change the list it gets; the order
 * written here is the order returned.
 */
#include "fixed_lists.h"

namespace velmora {

QStringList Grades() {
  return {QStringLiteral("初中一年级"), QStringLiteral("初中二年级"), QStringLiteral("初中三年级"),
          QStringLiteral("高中一年级"), QStringLiteral("高中二年级"), QStringLiteral("高中三年级")};
}

QStringList ExamNumbers() {
  return {QStringLiteral("2000期中"), QStringLiteral("2000期末"), QStringLiteral("2001期中"),
          QStringLiteral("2001期末")};
}

QStringList Sexes() { return {QStringLiteral("男"), QStringLiteral("女")}; }
QStringList CourseTypes() { return {QStringLiteral("必修"), QStringLiteral("考查")}; }

}  // namespace velmora
