#include "app/task_forms.h"

#include "forms/classes/frm_addclassinfo.h"
#include "forms/classes/frm_modifyclassinfo.h"
#include "forms/users/frm_adduser.h"
#include "forms/users/frm_modifyuserinfo.h"

namespace velmora {

const std::vector<TaskForm>& TaskForms() {
  static const std::vector<TaskForm> forms = {
      {"frmAdduser", Placement::CentredOnScreen, MakeForm<frmAdduser>},
      {"frmModifyuserinfo", Placement::CentredOnScreen, MakeForm<frmModifyuserinfo>},
      {"frmAddsinfo", Placement::MdiChild, nullptr},
      {"frmModifysinfo", Placement::MdiChild, nullptr},
      {"frmInquiresinfo", Placement::MdiChild, nullptr},
      {"frmAddclassinfo", Placement::MdiChild, MakeForm<frmAddclassinfo>},
      {"frmModifyclassinfo", Placement::OwnWindow, MakeForm<frmModifyclassinfo>},
      {"frmAddcourseinfo", Placement::OwnWindow, nullptr},
      {"frmModifycourseinfo", Placement::OwnWindow, nullptr},
      {"frmSetcourseinfo", Placement::OwnWindow, nullptr},
      {"frmAddresult", Placement::MdiChild, nullptr},
      {"frmModifyresult", Placement::MdiChild, nullptr},
      {"frmInquireresult", Placement::MdiChild, nullptr},
  };
  return forms;
}

}  // namespace velmora
