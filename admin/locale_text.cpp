#include "locale_text.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <streambuf>

namespace velmora::admin {

namespace {

// The locale's character set when it needs converting; empty otherwise.
std::string& localCharacterSet() {
  static std::string name;
  return name;
}

class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : handle_(iconv_open(to.c_str(), from.c_str())) {
    if (handle_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error("不支持的字符集：" + from + " → " + to);
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much of `in` as forms whole characters; `in` keeps the rest (an
  // incomplete sequence at its end). False at bytes that are no character.
  bool Convert(std::string_view& in, std::string& out) {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* from = const_cast<char*>(in.data());
    std::size_t left = in.size();
    while (left > 0) {
      char block[4096];
      char* to = block;
      std::size_t room = sizeof block;
      const std::size_t done = iconv(handle_, &from, &left, &to, &room);
      out.append(block, static_cast<std::size_t>(to - block));
      if (done != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      in = std::string_view(from, left);
      return errno == EINVAL;
    }
    in = {};
    return true;
  }

 private:
  iconv_t handle_;
};

// Writes UTF-8 to a file descriptor in the locale's character set. Bytes that are
// not UTF-8 (a file name the file system holds in the locale's bytes) go as they are.
class LocaleOutput : public std::streambuf {
 public:
  LocaleOutput(int fd, const std::string& characterSet)
      : fd_(fd), toLocal_(characterSet + "//TRANSLIT", "UTF-8") {}
  ~LocaleOutput() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? 0 : c;
    pending_ += traits_type::to_char_type(c);
    if (pending_.size() >= 4096 || c == '\n') sync();
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    sync();
    return count;
  }
  int sync() override {
    std::string out;
    std::string_view in = pending_;
    while (!in.empty()) {
      if (toLocal_.Convert(in, out)) break;
      out += in.front();  // not UTF-8: as it is
      in.remove_prefix(1);
    }
    pending_ = std::string(in);  // an incomplete sequence waits for its rest
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t written = ::write(fd_, out.data() + done, out.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return -1;
      done += static_cast<std::size_t>(written);
    }
    return 0;
  }

 private:
  int fd_;
  Converter toLocal_;
  std::string pending_;
};

}  // namespace

LocaleCharacterSet::LocaleCharacterSet() {
  // Read apart from the process's locale: the rest of the tool, the drivers
  // included, runs under the C locale as before.
  std::string name;
  if (locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
    name = nl_langinfo_l(CODESET, environment);
    freelocale(environment);
  }
  if (name.empty() || name == "UTF-8" || name == "ANSI_X3.4-1968") return;
  out_ = std::make_unique<LocaleOutput>(STDOUT_FILENO, name);
  err_ = std::make_unique<LocaleOutput>(STDERR_FILENO, name);
  std::cout.flush();
  std::cerr.flush();
  savedOut_ = std::cout.rdbuf(out_.get());
  savedErr_ = std::cerr.rdbuf(err_.get());
  localCharacterSet() = name;
}

LocaleCharacterSet::~LocaleCharacterSet() {
  if (!out_) return;
  std::cout.flush();
  std::cerr.flush();
  std::cout.rdbuf(savedOut_);
  std::cerr.rdbuf(savedErr_);
  localCharacterSet().clear();
}

std::string FromLocale(std::string_view text) {
  const std::string& name = localCharacterSet();
  if (name.empty()) return std::string(text);
  Converter toUtf8("UTF-8", name);
  std::string out;
  std::string_view in = text;
  if (!toUtf8.Convert(in, out) || !in.empty())
    throw std::runtime_error("输入的文字不是 " + name + " 字符集的文本");
  return out;
}

}  // namespace velmora::admin
