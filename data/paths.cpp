#include "paths.h"

#include <cstdlib>

namespace velmora::data {

namespace {

std::filesystem::path baseFolder(const char* variable, const char* fallback) {
  if (const char* value = std::getenv(variable); value && *value == '/')
    return std::filesystem::path(value);
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / fallback;
}

}  // namespace

std::filesystem::path ConfigFolder() {
  return baseFolder("XDG_CONFIG_HOME", ".config") / "Velmora";
}

std::filesystem::path DataFolder() {
  return baseFolder("XDG_DATA_HOME", ".local/share") / "Velmora";
}

}  // namespace velmora::data
