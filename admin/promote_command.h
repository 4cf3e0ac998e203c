#pragma once

#include <string>
#include <vector>

namespace velmora::admin {

// velmora-admin promote --year Y [--dry-run]: the school year's promotion from the
// terminal, with the form's refusals, backup and transaction; the command line is
// its confirmation.
int Promote(const std::vector<std::string>& args);

}  // namespace velmora::admin
