#pragma once

#include "forms/common/query_form.h"

namespace velmora {

// Lists the graduates that match the ticked criteria: the graduating year (a
// stored one, newest first, or as typed), the class number as typed and a name
// that contains the text as typed; with none ticked, every graduate. Ordered by
// year, newest first, then class and student number.
class frmInquireGraduates : public QueryForm {
  Q_OBJECT

 public:
  explicit frmInquireGraduates(QWidget* parent = nullptr);
};

}  // namespace velmora
