/*
 * Promotes a school year from the command line. The plan is read and printed first, then tested
 * for a refusal; a dry run ends there, so it reports refusals with the same code 1 as a real run.
 * Otherwise the backup is made, and only if that succeeds is the promotion started.
 */
#include "promote_command.h"

#include <charconv>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>

#include "arguments.h"
#include "data/backup.h"
#include "data/connection_setting.h"
#include "data/promotion_text.h"
#include "data/school_year.h"
#include "error_line.h"
#include "help.h"
#include "statistics_note.h"

namespace velmora::admin {

using namespace velmora::data;

namespace {

constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2100;

// The whole text must be the number: "2025x" stops the parse before the end and gives nullopt, as
// do 1999 and 2101, which are out of range.
std::optional<int> yearOf(const std::string& text) {
  int year = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, year);
  if (error != std::errc() || stop != end || year < kFirstYear || year > kLastYear)
    return std::nullopt;
  return year;
}

void printPlan(const PromotionPlan& plan) {
  std::cout << "班号\t年级\t升级后\t学生人数\n";
  for (const auto& row : plan.classes)
    std::cout << row.classNo << '\t' << row.grade << '\t' << row.next << '\t' << row.students
              << '\n';
  std::cout << PromotionSummary(plan) << '\n';
}

int refuse(PromotionRefusal refusal, const PromotionPlan& plan, int year) {
  std::cerr << RefusalText(refusal, plan, year) << '\n';
  return 1;
}

// Turns an ordinary failure of a step into an error line, the note that nothing was promoted, and
// false. Handlers are tried in order, so the one for refusals stands first and lets them travel on
// to Promote.
template <typename Step>
bool ranOrReported(Step step) {
  try {
    step();
    return true;
  } catch (const PromotionRefused&) {
    throw;
  } catch (const std::exception& error) {
    std::cerr << ErrorLine(error) << '\n' << kNotPromoted << '\n';
    return false;
  }
}

}  // namespace

int Promote(const std::vector<std::string>& args) {
  Arguments arguments;
  if (!ParseArguments(args, {"promote", {"--year"}, {"--dry-run"}, 0}, arguments)) return 2;
  const std::string* yearText = arguments.value("--year");
  const std::optional<int> year = yearText ? yearOf(*yearText) : std::nullopt;
  if (!year) {
    std::cerr << "velmora-admin: --year 需要 " << kFirstYear << " 到 " << kLastYear
              << " 之间的年份\n";
    PrintCommandUsage(std::cerr, "promote");
    return 2;
  }
  const ConnectionValues values = LoadConnectionValues();
  SchoolYearStore store(values);
  const PromotionPlan plan = store.ReadPlan();
  printPlan(plan);
  if (auto refusal = RefusalOf(plan, store.IsYearPromoted(*year));
      refusal != PromotionRefusal::None)
    return refuse(refusal, plan, *year);
  if (arguments.has("--dry-run")) return 0;

  // Read once, so the name of the backup and the time stamp of the promotion agree.
  const std::time_t now = std::time(nullptr);
  std::filesystem::path backup;
  if (!ranOrReported([&] {
        backup = PromotionBackupPath(*year, now);
        BackUp(values, backup);
      }))
    return 1;
  // A refusal can still come from the store after the test above; it brings its own plan, which is
  // the one reported.
  try {
    PromotionPlan done;
    if (!ranOrReported([&] { done = store.Promote({*year, TimestampText(now)}); })) return 1;
    std::cout << PromotionDoneText(done, backup.string()) << '\n';
    // Stays outside ranOrReported: the promotion is done by now, so a failure here must not be
    // reported as "not promoted".
    PrintStatisticsNote(std::cout, store.RefreshPromotedStatistics());
  } catch (const PromotionRefused& refused) {
    return refuse(refused.refusal(), refused.plan(), *year);
  }
  return 0;
}

}  // namespace velmora::admin
