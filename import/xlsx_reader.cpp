#include "xlsx_reader.h"

#include <minizip/unzip.h>

#include <QIODevice>
#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>

#include "xml_pieces.h"

namespace velmora::import {

namespace {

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

constexpr const char* kSharedStrings = "xl/sharedStrings.xml";

// The string items the reader meets.
std::vector<std::string> stringItems(QXmlStreamReader& xml) {
  std::vector<std::string> strings;
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && localName(xml) == u"si")
      strings.push_back(itemText(xml));
  return strings;
}

// The shared strings in one reader, which names where they cannot be read.
std::vector<std::string> readStringsWhole(Archive& archive) {
  Entry entry(archive, kSharedStrings);
  QXmlStreamReader xml(&entry);
  xml.setNamespaceProcessing(false);
  std::vector<std::string> strings = stringItems(xml);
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
  while (true) {
    QByteArray block = entry.read(1 << 20);
    if (block.isEmpty()) break;
    if (!tail.empty()) {
      tail.append(block.constData(), static_cast<std::size_t>(block.size()));
      continue;
    }
    std::string text = carry + block.toStdString();
    if (const std::size_t open = StartTagAt(text, "mergeCells"); open != std::string::npos)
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

}  // namespace

std::vector<std::string> XlsxSheetNames(const std::filesystem::path& file) {
  Archive archive(file);
  return readWorkbook(archive).names;
}

namespace {

// What the cells of a sheet are read against: shared by the threads reading its pieces.
struct SheetContext {
  std::filesystem::path file;
  bool date1904 = false;
  std::vector<std::string> strings;
  std::vector<bool> dateStyles;

  bool isDate(std::size_t style) const { return style < dateStyles.size() && dateStyles[style]; }

  std::string cellText(CellType type, std::size_t style, const std::string& value,
                       const std::string& inline_, std::size_t line) const {
    if (type == CellType::Shared) {
      std::size_t index = 0;
      const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), index);
      if (error != std::errc() || index >= strings.size())
        throw unreadable(file, "第 " + std::to_string(line) + " 行的共享字符串缺失");
      return strings[index];
    }
    if (type == CellType::Inline) return inline_;
    if (type == CellType::Boolean) return value == "1" ? "TRUE" : "FALSE";
    if (type == CellType::Text) return value;
    if (type == CellType::Date) return value.substr(0, std::min<std::size_t>(value.size(), 10));
    return value.empty() ? value : NumberCellText(value, isDate(style), date1904);
  }

  // The cells of the row the reader stands on, into `cells`; `line` names the row in
  // a refusal.
  void readCells(QXmlStreamReader& xml, std::size_t line, std::vector<std::string>& cells) const {
    cells.clear();
    std::size_t nextColumn = 0;
    std::string value;
    std::string inlineText;
    while (!xml.atEnd()) {
      const auto token = xml.readNext();
      if (token == QXmlStreamReader::EndElement && localName(xml) == u"row") break;
      if (token != QXmlStreamReader::StartElement || localName(xml) != u"c") continue;
      const CellAttributes cellIs = cellAttributes(xml);
      const std::size_t column = cellIs.column.value_or(nextColumn);
      nextColumn = column + 1;
      value.clear();
      inlineText.clear();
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
      std::string text = cellText(cellIs.type, cellIs.style, value, inlineText, line);
      if (text.empty()) continue;
      if (cells.size() <= column) cells.resize(column + 1);
      cells[column] = std::move(text);
    }
  }
};

// The number in a row's r, or 0.
std::size_t rowNumber(const QXmlStreamReader& xml) {
  bool ok = false;
  const std::size_t number = attribute(xml, u"r").toULongLong(&ok);
  return ok ? number : 0;
}

// A piece of a document wrapped in a root of its own, for a reader of its own.
QByteArray wrapped(const std::string& piece) {
  QByteArray text;
  text.reserve(static_cast<qsizetype>(piece.size()) + 8);
  text.append("<p>").append(piece.data(), static_cast<qsizetype>(piece.size())).append("</p>");
  return text;
}

// A piece the reader of its own could not read: the whole is read in one then, which
// reads it or says why not.
struct BrokenPiece : std::runtime_error {
  BrokenPiece() : std::runtime_error("broken piece") {}
};

// The rows of a piece of a sheet; their line the number in their r, or 0.
std::vector<SheetRow> readRowPiece(const SheetContext& sheet, const std::string& piece) {
  QXmlStreamReader xml(wrapped(piece));
  xml.setNamespaceProcessing(false);
  std::vector<SheetRow> rows;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || localName(xml) != u"row") continue;
    SheetRow& row = rows.emplace_back();
    row.line = rowNumber(xml);
    sheet.readCells(xml, row.line, row.cells);
  }
  if (xml.hasError()) throw BrokenPiece();
  return rows;
}

// The text of entry `part` added to `pieces` as AddPieces cuts it; false as there, or
// when the entry is missing.
template <typename Result>
bool addEntryPieces(Archive& archive, const std::string& part, std::string_view item,
                    std::string_view closer, OrderedPieces<Result>& pieces) {
  std::optional<Entry> text;
  try {
    text.emplace(archive, part);
  } catch (const std::runtime_error&) {
    pieces.Close();
    return false;
  }
  const auto read = [&](char* into, std::size_t size) -> long long {
    const qint64 got = text->read(into, static_cast<qint64>(size));
    return text->damaged() ? -1 : got;
  };
  return AddPieces<Result>(read, item, closer, pieces);
}

// The shared strings read in pieces on threads; nothing when they do not read so.
std::optional<std::vector<std::string>> readStringPieces(Archive& archive) {
  OrderedPieces<std::vector<std::string>> pieces([](std::string piece) {
    QXmlStreamReader xml(wrapped(piece));
    xml.setNamespaceProcessing(false);
    std::vector<std::string> strings = stringItems(xml);
    if (xml.hasError()) throw BrokenPiece();
    return strings;
  });
  bool cut = false;
  std::thread cutter([&] { cut = addEntryPieces(archive, kSharedStrings, "si", "sst", pieces); });
  std::vector<std::string> strings;
  bool broken = false;
  try {
    while (auto piece = pieces.Take())
      for (std::string& item : *piece) strings.push_back(std::move(item));
  } catch (const std::exception&) {
    broken = true;
    pieces.Stop();
  }
  cutter.join();
  if (broken || !cut) return std::nullopt;
  return strings;
}

std::vector<std::string> readSharedStrings(Archive& archive) {
  if (!archive.has(kSharedStrings)) return {};
  if (auto strings = readStringPieces(archive)) return std::move(*strings);
  return readStringsWhole(archive);
}

}  // namespace

struct XlsxSheetReader::State {
  explicit State(const std::filesystem::path& file) : archive(file) {}
  ~State() { stopPieces(); }

  Archive archive;
  SheetContext sheet;
  std::vector<Merge> merges;
  std::string part;
  std::size_t lastLine = 0;
  std::size_t delivered = 0;  // rows handed out

  // The sheet is inflated and cut on `cutter`, its pieces read on threads of their own.
  OrderedPieces<std::vector<SheetRow>> pieces{
      [this](std::string piece) { return readRowPiece(sheet, piece); }};
  std::thread cutter;
  bool cutFailed = false;  // written by the cutter before it closes the pieces
  std::vector<SheetRow> taken;
  std::size_t nextTaken = 0;

  // After a broken piece: the whole sheet in one reader.
  std::unique_ptr<Entry> entry;
  QXmlStreamReader xml;

  // Runs on `cutter`.
  void cut() { cutFailed = !addEntryPieces(archive, part, "row", "sheetData", pieces); }

  void stopPieces() {
    pieces.Stop();
    if (cutter.joinable()) cutter.join();
  }

  // Numbers a row in order: its r when that is past the last, else the next.
  void number(SheetRow& row, std::size_t stated) {
    row.line = stated > lastLine ? stated : lastLine + 1;
    lastLine = row.line;
  }

  bool nextWhole(SheetRow& row) {
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement || localName(xml) != u"row") continue;
      number(row, rowNumber(xml));
      sheet.readCells(xml, row.line, row.cells);
      failOnError(xml, archive, *entry);
      applyMerges(row);
      return true;
    }
    failOnError(xml, archive, *entry);
    return false;
  }

  // From a broken piece on, the sheet is read in one: again from its start, the rows
  // handed out already passed over.
  void readWhole() {
    stopPieces();
    entry = std::make_unique<Entry>(archive, part);
    xml.setDevice(entry.get());
    xml.setNamespaceProcessing(false);
    lastLine = 0;
    for (Merge& merge : merges) merge.value.clear();
    SheetRow passed;
    for (std::size_t row = 0; row < delivered && nextWhole(passed); ++row) {
    }
  }

  bool next(SheetRow& row) {
    if (entry) return nextWhole(row);
    while (nextTaken == taken.size()) {
      std::optional<std::vector<SheetRow>> piece;
      try {
        piece = pieces.Take();
      } catch (const std::exception&) {
        readWhole();
        return nextWhole(row);
      }
      if (!piece) {
        if (!cutFailed) return false;
        readWhole();
        return nextWhole(row);
      }
      taken = std::move(*piece);
      nextTaken = 0;
    }
    SheetRow& stated = taken[nextTaken++];
    number(row, stated.line);
    row.cells.swap(stated.cells);
    applyMerges(row);
    ++delivered;
    return true;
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
  State& s = *state_;
  const Workbook book = readWorkbook(s.archive);
  if (sheet >= book.parts.size())
    throw unreadable(file, "没有第 " + std::to_string(sheet + 1) + " 个工作表");
  s.sheet.file = file;
  s.sheet.date1904 = book.date1904;
  s.part = book.parts[sheet];
  // The merged ranges, which come last in the sheet, are looked for meanwhile.
  auto merges = std::async(std::launch::async, [&file, part = s.part] {
    Archive own(file);
    return readMerges(own, part);
  });
  s.sheet.strings = readSharedStrings(s.archive);
  s.sheet.dateStyles = readDateStyles(s.archive);
  s.merges = merges.get();
  s.cutter = std::thread([&s] { s.cut(); });
}

XlsxSheetReader::~XlsxSheetReader() = default;

bool XlsxSheetReader::Next(SheetRow& row) { return state_->next(row); }

}  // namespace velmora::import
