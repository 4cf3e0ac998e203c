#pragma once

#include <string>
#include <vector>

namespace velmora::admin {

// velmora-admin backup [FILE]: a checked copy of the database into FILE, or into a
// new file of the backups folder.
int Backup(const std::vector<std::string>& args);

// velmora-admin restore FILE: the embedded database replaced by a checked backup,
// after a backup of the current one.
int Restore(const std::vector<std::string>& args);

}  // namespace velmora::admin
