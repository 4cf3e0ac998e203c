#pragma once

// The save dialog, and the seam through which tests answer it without a modal
// loop.

#include <QString>
#include <functional>

class QWidget;

namespace velmora {

struct SaveFileRequest {
  QString caption;
  QString suggestedPath;  // folder and file name offered
  QString filter;         // e.g. "CSV 文件 (*.csv)"
  QString defaultSuffix;  // added to a name typed without one, e.g. "csv"
};

// Asks where to save. Returns the chosen path, or an empty text when the user
// cancelled. The dialog itself asks before an existing file is replaced.
QString SaveFileName(QWidget* parent, const SaveFileRequest& request);

// While a handler is set, every request goes to it instead of the dialog; it
// returns the path chosen. An empty handler restores the dialog.
using SaveFileHandler = std::function<QString(const SaveFileRequest&)>;
void SetSaveFileHandler(SaveFileHandler handler);

// The open dialog for an existing file, and its seam.
struct OpenFileRequest {
  QString caption;
  QString folder;  // where the dialog starts
  QString filter;  // e.g. "数据库备份 (*.db)"
};

// Returns the chosen file, or an empty text when the user cancelled.
QString OpenFileName(QWidget* parent, const OpenFileRequest& request);

using OpenFileHandler = std::function<QString(const OpenFileRequest&)>;
void SetOpenFileHandler(OpenFileHandler handler);

}  // namespace velmora
