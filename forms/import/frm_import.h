#pragma once

// 导入数据: rows from a spreadsheet (.xlsx) or a CSV file into students, classes,
// courses or results, checked by the add forms' rules, all or nothing.

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "import/import_tables.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace velmora {

class frmImport : public QWidget {
  Q_OBJECT

 public:
  explicit frmImport(QWidget* parent = nullptr);

  // Loads `path` as if chosen with 选择…; for the tests and the file dialog alike.
  void loadFile(const QString& path);

 private:
  void onCmdChooseClicked();
  void onComboSheetActivated();
  void onComboTableActivated();
  void onCmdCheckClicked() { run(true); }
  void onCmdImportClicked() { run(false); }
  void onCmdCancelClicked() { cancelRequested_ = true; }

  void loadHeadings();
  void fillMapping(const std::vector<std::string>& headings);
  void refreshPreview();
  void run(bool dryRun);
  void showRefused(const import::ImportReport& report);
  void setRunning(bool running);
  const data::TableDefinition& table() const;
  import::FileImport fileImport() const;

  QLineEdit* txtFile;
  QPushButton* cmdChoose;
  QLabel* lblSheet;
  QComboBox* comboSheet;
  QComboBox* comboTable;
  QTableWidget* gridMapping;
  QTableWidget* gridPreview;
  QPushButton* cmdCheck;
  QPushButton* cmdImport;
  QProgressBar* progressBar;
  QPushButton* cmdCancel;
  QLabel* lblResult;
  QTableWidget* gridRefused;

  QString path_;
  std::vector<std::string> headings_;
  bool cancelRequested_ = false;
};

}  // namespace velmora
