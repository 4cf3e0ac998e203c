#pragma once

// The sentences of the promotion, the same in the form and in velmora-admin
// promote.

#include <string>

#include "school_year.h"

namespace velmora::data {

// "共 N 个班级：M 个升入下一年级，K 个毕业（S 名学生）。", followed by
// "另有 N 名学生的班号不在班级表中，未处理。" when there are such students.
std::string PromotionSummary(const PromotionPlan& plan);

// The warning of a refusal; empty for PromotionRefusal::None.
std::string RefusalText(PromotionRefusal refusal, const PromotionPlan& plan, int year);

// The question before a promotion.
std::string PromotionQuestion(const PromotionPlan& plan);

// The report of a promotion carried out.
std::string PromotionDoneText(const PromotionPlan& plan, const std::string& backup);

// What follows the reason of a failed backup or transaction.
inline constexpr const char* kNotPromoted = "没有升级。";

}  // namespace velmora::data
