#pragma once

// The backups the program takes: the daily copy of the embedded database after the
// login, 系统 > 备份数据库… and 恢复数据库….

#include <QString>
#include <functional>

class QWidget;

namespace velmora {

// Takes today's copy unless it exists (data/backup.h). Returns the empty text, or the
// sentence that says why it failed ("今天的自动备份没有完成：…"), which the caller
// shows once; a failure never stops the program.
QString RunDailyBackup();

// Asks for a file and backs the database up into it, with a progress window; says
// the result in a box.
void BackUpToChosenFile(QWidget* window);

// Asks for a backup, checks it, asks for confirmation (取消 the default), then calls
// `closeForms` (false: it stays as it was) and replaces the embedded database.
// True when the database was replaced: the caller then asks for the login again.
// On a server it only says that restoring is the administrator's job.
bool RestoreFromChosenFile(QWidget* window, const std::function<bool()>& closeForms);

}  // namespace velmora
