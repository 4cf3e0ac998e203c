#include "xlsx_reader.h"

#include <minizip/unzip.h>

#include <QIODevice>
#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>

namespace velmora::import {

namespace {

namespace chr = std::chrono;

std::runtime_error unreadable(const std::filesystem::path& file, const std::string& why) {
  return std::runtime_error("无法读取 Excel 文件 " + file.string() + "：" + why);
}

// The open zip archive; one entry is read at a time.
class Archive {
 public:
  explicit Archive(const std::filesystem::path& file) : file_(file) {
    zip_ = unzOpen64(file.c_str());
    if (!zip_) throw unreadable(file, "它不是 .xlsx 文件（不是 zip 压缩包）");
  }
  ~Archive() { unzClose(zip_); }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  bool has(const std::string& name) { return unzLocateFile(zip_, name.c_str(), 2) == UNZ_OK; }
  unzFile handle() const { return zip_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  unzFile zip_ = nullptr;
};

// One entry of the archive as a sequential device, decompressed as it is read.
class Entry : public QIODevice {
 public:
  Entry(Archive& archive, const std::string& name) : archive_(archive), name_(name) {
    if (!archive_.has(name) || unzOpenCurrentFile(archive_.handle()) != UNZ_OK)
      throw unreadable(archive_.file(), "缺少 " + name);
    open(QIODevice::ReadOnly);
  }
  ~Entry() override {
    QIODevice::close();
    unzCloseCurrentFile(archive_.handle());
  }
  bool isSequential() const override { return true; }
  bool damaged() const { return damaged_; }
  const std::string& name() const { return name_; }

 protected:
  // A damaged entry ends the text early, which the XML reader then reports; no
  // exception goes through Qt's frames.
  qint64 readData(char* data, qint64 size) override {
    const int got = unzReadCurrentFile(archive_.handle(), data,
                                       static_cast<unsigned>(std::min<qint64>(size, 1 << 20)));
    if (got < 0) damaged_ = true;
    return got < 0 ? -1 : got;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  Archive& archive_;
  std::string name_;
  bool damaged_ = false;
};

// Element names without their prefix: the stream reader runs without namespace
// processing, which is faster, and writers differ in the prefixes they use.
QStringView localName(const QXmlStreamReader& xml) {
  const QStringView name = xml.qualifiedName();
  const qsizetype colon = name.indexOf(u':');
  return colon < 0 ? name : name.mid(colon + 1);
}

// The attribute values view the reader's own text; iterated as const, the copy of the
// list shares the reader's and costs nothing.
QStringView attribute(const QXmlStreamReader& xml, QStringView name) {
  const QXmlStreamAttributes attributes = xml.attributes();
  for (const QXmlStreamAttribute& a : attributes) {
    QStringView qualified = a.qualifiedName();
    const qsizetype colon = qualified.indexOf(u':');
    if ((colon < 0 ? qualified : qualified.mid(colon + 1)) == name) return a.value();
  }
  return {};
}

void failOnError(const QXmlStreamReader& xml, const Archive& archive, const Entry& entry) {
  if (entry.damaged()) throw unreadable(archive.file(), entry.name() + " 已损坏");
  if (xml.hasError())
    throw unreadable(archive.file(), entry.name() + " 不是有效的 XML（" +
                                         xml.errorString().toStdString() + "，第 " +
                                         std::to_string(xml.lineNumber()) + " 行）");
}

// The text of a string item (<si> or <is>): its <t> parts, runs included, without
// the phonetic guide (<rPh>). The reader stands on the item's start.
std::string itemText(QXmlStreamReader& xml) {
  std::string text;
  int phonetic = 0;
  for (int depth = 1; depth > 0 && !xml.atEnd();) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (localName(xml) == u"rPh")
        ++phonetic;
      else if (localName(xml) == u"t" && phonetic == 0) {
        text += xml.readElementText().toStdString();
        --depth;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
      if (localName(xml) == u"rPh") --phonetic;
    }
  }
  return text;
}

struct Workbook {
  std::vector<std::string> names;
  std::vector<std::string> parts;  // each sheet's entry in the archive
  bool date1904 = false;
};

Workbook readWorkbook(Archive& archive) {
  std::map<std::string, std::string> targets;
  {
    Entry rels(archive, "xl/_rels/workbook.xml.rels");
    QXmlStreamReader xml(&rels);
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement || localName(xml) != u"Relationship")
        continue;
      std::string target = attribute(xml, u"Target").toString().toStdString();
      target = target.starts_with('/') ? target.substr(1) : "xl/" + target;
      targets[attribute(xml, u"Id").toString().toStdString()] = target;
    }
    failOnError(xml, archive, rels);
  }
  Workbook book;
  Entry entry(archive, "xl/workbook.xml");
  QXmlStreamReader xml(&entry);
  xml.setNamespaceProcessing(false);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (localName(xml) == u"workbookPr") {
      const QStringView flag = attribute(xml, u"date1904");
      book.date1904 = flag == u"1" || flag == u"true";
    } else if (localName(xml) == u"sheet") {
      const auto target = targets.find(attribute(xml, u"id").toString().toStdString());
      if (target == targets.end()) throw unreadable(archive.file(), "工作表的位置缺失");
      book.names.push_back(attribute(xml, u"name").toString().toStdString());
      book.parts.push_back(target->second);
    }
  }
  failOnError(xml, archive, entry);
  if (book.names.empty()) throw unreadable(archive.file(), "工作簿中没有工作表");
  return book;
}

std::vector<std::string> readSharedStrings(Archive& archive) {
  std::vector<std::string> strings;
  if (!archive.has("xl/sharedStrings.xml")) return strings;
  Entry entry(archive, "xl/sharedStrings.xml");
  QXmlStreamReader xml(&entry);
  xml.setNamespaceProcessing(false);
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && localName(xml) == u"si")
      strings.push_back(itemText(xml));
  failOnError(xml, archive, entry);
  return strings;
}

// Whether each cell style (the s of a cell) shows a date.
std::vector<bool> readDateStyles(Archive& archive) {
  std::vector<bool> dates;
  if (!archive.has("xl/styles.xml")) return dates;
  Entry entry(archive, "xl/styles.xml");
  QXmlStreamReader xml(&entry);
  xml.setNamespaceProcessing(false);
  std::map<int, bool> custom;
  bool inCellXfs = false;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::EndElement && localName(xml) == u"cellXfs") inCellXfs = false;
    if (token != QXmlStreamReader::StartElement) continue;
    if (localName(xml) == u"numFmt") {
      custom[attribute(xml, u"numFmtId").toInt()] =
          IsDateFormat(attribute(xml, u"formatCode").toString().toStdString());
    } else if (localName(xml) == u"cellXfs") {
      inCellXfs = true;
    } else if (inCellXfs && localName(xml) == u"xf") {
      const int id = attribute(xml, u"numFmtId").toInt();
      // The built-in date formats, the Chinese ones (27-36, 50-58) among them.
      const bool builtIn =
          (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
      const auto own = custom.find(id);
      dates.push_back(own != custom.end() ? own->second : builtIn);
    }
  }
  failOnError(xml, archive, entry);
  return dates;
}

// "B12" → column 1 (0-based) and row 12; std::nullopt for anything else.
std::optional<std::pair<std::size_t, std::size_t>> cellReference(QStringView ref) {
  std::size_t column = 0;
  qsizetype at = 0;
  for (; at < ref.size() && ref[at] >= u'A' && ref[at] <= u'Z'; ++at)
    column = column * 26 + static_cast<std::size_t>(ref[at].unicode() - u'A' + 1);
  if (at == 0 || at == ref.size() || column > 16384) return std::nullopt;
  bool ok = false;
  const qulonglong row = ref.mid(at).toULongLong(&ok);
  if (!ok || row == 0) return std::nullopt;
  return std::pair{column - 1, static_cast<std::size_t>(row)};
}

// Where an element named `name` (with or without a prefix) starts in `text`; the
// name in a cell's text does not count, since a text cannot hold a raw '<'.
std::size_t elementStart(const std::string& text, const std::string& name) {
  for (std::size_t found = text.find(name); found != std::string::npos;
       found = text.find(name, found + 1)) {
    std::size_t at = found;
    if (at > 0 && text[at - 1] == ':')
      for (--at; at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1]));) --at;
    if (at > 0 && text[at - 1] == '<') return at - 1;
  }
  return std::string::npos;
}

struct Merge {
  std::size_t firstRow, firstColumn, lastRow, lastColumn;
  std::string value;
};

// The merged ranges come after the cells in a sheet's XML: found by a first pass
// over the raw text, whose <mergeCells> part alone is read as XML.
std::vector<Merge> readMerges(Archive& archive, const std::string& part) {
  Entry entry(archive, part);
  std::string tail;
  std::string carry;
  const std::string mark = "mergeCells";
  while (true) {
    QByteArray block = entry.read(1 << 20);
    if (block.isEmpty()) break;
    if (!tail.empty()) {
      tail.append(block.constData(), static_cast<std::size_t>(block.size()));
      continue;
    }
    std::string text = carry + block.toStdString();
    if (const std::size_t open = elementStart(text, mark); open != std::string::npos)
      tail = text.substr(open);
    else
      carry = text.substr(text.size() - std::min<std::size_t>(text.size(), 32));
  }
  std::vector<Merge> merges;
  if (tail.empty()) return merges;
  QXmlStreamReader xml(QByteArray::fromStdString(tail));
  xml.setNamespaceProcessing(false);
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::EndElement && localName(xml) == u"mergeCells") break;
    if (token != QXmlStreamReader::StartElement || localName(xml) != u"mergeCell") continue;
    const QStringView ref = attribute(xml, u"ref");
    const qsizetype colon = ref.indexOf(u':');
    if (colon < 0) continue;
    const auto first = cellReference(ref.left(colon));
    const auto last = cellReference(ref.mid(colon + 1));
    if (first && last)
      merges.push_back({first->second, first->first, last->second, last->first, {}});
  }
  return merges;
}

enum class CellType { Number, Shared, Inline, Text, Boolean, Date };

struct CellAttributes {
  std::optional<std::size_t> column;  // from its reference
  CellType type = CellType::Number;
  std::size_t style = 0;
};

// The three attributes of a cell in one pass over them.
CellAttributes cellAttributes(const QXmlStreamReader& xml) {
  CellAttributes cell;
  const QXmlStreamAttributes attributes = xml.attributes();
  for (const QXmlStreamAttribute& a : attributes) {
    const QStringView name = a.qualifiedName();
    const QStringView value = a.value();
    if (name == u"r") {
      if (const auto ref = cellReference(value)) cell.column = ref->first;
    } else if (name == u"s") {
      cell.style = static_cast<std::size_t>(value.toULongLong());
    } else if (name == u"t") {
      cell.type = value == u"s"                      ? CellType::Shared
                  : value == u"inlineStr"            ? CellType::Inline
                  : value == u"str" || value == u"e" ? CellType::Text
                  : value == u"b"                    ? CellType::Boolean
                  : value == u"d"                    ? CellType::Date
                                                     : CellType::Number;
    }
  }
  return cell;
}

chr::sys_days fromSerial(long long days, bool date1904) {
  if (date1904) return chr::sys_days(chr::year(1904) / 1 / 1) + chr::days(days);
  // Serial 60 is 1900-02-29, which the 1900 system counts though it never was.
  if (days < 60) return chr::sys_days(chr::year(1899) / 12 / 31) + chr::days(days);
  return chr::sys_days(chr::year(1899) / 12 / 30) + chr::days(days);
}

std::string dateText(chr::year_month_day date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

}  // namespace

bool IsDateFormat(const std::string& code) {
  bool quoted = false;
  for (std::size_t at = 0; at < code.size(); ++at) {
    const char c = code[at];
    if (c == '"') quoted = !quoted;
    if (quoted || c == '"') continue;
    if (c == '\\' || c == '_' || c == '*') {
      ++at;  // the next character is shown as it is
    } else if (c == '[') {
      at = std::min(code.find(']', at), code.size());
    } else if (c == 'y' || c == 'Y' || c == 'd' || c == 'D') {
      return true;
    }
  }
  return false;
}

std::string NumberCellText(const std::string& stored, bool isDate, bool date1904) {
  double value = 0;
  const char* end = stored.data() + stored.size();
  const auto [stop, error] = std::from_chars(stored.data(), end, value);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return stored;
  if (isDate && value >= 0 && value < 2958466) {  // up to 9999-12-31
    const auto days = static_cast<long long>(std::floor(value));
    if (!date1904 && days == 60) return "1900-02-29";
    return dateText(chr::year_month_day(fromSerial(days, date1904)));
  }
  // Fifteen significant digits, as the spreadsheet shows a number; without an exponent.
  char text[400];
  auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
  std::string shown(text, written.ptr);
  if (shown.find('e') != std::string::npos) {
    double rounded = 0;
    std::from_chars(shown.data(), shown.data() + shown.size(), rounded);
    written = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed);
    shown.assign(text, written.ptr);
  }
  return shown == "-0" ? "0" : shown;
}

std::vector<std::string> XlsxSheetNames(const std::filesystem::path& file) {
  Archive archive(file);
  return readWorkbook(archive).names;
}

struct XlsxSheetReader::State {
  explicit State(const std::filesystem::path& file) : archive(file) {}

  Archive archive;
  bool date1904 = false;
  std::vector<std::string> strings;
  std::vector<bool> dateStyles;
  std::vector<Merge> merges;
  std::string part;
  std::unique_ptr<Entry> entry;
  QXmlStreamReader xml;
  std::size_t lastLine = 0;

  bool isDate(std::size_t style) const { return style < dateStyles.size() && dateStyles[style]; }

  std::string cellText(CellType type, std::size_t style, const std::string& value,
                       const std::string& inline_, std::size_t line) const {
    if (type == CellType::Shared) {
      std::size_t index = 0;
      const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), index);
      if (error != std::errc() || index >= strings.size())
        throw unreadable(archive.file(), "第 " + std::to_string(line) + " 行的共享字符串缺失");
      return strings[index];
    }
    if (type == CellType::Inline) return inline_;
    if (type == CellType::Boolean) return value == "1" ? "TRUE" : "FALSE";
    if (type == CellType::Text) return value;
    if (type == CellType::Date) return value.substr(0, std::min<std::size_t>(value.size(), 10));
    return value.empty() ? value : NumberCellText(value, isDate(style), date1904);
  }

  // Fills the empty cells of merged ranges with the first cell's value.
  void applyMerges(SheetRow& row) {
    for (Merge& merge : merges) {
      if (row.line < merge.firstRow || row.line > merge.lastRow) continue;
      if (row.line == merge.firstRow && merge.firstColumn < row.cells.size())
        merge.value = row.cells[merge.firstColumn];
      if (merge.value.empty()) continue;
      if (row.cells.size() <= merge.lastColumn) row.cells.resize(merge.lastColumn + 1);
      for (std::size_t column = merge.firstColumn; column <= merge.lastColumn; ++column)
        if (row.cells[column].empty() &&
            !(row.line == merge.firstRow && column == merge.firstColumn))
          row.cells[column] = merge.value;
    }
  }
};

XlsxSheetReader::XlsxSheetReader(const std::filesystem::path& file, std::size_t sheet)
    : state_(std::make_unique<State>(file)) {
  const Workbook book = readWorkbook(state_->archive);
  if (sheet >= book.parts.size())
    throw unreadable(file, "没有第 " + std::to_string(sheet + 1) + " 个工作表");
  state_->date1904 = book.date1904;
  state_->part = book.parts[sheet];
  state_->strings = readSharedStrings(state_->archive);
  state_->dateStyles = readDateStyles(state_->archive);
  state_->merges = readMerges(state_->archive, state_->part);
  state_->entry = std::make_unique<Entry>(state_->archive, state_->part);
  state_->xml.setDevice(state_->entry.get());
  state_->xml.setNamespaceProcessing(false);
}

XlsxSheetReader::~XlsxSheetReader() = default;

bool XlsxSheetReader::Next(SheetRow& row) {
  State& s = *state_;
  QXmlStreamReader& xml = s.xml;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || localName(xml) != u"row") continue;
    bool ok = false;
    const std::size_t number = attribute(xml, u"r").toULongLong(&ok);
    row.line = ok && number > s.lastLine ? number : s.lastLine + 1;
    s.lastLine = row.line;
    row.cells.clear();
    std::size_t nextColumn = 0;
    while (!xml.atEnd()) {
      const auto token = xml.readNext();
      if (token == QXmlStreamReader::EndElement && localName(xml) == u"row") break;
      if (token != QXmlStreamReader::StartElement || localName(xml) != u"c") continue;
      const CellAttributes cellIs = cellAttributes(xml);
      const std::size_t column = cellIs.column.value_or(nextColumn);
      nextColumn = column + 1;
      std::string value;
      std::string inlineText;
      for (int depth = 1; depth > 0 && !xml.atEnd();) {
        const auto inner = xml.readNext();
        if (inner == QXmlStreamReader::EndElement) {
          --depth;
        } else if (inner == QXmlStreamReader::StartElement) {
          if (localName(xml) == u"v") {
            value = xml.readElementText().toStdString();
          } else if (localName(xml) == u"is") {
            inlineText = itemText(xml);
          } else {
            xml.skipCurrentElement();  // the formula: its cached value is in <v>
          }
        }
      }
      std::string text = s.cellText(cellIs.type, cellIs.style, value, inlineText, row.line);
      if (text.empty()) continue;
      if (row.cells.size() <= column) row.cells.resize(column + 1);
      row.cells[column] = std::move(text);
    }
    failOnError(xml, s.archive, *s.entry);
    s.applyMerges(row);
    return true;
  }
  failOnError(xml, s.archive, *s.entry);
  return false;
}

}  // namespace velmora::import
