#pragma once

// The cascade of the result forms: picking a class lists the students of that
// class and the courses of its grade's plan; picking a student fills in the name.

#include <QObject>
#include <QStringList>
#include <optional>
#include <string>

class QComboBox;
class QLineEdit;
class QWidget;

namespace velmora {

// The courses of the plan of the grade of class `classNo`, in stored order; none
// for a class without a row in class_Info. std::nullopt after showing over `form`
// why they could not be read.
std::optional<QStringList> PlanCourses(QWidget* form, const std::string& classNo);

class ClassCascade : public QObject {
 public:
  // What picking a class does to the student and course lists.
  enum class Lists {
    Replaced,  // both are emptied, lists and texts, before the new entries
    Appended,  // both keep what they hold; the new entries follow
  };

  struct Controls {
    QComboBox* classNo;
    QComboBox* studentId;
    QComboBox* course;
    QLineEdit* name;
  };

  // Reacts to picks from the lists of the class and student boxes, never to
  // typing. Every value looked up is bound. A lookup that fails is reported over
  // `form` and ends the cascade there. A class without a row in class_Info (deleted
  // since the list was filled) has no grade and so adds no courses; a student
  // without a row leaves the name as it was. The entries the lists gain keep the
  // database's order; the texts of the boxes are not changed by them.
  ClassCascade(QWidget* form, Controls controls, Lists rule);

 private:
  void classChosen(int index);
  void studentChosen(int index);

  QWidget* form;
  Controls controls;
  Lists rule;
};

}  // namespace velmora
