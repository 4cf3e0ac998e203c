#pragma once

// libxlsxwriter, loaded when the first workbook is written instead of at start-up:
// with what it links (minizip, libcrypto) it is the largest part of what the
// dynamic loader would otherwise map and relocate before the login can show.

#include <xlsxwriter.h>

#include <string>

namespace velmora {

// The library's functions that the Excel export calls, under their own names.
struct XlsxLibrary {
  decltype(&::workbook_new_opt) workbook_new_opt;
  decltype(&::workbook_add_worksheet) workbook_add_worksheet;
  decltype(&::workbook_add_format) workbook_add_format;
  decltype(&::workbook_close) workbook_close;
  decltype(&::lxw_workbook_free) lxw_workbook_free;
  decltype(&::lxw_strerror) lxw_strerror;
  decltype(&::format_set_bold) format_set_bold;
  decltype(&::format_set_num_format) format_set_num_format;
  decltype(&::worksheet_set_column) worksheet_set_column;
  decltype(&::worksheet_freeze_panes) worksheet_freeze_panes;
  decltype(&::worksheet_write_string) worksheet_write_string;
  decltype(&::worksheet_write_number) worksheet_write_number;
};

// The library, loaded on the first call and kept for the life of the program;
// nullptr when it cannot be loaded, with the loader's reason in `reason`.
const XlsxLibrary* LoadXlsxLibrary(std::string& reason);

}  // namespace velmora
