#include "db_error_box.h"

#include <QStringList>

#include "data/module1.h"
#include "message_box.h"

namespace velmora {

namespace {

using Category = data::DbError::Category;

// The sentence that says what went wrong in the user's terms; the description
// that follows it says why, in the database's words. No default: a category
// added without its sentence does not compile.
const char16_t* categorySentence(Category category) {
  switch (category) {
    case Category::Connection:
      return u"无法连接数据库，请检查网络和连接设置。";
    case Category::ConnectionLost:
      return u"与数据库的连接已断开，尚未保存的修改没有写入数据库。";
    case Category::Transaction:
      return u"数据库正忙（其他用户正在修改），请稍后重试。";
    case Category::Constraint:
      return u"数据库拒绝了这项修改。";
    case Category::Conflict:
      // The description is our own whole sentence already.
      return nullptr;
    case Category::Usage:
    case Category::Other:
      return u"数据库操作失败。";
  }
  return u"数据库操作失败。";
}

}  // namespace

QString DbErrorText(const data::DbError& error, const QString& consequence) {
  QStringList lines;
  if (const char16_t* sentence = categorySentence(error.category()))
    lines << QString::fromUtf16(sentence);
  lines << QString::fromUtf8(error.what()).trimmed();
  if (!consequence.isEmpty()) lines << consequence;
  lines.removeAll(QString());
  return lines.join(QLatin1Char('\n'));
}

void ShowDbError(QWidget* parent, const data::DbError& error, const QString& consequence) {
  WarningBox(parent, DbErrorText(error, consequence));
}

QString FailureText(const std::exception& failure, const QString& consequence) {
  if (const auto* error = dynamic_cast<const data::DbError*>(&failure))
    return DbErrorText(*error, consequence);
  QStringList lines{QStringLiteral("程序内部出错，这项操作没有完成。"),
                    QString::fromUtf8(failure.what()).trimmed(), consequence};
  lines.removeAll(QString());
  return lines.join(QLatin1Char('\n'));
}

void ShowFailure(QWidget* parent, const std::exception& failure, const QString& consequence) {
  WarningBox(parent, FailureText(failure, consequence));
}

std::unique_ptr<data::RecordSet> OpenOrWarn(QWidget* parent, const std::string& statement,
                                            const std::vector<std::string>& params,
                                            data::Access access) {
  try {
    return data::Query(statement, params, access);
  } catch (const data::DbError& error) {
    ShowDbError(parent, error);
    return nullptr;
  }
}

}  // namespace velmora
