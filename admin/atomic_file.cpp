/*
 * Reports system failures as exceptions carrying the errno text. The writer keeps its first error
 * through write, sync, close and rename, and cleans up at one exit.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace velmora::admin {

namespace {

std::runtime_error writeError(const std::filesystem::path& path, int error) {
  return std::runtime_error("无法写入 " + path.string() + "：" + std::strerror(error));
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
  // The same folder means the same file system, which rename needs.
  std::string temporary = path.string() + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) throw writeError(path, errno);
  int error = 0;
  // A short write resumes at `done`: 4 of 10 bytes leaves 6. EINTR changes nothing, so the loop
  // retries.
  for (std::size_t done = 0; done < text.size() && error == 0;) {
    ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written > 0)
      done += static_cast<std::size_t>(written);
    else if (written == 0 || errno != EINTR)
      error = written == 0 ? ENOSPC : errno;
  }
  // Synced before the rename, lest a crash leave the new name without its data.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    throw writeError(path, error);
  }
}

bool CreateEmptyFile(const std::filesystem::path& path) {
  // O_EXCL tests and creates in one step; a dangling link also counts as existing.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  if (errno == EEXIST) return false;
  throw std::runtime_error("无法创建文件 " + path.string() + "：" + std::strerror(errno));
}

}  // namespace velmora::admin
