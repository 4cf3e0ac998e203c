#pragma once

#include <vector>

#include "app/form_registry.h"

namespace velmora {

// Every task form the menus show and where it opens. A form is registered by giving its
// row a factory, MakeForm<frmX>; until then its menu item does nothing.
const std::vector<TaskForm>& TaskForms();

}  // namespace velmora
