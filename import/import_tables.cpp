#include "import_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "column_titles.h"
#include "data/bulk_write_session.h"
#include "data/change_log.h"
#include "data/data_source.h"
#include "data/date_text.h"
#include "data/db_error.h"
#include "data/record_rules.h"
#include "data/roles.h"
#include "data/schema.h"
#include "data/table_rows.h"
#include "data/text.h"
#include "key_set.h"
#include "table_file.h"

namespace velmora::import {

namespace fs = std::filesystem;
using namespace velmora::data;

namespace {

constexpr const char* kExtensions[] = {".csv", ".xlsx"};

std::string lowerCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

const TableDefinition& definitionOf(std::string_view table) {
  for (const auto& definition : Tables())
    if (definition.name == table) return definition;
  throw std::logic_error("no such table");
}

// The entries of `folder` by their lower-cased names; two names that differ only
// in letter case are both kept, for the caller to refuse.
std::multimap<std::string, fs::path> csvFiles(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) throw std::runtime_error("找不到文件夹 " + folder.string());
  std::multimap<std::string, fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files.emplace(lowerCased(entry.path().filename().string()), entry.path());
  return files;
}

// Why the import does not read `path`, or empty when it may: only a regular file
// inside the folder, so that a link cannot make it read (and quote) a file from
// elsewhere.
std::string refusalToRead(const fs::path& folder, const fs::path& path) {
  std::error_code error;
  const fs::path inside = fs::canonical(folder, error);
  const fs::path target = fs::canonical(path, error);
  if (error) return "无法读取：它是指向不存在之处的链接";
  if (target.parent_path() != inside) return "不导入：它是指向文件夹之外的链接";
  if (!fs::is_regular_file(target, error)) return "不导入：它不是普通文件";
  return {};
}

// What the database said of a row it would not store, the row named when it is known.
std::string databaseRefusal(const DbError& error) {
  if (const auto* refused = dynamic_cast<const BulkRowRefused*>(&error))
    return "第 " + std::to_string(refused->row()) + " 行未能写入：" + error.what();
  return error.what();
}

// At most `characters` characters of UTF-8 `text`, marked when cut.
std::string cutForMessage(std::string_view text, std::size_t characters) {
  std::size_t at = 0;
  for (std::size_t count = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (count++ == characters) return std::string(text.substr(0, at)) + "…";
  }
  return std::string(text);
}

// The keys stored in a table, compared as its form compares them.
KeySet storedKeys(BulkWriteSession& session, const RecordRules& rules) {
  const TableDefinition& table = definitionOf(rules.table);
  std::string select = "SELECT ";
  for (std::size_t i = 0; i < rules.key.size(); ++i)
    select += std::string(i ? ", " : "") + table.columns[rules.key[i]];
  KeySet keys;
  Key key;
  session.forEachRow(select + " FROM " + table.name, [&](const RowView& row) {
    key.clear();
    for (const auto& value : row) {
      if (!value) return;  // NULL equals no key a form lets through
      key.emplace_back(rules.keyMatch == KeyMatch::Trimmed ? TrimBlanks(*value) : *value);
    }
    keys.insert(key);
  });
  return keys;
}

// The values as the add form would store them, whether or not they pass its checks:
// trimmed when its rules trim, dates rewritten where they are dates.
void storedForm(const RecordRules& rules, std::vector<std::string>& values) {
  if (rules.trimmed)
    for (auto& value : values) value = std::string(TrimBlanks(value));
  for (const auto& rule : rules.checks)
    if (rule.test == RuleTest::Date)
      if (auto date = NormalDate(values.at(rule.column))) values[rule.column] = *date;
}

// (class number, student number) of every stored student, trimmed as the forms
// store them.
KeySet studentsByClass(BulkWriteSession& session) {
  KeySet students;
  session.forEachRow("SELECT class_No, student_ID FROM student_Info", [&](const RowView& row) {
    if (row[0] && row[1])
      students.insert({std::string(TrimBlanks(*row[0])), std::string(TrimBlanks(*row[1]))});
  });
  return students;
}

// One CSV file checked against its table's rules, row by row as it is read; the
// rows that pass go to `insert` in the table's column order while nothing of the
// import has been refused (it is rolled back then, and only the checking goes on).
class FileCheck {
 public:
  // `classStudents` holds (class number, student number) of every student stored or
  // accepted so far: a result must be a student's of its class, as the add form,
  // which offers only the class's students, lets through.
  // `columns`, when given, says which table column each field goes to instead of the
  // first row's headings; `progress` is told now and then and may cancel.
  FileCheck(const RecordRules& rules, std::string file, ImportReport& report, KeySet& classStudents,
            const ColumnMap* columns = nullptr, const ImportProgress* progress = nullptr)
      : rules_(rules),
        table_(definitionOf(rules.table)),
        file_(std::move(file)),
        report_(report),
        classStudents_(classStudents),
        columns_(columns),
        progress_(progress) {}

  void Run(TableFile& csv, KeySet& keys, RowSink* insert) {
    const std::size_t index = report_.files.size();
    report_.files.push_back(ImportedFile{rules_.table, file_});
    CsvRecord record;
    const bool headed = csv.Next(record);
    if (!headed && !csv.error()) return refuse(1, "文件是空的，缺少列名");
    if (headed && mapHeader(record)) {
      while (csv.Next(record)) {
        // A spreadsheet's trailing rows of empty cells are no records.
        const auto& fields = record.fields;
        if (std::all_of(fields.begin(), fields.end(), [](const auto& f) { return f.empty(); }))
          continue;
        ImportedFile& counts = report_.files[index];
        ++counts.rows;
        if (progress_ && *progress_ && counts.rows % kProgressRows == 0 &&
            !(*progress_)(counts.rows)) {
          report_.cancelled = true;
          return;
        }
        if (!checkRow(record, keys)) continue;
        ++counts.accepted;
        if (insert && report_.refused.empty()) store(*insert, record.line);
      }
    } else {
      while (csv.Next(record)) {
      }
    }
    if (csv.error()) refuse(csv.error()->line, csv.error()->message);
    if (insert && report_.refused.empty()) {
      try {
        insert->Finish();
      } catch (const DbError& error) {
        refuse(0, databaseRefusal(error));
      }
    }
  }

 private:
  void refuse(std::size_t line, std::string message) {
    report_.refused.push_back({file_, line, std::move(message)});
  }

  // Which field holds each column; false after refusing the header.
  bool mapHeader(const CsvRecord& header) {
    fieldOf_.assign(table_.columns.size(), kMissing);
    bool usable = true;
    for (std::size_t field = 0; field < header.fields.size(); ++field) {
      const std::string name(TrimBlanks(header.fields[field]));
      if (columns_) {
        const auto column = field < columns_->size() ? (*columns_)[field] : std::nullopt;
        if (!column) continue;  // 不导入
        if (fieldOf_.at(*column) != kMissing) {
          refuse(header.line, "列 " + std::string(table_.columns[*column]) + " 出现了两次");
          usable = false;
        }
        fieldOf_[*column] = field;
        continue;
      }
      const std::size_t column = ColumnOfHeading(table_, name).value_or(table_.columns.size());
      if (name.empty()) {
        refuse(header.line, "第 " + std::to_string(field + 1) + " 列没有列名");
        usable = false;
      } else if (column == table_.columns.size()) {
        refuse(header.line, "未知的列“" + cutForMessage(name, kNameShown) + "”（" + table_.name +
                                " 的列为 " + columnList() + "）");
        usable = false;
      } else if (fieldOf_[column] != kMissing) {
        refuse(header.line, "列 " + std::string(table_.columns[column]) + " 出现了两次");
        usable = false;
      } else {
        fieldOf_[column] = field;
      }
    }
    fields_ = header.fields.size();
    // A column may be left out only when its form does not require it.
    for (const auto& rule : rules_.checks)
      if (rule.test == RuleTest::Filled && fieldOf_[rule.column] == kMissing) {
        refuse(header.line, "缺少列 " + std::string(table_.columns[rule.column]));
        usable = false;
      }
    return usable;
  }

  bool checkRow(const CsvRecord& record, KeySet& keys) {
    if (record.fields.size() != fields_) {
      refuse(record.line, "有 " + std::to_string(record.fields.size()) + " 个字段，列名有 " +
                              std::to_string(fields_) + " 个");
      return false;
    }
    std::vector<std::string>& values = values_;
    values.resize(table_.columns.size());
    for (std::size_t column = 0; column < values.size(); ++column)
      if (fieldOf_[column] != kMissing)
        values[column] = record.fields[fieldOf_[column]];
      else
        values[column].clear();
    // A form's field takes no more; nor does the import.
    for (std::size_t column = 0; column < values.size(); ++column)
      if (Utf16Length(values[column]) > kFieldMaxLength) {
        refuse(record.line, "列 " + std::string(table_.columns[column]) + " 的值超过 " +
                                std::to_string(kFieldMaxLength) + " 个字符");
        return false;
      }
    const auto failed =
        CheckRecord(rules_, values, [&](const Key& key) { return keys.contains(key); });
    if (failed) {
      refuse(record.line, rules_.checks[*failed].message);
      return false;
    }
    const std::string_view table = rules_.table;
    if (table == "result_Info") {
      const Key student = {std::string(TrimBlanks(values[3])), std::string(TrimBlanks(values[1]))};
      if (!classStudents_.contains(student)) {
        refuse(record.line, "学号不存在：班级 " + cutForMessage(student[0], kNameShown) +
                                " 中没有学号为 " + cutForMessage(student[1], kNameShown) +
                                " 的学生");
        return false;
      }
    }
    // Later rows of the file meet this one as if it were stored.
    keys.insert(RecordKey(rules_, values));
    if (table == "student_Info") classStudents_.insert({values[4], values[0]});
    return true;
  }

  // The database may still refuse a row the rules let through; the refusal names
  // the file's line.
  void store(RowSink& insert, std::size_t line) {
    row_.resize(values_.size());
    for (std::size_t column = 0; column < values_.size(); ++column) row_[column] = values_[column];
    try {
      insert.Add(row_, line);
    } catch (const DbError& error) {
      refuse(0, databaseRefusal(error));
    }
  }

  std::string columnList() const {
    std::string list;
    for (const char* column : table_.columns)
      list += (list.empty() ? "" : ", ") + std::string(column);
    return list;
  }

  static constexpr std::size_t kMissing = static_cast<std::size_t>(-1);
  static constexpr std::size_t kProgressRows = 256;
  // A column name quoted in a refusal is cut here: a file that is no CSV at all
  // has its whole first line as one name.
  static constexpr std::size_t kNameShown = 40;

  const RecordRules& rules_;
  const TableDefinition& table_;
  std::string file_;
  ImportReport& report_;
  KeySet& classStudents_;
  const ColumnMap* columns_;
  const ImportProgress* progress_;
  std::vector<std::size_t> fieldOf_;
  std::size_t fields_ = 0;
  std::vector<std::string> values_;
  Row row_;
};

// The change log's row for each file, in the transaction of its rows; refused for a
// user who may not write the table.
void logImport(BulkWriteSession& session, const ImportReport& report) {
  for (const ImportedFile& file : report.files) {
    RequireWrite(file.table, action::kImport, file.file);
    session.writeChange(
        {file.table, file.file, action::kImport, {}, std::to_string(file.accepted) + " 条记录"});
  }
}

// The statistics of the tables an import stored rows in, once they are committed.
StatisticsRefresh refreshWritten(odbc::Connection& connection, const ImportReport& report) {
  std::vector<std::string> written;
  for (const ImportedFile& file : report.files) written.push_back(file.table);
  return RefreshStatistics(connection, written);
}

}  // namespace

ImportReport ImportTables(odbc::Connection& connection, const fs::path& folder, bool dryRun,
                          const OpenBulkSession& open) {
  const auto files = csvFiles(folder);
  ImportReport report;
  for (const auto& table : Tables()) {
    if (AddFormRulesFor(table.name)) continue;
    for (const char* extension : kExtensions) {
      auto [first, last] = files.equal_range(lowerCased(std::string(table.name) + extension));
      for (auto it = first; it != last; ++it)
        report.ignored.push_back(
            it->second.filename().string() +
            "：此表没有添加窗体的检查，不导入（可用 velmora-admin copy 复制）");
    }
  }

  if (auto problems = CheckSchema(connection); !problems.empty())
    throw std::runtime_error("数据库的表不对：" + problems.front());
  // The stored keys are read inside the transaction that stores the rows, each
  // table's once its keys are locked: another import or a form that adds a key in
  // between waits, and this one sees what it stored.
  const std::unique_ptr<BulkWriteSession> session =
      open ? open() : std::make_unique<OdbcBulkWriteSession>(connection);
  std::optional<KeySet> classStudents;
  for (const auto& rules : AddFormRules()) {
    std::vector<fs::path> found;
    for (const char* extension : kExtensions) {
      auto [first, last] = files.equal_range(lowerCased(std::string(rules.table) + extension));
      for (auto it = first; it != last; ++it) found.push_back(it->second);
    }
    if (found.empty()) continue;
    if (found.size() > 1) {
      const bool caseOnly =
          lowerCased(found[0].filename().string()) == lowerCased(found[1].filename().string());
      report.refused.push_back({found[0].filename().string(), 0,
                                std::string(caseOnly ? "与另一个文件只差字母大小写，都对应 "
                                                     : "与另一个文件（.csv 和 .xlsx）都对应 ") +
                                    rules.table});
      continue;
    }
    const std::string file = found[0].filename().string();
    if (std::string refusal = refusalToRead(folder, found[0]); !refusal.empty()) {
      report.refused.push_back({file, 0, std::move(refusal)});
      continue;
    }
    TableFile input(found[0]);
    if (!dryRun) session->lockTable(rules.table);
    // Read under the first lock: on SQLite a read before it would hold off another
    // import's lock while waiting for its own.
    if (!classStudents) classStudents = studentsByClass(*session);
    KeySet keys = storedKeys(*session, rules);
    std::unique_ptr<RowSink> insert;
    if (!dryRun) insert = session->rows(definitionOf(rules.table));
    FileCheck(rules, file, report, *classStudents).Run(input, keys, insert.get());
  }
  if (report.files.empty() && report.refused.empty())
    throw std::runtime_error(folder.string() +
                             " 中没有可导入的文件（student_Info、class_Info、course_Info、"
                             "result_Info，.csv 或 .xlsx）");
  if (dryRun || !report.refused.empty()) return report;
  logImport(*session, report);
  session->commit();
  report.written = true;
  report.statistics = refreshWritten(connection, report);
  return report;
}

std::vector<std::string> FileHeadings(const fs::path& file, std::size_t sheet) {
  TableFile input(file, sheet);
  CsvRecord record;
  if (!input.Next(record)) {
    if (input.error()) throw std::runtime_error(input.error()->message);
    throw std::runtime_error("文件是空的，缺少列名");
  }
  return record.fields;
}

ColumnMap MatchHeadings(const TableDefinition& table, const std::vector<std::string>& headings) {
  ColumnMap columns;
  std::vector<bool> taken(table.columns.size(), false);
  for (const auto& heading : headings) {
    auto column = ColumnOfHeading(table, heading);
    if (column && taken[*column]) column.reset();  // the first of two alike
    if (column) taken[*column] = true;
    columns.push_back(column);
  }
  return columns;
}

std::vector<std::vector<std::string>> PreviewRows(const FileImport& import, std::size_t count) {
  const TableDefinition& table = definitionOf(import.table);
  const RecordRules* rules = AddFormRulesFor(import.table);
  TableFile input(import.file, import.sheet);
  CsvRecord record;
  std::vector<std::vector<std::string>> rows;
  if (!input.Next(record)) return rows;  // the headings
  while (rows.size() < count && input.Next(record)) {
    if (std::all_of(record.fields.begin(), record.fields.end(),
                    [](const auto& f) { return f.empty(); }))
      continue;
    std::vector<std::string> values(table.columns.size());
    for (std::size_t field = 0; field < record.fields.size(); ++field)
      if (field < import.columns.size() && import.columns[field])
        values[*import.columns[field]] = record.fields[field];
    if (rules) storedForm(*rules, values);
    rows.push_back(std::move(values));
  }
  return rows;
}

ImportReport ImportFile(const ConnectionValues& values, const FileImport& import, bool dryRun,
                        const ImportProgress& progress) {
  const RecordRules* rules = AddFormRulesFor(import.table);
  if (!rules) throw std::logic_error("no import into " + import.table);
  auto connection = ConnectTo(values);
  if (auto problems = CheckSchema(*connection); !problems.empty())
    throw std::runtime_error("数据库的表不对：" + problems.front());
  TableFile input(import.file, import.sheet);
  ImportReport report;
  OdbcBulkWriteSession session(*connection);
  if (!dryRun) session.lockTable(rules->table);
  KeySet classStudents = studentsByClass(session);
  KeySet keys = storedKeys(session, *rules);
  std::unique_ptr<RowSink> insert;
  if (!dryRun) insert = session.rows(definitionOf(rules->table));
  FileCheck(*rules, import.file.filename().string(), report, classStudents, &import.columns,
            &progress)
      .Run(input, keys, insert.get());
  if (dryRun || report.cancelled || !report.refused.empty()) return report;
  logImport(session, report);
  session.commit();
  report.written = true;
  report.statistics = refreshWritten(*connection, report);
  return report;
}

}  // namespace velmora::import
