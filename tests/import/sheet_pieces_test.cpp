// A large sheet is read in pieces on several threads: its rows must come back whole,
// once each and in order, and a sheet that cannot be cut must still read as a whole.

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <string>
#include <vector>

#include "import/table_file.h"
#include "import/xml_pieces.h"

namespace velmora::import {
namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::string>;
constexpr auto npos = std::string_view::npos;

TEST(XmlPiecesTest, TagsAreFoundByTheirWholeNameWithOrWithoutPrefix) {
  struct Case {
    std::string_view text, name;
    std::size_t start, last, end;
  };
  const Case cases[] = {
      {"<row r=\"1\">", "row", 0, npos, npos},
      {"<rowBreaks/><row>", "row", 12, 12, npos},
      {"<x:row r=\"1\"><x:row>", "row", 0, 13, npos},
      {"<c><v>row</v></c><xrow/><row/>", "row", 24, 24, npos},
      {"</row></x:sheetData>", "sheetData", npos, npos, 6},
      {"<sheetData></sheetData>", "sheetData", 0, npos, 11},
      {"<si><t>a</t></si><si>", "si", 0, 17, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StartTagAt(c.text, c.name), c.start);
    EXPECT_EQ(LastStartTag(c.text, c.name), c.last);
    EXPECT_EQ(EndTagAt(c.text, c.name), c.end);
  }
  EXPECT_TRUE(PiecesReadAlone("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet>"));
  EXPECT_TRUE(PiecesReadAlone("<?xml version='1.0' encoding='utf-8'?><worksheet>"));
  EXPECT_TRUE(PiecesReadAlone("<worksheet><sheetData>"));
  EXPECT_FALSE(PiecesReadAlone("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet>"));
  EXPECT_FALSE(PiecesReadAlone("<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY e \"x\">]><w>"));
}

class TempFile {
 public:
  explicit TempFile(const std::string& name)
      : path_(fs::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)) {}
  ~TempFile() { fs::remove(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// What a record of the large sheet holds: a 13-digit number, a text of its own in the
// shared strings, and in some rows a class merged down across many of them.
bool merged(std::size_t line) { return line >= 5000 && line <= 14000; }
bool leftOut(std::size_t line) { return line % 1000 == 0 && !merged(line); }

Fields largeRow(std::size_t line) {
  const std::string number = std::to_string(2025000000000 + line);
  Fields cells = {number, "北京市海淀区中关村大街 " + number + " 号"};
  if (merged(line)) cells.push_back("101");
  return cells;
}

TEST(XlsxReaderTest, ALargeSheetComesBackWholeInOrderAcrossItsPieces) {
  TempFile book("large.xlsx");
  constexpr std::size_t kRows = 30000;
  {
    lxw_workbook* workbook = workbook_new(book.path().c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    for (lxw_row_t row = 0; row < kRows; ++row) {
      if (leftOut(row + 1)) continue;  // the lines after it stay as they are
      const Fields cells = largeRow(row + 1);
      worksheet_write_number(sheet, row, 0, std::stod(cells[0]), nullptr);
      worksheet_write_string(sheet, row, 1, cells[1].c_str(), nullptr);
    }
    worksheet_merge_range(sheet, 4999, 2, 13999, 2, "101", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
  }
  TableFile file(book.path());
  CsvRecord record;
  std::size_t line = 0;
  while (file.Next(record)) {
    if (leftOut(++line)) ++line;
    ASSERT_EQ(record.line, line);
    ASSERT_EQ(record.fields, largeRow(line)) << "line " << line;
  }
  EXPECT_FALSE(file.error()) << file.error()->message;
  EXPECT_EQ(line, kRows - 1);
}

// A workbook of one sheet whose XML is `sheet`, written as given.
void writeBook(const fs::path& path, const std::string& sheet) {
  const std::pair<const char*, std::string> entries[] = {
      {"xl/workbook.xml",
       "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
       "</Relationships>"},
      {"xl/worksheets/sheet1.xml", sheet},
  };
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, text] : entries) {
    ASSERT_EQ(zipOpenNewFileInZip64(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 1),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

std::string sheetRow(std::size_t line, const std::string& cells = "") {
  const std::string n = std::to_string(line);
  return "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>学生 " + n +
         "</t></is></c><c r=\"B" + n + "\">" + (cells.empty() ? "<v>" + n + "</v>" : cells) +
         "</c></row>";
}

// The sheet can only be cut at what looks like a row's start; where that is inside a
// comment, or a later row is broken, the sheet is read whole: every row once, in order,
// up to the fault, which is named by its row.
TEST(XlsxReaderTest, SheetsThatCannotBeCutAreReadWhole) {
  constexpr std::size_t kRows = 30000;
  std::string commented = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet><sheetData>";
  std::string broken = commented;
  for (std::size_t line = 1; line <= kRows; ++line) {
    commented += sheetRow(line);
    // Several MiB of a comment full of row tags: every cut meant to fall inside it.
    if (line == 10) {
      commented += "<!--";
      for (int i = 0; i < 400000; ++i) commented += "<row/>";
      commented += "-->";
    }
    broken += sheetRow(line, line == 25000 ? "<v>1</w>" : "");
  }
  commented += "</sheetData></worksheet>";
  broken += "</sheetData></worksheet>";

  struct Case {
    const char* name;
    const std::string& sheet;
    std::size_t rows;
    const char* fault;
  };
  const Case cases[] = {
      {"commented", commented, kRows, nullptr},
      {"broken", broken, 24999, "不是有效的 XML"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile book(std::string(c.name) + ".xlsx");
    writeBook(book.path(), c.sheet);
    TableFile file(book.path());
    CsvRecord record;
    std::size_t line = 0;
    while (file.Next(record)) {
      ++line;
      ASSERT_EQ(record.line, line);
      ASSERT_EQ(record.fields, (Fields{"学生 " + std::to_string(line), std::to_string(line)}));
    }
    EXPECT_EQ(line, c.rows);
    if (!c.fault) {
      EXPECT_FALSE(file.error()) << file.error()->message;
      continue;
    }
    ASSERT_TRUE(file.error());
    EXPECT_EQ(file.error()->line, c.rows + 1);
    EXPECT_NE(file.error()->message.find(c.fault), std::string::npos) << file.error()->message;
  }
}

}  // namespace
}  // namespace velmora::import
