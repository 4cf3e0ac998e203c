#pragma once

#include <string>
#include <vector>

namespace velmora::admin {

// velmora-admin import DIR [--dry-run]
int Import(const std::vector<std::string>& args);

}  // namespace velmora::admin
