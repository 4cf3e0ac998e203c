#pragma once

// A checked copy of the whole database in a new SQLite file, made before a change
// that cannot be undone by hand.

#include <filesystem>

#include "connection_setting.h"

namespace velmora::data {

// Writes a copy of every table of the database that `values` reach into `target`,
// a SQLite file readable by its owner only, in a folder of the owner's only. The
// copy is written beside `target` under another name, opened and checked (every
// table present with its columns in order, the file undamaged) and only then
// renamed to `target`. Throws DbError or std::runtime_error; nothing is left then.
void BackUpDatabase(const ConnectionValues& values, const std::filesystem::path& target);

}  // namespace velmora::data
