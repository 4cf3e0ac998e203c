#include "print_preview.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "message_box.h"

namespace velmora {

namespace {

// While it lives, files the process creates are its owner's only; the one that
// was already there is made so once it has been written.
class OwnerOnlyFile {
 public:
  explicit OwnerOnlyFile(QString path) : path_(std::move(path)), before_(umask(077)) {}
  ~OwnerOnlyFile() {
    umask(before_);
    if (!path_.isEmpty() && QFile::exists(path_))
      QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  OwnerOnlyFile(const OwnerOnlyFile&) = delete;
  OwnerOnlyFile& operator=(const OwnerOnlyFile&) = delete;

 private:
  QString path_;
  mode_t before_;
};

}  // namespace

void ShowPrintPreview(QWidget* parent, QPrinter& printer, const PaintPrintout& paint) {
  QPrintPreviewDialog preview(&printer, parent);
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, parent, [&](QPrinter* target) {
    bool printed = false;
    {
      const OwnerOnlyFile privateFile(target->outputFileName());
      // A printout of thousands of rows takes seconds to lay out on its pages.
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      printed = paint(*target);
      QGuiApplication::restoreOverrideCursor();
    }
    if (printed) return;
    WarningBox(parent, target->outputFileName().isEmpty()
                           ? QStringLiteral("未能开始打印。")
                           : QStringLiteral("未能打印到 %1：无法写入该文件。")
                                 .arg(QDir::toNativeSeparators(target->outputFileName())));
  });
  preview.exec();
}

}  // namespace velmora
