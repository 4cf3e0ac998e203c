#include "app/task_forms.h"

#include "forms/classes/frm_addclassinfo.h"
#include "forms/classes/frm_modifyclassinfo.h"
#include "forms/results/frm_addresult.h"
#include "forms/results/frm_modifyresult.h"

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
      {"frmAddcourseinfo", Placement::OwnWindow, nullptr},
      {"frmModifycourseinfo", Placement::OwnWindow, nullptr},
      {"frmSetcourseinfo", Placement::OwnWindow, nullptr},
      {"frmAddresult", Placement::MdiChild, MakeForm<frmAddresult>},
      {"frmModifyresult", Placement::MdiChild, MakeForm<frmModifyresult>},
      {"frmInquireresult", Placement::MdiChild, nullptr},
  };
  return forms;
}

}  // namespace velmora
