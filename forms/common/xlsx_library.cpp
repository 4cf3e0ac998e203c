/*
 * Opens the spreadsheet library with dlopen and fills a table of function pointers by name, which
 * callers use instead of linking to the library. The work is done once, in the constructor of a
 * static local object, so a failed attempt is remembered as well and later calls return its reason
 * without trying again.
 */
#include "xlsx_library.h"

#include <dlfcn.h>

namespace velmora {

namespace {

// Each function by the name it has in the library.
template <class Function>
bool resolve(void* handle, const char* name, Function& function, std::string& reason) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (!function) reason = std::string("no ") + name + " in " + VELMORA_XLSXWRITER_SONAME;
  return function != nullptr;
}

struct Loaded {
  XlsxLibrary library{};
  std::string reason;
  bool usable = false;

  Loaded() {
    // Kept loaded: a workbook may be written again, and unloading saves nothing.
    void* handle = dlopen(VELMORA_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // Reading the error also clears it in the loader, so dlerror() is called once and its result
      // kept.
      const char* error = dlerror();
      reason = error ? error : VELMORA_XLSXWRITER_SONAME;
      return;
    }
    XlsxLibrary& l = library;
    // The chain stops at the first name not found: the reason names that one, and the pointers
    // after it stay null.
    usable = resolve(handle, "workbook_new_opt", l.workbook_new_opt, reason) &&
             resolve(handle, "workbook_add_worksheet", l.workbook_add_worksheet, reason) &&
             resolve(handle, "workbook_add_format", l.workbook_add_format, reason) &&
             resolve(handle, "workbook_close", l.workbook_close, reason) &&
             resolve(handle, "lxw_workbook_free", l.lxw_workbook_free, reason) &&
             resolve(handle, "lxw_strerror", l.lxw_strerror, reason) &&
             resolve(handle, "format_set_bold", l.format_set_bold, reason) &&
             resolve(handle, "format_set_num_format", l.format_set_num_format, reason) &&
             resolve(handle, "worksheet_set_column", l.worksheet_set_column, reason) &&
             resolve(handle, "worksheet_freeze_panes", l.worksheet_freeze_panes, reason) &&
             resolve(handle, "worksheet_write_string", l.worksheet_write_string, reason) &&
             resolve(handle, "worksheet_write_number", l.worksheet_write_number, reason);
  }
};

}  // namespace

const XlsxLibrary* LoadXlsxLibrary(std::string& reason) {
  static const Loaded loaded;
  reason = loaded.reason;
  return loaded.usable ? &loaded.library : nullptr;
}

}  // namespace velmora
