#include "app/task_forms.h"

#include "forms/classes/frm_addclassinfo.h"
#include "forms/classes/frm_modifyclassinfo.h"
#include "forms/courses/frm_addcourseinfo.h"
#include "forms/courses/frm_modifycourseinfo.h"
#include "forms/courses/frm_setcourseinfo.h"

namespace velmora {

const std::vector<TaskForm>& TaskForms() {
  static const std::vector<TaskForm> forms = {
      {"frmAdduser", Placement::CentredOnScreen, nullptr},
      {"frmModifyuserinfo", Placement::CentredOnScreen, nullptr},
      {"frmAddsinfo", Placement::MdiChild, nullptr},
      {"frmModifysinfo", Placement::MdiChild, nullptr},
      {"frmInquiresinfo", Placement::MdiChild, nullptr},
      {"frmAddclassinfo", Placement::MdiChild, MakeForm<frmAddclassinfo>},
      {"frmModifyclassinfo", Placement::OwnWindow, MakeForm<frmModifyclassinfo>},
      {"frmAddcourseinfo", Placement::OwnWindow, MakeForm<frmAddcourseinfo>},
      {"frmModifycourseinfo", Placement::OwnWindow, MakeForm<frmModifycourseinfo>},
      {"frmSetcourseinfo", Placement::OwnWindow, MakeForm<frmSetcourseinfo>},
      {"frmAddresult", Placement::MdiChild, nullptr},
      {"frmModifyresult", Placement::MdiChild, nullptr},
      {"frmInquireresult", Placement::MdiChild, nullptr},
  };
  return forms;
}

}  // namespace velmora
