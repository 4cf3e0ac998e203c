/*
 * Switches the process to GB18030 through two environment variables and setlocale, and puts all
 * three back on destruction or when the switch fails.
 */
#include "gb18030_locale.h"

#include <langinfo.h>
#include <stdlib.h>

#include <clocale>
#include <stdexcept>

namespace velmora::test {

namespace {

// Keeps unset apart from empty, so that restore() can unset again.
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

}  // namespace

// The name is copied into a string because a later setlocale may overwrite the buffer it returns.
Gb18030Locale::Gb18030Locale()
    : savedLocale_(std::setlocale(LC_ALL, nullptr)),
      savedLcAll_(variable("LC_ALL")),
      savedLocPath_(variable("LOCPATH")) {
  setenv("LOCPATH", VELMORA_TEST_LOCALE_DIR, 1);
  setenv("LC_ALL", "zh_CN.GB18030", 1);
  if (!std::setlocale(LC_ALL, "") || std::string(nl_langinfo(CODESET)) != "GB18030") {
    // Undone by hand: a constructor that throws gets no destructor call.
    restore("LC_ALL", savedLcAll_);
    restore("LOCPATH", savedLocPath_);
    std::setlocale(LC_ALL, savedLocale_.c_str());
    throw std::runtime_error("zh_CN.GB18030 not found in " VELMORA_TEST_LOCALE_DIR
                             ": run the tests through ctest, which generates it");
  }
}

Gb18030Locale::~Gb18030Locale() {
  restore("LC_ALL", savedLcAll_);
  restore("LOCPATH", savedLocPath_);
  std::setlocale(LC_ALL, savedLocale_.c_str());
}

}  // namespace velmora::test
