/*
 * Converts each QString to UTF-8, lets the functions in data/ decide, and converts the text that
 * comes back, so a change of rule belongs in data/ and not here.
 */
#include "text.h"

#include "data/date_text.h"
#include "data/number_text.h"

namespace velmora {

QString TrimBlanks(const QString& text) {
  const std::string utf8 = text.toStdString();
  return QString::fromStdString(std::string(data::TrimBlanks(utf8)));
}

bool IsFilled(const QString& text) { return data::IsFilled(text.toStdString()); }

bool IsNumeric(const QString& text) { return data::IsNumeric(text.toStdString()); }

std::optional<QString> NormalDate(const QString& text) {
  const auto date = data::NormalDate(text.toStdString());
  if (!date) return std::nullopt;
  return QString::fromStdString(*date);
}

}  // namespace velmora
