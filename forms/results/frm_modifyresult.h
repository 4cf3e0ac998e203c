#pragma once

#include "forms/common/record_browser.h"

namespace velmora {

class ResultFields;

// Pages through the exam results, changes the result on show where it stands and
// deletes it. Edit mode enables "更新数据" and "取消修改记录" and disables them
// again when it ends; the frames, "修改记录" and "删除记录" stay enabled. Each
// "修改记录" appends the exam numbers and every class number to their lists;
// picking a class appends its students and its grade's courses. Only a successful
// Update empties the four lists. After an Update or a confirmed Delete the table
// is read again and its last record shown.
class frmModifyresult : public RecordBrowser {
  Q_OBJECT

 public:
  explicit frmModifyresult(QWidget* parent = nullptr);

 protected:
  void applyMode() override;
  bool inEditMode() const override;
  void editHook() override;
  std::vector<Check> checks() override;
  void afterUpdateStored() override;
  void showAfterDelete() override;

 private:
  ResultFields* fields;
};

}  // namespace velmora
