#pragma once

// The tool speaks the terminal's character set (zh_CN.GB18030 on many Chinese
// desktops) while the database and the CSV files hold UTF-8: arguments and
// standard input are converted to UTF-8, standard output and error back. Under a
// UTF-8 or plain C locale nothing is converted. File names stay as the file system
// holds them, in the locale's bytes, and are shown as they are.

#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace velmora::admin {

// While it lives, and unless the environment's locale is UTF-8 or ASCII, what
// std::cout and std::cerr are given is written in the locale's character set, and
// FromLocale converts. One, first thing in main.
class LocaleCharacterSet {
 public:
  LocaleCharacterSet();
  ~LocaleCharacterSet();
  LocaleCharacterSet(const LocaleCharacterSet&) = delete;
  LocaleCharacterSet& operator=(const LocaleCharacterSet&) = delete;

 private:
  std::unique_ptr<std::streambuf> out_;
  std::unique_ptr<std::streambuf> err_;
  std::streambuf* savedOut_ = nullptr;
  std::streambuf* savedErr_ = nullptr;
};

// `text` in the locale's character set as UTF-8 (unchanged without a
// LocaleCharacterSet or under a UTF-8 locale). Throws std::runtime_error for
// bytes that are not text of that character set.
std::string FromLocale(std::string_view text);

}  // namespace velmora::admin
