#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "data/score_figures.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace velmora {

class ResultGrid;

// The figures of one exam. "班级成绩总表" lists every student of a class with the
// scores, total, average and rank, then the class's figures per course; "年级统计"
// gives a grade's figures per course and class; "打印成绩单" previews a report card
// per student of the class. The exam number and the class are trimmed; every value
// is bound. A score that is not a number is shown as stored and left out of every
// figure, and the summary says how many there were. The window deletes itself when
// closed.
class frmScoreStats : public QWidget {
  Q_OBJECT

 public:
  explicit frmScoreStats(QWidget* parent = nullptr);

  // Room for a class table of a grade's plan: the grid holds no column yet when the
  // window opens.
  QSize sizeHint() const override;

 private:
  // A class's table as read for one exam, and what its printout's heading says.
  struct ClassResult {
    data::ClassTable table;
    QString grade;
    QString director;
  };

  void onGradePicked();
  void onClassTableClicked();
  void onGradeStatsClicked();
  void onReportCardsClicked();
  void onExitClicked();

  // Checks the entries in order; true when the action may go on.
  bool checked(bool needsClass);
  // Reads the class's students, plan and results; nullopt after saying why they could
  // not be read, or after emptying the grid when the exam has no result in the class.
  std::optional<ClassResult> readClass();
  // The grade's class lists and the exam's results in its plan, as counted; nullopt
  // after saying why they could not be read.
  std::optional<data::GradeFigures> readGrade(const std::string& exam, const std::string& grade);
  void showClassTable(const ClassResult& result);
  void showNoResult();
  data::ScoreLines lines() const;
  QString examNo() const;
  QString classNo() const;

  QComboBox* comboExamNo;
  QComboBox* comboGrade;
  QComboBox* comboClassNo;
  QSpinBox* spinPass;
  QSpinBox* spinGood;
  QPushButton* cmdClassTable;
  QPushButton* cmdGradeStats;
  QPushButton* cmdReportCards;
  QPushButton* cmdExit;
  ResultGrid* gridStats;
  QLabel* lblSummary;
};

}  // namespace velmora
