/*
 * Lists the users with a role combo each and saves the choices. The constructor reads the users
 * once and keeps each name with its combo in entries_; saving turns entries_ into user and role
 * pairs and hands them over in one call. Roles travel through the combos as their displayed names,
 * so RoleName and RoleNamed have to agree.
 */
#include "frm_userroles.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "data/module1.h"
#include "data/roles.h"
#include "forms/common/busy_cursor.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/message_box.h"

namespace velmora {

namespace {

const QString kCaption = QStringLiteral("用户权限");

QComboBox* roleCombo(int row, data::Role role, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QStringLiteral("comboRole_%1").arg(row));
  for (data::Role each : data::AllRoles()) combo->addItem(QString::fromUtf8(data::RoleName(each)));
  // Selects by text among the items just added; a text not found would leave the first item
  // selected.
  combo->setCurrentText(QString::fromUtf8(data::RoleName(role)));
  return combo;
}

}  // namespace

frmUserRoles::frmUserRoles(QWidget* parent)
    : QWidget(parent),
      cmdSave(NewPushButton(QStringLiteral("cmdSave"), QStringLiteral("保存"), this)),
      cmdExit(NewPushButton(QStringLiteral("cmdExit"), QStringLiteral("退出"), this)) {
  setObjectName(QStringLiteral("frmUserRoles"));
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(FieldFont());

  auto* list = new QWidget;
  auto* grid = new QGridLayout(list);
  std::vector<data::UserRole> users;
  try {
    const BusyCursor busy(this);
    users = data::UsersWithRoles(*data::Connect());
  } catch (const data::DbError& error) {
    ShowDbError(this, error);
    // With no users read there is nothing to save. The rest of the window is still built, so it
    // can be closed normally.
    cmdSave->setEnabled(false);
  }
  for (std::size_t i = 0; i < users.size(); ++i) {
    const int row = static_cast<int>(i);
    QLabel* name = NewLabel(QStringLiteral("lblUser_%1").arg(row),
                            QString::fromStdString(users[i].user), list);
    QComboBox* combo = roleCombo(row, users[i].role, list);
    PlaceField(grid, row, 0, name, combo);
    entries_.push_back({users[i].user, combo});
  }
  // The empty row after the last user takes the spare height: with three users in rows 0 to 2,
  // that is row 3.
  grid->setRowStretch(static_cast<int>(users.size()), 1);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("scrollUsers"));
  scroll->setWidgetResizable(true);
  // The scroll area takes ownership of list, which was made without a parent, and so of the labels
  // and combos in it.
  scroll->setWidget(list);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll, 1);
  layout->addLayout(CentredButtonRow({cmdSave, cmdExit}));

  connect(cmdSave, &QPushButton::clicked, this, &frmUserRoles::onSave);
  connect(cmdExit, &QPushButton::clicked, this, &frmUserRoles::onExit);
}

void frmUserRoles::onSave() {
  std::vector<data::RoleChange> changes;
  // Entries the user did not touch are sent as well; a text that names no role is skipped.
  for (const Entry& entry : entries_)
    if (auto role = data::RoleNamed(entry.combo->currentText().toStdString()))
      changes.push_back({entry.user, *role});
  try {
    const BusyCursor busy(this);
    data::SaveRoles(*data::Connect(), changes);
  } catch (const data::DbError& error) {
    ShowDbError(this, error,
                error.category() == data::DbError::Category::Refused
                    ? QString()
                    : QStringLiteral("用户权限没有改变。"));
    return;
  }
  // The acting user's own new role holds from their next login.
  InformationBox(this, QStringLiteral("用户权限已保存。"), kCaption);
}

void frmUserRoles::onExit() { close(); }

}  // namespace velmora
