#pragma once

#include <optional>
#include <string>

namespace velmora::test {

// While it lives, the process runs as on a desktop set to zh_CN.GB18030: the
// environment names the locale (drivers read it from there) and it is applied with
// setlocale(LC_ALL, ""), as Qt does at start-up. The locale is the one the test run
// generates with localedef (tests/CMakeLists.txt); without it the constructor
// throws rather than let a test pass under another locale.
class Gb18030Locale {
 public:
  Gb18030Locale();
  ~Gb18030Locale();
  Gb18030Locale(const Gb18030Locale&) = delete;
  Gb18030Locale& operator=(const Gb18030Locale&) = delete;

 private:
  std::string savedLocale_;
  std::optional<std::string> savedLcAll_;
  std::optional<std::string> savedLocPath_;
};

}  // namespace velmora::test
