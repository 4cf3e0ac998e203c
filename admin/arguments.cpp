/*
 * Sorts a command's words into flags, options with values and positionals, guided by the command's
 * syntax. The first problem ends the parse through refuse, whose false becomes the result;
 * positionals can be counted only once every word is read.
 */
#include "arguments.h"

#include <algorithm>
#include <iostream>

#include "help.h"

namespace velmora::admin {

namespace {

bool refuse(const CommandSyntax& syntax, const std::string& problem) {
  std::cerr << "velmora-admin " << syntax.command << ": " << problem << '\n';
  PrintCommandUsage(std::cerr, syntax.command);
  return false;
}

bool listed(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Null means the option was not given, unlike a given empty value. The pointer refers into the
// map.
const std::string* Arguments::value(std::string_view option) const {
  auto found = values.find(option);
  return found == values.end() ? nullptr : &found->second;
}

bool ParseArguments(const std::vector<std::string>& args, const CommandSyntax& syntax,
                    Arguments& out) {
  // Drops results of an earlier parse; after a refusal `out` keeps what was accepted so far.
  out = {};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (!word.starts_with("--")) {
      out.positional.push_back(word);
      continue;
    }
    if (listed(syntax.flags, word)) {
      if (!out.flags.insert(word).second) return refuse(syntax, "选项 " + word + " 重复");
    } else if (listed(syntax.valueOptions, word)) {
      if (i + 1 == args.size()) return refuse(syntax, "选项 " + word + " 缺少取值");
      // The next word is taken even if it starts with dashes: `--to --from` stores "--from" under
      // --to.
      if (!out.values.emplace(word, args[++i]).second)
        return refuse(syntax, "选项 " + word + " 重复");
    } else {
      return refuse(syntax, "未知选项 " + word);
    }
  }
  if (out.positional.size() != syntax.positionalCount)
    return refuse(syntax, out.positional.size() < syntax.positionalCount ? "缺少参数" : "参数过多");
  return true;
}

}  // namespace velmora::admin
