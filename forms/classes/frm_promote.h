#pragma once

#include <QWidget>
#include <optional>

#include "data/school_year.h"

class QLabel;
class QPushButton;
class QSpinBox;

namespace velmora {

class ResultGrid;

// 学年升级: every class of the school with the grade it moves to, and "升级", which
// refuses (no class, a grade that is none of the six, the year already promoted),
// asks, backs the database up and promotes in one transaction. The window deletes
// itself when closed.
class frmPromote : public QWidget {
  Q_OBJECT

 public:
  explicit frmPromote(QWidget* parent = nullptr);

 private:
  void onPromote();
  void onExit();

  // Reads the classes and shows them; the plan, or nullopt after saying why it
  // could not be read.
  std::optional<data::PromotionPlan> showPlan();
  void promote(const data::PromotionPlan& plan);

  QSpinBox* spinYear;
  ResultGrid* gridClasses;
  QLabel* lblSummary;
  QPushButton* cmdPromote;
  QPushButton* cmdExit;
};

}  // namespace velmora
