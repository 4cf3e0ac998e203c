#pragma once

// Moments written as text in local time: the change log's and the school year's
// yyyy-mm-dd hh:mm:ss, and the stamps in the names of backup files.

#include <ctime>
#include <string>

namespace velmora::data {

// `moment` in local time through strftime's `format`; a text of at most 63 bytes.
std::string LocalTimeText(std::time_t moment, const char* format);

// "yyyy-mm-dd hh:mm:ss" of a moment, as stored in the tables.
std::string TimestampText(std::time_t moment);
// "yyyymmdd-hhmmss" of a moment, for a file's name.
std::string FileStampText(std::time_t moment);

}  // namespace velmora::data
