/*
 * Holds the help texts of the tool and answers requests for them. A table has one entry per
 * command, from which the full help, the help of one command and its usage line are built; the
 * one-line usage of the whole tool is written out separately. AnswerHelp is called before a
 * command is dispatched: it returns an exit code when it has answered, or nullopt to let the
 * caller go on. The texts are prose that enforces nothing, so a changed rule or option must be
 * changed here as well as in the command.
 */
#include "help.h"

#include <iostream>

namespace velmora::admin {

namespace {

// The texts of one command. The views point at string literals, which last as long as the program,
// so an entry owns nothing.
struct CommandHelp {
  // Compared exactly and in full by find. The dispatch in main spells the same word itself, so a
  // rename has to be made in both places.
  std::string_view name;
  // Starts with the command and leaves out the tool's name, which the printing code puts in front.
  std::string_view synopsis;
  // Carries no closing full stop: printCommandHelp adds one, while the list of commands prints the
  // text bare.
  std::string_view summary;
  // A complete command line, including the tool's name, unlike the synopsis.
  std::string_view example;
  // Options and the rules a user needs, for `COMMAND --help`.
  std::string_view details;
};

// The order here is the order in which help lists the commands. Backslashes the user should see
// are doubled, as in the sql entry, where a single one would print a real tab or line break.
constexpr CommandHelp kCommands[] = {
    {"init", "init",
     "创建缺少的数据表（嵌入式数据源缺少时也创建它）；表中还没有用户时询问第一个登录用户",
     "velmora-admin init",
     "在终端上询问第一个用户的用户名和密码（密码以散列保存）。\n"
     "嵌入式数据源为 ~/.local/share/Velmora/studentinfo.dsn 和 studentinfo.db。\n"},
    {"check", "check", "检查九个表都在，列的顺序正确", "velmora-admin check",
     "每个有问题的表在标准错误输出一行。\n"
     "PostgreSQL 数据源另有两行：连接是否加密、服务器证书是否已验证（服务器所见），\n"
     "以及当前角色是否只有读写权限。服务器不在本机而未验证证书，或者当前角色可以建表、\n"
     "是超级用户，则改为标准错误输出上的警告（退出码仍为 0）。\n"},
    {"grant", "grant ROLE",
     "授予一个已有的 PostgreSQL 角色日常使用所需的权限：模式的 USAGE，九个表的 SELECT、INSERT、"
     "UPDATE、DELETE",
     "velmora-admin grant office",
     "  ROLE  已有的角色（由服务器管理员用 createuser --pwprompt 创建）。\n"
     "须由拥有这些表的角色执行（通常是执行 init 的角色），连接设置同 init。\n"
     "不授予其他任何权限；再执行一次不改变任何东西。打印授予的权限。\n"
     "只用于 PostgreSQL 数据源；嵌入式数据库没有角色，退出码为 2。\n"},
    {"sql", "sql STATEMENT [VALUE…]", "执行一条语句，VALUE 依次绑定到语句中的 ? 标记",
     "velmora-admin sql \"select * from class_Info where Grade = ?\" 初中一年级",
     "以 insert、delete、update 开头的语句作为命令执行，其余作为查询；\n"
     "查询的每一行以制表符分隔输出（值中的制表符、换行和反斜杠写作 \\t、\\n、\\\\）。\n"},
    {"sample", "sample [--students N]",
     "在空的数据库中写入一所示例学校：60 个班级、课程、各年级的课程计划、学生和他们的成绩",
     "velmora-admin sample --students 500",
     "  --students N  学生人数，默认 3000。\n"
     "只写入各记录表都为空的数据库（user_Info 中可以已有用户），在一个事务中写入。\n"},
    {"copy", "copy --to DSN [--from DSN] [--to-user USER] [--from-user USER]",
     "把九个表复制到另一个数据源，例如从嵌入式数据库复制到 PostgreSQL 服务器，或复制到新的 SQLite "
     "文件作备份",
     "velmora-admin copy --to school.dsn --to-user office",
     "  --to DSN          目标的文件数据源（以 .dsn 结尾，须事先写好）。不含 / 的名字在数据文件夹\n"
     "                    ~/.local/share/Velmora 中查找（与配置中的 FileDSN 相同），\n"
     "                    含 / 的按路径查找（相对于当前目录）。\n"
     "  --from DSN        源的文件数据源，写法同上；默认为配置的数据源及其用户和密码。\n"
     "  --to-user USER    连接目标的数据库用户。密码取自环境变量 VELMORA_TO_PWD；\n"
     "                    未设置时 psqlODBC 读取 ~/.pgpass。\n"
     "  --from-user USER  连接源的数据库用户，密码取自 VELMORA_FROM_PWD（仅与 --from 一起使用）。\n"
     "目标中缺少的表会被创建；已有的表必须为空且列的顺序正确，否则不做任何改动。\n"
     "复制在目标上是一个事务：全部复制，或什么都不留下。复制后逐表核对两边的行数和\n"
     "校验和并打印出来；所有值逐字节照原样复制，登录密码的散列也不例外。\n"},
    {"backup", "backup [FILE]",
     "把整个数据库备份为一个检查过的 SQLite 文件（服务器上的数据库也可以）",
     "velmora-admin backup ~/备份/学籍.db",
     "  FILE  备份文件（模式 600，已有时被替换）；省略时写入\n"
     "        ~/.local/share/Velmora/backups/backup-<日期-时间>.db。\n"
     "备份是同一时刻的一致副本；写好后检查（能打开，六个表及其列都在，完整性检查通过，\n"
     "各表行数与数据库相同），检查通过才留下。程序在每天第一次登录时自动备份嵌入式数据库\n"
     "（backups/daily-<日期>.db，保留最近 7 份和此前 8 周每周 1 份）。\n"},
    {"restore", "restore FILE", "用一个备份替换嵌入式数据库（先备份当前数据库）",
     "velmora-admin restore ~/.local/share/Velmora/backups/daily-2025-09-01.db",
     "  FILE  "
     "备份文件：先检查（能打开，六个表及其列都在，完整性检查通过），不通过则不做任何改动。\n"
     "当前数据库先备份到 backups/before-restore-<日期-时间>.db（并打印出来），然后由备份的\n"
     "副本一次改名替换。请先关闭程序。只用于嵌入式数据库；服务器上的数据库由管理员恢复。\n"},
    {"export", "export DIR", "把每个表导出为 DIR 中的一个 CSV 文件",
     "velmora-admin export ~/备份/2024-09",
     "  DIR  输出文件夹，不存在时创建。每个表一个文件，以表命名（student_Info.csv 等）：\n"
     "       UTF-8，RFC 4180（逗号分隔，必要时加双引号，行以 CRLF 结束），第一行为列名；\n"
     "       NULL 写作空字段，空文本写作 \"\"。每个文件先写成临时文件再改名，不会留下半个文件。\n"},
    {"import", "import DIR [--dry-run]",
     "从 DIR 中的 CSV 或 Excel（.xlsx）文件导入学生、班级、课程和成绩，按添加窗体的规则检查每一行",
     "velmora-admin import ~/新生 --dry-run",
     "  DIR        含 student_Info.csv、class_Info.csv、course_Info.csv、result_Info.csv\n"
     "             中任意几个的文件夹（文件名的字母大小写不限）。\n"
     "             也可以是同名的 .xlsx 工作簿（读第一个工作表，单元格按显示的样子取值）。\n"
     "  --dry-run  只检查并报告，不写入任何数据。\n"
     "CSV 文件为 UTF-8（可带字节顺序标记）。第一行为列名：与表的列同名（大小写、顺序不限），\n"
     "或者是查询表格的中文列标题（学号、姓名、班号、课程编号、考试编号、成绩等）；\n"
     "添加窗体不检查的列（备注 comment、成绩的 student_Name）可以省略，省略时为空文本。\n"
     "每一行按添加窗体的规则检查：必填项、数字、日期（改写为 yyyy-mm-dd）、去掉两端空格\n"
     "（成绩照原样）、学号／班号／课程编号已存在或在文件中重复、同一考试同一学生同一课程\n"
     "的成绩重复。每个被拒绝的行以文件名、行号和窗体的提示报告在标准错误输出上。\n"
     "只要有一行被拒绝就不写入任何数据；否则全部行在一个事务中写入。\n"
     "user_Info.csv 和 gradecourse_Info.csv 不导入（请用 copy）。\n"},
    {"promote", "promote --year Y [--dry-run]",
     "学年升级：各班升入下一年级，初中三年级和高中三年级的班级及其学生毕业",
     "velmora-admin promote --year 2025 --dry-run",
     "  --year Y   毕业年份（2000 到 2100），每年只能升级一次。\n"
     "  --dry-run  只列出各班级升级前后的年级、学生人数和摘要，不改动任何数据。\n"
     "升级前先把整个数据库备份到 ~/.local/share/Velmora/backups/\n"
     "before-promotion-<年份>-<日期-时间>.db（只有所有者可读），检查通过后才升级；\n"
     "升级在一个事务中完成：全部完成，或者什么都不改变。毕业生移入 graduate_Info，\n"
     "毕业班级移入 graduateclass_Info，成绩不变。不询问确认：命令行就是确认。\n"
     "被拒绝（没有班级、年级不是六个年级之一、这一年已经升级过）时退出码为 1。\n"},
};

// Returns a pointer into the static table, valid for the whole run and not to be freed, or null
// for an unknown name.
const CommandHelp* find(std::string_view name) {
  for (const auto& command : kCommands)
    if (command.name == name) return &command;
  return nullptr;
}

// The entries for help and --version are appended by hand because the table has none for them;
// "help help" is therefore answered as an unknown command.
void printHelp(std::ostream& out) {
  out << "velmora-admin：Velmora 的管理工具，使用与程序相同的连接设置（见 README）。\n\n"
         "用法: velmora-admin COMMAND [参数…]\n\n命令:\n";
  for (const auto& command : kCommands)
    out << "  " << command.synopsis << "\n      " << command.summary
        << "\n      例: " << command.example << '\n';
  out << "  help [COMMAND]\n      显示本帮助，或一个命令的选项（也可写 COMMAND --help）\n"
         "  --version\n      显示版本\n\n"
         "成功时退出码为 0；失败时在标准错误输出说明，退出码为 1，用法错误为 2。\n";
}

// Relies on details ending with a line break: the one printed after it then makes the blank line
// before the example.
void printCommandHelp(std::ostream& out, const CommandHelp& command) {
  out << "用法: velmora-admin " << command.synopsis << "\n\n"
      << command.summary << "。\n\n"
      << command.details << "\n例: " << command.example << '\n';
}

}  // namespace

// This list is separate from the table, so a new command or option must be added here too. The
// caller picks the stream.
void PrintUsage(std::ostream& out) {
  out << "用法: velmora-admin init | check | grant ROLE | sql STATEMENT [VALUE…] | sample "
         "[--students N]"
         " | copy --to DSN [--from DSN] | backup [FILE] | restore FILE | export DIR"
         " | import DIR [--dry-run] | promote --year Y [--dry-run]\n"
         "      velmora-admin --help 显示各命令的说明\n";
}

void PrintCommandUsage(std::ostream& out, std::string_view name) {
  const CommandHelp* command = find(name);
  if (!command) return PrintUsage(out);
  out << "用法: velmora-admin " << command->synopsis << "\n      velmora-admin " << command->name
      << " --help 显示选项\n";
}

// Looks only at requests of one or two words. "sql STATEMENT --help" has three, so it gives
// nullopt and the last word reaches the command as a value to bind.
std::optional<int> AnswerHelp(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "velmora-admin " << VELMORA_VERSION << '\n';
    return 0;
  }
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "help")) {
    printHelp(std::cout);
    return 0;
  }
  // The command's name is the second word in this form and the first in the other. When both
  // match, as in "help --help", this form wins, the name looked up is "--help", and the answer is
  // the usage with code 2.
  const bool helpOf = args.size() == 2 && (args[0] == "help" || args[0] == "--help");
  const bool askedBy = args.size() == 2 && args[1] == "--help";
  if (!helpOf && !askedBy) return std::nullopt;
  const CommandHelp* command = find(helpOf ? args[1] : args[0]);
  // Returning 2 rather than nullopt stops the caller here, so the words are not tried as a command
  // afterwards.
  if (!command) {
    PrintUsage(std::cerr);
    return 2;
  }
  printCommandHelp(std::cout, *command);
  return 0;
}

}  // namespace velmora::admin
