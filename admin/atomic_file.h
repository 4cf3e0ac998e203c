#pragma once

#include <filesystem>
#include <string_view>

namespace velmora::admin {

// Writes `text` to a new file beside `path` (mode 600) and renames it into place,
// so that `path` holds either its old content or all of `text`, never a part (a
// full disk, a crash). Throws std::runtime_error, leaving no new file behind.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

// Creates `path` as an empty file (mode 600) unless it exists; true when it was
// created. Throws std::runtime_error when it can be neither found nor made.
bool CreateEmptyFile(const std::filesystem::path& path);

}  // namespace velmora::admin
