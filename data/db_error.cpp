#include "db_error.h"

namespace velmora::data {

DbError::Category DbError::categoryOf(const std::string& sqlState) {
  std::string_view cls = std::string_view(sqlState).substr(0, 2);
  if (cls == "08" || sqlState == "28000" || sqlState == "IM002" || sqlState == "IM003")
    return Category::Connection;
  if (cls == "23") return Category::Constraint;
  if (cls == "40" || cls == "25" || sqlState == "55P03") return Category::Transaction;
  return Category::Other;
}

}  // namespace velmora::data
