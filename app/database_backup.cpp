/*
 * Backs up and restores the database through the data layer and turns each outcome, exceptions
 * included, into a sentence or a box. The daily copy returns its failure as text, while the other
 * two report on the window they are given. A restore goes through fixed stages: check the file,
 * ask the user, close the forms, replace the database. Leaving before the last stage returns
 * false. The long calls sit in blocks of their own, so that the busy cursor object is gone before
 * a result box opens.
 */
#include "app/database_backup.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>

#include "data/backup.h"
#include "forms/common/busy_cursor.h"
#include "forms/common/file_dialog.h"
#include "forms/common/message_box.h"

namespace velmora {

namespace {

const QString kBackupCaption = QStringLiteral("备份数据库");
const QString kRestoreCaption = QStringLiteral("恢复数据库");

// For 3000 students and 36000 results this gives （3000 个学生，36000 个成绩）.
QString figuresText(const data::BackupFigures& figures) {
  return QStringLiteral("（%1 个学生，%2 个成绩）").arg(figures.students()).arg(figures.results());
}

// Goes through Qt's encoding for file names; shownPath is the way back, so a path should cross
// between the two types only by this pair.
std::filesystem::path localPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString shownPath(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// Today on the calendar of this computer.
std::chrono::year_month_day today() {
  const QDate date = QDate::currentDate();
  return {std::chrono::year(date.year()), std::chrono::month(static_cast<unsigned>(date.month())),
          std::chrono::day(static_cast<unsigned>(date.day()))};
}

// A progress window while a backup runs: rows of each table on a server, a bar
// that only moves while the one-statement copy of the embedded database runs.
class BackupProgressWindow {
 public:
  explicit BackupProgressWindow(QWidget* window)
      : dialog_(QStringLiteral("正在备份数据库…"), QString(), 0, 0, window) {
    dialog_.setWindowTitle(kBackupCaption);
    // No cancel button, since the callback hands nothing back that could stop a backup.
    dialog_.setCancelButton(nullptr);
    dialog_.setWindowModality(Qt::WindowModal);
    // QProgressDialog otherwise holds its window back for some seconds; with 0, and the events
    // processed below, it is there before the backup starts.
    dialog_.setMinimumDuration(0);
    dialog_.show();
    QApplication::processEvents();
  }

  data::BackupProgress callback() {
    // Captures this, so the callback must not be called after the window object is gone.
    return [this](const std::string& table, std::size_t done, std::size_t total) {
      dialog_.setLabelText(table.empty()
                               ? QStringLiteral("正在备份数据库…")
                               : QStringLiteral("正在备份 %1…").arg(QString::fromStdString(table)));
      // The dialog counts in int: a total of 3000000000 is cut to INT_MAX, 2147483647, instead of
      // wrapping to a negative number. The maximum goes first, because a value beyond the current
      // range would not be taken.
      dialog_.setMaximum(static_cast<int>(std::min<std::size_t>(total, INT_MAX)));
      dialog_.setValue(static_cast<int>(std::min<std::size_t>(done, INT_MAX)));
      // The backup call holds up the normal event loop, so the window repaints only when events
      // are processed here.
      QApplication::processEvents();
    };
  }

 private:
  QProgressDialog dialog_;
};

}  // namespace

QString RunDailyBackup() {
  try {
    // Loading the connection values is inside the try as well, so unreadable settings also come
    // back as a sentence and not as an exception.
    const BusyCursor busy;
    data::BackUpDaily(data::LoadConnectionValues(), today());
    return {};
  } catch (const std::exception& error) {
    return QStringLiteral("今天的自动备份没有完成：") + QString::fromUtf8(error.what());
  }
}

void BackUpToChosenFile(QWidget* window) {
  QString suggested;
  try {
    // Only a suggestion: when the folder or the name cannot be made, the dialog still opens, with
    // a file in the home folder.
    suggested =
        shownPath(data::BackupFolder() / ("studentinfo-" + data::DateText(today()) + ".db"));
  } catch (const std::exception&) {
    suggested = QDir::home().filePath(QStringLiteral("studentinfo.db"));
  }
  const QString path = SaveFileName(
      window,
      {kBackupCaption, suggested, QStringLiteral("数据库备份 (*.db)"), QStringLiteral("db")});
  if (path.isEmpty()) return;
  try {
    // The suggested folder may not exist yet. An existing one is left as it is, and a failure to
    // create it ends in the warning box below.
    std::filesystem::create_directories(localPath(path).parent_path());
    data::BackupFigures figures;
    {
      // Destroyed at the end of this block, also when BackUp throws, so the progress window never
      // stays open behind the result.
      BackupProgressWindow progress(window);
      const BusyCursor busy;
      figures = data::BackUp(data::LoadConnectionValues(), localPath(path), progress.callback());
    }
    InformationBox(window, QStringLiteral("备份完成：") + path + figuresText(figures),
                   kBackupCaption);
  } catch (const std::exception& error) {
    WarningBox(window, QStringLiteral("备份没有完成：") + QString::fromUtf8(error.what()));
  }
}

bool RestoreFromChosenFile(QWidget* window, const std::function<bool()>& closeForms) {
  try {
    // Loaded once: the test for an embedded database and the restore itself work on the same
    // values.
    const data::ConnectionValues values = data::LoadConnectionValues();
    if (!data::EmbeddedDatabase(values)) {
      InformationBox(
          window, QStringLiteral("服务器上的数据库由数据库管理员恢复，本程序只恢复嵌入式数据库。"),
          kRestoreCaption);
      return false;
    }
    const QString path = OpenFileName(window, {kRestoreCaption, shownPath(data::BackupFolder()),
                                               QStringLiteral("数据库备份 (*.db)")});
    if (path.isEmpty()) return false;
    data::BackupFigures figures;
    {
      const BusyCursor busy;
      // Before the question, because the question quotes these figures; a file that fails the
      // check throws here, with the forms still open.
      figures = data::CheckBackup(localPath(path));
    }
    // The date of the file's last change, not one read from inside the backup.
    const QString date = QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd"));
    if (!ConfirmBoxCancelDefault(window,
                                 QStringLiteral("将用 %1 的备份替换当前数据库（%2 个学生，%3 "
                                                "个成绩）。当前数据库会先备份。确定恢复吗？")
                                     .arg(date)
                                     .arg(figures.students())
                                     .arg(figures.results()),
                                 kRestoreCaption))
      return false;
    // Only after the user has agreed, so that a cancelled restore closes no form, and before the
    // replacement, so that a form that refuses to close can still stop it.
    if (!closeForms()) return false;
    data::RestoredDatabase restored;
    {
      const BusyCursor busy;
      restored = data::RestoreDatabase(values, localPath(path));
    }
    InformationBox(window,
                   QStringLiteral("恢复完成%1。原来的数据库已备份到 %2。请重新登录。")
                       .arg(figuresText(restored.figures), shownPath(restored.previousCopy)),
                   kRestoreCaption);
    return true;
  } catch (const std::exception& error) {
    WarningBox(window,
               QStringLiteral("没有恢复，当前数据库未改动：") + QString::fromUtf8(error.what()));
    return false;
  }
}

}  // namespace velmora
