#pragma once

#include <string>
#include <vector>

namespace velmora::admin {

// velmora-admin copy --to DSN [--from DSN] [--to-user USER] [--from-user USER]
int Copy(const std::vector<std::string>& args);

}  // namespace velmora::admin
