/*
 * Formats a moment's local calendar fields into a fixed 64-byte buffer.
 */
#include "local_time.h"

namespace velmora::data {

std::string LocalTimeText(std::time_t moment, const char* format) {
  std::tm local{};
  localtime_r(&moment, &local);
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  // strftime gives 0 when the text does not fit, so the result is then empty.
  return std::string(text, length);
}

std::string TimestampText(std::time_t moment) { return LocalTimeText(moment, "%Y-%m-%d %H:%M:%S"); }

std::string FileStampText(std::time_t moment) { return LocalTimeText(moment, "%Y%m%d-%H%M%S"); }

}  // namespace velmora::data
