/*
 * Words database errors and other exceptions for the user and shows them in the warning box. A
 * message has up to three parts, each on its own line: what went wrong, a description of the cause
 * and the caller's consequence, with empty ones dropped. DbErrorText and FailureText only build
 * the string; ShowDbError and ShowFailure display it. OpenOrWarn and OpenAllOrWarn run queries,
 * report a DbError this way and return an empty result in its place.
 */
#include "db_error_box.h"

#include <QStringList>

#include "busy_cursor.h"
#include "data/module1.h"
#include "message_box.h"

namespace velmora {

namespace {

using Category = data::DbError::Category;
using Fact = data::DbError::Fact;

// The sentence that says what went wrong in the user's terms; the description
// that follows it says why. No default: a category added without its sentence
// does not compile.
QString categorySentence(Category category) {
  switch (category) {
    case Category::Connection:
      return QStringLiteral("无法连接数据库，请检查网络和连接设置。");
    case Category::ConnectionLost:
      return QStringLiteral("与数据库的连接已断开，尚未保存的修改没有写入数据库。");
    case Category::Transaction:
      return QStringLiteral("数据库正忙（其他用户正在修改），请稍后重试。");
    case Category::Constraint:
      return QStringLiteral("数据库拒绝了这项修改。");
    case Category::Conflict:
      return QStringLiteral("该记录已被其他用户修改或删除，操作未执行。");
    case Category::Refused:  // the fact's sentence says it all
      return {};
    // Neither has a sentence of its own: both leave the switch for the general one below, and the
    // description carries the detail.
    case Category::Usage:
    case Category::Other:
      break;
  }
  return QStringLiteral("数据库操作失败。");
}

// What the data layer found, worded; empty where the category's sentence says it
// all. Again no default, so that every fact has its words.
QString factSentence(Fact fact, const QString& detail) {
  switch (fact) {
    case Fact::None:
    // DbErrorText does not ask for None, since it uses the driver's text then. RowChanged yields
    // an empty description, which is dropped there, so the category's sentence stands without one.
    case Fact::RowChanged:
      return {};
    case Fact::ConnectionClosed:
      return QStringLiteral("上一次事务未能正常结束，连接因此已关闭。请关闭此窗口后重新打开。");
    case Fact::NoCurrentRow:
      return QStringLiteral("没有当前记录。");
    case Fact::RowDeleted:
      return QStringLiteral("当前记录已被删除。");
    case Fact::ForeignBookmark:
      return QStringLiteral("书签不属于此记录集。");
    case Fact::RecordSetClosed:
      return QStringLiteral("记录集已关闭。");
    case Fact::NoSuchColumn:
      return QStringLiteral("没有名为 %1 的列。").arg(detail);
    case Fact::ColumnOutOfRange:
      return QStringLiteral("没有第 %1 列。").arg(detail);
    case Fact::ReadOnly:
      return QStringLiteral("此记录集只供读取，不能修改。");
    case Fact::NotOneTable:
      return QStringLiteral("此记录集的列不只来自一个表，不能修改或加锁。");
    case Fact::NotPlainSelect:
      return QStringLiteral("此记录集不能修改：只有对一个表的简单 SELECT 才能修改其记录。");
    case Fact::UnsavedNewRow:
      return QStringLiteral("新记录尚未保存，不能删除。");
    case Fact::NewRowUnidentified:
      return QStringLiteral("新记录的行标识未能读出。");
    case Fact::NestedTransaction:
      return QStringLiteral("事务不能嵌套。");
    case Fact::TransactionEnded:
      return QStringLiteral("事务已结束。");
    case Fact::NoRight:
      return QStringLiteral("当前用户没有这项权限。");
    case Fact::LastAdministrator:
      return QStringLiteral("至少要保留一个管理员。");
    case Fact::LockUnsupported:
      return QStringLiteral("不支持在 %1 上加锁。").arg(detail);
  }
  return {};
}

}  // namespace

QString DbErrorText(const data::DbError& error, const QString& consequence) {
  // The driver's own text says why; for what the layer found, our words do.
  const QString description =
      error.fact() == Fact::None
          ? QString::fromUtf8(error.what()).trimmed()
          : factSentence(error.fact(), QString::fromStdString(error.detail()));
  QStringList lines{categorySentence(error.category()), description, consequence};
  // An empty entry would show as a blank line. A Refused error with the fact NoRight and an empty
  // consequence ends as the single line "当前用户没有这项权限。".
  lines.removeAll(QString());
  return lines.join(QLatin1Char('\n'));
}

void ShowDbError(QWidget* parent, const data::DbError& error, const QString& consequence) {
  WarningBox(parent, DbErrorText(error, consequence));
}

QString FailureText(const std::exception& failure, const QString& consequence) {
  // The pointer form of dynamic_cast gives null for another exception type instead of throwing, so
  // such a failure goes on to the internal-error wording below.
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
    // Declared inside the try block so that unwinding restores the cursor before the catch block
    // opens its warning box.
    const BusyCursor busy(parent);
    return data::Query(statement, params, access);
  } catch (const data::DbError& error) {
    ShowDbError(parent, error);
    // Null tells the caller that the query failed and the user has already seen why. Exceptions
    // other than DbError are not caught here and reach the caller.
    return nullptr;
  }
}

std::vector<std::unique_ptr<data::RecordSet>> OpenAllOrWarn(
    QWidget* parent, const std::vector<data::QueryStatement>& statements) {
  try {
    return data::QueryAll(statements);
  } catch (const data::DbError& error) {
    ShowDbError(parent, error);
    // A failure gives an empty vector however many statements were passed, so a caller must test
    // for that before indexing the results.
    return {};
  }
}

}  // namespace velmora
