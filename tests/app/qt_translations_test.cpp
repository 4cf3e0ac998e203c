#include "app/qt_translations.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "forms/common/message_box.h"

namespace velmora {

// Qt's standard texts speak Chinese once the translations are installed, also
// under an English locale.
class QtTranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  void standardButtonsReadChinese() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(InstallQtChineseTranslations(*QCoreApplication::instance()));
    std::unique_ptr<QMessageBox> box(BuildMessageBox(
        nullptr, {MessageBoxRequest::Icon::None, MessageBoxRequest::Buttons::OkCancel,
                  QStringLiteral("删除当前记录"), QStringLiteral("是否删除当前记录？")}));
    QCOMPARE(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QCOMPARE(box->button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
  }

  // A question whose OK overwrites or gives up data answers Return with Cancel.
  void cautiousQuestionDefaultsToCancel() {
    std::unique_ptr<QMessageBox> box(BuildMessageBox(
        nullptr,
        {MessageBoxRequest::Icon::None, MessageBoxRequest::Buttons::OkCancelSafe,
         QStringLiteral("按班级录入成绩"), QStringLiteral("有未保存的成绩，确定放弃吗？")}));
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::QtTranslationsTest)
#include "qt_translations_test.moc"
