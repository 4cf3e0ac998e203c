#include "import_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>

#include "arguments.h"
#include "csv.h"
#include "data/bulk_insert.h"
#include "data/connection_setting.h"
#include "data/connection_transaction.h"
#include "data/data_source.h"
#include "data/key_lock.h"
#include "data/record_rules.h"
#include "data/schema.h"
#include "data/table_rows.h"
#include "data/text.h"

namespace velmora::admin {

namespace fs = std::filesystem;
using namespace velmora::data;

namespace {

using Key = std::vector<std::string>;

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

// Opened without waiting (a FIFO swapped in meanwhile) and read only when it is
// still a regular file.
std::string readFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("无法读取 " + path.string() + "：" + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    throw std::runtime_error("不导入 " + path.string() + "：它不是普通文件");
  std::string text;
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("无法读取 " + path.string() + "：" + std::strerror(errno));
    }
    text.append(block, static_cast<std::size_t>(got));
  }
  return text;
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
std::set<Key> storedKeys(odbc::Connection& connection, const RecordRules& rules) {
  const TableDefinition& table = definitionOf(rules.table);
  std::string select = "SELECT ";
  for (std::size_t i = 0; i < rules.key.size(); ++i)
    select += std::string(i ? ", " : "") + table.columns[rules.key[i]];
  std::set<Key> keys;
  ForEachRow(connection, select + " FROM " + table.name, [&](const Row& row) {
    Key key;
    for (const auto& value : row) {
      if (!value) return;  // NULL equals no key a form lets through
      key.emplace_back(rules.keyMatch == KeyMatch::Trimmed ? TrimBlanks(*value) : *value);
    }
    keys.insert(std::move(key));
  });
  return keys;
}

// One CSV file checked against its table's rules: the rows that pass, in the
// table's column order, ready to store.
class FileCheck {
 public:
  FileCheck(const RecordRules& rules, std::string file, ImportReport& report)
      : rules_(rules), table_(definitionOf(rules.table)), file_(std::move(file)), report_(report) {}

  void Run(std::string_view text, std::set<Key>& keys) {
    const CsvFile csv = ParseCsv(text);
    ImportedFile& counts = report_.files.emplace_back(ImportedFile{rules_.table, file_});
    if (csv.records.empty() && !csv.error) return refuse(1, "文件是空的，缺少列名");
    if (!csv.records.empty() && mapHeader(csv.records.front())) {
      for (std::size_t i = 1; i < csv.records.size(); ++i) {
        // A spreadsheet's trailing rows of empty cells are no records.
        const auto& fields = csv.records[i].fields;
        if (std::all_of(fields.begin(), fields.end(), [](const auto& f) { return f.empty(); }))
          continue;
        ++counts.rows;
        if (checkRow(csv.records[i], keys)) ++counts.accepted;
      }
    }
    if (csv.error) refuse(csv.error->line, csv.error->message);
  }

  std::vector<Row>& accepted() { return accepted_; }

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
      std::size_t column = 0;
      while (column < table_.columns.size() &&
             lowerCased(table_.columns[column]) != lowerCased(name))
        ++column;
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

  bool checkRow(const CsvRecord& record, std::set<Key>& keys) {
    if (record.fields.size() != fields_) {
      refuse(record.line, "有 " + std::to_string(record.fields.size()) + " 个字段，列名有 " +
                              std::to_string(fields_) + " 个");
      return false;
    }
    std::vector<std::string> values(table_.columns.size());
    for (std::size_t column = 0; column < values.size(); ++column)
      if (fieldOf_[column] != kMissing) values[column] = record.fields[fieldOf_[column]];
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
    // Later rows of the file meet this one as if it were stored.
    keys.insert(RecordKey(rules_, values));
    accepted_.emplace_back(values.begin(), values.end());
    return true;
  }

  std::string columnList() const {
    std::string list;
    for (const char* column : table_.columns)
      list += (list.empty() ? "" : ", ") + std::string(column);
    return list;
  }

  static constexpr std::size_t kMissing = static_cast<std::size_t>(-1);
  // A column name quoted in a refusal is cut here: a file that is no CSV at all
  // has its whole first line as one name.
  static constexpr std::size_t kNameShown = 40;

  const RecordRules& rules_;
  const TableDefinition& table_;
  std::string file_;
  ImportReport& report_;
  std::vector<std::size_t> fieldOf_;
  std::size_t fields_ = 0;
  std::vector<Row> accepted_;
};

}  // namespace

ImportReport ImportTables(odbc::Connection& connection, const fs::path& folder, bool dryRun) {
  const auto files = csvFiles(folder);
  ImportReport report;
  for (const auto& table : Tables()) {
    if (AddFormRulesFor(table.name)) continue;
    auto [first, last] = files.equal_range(lowerCased(std::string(table.name) + ".csv"));
    for (auto it = first; it != last; ++it)
      report.ignored.push_back(it->second.filename().string() +
                               "：此表没有添加窗体的检查，不导入（可用 velmora-admin copy 复制）");
  }

  if (auto problems = CheckSchema(connection); !problems.empty())
    throw std::runtime_error("数据库的表不对：" + problems.front());
  // The stored keys are read inside the transaction that stores the rows, each
  // table's once its keys are locked: another import or a form that adds a key in
  // between waits, and this one sees what it stored.
  ConnectionTransaction transaction(connection);
  std::vector<std::pair<const RecordRules*, std::vector<Row>>> batches;
  for (const auto& rules : AddFormRules()) {
    auto [first, last] = files.equal_range(lowerCased(std::string(rules.table) + ".csv"));
    if (first == last) continue;
    if (std::next(first) != last) {
      report.refused.push_back({first->second.filename().string(), 0,
                                std::string("与另一个文件只差字母大小写，都对应 ") + rules.table});
      continue;
    }
    const std::string file = first->second.filename().string();
    if (std::string refusal = refusalToRead(folder, first->second); !refusal.empty()) {
      report.refused.push_back({file, 0, std::move(refusal)});
      continue;
    }
    const std::string text = readFile(first->second);
    if (!dryRun) LockTable(connection, rules.table);
    std::set<Key> keys = storedKeys(connection, rules);
    FileCheck check(rules, file, report);
    check.Run(text, keys);
    batches.emplace_back(&rules, std::move(check.accepted()));
  }
  if (report.files.empty() && report.refused.empty())
    throw std::runtime_error(folder.string() +
                             " 中没有可导入的文件（student_Info.csv、class_Info.csv、"
                             "course_Info.csv、result_Info.csv）");
  if (dryRun || !report.refused.empty()) return report;

  for (auto& [rules, rows] : batches) {
    BulkInsert insert(connection, definitionOf(rules->table));
    for (const Row& row : rows) insert.Add(row);
    insert.Finish();
  }
  transaction.Commit();
  report.written = true;
  return report;
}

int Import(const std::vector<std::string>& args) {
  Arguments arguments;
  if (!ParseArguments(args, {"import", {}, {"--dry-run"}, 1}, arguments)) return 2;
  const bool dryRun = arguments.has("--dry-run");
  auto connection = ConnectTo(LoadConnectionValues());
  const ImportReport report = ImportTables(*connection, arguments.positional[0], dryRun);

  for (const auto& note : report.ignored) std::cerr << note << '\n';
  for (const auto& row : report.refused)
    std::cerr << row.file << (row.line ? " 第 " + std::to_string(row.line) + " 行" : "") << "："
              << row.message << '\n';
  std::size_t accepted = 0;
  for (const auto& file : report.files) {
    std::cout << file.file << "：" << file.rows << " 行，可导入 " << file.accepted << " 行，拒绝 "
              << file.rows - file.accepted << " 行\n";
    accepted += file.accepted;
  }
  if (!report.refused.empty()) {
    std::cerr << "有 " << report.refused.size() << " 处被拒绝，未写入任何数据"
              << (dryRun ? "。\n" : "；请改正后再导入。\n");
    return 1;
  }
  std::cout << (dryRun ? "试运行：可导入 " : "已导入 ") << accepted
            << (dryRun ? " 行，未写入任何数据。\n" : " 行。\n");
  return 0;
}

}  // namespace velmora::admin
