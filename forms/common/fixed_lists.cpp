#include "fixed_lists.h"

namespace velmora {

QStringList Grades() {
  return {QStringLiteral("初中一年级"), QStringLiteral("初中二年级"), QStringLiteral("初中三年级"),
          QStringLiteral("高中一年级"), QStringLiteral("高中二年级"), QStringLiteral("高中三年级")};
}

QStringList Sexes() { return {QStringLiteral("男"), QStringLiteral("女")}; }

}  // namespace velmora
