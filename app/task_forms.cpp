/*
 * Holds the one table that ties a task form's name to where it opens, the factory that makes it
 * and the users who may open it. Its rows run by subject: users, import, students, classes,
 * courses, results. Filling the table creates no form, since a row carries MakeForm for its class
 * and not an instance.
 */
#include "app/task_forms.h"

#include "forms/classes/frm_addclassinfo.h"
#include "forms/classes/frm_modifyclassinfo.h"
#include "forms/classes/frm_promote.h"
#include "forms/courses/frm_addcourseinfo.h"
#include "forms/courses/frm_modifycourseinfo.h"
#include "forms/courses/frm_setcourseinfo.h"
#include "forms/import/frm_import.h"
#include "forms/results/frm_addresult.h"
#include "forms/results/frm_classscores.h"
#include "forms/results/frm_inquireresult.h"
#include "forms/results/frm_modifyresult.h"
#include "forms/results/frm_scorestats.h"
#include "forms/students/frm_addsinfo.h"
#include "forms/students/frm_inquiregraduates.h"
#include "forms/students/frm_inquiresinfo.h"
#include "forms/students/frm_modifysinfo.h"
#include "forms/users/frm_adduser.h"
#include "forms/users/frm_changelog.h"
#include "forms/users/frm_modifyuserinfo.h"
#include "forms/users/frm_userroles.h"

namespace velmora {

// The right to open is set row by row and does not follow from the subject: frmAddresult is open
// to everyone, while frmModifyresult beside it is for staff, and frmPromote is for administrators
// among class forms that staff may open.
const std::vector<TaskForm>& TaskForms() {
  // Built on the first call and shared by later ones; the language makes that first build safe
  // even when threads race to it.
  static const std::vector<TaskForm> forms = {
      {"frmAdduser", Placement::CentredOnScreen, MakeForm<frmAdduser>, OpenedBy::Administrators},
      {"frmModifyuserinfo", Placement::CentredOnScreen, MakeForm<frmModifyuserinfo>,
       OpenedBy::Everyone},
      {"frmUserRoles", Placement::MdiChild, MakeForm<frmUserRoles>, OpenedBy::Administrators},
      {"frmChangeLog", Placement::MdiChild, MakeForm<frmChangeLog>, OpenedBy::Administrators},
      {"frmImport", Placement::MdiChild, MakeForm<frmImport>, OpenedBy::Staff},
      {"frmAddsinfo", Placement::MdiChild, MakeForm<frmAddsinfo>, OpenedBy::Staff},
      {"frmModifysinfo", Placement::MdiChild, MakeForm<frmModifysinfo>, OpenedBy::Staff},
      {"frmInquiresinfo", Placement::MdiChild, MakeForm<frmInquiresinfo>, OpenedBy::Everyone},
      {"frmInquireGraduates", Placement::MdiChild, MakeForm<frmInquireGraduates>, OpenedBy::Staff},
      {"frmAddclassinfo", Placement::MdiChild, MakeForm<frmAddclassinfo>, OpenedBy::Staff},
      {"frmModifyclassinfo", Placement::OwnWindow, MakeForm<frmModifyclassinfo>, OpenedBy::Staff},
      {"frmPromote", Placement::MdiChild, MakeForm<frmPromote>, OpenedBy::Administrators},
      {"frmAddcourseinfo", Placement::OwnWindow, MakeForm<frmAddcourseinfo>, OpenedBy::Staff},
      {"frmModifycourseinfo", Placement::OwnWindow, MakeForm<frmModifycourseinfo>, OpenedBy::Staff},
      {"frmSetcourseinfo", Placement::OwnWindow, MakeForm<frmSetcourseinfo>, OpenedBy::Staff},
      {"frmAddresult", Placement::MdiChild, MakeForm<frmAddresult>, OpenedBy::Everyone},
      {"frmModifyresult", Placement::MdiChild, MakeForm<frmModifyresult>, OpenedBy::Staff},
      {"frmInquireresult", Placement::MdiChild, MakeForm<frmInquireresult>, OpenedBy::Everyone},
      {"frmClassScores", Placement::MdiChild, MakeForm<frmClassScores>, OpenedBy::Everyone},
      {"frmScoreStats", Placement::MdiChild, MakeForm<frmScoreStats>, OpenedBy::Everyone},
  };
  // The reference stays good until the program ends. frmMain's constructor takes its forms by
  // value, so handing it this table copies the rows.
  return forms;
}

}  // namespace velmora
