#include "error_line.h"

#include "data/db_error.h"
#include "data/text.h"

namespace velmora::admin {

namespace {

using Fact = data::DbError::Fact;

// No default: a new fact needs a decision here.
std::string factLine(const data::DbError& error) {
  switch (error.fact()) {
    case Fact::None:
      return error.what();
    case Fact::RowChanged:
      return "该行在读出之后已被其他用户修改或删除，没有写入";
    case Fact::ConnectionClosed:
      return "事务未能正常结束，连接已关闭；请重新运行该命令";
    case Fact::NoRight:
      return "当前用户没有这项权限。";
    case Fact::LastAdministrator:
      return "至少要保留一个管理员。";
    // Misuses of the record set: a fault of the tool itself, described for its log.
    case Fact::NoCurrentRow:
    case Fact::RowDeleted:
    case Fact::ForeignBookmark:
    case Fact::RecordSetClosed:
    case Fact::NoSuchColumn:
    case Fact::ColumnOutOfRange:
    case Fact::ReadOnly:
    case Fact::NotOneTable:
    case Fact::NotPlainSelect:
    case Fact::UnsavedNewRow:
    case Fact::NewRowUnidentified:
    case Fact::NestedTransaction:
    case Fact::TransactionEnded:
    case Fact::LockUnsupported:
      break;
  }
  return std::string("内部错误：") + error.what();
}

}  // namespace

std::string ErrorLine(const std::exception& failure) {
  const auto* error = dynamic_cast<const data::DbError*>(&failure);
  return data::OnOneLine(error ? factLine(*error) : failure.what());
}

}  // namespace velmora::admin
