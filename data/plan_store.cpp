/*
 * Gives access to the course rows of a grade and replaces them as a whole, under a key lock and
 * inside one transaction.
 */
#include "plan_store.h"

#include "key_lock.h"
#include "write_gate.h"

namespace velmora::data {

const TableStore& PlanStore() {
  static const TableStore store(GradeCourseInfo(), "select * from gradecourse_Info ",
                                "select * from gradecourse_Info where grade = ?");
  return store;
}

void ReplacePlan(RecordSet& plan, const std::string& grade,
                 const std::vector<std::string>& courses) {
  Transaction transaction(plan);
  transaction.LockKey(KeyLockText({grade}));
  PassWrite(transaction, {GradeCourseInfo(), WriteKind::ReplacePlan, {grade}}, [&] {
    transaction.Execute("delete from gradecourse_Info where grade = ?", {grade});
    // The delete has already run, so an empty `courses` leaves the grade without rows; otherwise
    // the rows are added in the vector's order.
    for (const std::string& course : courses) {
      plan.AddNew();
      SetValues(plan, {{"grade", grade}, {"course_Name", course}});
      plan.Update();
    }
  });
  transaction.Commit();
}

}  // namespace velmora::data
