#pragma once

#include "forms/common/query_form.h"

namespace velmora {

// Lists the students that match the ticked criteria, student number (trimmed,
// numeric), name and class number (both as typed), ordered by student number,
// with every column but the remarks and the two dates as yyyy-mm-dd.
class frmInquiresinfo : public QueryForm {
  Q_OBJECT

 public:
  explicit frmInquiresinfo(QWidget* parent = nullptr);
};

}  // namespace velmora
