// The yardstick of the start-up benchmark: a minimal Qt Widgets program of its own,
// linking nothing of ours, that shows a dialog with the login dialog's Chinese texts
// in the same fonts, modal as the login is, until it is closed.

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QDialog dialog;
  QFont field(QStringLiteral("宋体"));
  field.setPointSizeF(10.8);
  field.setBold(true);
  dialog.setFont(field);
  dialog.setWindowTitle(QStringLiteral("登录"));
  auto* grid = new QGridLayout(&dialog);
  auto* title = new QLabel(QStringLiteral("Velmora"), &dialog);
  QFont big = title->font();
  big.setPointSize(22);
  title->setFont(big);
  grid->addWidget(title, 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("用户名"), &dialog), 1, 0);
  grid->addWidget(new QLineEdit(&dialog), 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("用户密码"), &dialog), 2, 0);
  grid->addWidget(new QLineEdit(&dialog), 2, 1);
  grid->addWidget(new QPushButton(QStringLiteral("确定"), &dialog), 3, 0);
  grid->addWidget(new QPushButton(QStringLiteral("取消"), &dialog), 3, 1);
  return dialog.exec();
}
