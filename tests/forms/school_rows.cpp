/*
 * Fills the class, student and plan tables with one StoreRows call each, keeping the classes in
 * the unsorted order 102, 101, 103 that kClassNumbers repeats.
 */
#include "tests/forms/school_rows.h"

#include "tests/forms/form_driver.h"

namespace velmora::test {

void StoreSchool(const TestDatabase& db) {
  StoreRows(db, "insert into class_Info values (?, ?, ?, ?)",
            {{"102", "初中二年级", "李老师", "202"},
             {"101", "初中一年级", "王老师", "101"},
             {"103", "高中一年级", "张老师", "303"}});
  // Naming the columns leaves any others in student_Info to their defaults.
  StoreRows(db, "insert into student_Info (student_ID, student_Name, class_No) values (?, ?, ?)",
            {{"1003", "王五", "102"}, {"1001", "张三", "101"}, {"1002", "李四", "101"}});
  StoreRows(db, "insert into gradecourse_Info values (?, ?)",
            {{"初中一年级", "语文"},
             {"初中一年级", "数学"},
             {"初中二年级", "英语"},
             {"初中二年级", "物理"}});
}

}  // namespace velmora::test
