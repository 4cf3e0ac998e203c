#pragma once

#include "forms/common/query_form.h"

namespace velmora {

// Lists the exam results that match the ticked criteria, student number (trimmed,
// numeric), student name and course (both as typed), ordered by student number,
// with every column of result_Info.
class frmInquireresult : public QueryForm {
  Q_OBJECT

 public:
  explicit frmInquireresult(QWidget* parent = nullptr);
};

}  // namespace velmora
