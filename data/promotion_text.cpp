/*
 * Builds the Chinese sentences shown before, after and instead of a promotion from the counts in a
 * plan. The functions change nothing and keep no state, so callers may use them in any order.
 */
#include "promotion_text.h"

#include "text.h"

namespace velmora::data {

namespace {

std::string count(std::size_t n) { return std::to_string(n); }

}  // namespace

std::string PromotionSummary(const PromotionPlan& plan) {
  std::string summary = "共 " + count(plan.classes.size()) + " 个班级：" + count(plan.promoted) +
                        " 个升入下一年级，" + count(plan.graduating) + " 个毕业（" +
                        count(plan.graduates) + " 名学生）。";
  // The sentence on unmatched students is left out at zero, so its presence alone tells that some
  // were not handled.
  if (plan.unmatched > 0)
    summary += "另有 " + count(plan.unmatched) + " 名学生的班号不在班级表中，未处理。";
  return summary;
}

std::string RefusalText(PromotionRefusal refusal, const PromotionPlan& plan, int year) {
  switch (refusal) {
    case PromotionRefusal::None:
      return {};
    case PromotionRefusal::NoClass:
      return "没有班级。";
    case PromotionRefusal::UnknownGrade: {
      // The plan may give no such class; number and grade are then empty and the sentence is still
      // built, without reading through a null pointer.
      const ClassPromotion* odd = plan.unknownGrade();
      const std::string number = odd ? std::string(TrimBlanks(odd->classNo)) : std::string();
      const std::string grade = odd ? std::string(TrimBlanks(odd->grade)) : std::string();
      return "班号 " + number + " 的年级“" + grade +
             "”不是六个年级之一，请先在“修改班级信息”中改正。";
    }
    case PromotionRefusal::YearPromoted:
      return std::to_string(year) + " 年已经升级过了。";
  }
  // Reached only by a value outside the enumerators, which gives no text, like None.
  return {};
}

std::string PromotionQuestion(const PromotionPlan& plan) {
  return "将有 " + count(plan.promoted) + " 个班级升入下一年级，" + count(plan.graduating) +
         " 个班级的 " + count(plan.graduates) + " 名学生毕业。升级前先备份数据库。确定升级吗？";
}

std::string PromotionDoneText(const PromotionPlan& plan, const std::string& backup) {
  return "学年升级完成：" + count(plan.promoted) + " 个班级升入下一年级，" + count(plan.graduates) +
         " 名学生毕业。备份文件：" + backup;
}

}  // namespace velmora::data
