#include "text.h"

#include <QRegularExpression>

#include "data/text.h"

namespace velmora {

QString TrimBlanks(const QString& text) {
  const std::string utf8 = text.toStdString();
  return QString::fromStdString(std::string(data::TrimBlanks(utf8)));
}

bool IsFilled(const QString& text) { return data::IsFilled(text.toStdString()); }

bool IsNumeric(const QString& text) {
  // Anchored to the whole text: "$" alone would also let "12\n" pass.
  static const QRegularExpression number(QRegularExpression::anchoredPattern(
      QStringLiteral("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?")));
  return number.match(text).hasMatch();
}

}  // namespace velmora
