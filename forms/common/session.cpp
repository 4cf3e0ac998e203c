/*
 * Holds one string shared by the whole program, created empty at the first call; callers read and
 * change it through the returned reference.
 */
#include "session.h"

namespace velmora {

QString& CurrentUserName() {
  static QString name;
  return name;
}

}  // namespace velmora
