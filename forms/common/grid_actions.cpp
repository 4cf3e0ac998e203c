/*
 * Attaches copy, export and print actions to a result grid and runs them on its model. Copying and
 * exporting pass a callback from WorkProgress to the text or file writer, which reports rows done
 * and stops when the callback returns false. Both exports share exportResult and differ only in
 * their ExportKind. The folder of the last successful export is kept for the whole process and
 * offered next time.
 */
#include "grid_actions.h"

#include <QAction>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QProgressDialog>
#include <QStandardPaths>

#include "file_dialog.h"
#include "grid_export.h"
#include "grid_print.h"
#include "grid_xlsx.h"
#include "message_box.h"
#include "print_preview.h"
#include "result_grid.h"

namespace velmora {

namespace {

// How long work may run before its progress dialog shows, in milliseconds.
constexpr int kMoment = 500;

// A progress dialog that shows itself once the work looks like taking longer than a
// moment. Application-modal: while it shows, events are processed, but no input
// reaches the grid or the window that holds it. It must be gone before any event loop
// of another box runs, or its timer may show it there.
class WorkProgress {
 public:
  // The maximum is at least 1 because a QProgressDialog whose minimum and maximum are both 0 shows
  // a busy indicator instead of a bar.
  WorkProgress(QWidget* parent, const QString& title, const QString& label, int rows)
      : dialog_(label, QStringLiteral("取消"), 0, std::max(rows, 1), parent) {
    dialog_.setWindowTitle(title);
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setMinimumDuration(kMoment);
    // Starts the dialog's clock, from which it later judges whether the work will outlast the
    // minimum duration.
    dialog_.setValue(0);
  }

  // The callback holds `this`, so it must not outlive the WorkProgress that made it.
  Progress progress() {
    return [this](int rowsDone) {
      // For a modal dialog setValue also processes events, which is how a click on cancel is
      // noticed before the next line asks for it.
      dialog_.setValue(rowsDone);
      return !dialog_.wasCanceled();
    };
  }

 private:
  QProgressDialog dialog_;
};

QString& lastExportFolder() {
  static QString folder;
  return folder;
}

QString suggestedExportPath(const ResultGrid& grid, const QString& suffix) {
  QString name = grid.printHeading().caption;
  if (name.isEmpty()) name = QStringLiteral("查询结果");
  // A slash in the caption would be read as a folder separator: "A/B" becomes "A-B".
  name.replace(u'/', u'-');
  QString folder = lastExportFolder();
  if (folder.isEmpty())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // A remembered folder that has since been removed also ends here, at the home folder, not at the
  // documents folder.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  // The three-argument arg fills all places in one pass, so a "%2" inside the caption is left as
  // it is.
  return QDir(folder).filePath(QStringLiteral("%1-%2.%3").arg(name, day, suffix));
}

void copyResult(ResultGrid* grid) {
  const ResultGridModel& model = grid->resultModel();
  const GridCells cells = SelectedCells(model, grid->selectionModel()->selection());
  // The work runs inside a lambda so that the progress dialog is destroyed as soon as the text is
  // ready or the copy is cancelled.
  const std::optional<QString> text = [&] {
    WorkProgress progress(grid, QStringLiteral("复制"), QStringLiteral("正在复制查询结果…"),
                          static_cast<int>(cells.rows.size()));
    return TabSeparatedText(model, cells, progress.progress());
  }();
  // A cancelled copy leaves the clipboard as it was.
  if (text) QGuiApplication::clipboard()->setText(*text);
}

// One kind of file that a result is exported to.
struct ExportKind {
  QString caption;
  QString filter;
  QString suffix;
  // The writer to run; `caption` serves as the title of both the save dialog and the progress
  // dialog.
  CsvWrite (*write)(const QString& path, const ResultGridModel& model, const Progress& progress);
};

void exportResult(ResultGrid* grid, const ExportKind& kind) {
  const QString path = SaveFileName(
      grid, {kind.caption, suggestedExportPath(*grid, kind.suffix), kind.filter, kind.suffix});
  if (path.isEmpty()) return;
  const ResultGridModel& model = grid->resultModel();
  // As in copyResult, the lambda's end destroys the progress dialog. Here that must come before
  // the switch, because WarningBox runs an event loop of its own.
  const CsvWrite written = [&] {
    WorkProgress progress(grid, kind.caption, QStringLiteral("正在导出查询结果…"),
                          model.resultRows());
    return kind.write(path, model, progress.progress());
  }();
  switch (written.outcome) {
    case CsvWrite::Outcome::Written:
      // Remembered only after a successful write, so a folder that could not be written to is not
      // offered again.
      lastExportFolder() = QFileInfo(path).absolutePath();
      break;
    case CsvWrite::Outcome::Cancelled:
      break;
    case CsvWrite::Outcome::Failed:
      WarningBox(grid, QStringLiteral("未能导出到 %1，没有写入文件：%2")
                           .arg(QDir::toNativeSeparators(path), written.reason));
      break;
  }
}

void exportCsv(ResultGrid* grid) {
  exportResult(grid, {QStringLiteral("导出为 CSV"), QStringLiteral("CSV 文件 (*.csv)"),
                      QStringLiteral("csv"), WriteCsvFile});
}

void exportXlsx(ResultGrid* grid) {
  exportResult(grid, {QStringLiteral("导出为 Excel"), QStringLiteral("Excel 工作簿 (*.xlsx)"),
                      QStringLiteral("xlsx"), WriteXlsxFile});
}

void printResult(ResultGrid* grid) {
  const ResultGridModel& model = grid->resultModel();
  const PrintHeading heading = grid->printHeading();
  const QFont font = grid->font();
  // Taken once, so repeated paintings of the same preview carry the same day even past midnight.
  const QDate date = QDate::currentDate();
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(heading.caption);
  // Done before the preview opens, so that it starts with the orientation and margins that suit
  // the table.
  SuitPageToResult(printer, model, font);
  // The callback borrows this function's locals and must not be kept after it returns. It reports
  // false when the printer could not be started.
  ShowPrintPreview(grid, printer, [&](QPrinter& target) {
    return PrintResult(target, model, heading, font, date).has_value();
  });
}

void addAction(ResultGrid* grid, const char* name, const QString& caption,
               QKeySequence::StandardKey key, void (*run)(ResultGrid*)) {
  auto* action = new QAction(caption, grid);
  action->setObjectName(QLatin1String(name));
  action->setShortcut(key);
  // Limits the shortcut to the time the focus is in this grid or a child of it, so several grids
  // in one window do not compete for the same keys.
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(action, &QAction::triggered, grid, [grid, run] { run(grid); });
  grid->addAction(action);
}

}  // namespace

// Meant to be called once per grid: a second call would add every action again and make the
// shortcuts ambiguous.
void AddGridActions(ResultGrid* grid) {
  addAction(grid, "gridCopyAction", QStringLiteral("复制"), QKeySequence::Copy, copyResult);
  addAction(grid, "gridExportAction", QStringLiteral("导出为 CSV…"), QKeySequence::Save, exportCsv);
  // UnknownKey yields an empty key sequence, so this action is reached from the menu only.
  addAction(grid, "gridExcelAction", QStringLiteral("导出为 Excel…"), QKeySequence::UnknownKey,
            exportXlsx);
  addAction(grid, "gridPrintAction", QStringLiteral("打印…"), QKeySequence::Print, printResult);
  // With this policy Qt builds the context menu from the grid's own actions, in the order they
  // were added above.
  grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

}  // namespace velmora
