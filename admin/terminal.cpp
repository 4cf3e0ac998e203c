/*
 * Reads a line from standard input and returns it as UTF-8, hiding what is typed when a secret is
 * asked for on a terminal.
 */
#include "terminal.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <stdexcept>

#include "locale_text.h"

namespace velmora::admin {

namespace {

// Restores the terminal's echo on every way out.
class EchoOff {
 public:
  EchoOff() {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input typed before the prompt; if the call fails, the destructor
    // leaves the terminal alone.
    active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) {
      tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
      // The Enter key was not echoed either, so the cursor is still on the prompt's line.
      std::cerr << '\n';
    }
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

}  // namespace

bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

std::string ReadLine(const std::string& prompt, bool secret) {
  std::string line;
  bool terminal = InputIsTerminal();
  if (terminal) std::cerr << prompt << std::flush;
  bool ok;
  if (terminal && secret) {
    EchoOff quiet;
    ok = static_cast<bool>(std::getline(std::cin, line));
  } else {
    ok = static_cast<bool>(std::getline(std::cin, line));
  }
  if (!ok) throw std::runtime_error("输入已结束");
  // Drops the carriage return that piped CRLF text leaves after getline.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return FromLocale(line);
}

}  // namespace velmora::admin
