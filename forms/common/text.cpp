#include "text.h"

#include "data/date_text.h"
#include "data/module1.h"
#include "data/number_text.h"

namespace velmora {

QString TrimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == QLatin1Char(' ')) ++first;
  while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
  return text.mid(first, last - first);
}

bool IsFilled(const QString& text) { return data::IsFilled(text.toStdString()); }

bool IsNumeric(const QString& text) { return data::IsNumeric(text.toStdString()); }

std::optional<QString> NormalDate(const QString& text) {
  const auto date = data::NormalDate(text.toStdString());
  if (!date) return std::nullopt;
  return QString::fromStdString(*date);
}

QString ShowDate(const QString& stored) { return NormalDate(stored).value_or(stored); }

}  // namespace velmora
