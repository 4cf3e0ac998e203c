#include "db_error_box.h"

#include <QStringList>

#include "busy_cursor.h"
#include "data/module1.h"
#include "message_box.h"

namespace velmora {

namespace {

using Category = data::DbError::Category;

struct CategoryText {
  Category category;
  const char16_t* sentence;
};

// The sentence that says what went wrong in the user's terms; the description
// that follows it says why, in the database's words.
constexpr CategoryText kCategoryTexts[] = {
    {Category::Connection, u"无法连接数据库，请检查网络和连接设置。"},
    {Category::Transaction, u"数据库正忙（其他用户正在修改），请稍后重试。"},
    {Category::Constraint, u"数据库拒绝了这项修改。"},
    // The description is our own whole sentence already.
    {Category::Conflict, nullptr},
    {Category::Usage, u"数据库操作失败。"},
    {Category::Other, u"数据库操作失败。"},
};

}  // namespace

QString DbErrorText(const data::DbError& error, const QString& consequence) {
  QStringList lines;
  for (const CategoryText& entry : kCategoryTexts) {
    if (entry.category != error.category()) continue;
    if (entry.sentence) lines << QString::fromUtf16(entry.sentence);
    break;
  }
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
    const BusyCursor busy(parent);
    return data::Query(statement, params, access);
  } catch (const data::DbError& error) {
    ShowDbError(parent, error);
    return nullptr;
  }
}

}  // namespace velmora
