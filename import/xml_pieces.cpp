/*
 * Finds tags in raw XML text by plain string search, so that a document can be cut without being
 * parsed. The forward and backward searches look for the bare name and leave it to one shared
 * check to decide whether a hit is really a tag. No state is kept between calls, so a caller with
 * a growing buffer simply searches again.
 */
#include "xml_pieces.h"

#include <cctype>

namespace velmora::import {

namespace {

bool nameChar(char c) {
  // The cast matters: std::isalnum is undefined for negative values, which UTF-8 bytes can be in a
  // signed char.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// Whether `name` at `at` in `text` is a tag's whole name right after `opener` ("<" or
// "</"), with or without a prefix; returns where the tag begins, or npos.
std::size_t tagBegin(std::string_view text, std::size_t at, std::string_view name,
                     std::string_view opener) {
  const std::size_t end = at + name.size();
  // A name that ends the text is refused, since the next byte could still turn "row" into
  // "rowBreaks".
  if (end >= text.size() || nameChar(text[end]) || text[end] == ':') return std::string_view::npos;
  std::size_t begin = at;
  // In "<x:row r" the name is found at 3, begin steps back over the prefix to 1, and 0 is
  // returned.
  if (begin > 0 && text[begin - 1] == ':') {
    for (--begin; begin > 0 && nameChar(text[begin - 1]);) --begin;
  }
  if (begin < opener.size() || text.substr(begin - opener.size(), opener.size()) != opener)
    return std::string_view::npos;
  return begin - opener.size();
}

std::size_t tagAt(std::string_view text, std::string_view name, std::string_view opener,
                  std::size_t from) {
  for (std::size_t found = text.find(name, from); found != std::string_view::npos;
       found = text.find(name, found + 1))
    if (const std::size_t begin = tagBegin(text, found, name, opener);
        begin != std::string_view::npos && begin >= from)
      return begin;
  return std::string_view::npos;
}

}  // namespace

std::size_t StartTagAt(std::string_view text, std::string_view name, std::size_t from) {
  return tagAt(text, name, "<", from);
}

std::size_t EndTagAt(std::string_view text, std::string_view name, std::size_t from) {
  return tagAt(text, name, "</", from);
}

std::size_t LastStartTag(std::string_view text, std::string_view name) {
  // Stops at 0, because found - 1 would wrap to npos and restart the search from the end.
  for (std::size_t found = text.rfind(name); found != std::string_view::npos && found > 0;
       found = text.rfind(name, found - 1))
    if (const std::size_t begin = tagBegin(text, found, name, "<");
        begin != std::string_view::npos && begin > 0)
      return begin;
  return std::string_view::npos;
}

bool PiecesReadAlone(std::string_view head) {
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return false;
  if (head.find("<!DOCTYPE") != std::string_view::npos) return false;
  const std::size_t declared = head.find("encoding=");
  // The value starts 10 past the match: nine characters of "encoding=" and a quote. With nothing
  // declared, XML defaults to UTF-8.
  if (declared == std::string_view::npos || declared + 10 > head.size()) return true;
  std::string encoding;
  for (std::size_t at = declared + 10; at < head.size() && nameChar(head[at]); ++at)
    encoding += static_cast<char>(std::tolower(static_cast<unsigned char>(head[at])));
  return encoding == "utf-8" || encoding == "utf8";
}

// hardware_concurrency may return 0; the lower bound of 1 keeps OrderedPieces::Add from waiting
// forever for a free place.
std::size_t PieceThreads() {
  // A few: the import's own thread checks and writes meanwhile, and the machine is
  // the office's.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

}  // namespace velmora::import
