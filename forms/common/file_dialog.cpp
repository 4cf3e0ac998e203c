/*
 * Asks for a path with a Qt file dialog, or hands the request to a handler when one is set. Saving
 * and opening each keep their own process-wide handler, so replacing one leaves the other alone.
 */
#include "file_dialog.h"

#include <QFileDialog>

namespace velmora {

namespace {

SaveFileHandler& handler() {
  // Built on first call and returned by reference, so the setter assigns to the very object that
  // SaveFileName tests.
  static SaveFileHandler current;
  return current;
}

OpenFileHandler& openHandler() {
  static OpenFileHandler current;
  return current;
}

}  // namespace

QString SaveFileName(QWidget* parent, const SaveFileRequest& request) {
  if (handler()) return handler()(request);
  QFileDialog dialog(parent, request.caption);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(request.filter);
  dialog.setDefaultSuffix(request.defaultSuffix);
  dialog.selectFile(request.suggestedPath);
  // The emptiness test guards constFirst, which needs at least one element.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

void SetSaveFileHandler(SaveFileHandler handler_) { handler() = std::move(handler_); }

QString OpenFileName(QWidget* parent, const OpenFileRequest& request) {
  if (openHandler()) return openHandler()(request);
  QFileDialog dialog(parent, request.caption, request.folder);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(request.filter);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

void SetOpenFileHandler(OpenFileHandler handler_) { openHandler() = std::move(handler_); }

}  // namespace velmora
