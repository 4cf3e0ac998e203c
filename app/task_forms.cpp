#include "app/task_forms.h"

#include "forms/classes/frm_addclassinfo.h"
#include "forms/classes/frm_modifyclassinfo.h"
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
#include "forms/students/frm_inquiresinfo.h"
#include "forms/students/frm_modifysinfo.h"
#include "forms/users/frm_adduser.h"
#include "forms/users/frm_modifyuserinfo.h"

namespace velmora {

const std::vector<TaskForm>& TaskForms() {
  static const std::vector<TaskForm> forms = {
      {"frmAdduser", Placement::CentredOnScreen, MakeForm<frmAdduser>},
      {"frmModifyuserinfo", Placement::CentredOnScreen, MakeForm<frmModifyuserinfo>},
      {"frmImport", Placement::MdiChild, MakeForm<frmImport>},
      {"frmAddsinfo", Placement::MdiChild, MakeForm<frmAddsinfo>},
      {"frmModifysinfo", Placement::MdiChild, MakeForm<frmModifysinfo>},
      {"frmInquiresinfo", Placement::MdiChild, MakeForm<frmInquiresinfo>},
      {"frmAddclassinfo", Placement::MdiChild, MakeForm<frmAddclassinfo>},
      {"frmModifyclassinfo", Placement::OwnWindow, MakeForm<frmModifyclassinfo>},
      {"frmAddcourseinfo", Placement::OwnWindow, MakeForm<frmAddcourseinfo>},
      {"frmModifycourseinfo", Placement::OwnWindow, MakeForm<frmModifycourseinfo>},
      {"frmSetcourseinfo", Placement::OwnWindow, MakeForm<frmSetcourseinfo>},
      {"frmAddresult", Placement::MdiChild, MakeForm<frmAddresult>},
      {"frmModifyresult", Placement::MdiChild, MakeForm<frmModifyresult>},
      {"frmInquireresult", Placement::MdiChild, MakeForm<frmInquireresult>},
      {"frmClassScores", Placement::MdiChild, MakeForm<frmClassScores>},
      {"frmScoreStats", Placement::MdiChild, MakeForm<frmScoreStats>},
  };
  return forms;
}

}  // namespace velmora
