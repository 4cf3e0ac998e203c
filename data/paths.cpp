/*
 * Works out the per-user configuration and data folders from the XDG variables or HOME, without
 * creating them.
 */
#include "paths.h"

#include <cstdlib>
#include <string>

#include "db_error.h"

namespace velmora::data {

namespace {

std::filesystem::path baseFolder(const char* variable, const char* fallback) {
  // A relative or empty value is passed over for HOME: with HOME=/home/u, XDG_CONFIG_HOME=cfg
  // gives /home/u/.config/Velmora, while /srv/cfg gives /srv/cfg/Velmora.
  if (const char* value = std::getenv(variable); value && *value == '/')
    return std::filesystem::path(value);
  const char* home = std::getenv("HOME");
  if (!home || !*home)
    throw DbError(DbError::Category::Connection, "HY000", 0,
                  std::string("HOME 未设置，无法确定 Velmora 的文件夹（或将 ") + variable +
                      " 设为绝对路径）");
  if (*home != '/')
    throw DbError(DbError::Category::Connection, "HY000", 0,
                  std::string("HOME 不是绝对路径：") + home);
  return std::filesystem::path(home) / fallback;
}

}  // namespace

std::filesystem::path ConfigFolder() {
  return baseFolder("XDG_CONFIG_HOME", ".config") / "Velmora";
}

std::filesystem::path DataFolder() {
  return baseFolder("XDG_DATA_HOME", ".local/share") / "Velmora";
}

}  // namespace velmora::data
