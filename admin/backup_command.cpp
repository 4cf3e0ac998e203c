/*
 * Checks the words given to backup and restore, makes a given file name absolute and hands it to
 * the data layer with the configured connection values. Wrong usage returns 2 before those values
 * are loaded; the success text and 0 come only after the data layer's call has returned without
 * throwing.
 */
#include "backup_command.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "data/backup.h"
#include "help.h"
#include "locale_text.h"

namespace velmora::admin {

namespace fs = std::filesystem;
using namespace velmora::data;

namespace {

std::string figuresText(const BackupFigures& figures) {
  return "（" + std::to_string(figures.students()) + " 个学生，" +
         std::to_string(figures.results()) + " 个成绩）";
}

void showProgress(const std::string& table, std::size_t done, std::size_t total) {
  if (total < 10000) return;  // over before anyone could read it
  std::cerr << "\r  " << table << "  " << done << " / " << total << " 行" << std::flush;
  // The report with done equal to total erases the progress line, so that later output starts in
  // an empty row.
  if (done == total) std::cerr << "\r\033[K" << std::flush;
}

}  // namespace

int Backup(const std::vector<std::string>& args) {
  // A leading dash is refused so that a mistyped option does not become a file name; ./-x still
  // names such a file.
  if (args.size() > 1 || (args.size() == 1 && args[0].starts_with("-"))) {
    PrintCommandUsage(std::cerr, "backup");
    return 2;
  }
  const fs::path target =
      args.empty() ? NewBackupPath("backup") : fs::absolute(FromLocale(args[0])).lexically_normal();
  // Without a terminal on stderr the callback stays empty, which keeps carriage returns and escape
  // codes out of a redirected log.
  const BackupFigures figures =
      BackUp(LoadConnectionValues(), target,
             isatty(STDERR_FILENO) ? BackupProgress(showProgress) : BackupProgress());
  std::cout << "备份完成：" << target.string() << figuresText(figures) << '\n';
  return 0;
}

int Restore(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].starts_with("-")) {
    PrintCommandUsage(std::cerr, "restore");
    return 2;
  }
  const RestoredDatabase restored =
      RestoreDatabase(LoadConnectionValues(), fs::absolute(FromLocale(args[0])));
  std::cout << "原来的数据库已备份到 " << restored.previousCopy.string() << '\n'
            << "恢复完成：" << restored.database.string() << " 现在是 " << args[0] << " 的内容"
            << figuresText(restored.figures) << '\n';
  return 0;
}

}  // namespace velmora::admin
