#include "text.h"

#include <QRegularExpression>

#include "data/module1.h"

namespace velmora {

QString TrimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == QLatin1Char(' ')) ++first;
  while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
  return text.mid(first, last - first);
}

bool IsFilled(const QString& text) { return data::IsFilled(text.toStdString()); }

bool IsNumeric(const QString& text) {
  // Anchored to the whole text: "$" alone would also let "12\n" pass.
  static const QRegularExpression number(QRegularExpression::anchoredPattern(
      QStringLiteral("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?")));
  return number.match(text).hasMatch();
}

}  // namespace velmora
