#pragma once

#include <QString>

namespace velmora {

// The name of the logged-in user without leading or trailing blanks. Empty when the
// program starts; each press of the login dialog's 确定 empties it first, and only a
// successful login sets it.
QString& CurrentUserName();

}  // namespace velmora
