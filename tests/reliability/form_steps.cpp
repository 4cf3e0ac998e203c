/*
 * Builds forms from a name table, drives them with short text steps and flattens what they show
 * into one string. A step is split at its first separator character, which selects the kind of
 * action, while a step without one is a button click. Clicks and picks are checked against the
 * form's state at the moment their turn comes, so an earlier step can enable or fill what a later
 * one needs. The finding of controls and the actual input are left to the form and score sheet
 * drivers.
 */
#include "tests/reliability/form_steps.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <functional>
#include <map>

#include "forms/classes/frm_addclassinfo.h"
#include "forms/classes/frm_modifyclassinfo.h"
#include "forms/common/result_grid.h"
#include "forms/courses/frm_addcourseinfo.h"
#include "forms/courses/frm_modifycourseinfo.h"
#include "forms/courses/frm_setcourseinfo.h"
#include "forms/results/frm_addresult.h"
#include "forms/results/frm_classscores.h"
#include "forms/results/frm_inquireresult.h"
#include "forms/results/frm_modifyresult.h"
#include "forms/students/frm_addsinfo.h"
#include "forms/students/frm_inquiresinfo.h"
#include "forms/students/frm_modifysinfo.h"
#include "forms/users/frm_adduser.h"
#include "forms/users/frm_modifyuserinfo.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/score_sheet_driver.h"

namespace velmora::test {

namespace {

const std::map<QString, std::function<QWidget*()>>& factories() {
  // Holds constructors rather than widgets, so looking up one name builds no other form.
  static const std::map<QString, std::function<QWidget*()>> made = {
      {"adduser", [] { return new frmAdduser; }},
      {"modifyuserinfo", [] { return new frmModifyuserinfo; }},
      {"addclassinfo", [] { return new frmAddclassinfo; }},
      {"modifyclassinfo", [] { return new frmModifyclassinfo; }},
      {"addcourseinfo", [] { return new frmAddcourseinfo; }},
      {"modifycourseinfo", [] { return new frmModifycourseinfo; }},
      {"setcourseinfo", [] { return new frmSetcourseinfo; }},
      {"addsinfo", [] { return new frmAddsinfo; }},
      {"modifysinfo", [] { return new frmModifysinfo; }},
      {"inquiresinfo", [] { return new frmInquiresinfo; }},
      {"addresult", [] { return new frmAddresult; }},
      {"modifyresult", [] { return new frmModifyresult; }},
      {"inquireresult", [] { return new frmInquireresult; }},
      {"classscores", [] { return new frmClassScores; }},
  };
  return made;
}

}  // namespace

// An unlisted name makes at() throw std::out_of_range. Nothing here keeps the new widget, so the
// caller must delete it, for instance through Held.
QWidget* MakeForm(const QString& name) { return factories().at(name)(); }

// A combo box adds two parts, its current text and its entries: showing B with entries B, A, B it
// gives "B|[A,B]". An empty list adds no part, so parts can't be matched to names by position.
QString Shown(const QWidget* form, const QStringList& names) {
  QStringList shown;
  for (const QString& name : names) {
    QWidget* control = Control(form, name);
    QStringList items;
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
      for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
      shown.append(combo->currentText());
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
      for (int i = 0; i < list->count(); ++i) items.append(list->item(i)->text());
    } else if (auto* grid = qobject_cast<ResultGrid*>(control)) {
      for (int row = 0; row < grid->Rows(); ++row) items.append(grid->TextMatrix(row, 1));
    } else if (qobject_cast<QTableView*>(control)) {
      // SheetRows is given the form, so the control's name only selects this branch.
      shown.append(SheetRows(form).join(QLatin1Char(',')));
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
      shown.append(label->text());
    } else {
      shown.append(Texts(form, {name}));
    }
    items.removeDuplicates();
    items.sort();
    if (!items.isEmpty()) shown.append(QLatin1Char('[') + items.join(QLatin1Char(',')) + ']');
  }
  return shown.join(QLatin1Char('|'));
}

void Attempt(QWidget* form, const QStringList& steps) {
  static const QRegularExpression split(QStringLiteral("[=>#+]"));
  for (const QString& step : steps) {
    // Only the first separator splits, so "name=a+b" keeps "a+b" whole as its argument.
    const qsizetype at = step.indexOf(split);
    if (at < 0) {
      auto* button = Control<QAbstractButton>(form, step);
      if (button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
      continue;
    }
    const QString name = step.left(at);
    const QString argument = step.mid(at + 1);
    switch (step[at].toLatin1()) {
      case '=':
        // "grid@3=85" leaves "grid@3" as the name, from which row 3 is taken, and 85 as the score.
        if (const qsizetype cell = name.indexOf(QLatin1Char('@')); cell >= 0) {
          // Typed from the keyboard, which wants the form active.
          if (!form->isActiveWindow()) ShowActive(form);
          TypeScores(form, name.mid(cell + 1).toInt(), {argument});
        } else {
          ReplaceText(Control(form, name), argument);
        }
        break;
      case '>':
        if (Control(form, name)->isEnabled() && Items(form, name).contains(argument))
          Pick(form, name, argument);
        break;
      case '#':
        // Rows count from zero: with three items, 0 to 2 are clicked and 3 is skipped.
        if (argument.toInt() < Control<QListWidget>(form, name)->count())
          ClickItem(form, name, argument.toInt());
        break;
      case '+':
        // A click toggles the box, so clicking a ticked one would clear it.
        if (!Control<QCheckBox>(form, name)->isChecked())
          QTest::mouseClick(Control<QCheckBox>(form, name), Qt::LeftButton);
        break;
    }
  }
}

}  // namespace velmora::test
