#pragma once

#include <filesystem>

namespace velmora::data {

// The per-user folders, after the XDG base directories: $XDG_CONFIG_HOME and
// $XDG_DATA_HOME when set to an absolute path, else ~/.config and ~/.local/share;
// each with the subfolder Velmora. Nothing is created. Throws DbError when HOME is
// needed but unset or not absolute: a folder taken relative to the current one
// would not be where the drivers look.
std::filesystem::path ConfigFolder();
std::filesystem::path DataFolder();

}  // namespace velmora::data
