#include "grid_xlsx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "data/number_text.h"
#include "data/text.h"
#include "result_grid_model.h"
#include "xlsx_library.h"

namespace velmora {

namespace {

constexpr int kRowsPerStep = 2048;

// The value of a score cell that passes the numeric test, blanks around it allowed as
// the forms allow them, read alike under every locale; none for a text that is no
// number or one a spreadsheet cannot hold (1e999).
std::optional<double> spreadsheetNumber(std::string_view cell) {
  std::string_view number = data::TrimBlanks(cell);
  if (!data::IsNumeric(number)) return std::nullopt;
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}
// A number cell as the spreadsheet holds it: its value, and how many decimals the
// grid shows of it (-1 for an exponent, which the general format shows best); a rate
// "30.6%" is the fraction 0.306 shown as a percentage.
struct SheetNumber {
  double value;
  int decimals;
  bool percent;
};

std::optional<SheetNumber> sheetNumber(std::string_view cell) {
  std::string_view number = data::TrimBlanks(cell);
  const bool percent = !number.empty() && number.back() == '%';
  if (percent) number.remove_suffix(1);
  std::optional<double> value = spreadsheetNumber(number);
  if (!value) return std::nullopt;
  int decimals = 0;
  if (number.find_first_of("eE") != std::string_view::npos)
    decimals = -1;
  else if (const std::size_t point = number.find('.'); point != std::string_view::npos)
    decimals = static_cast<int>(number.size() - point - 1);
  return SheetNumber{percent ? *value / 100 : *value, decimals, percent};
}

// The number format that shows `number` with the grid's decimals: "0.0", "0.00%";
// empty for a whole number, which the general format shows as it is.
std::string formatCode(const SheetNumber& number) {
  if (number.decimals < 0 || (number.decimals == 0 && !number.percent)) return {};
  std::string code = "0";
  if (number.decimals > 0) {
    code.push_back('.');
    code.append(static_cast<std::size_t>(number.decimals), '0');
  }
  if (number.percent) code.push_back('%');
  return code;
}

// Column widths in the width of a digit, as spreadsheets count them.
constexpr double kMinWidth = 6;
constexpr double kMaxWidth = 60;
constexpr double kWidthPadding = 2;

// A character of the wide scripts takes about two digits' room.
double displayWidth(const QString& text) {
  double width = 0;
  for (QChar c : text) width += c.unicode() >= 0x1100 && !c.isLowSurrogate() ? 2 : 1;
  return width;
}

struct WorkbookClose {
  const XlsxLibrary* xlsx;
  void operator()(lxw_workbook* workbook) const { xlsx->lxw_workbook_free(workbook); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookClose>;

}  // namespace

CsvWrite WriteXlsxFile(const QString& path, const ResultGridModel& model,
                       const Progress& progress) {
  const auto failed = [](const QString& reason) {
    return CsvWrite{CsvWrite::Outcome::Failed, reason};
  };
  const int rows = model.resultRows();
  const int columns = model.columnCount();
  if (rows > kXlsxMaxRows)
    return failed(QStringLiteral("查询结果有 %1 行，超过 Excel 工作表的 %2 行上限，请导出为 CSV。")
                      .arg(rows)
                      .arg(kXlsxMaxRows));

  // Created readable by its owner only; the workbook is written into it by name.
  const QFileInfo target(path);
  QTemporaryFile temporary(target.absoluteDir().filePath(
      QStringLiteral(".%1.XXXXXX.xlsx").arg(target.completeBaseName())));
  if (!temporary.open()) return failed(temporary.errorString());
  temporary.close();
  const QByteArray temporaryName = QFile::encodeName(temporary.fileName());

  std::string unloadable;
  const XlsxLibrary* xlsx = LoadXlsxLibrary(unloadable);
  if (!xlsx)
    return failed(QStringLiteral("无法载入写 Excel 文件所需的程序库（%1）。")
                      .arg(QString::fromLocal8Bit(unloadable.c_str())));
  const auto reasonOf = [xlsx](lxw_error error) {
    return QString::fromUtf8(xlsx->lxw_strerror(error));
  };

  lxw_workbook_options options{};
  // Rows go to the file as they are written, so that a large result needs no second
  // copy in memory.
  options.constant_memory = LXW_TRUE;
  Workbook workbook(xlsx->workbook_new_opt(temporaryName.constData(), &options), {xlsx});
  if (!workbook) return failed(QString::fromLocal8Bit(std::strerror(errno)));
  lxw_worksheet* sheet = xlsx->workbook_add_worksheet(workbook.get(), "查询结果");
  lxw_format* bold = xlsx->workbook_add_format(workbook.get());
  lxw_format* text = xlsx->workbook_add_format(workbook.get());
  if (!sheet || !bold || !text) return failed(reasonOf(LXW_ERROR_MEMORY_MALLOC_FAILED));
  xlsx->format_set_bold(bold);
  xlsx->format_set_num_format(text, "@");

  // Widths and formats of columns are set before the rows that they apply to.
  std::vector<double> widths(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    double width = displayWidth(model.title(c));
    for (int r = 0; r < rows; ++r) width = std::max(width, displayWidth(model.cellText(r, c)));
    const double bounded = std::clamp(width + kWidthPadding, kMinWidth, kMaxWidth);
    lxw_format* format = model.kind(c) == ResultGridModel::Kind::Identifier ? text : nullptr;
    if (lxw_error error = xlsx->worksheet_set_column(sheet, c, c, bounded, format))
      return failed(reasonOf(error));
  }
  xlsx->worksheet_freeze_panes(sheet, 1, 0);
  // One format per number format code, made when first needed.
  std::map<std::string, lxw_format*> numberFormats;
  const auto numberFormat = [&](const SheetNumber& number) -> lxw_format* {
    const std::string code = formatCode(number);
    if (code.empty()) return nullptr;
    lxw_format*& format = numberFormats[code];
    if (!format && (format = xlsx->workbook_add_format(workbook.get())))
      xlsx->format_set_num_format(format, code.c_str());
    return format;
  };

  for (int c = 0; c < columns; ++c)
    if (lxw_error error =
            xlsx->worksheet_write_string(sheet, 0, c, model.title(c).toUtf8().constData(), bold))
      return failed(reasonOf(error));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const QByteArray cell = model.cellText(r, c).toUtf8();
      if (cell.isEmpty()) continue;
      lxw_error error = LXW_NO_ERROR;
      const std::optional<SheetNumber> number =
          model.kind(c) == ResultGridModel::Kind::Number
              ? sheetNumber({cell.constData(), static_cast<std::size_t>(cell.size())})
              : std::nullopt;
      if (number)
        error = xlsx->worksheet_write_number(sheet, r + 1, c, number->value, numberFormat(*number));
      else
        error = xlsx->worksheet_write_string(
            sheet, r + 1, c, cell.constData(),
            model.kind(c) == ResultGridModel::Kind::Identifier ? text : nullptr);
      if (error) return failed(reasonOf(error));
    }
    if (progress && (r + 1) % kRowsPerStep == 0 && !progress(r + 1))
      return {CsvWrite::Outcome::Cancelled, {}};
  }
  // Closing writes the file, and frees the workbook whatever it returns.
  if (lxw_error error = xlsx->workbook_close(workbook.release())) return failed(reasonOf(error));

  std::error_code renamed;
  std::filesystem::rename(temporaryName.constData(), QFile::encodeName(path).constData(), renamed);
  if (renamed) return failed(QString::fromLocal8Bit(renamed.message().c_str()));
  temporary.setAutoRemove(false);
  return {CsvWrite::Outcome::Written, {}};
}

}  // namespace velmora
