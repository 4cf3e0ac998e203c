#pragma once

#include <exception>
#include <string>

namespace velmora::admin {

// The tool's stderr line for a failure, without its "velmora-admin: " prefix and on
// one line: what the data layer found, in the tool's words, or the description the
// error carries (a driver's text, a check of the tool's own).
std::string ErrorLine(const std::exception& failure);

// What the failure itself says: the description it carries, and for a row a bulk
// write could not store, which row ("第 N 行未能写入：" and the database's text).
std::string Description(const std::exception& failure);

}  // namespace velmora::admin
