// The command table is the one list of cartivo-cli's commands. The files written
// by hand beside it (the bash completion and its test, the man page, the README)
// must name every command of the table, with its synopsis and options, and no
// other; the completion's page numbers and read sizes come from the chip table.
// A failure names the file and what it lacks or has too much.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "support/chips.h"

namespace cartivo {
namespace {

using Problems = std::vector<std::string>;

std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(CARTIVO_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Joined(const std::set<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : " ") + item;
  return out.empty() ? "nothing" : out;
}

// Adds "FILE: WHAT NAME" for each name one side has and the other lacks.
void Compare(const std::string& file, const std::set<std::string>& wanted, const std::set<std::string>& found,
             const std::string& missing, const std::string& extra, Problems& problems) {
  for (const auto& name : wanted) {
    if (!found.count(name)) problems.push_back(file + ": " + missing + " \"" + name + "\"");
  }
  for (const auto& name : found) {
    if (!wanted.count(name)) problems.push_back(file + ": " + extra + " \"" + name + "\"");
  }
}

std::set<std::string> CommandNames() {
  std::set<std::string> names{"help"};  // the parser's own, beside the table
  for (const CliCommand& c : kCliCommands) names.insert(c.name);
  return names;
}

std::set<std::string> Synopses() {
  std::set<std::string> synopses;
  for (const CliCommand& c : kCliCommands) synopses.insert(c.synopsis);
  return synopses;
}

// The words of the first `NAME="..."` assignment in a shell script; false when there is none.
bool ShellList(const std::string& script, const std::string& name, std::set<std::string>& words) {
  std::smatch m;
  if (!std::regex_search(script, m, std::regex("\\b" + name + "=\"([^\"]*)\""))) return false;
  for (const auto& w : Words(m[1])) words.insert(w);
  return true;
}

// What the completion offers after an option's name: `--page) COMPREPLY=($(compgen -W "1 2 3 4" ...`.
bool OfferedValues(const std::string& script, const std::string& option, std::set<std::string>& words) {
  std::smatch m;
  const std::regex offer(option + "\\) COMPREPLY=\\(\\$\\(compgen -W \"([^\"]*)\"");
  if (!std::regex_search(script, m, offer)) return false;
  for (const auto& w : Words(m[1])) words.insert(w);
  return true;
}

Problems CompletionProblems(const std::string& script) {
  const std::string file = "packaging/cartivo-cli.bash-completion";
  Problems problems;
  std::set<std::string> offered;
  if (!ShellList(script, "commands", offered)) return {file + ": no commands=\"...\" list"};
  Compare(file, CommandNames(), offered, "does not offer the command", "offers a command the table lacks",
          problems);

  // Each command's `name) options="..." ;;` (or `a|b) options=...`): its own options;
  // --json goes to every command with the global ones, --dat to those that check a DAT.
  std::map<std::string, std::set<std::string>> options;
  const std::regex line(R"re(\n\s*([a-z|-]+)\) options="([^"]*)")re");
  for (auto it = std::sregex_iterator(script.begin(), script.end(), line); it != std::sregex_iterator();
       ++it) {
    std::set<std::string> given;
    for (const auto& w : Words((*it)[2])) given.insert(w);
    std::istringstream names((*it)[1].str());
    for (std::string name; std::getline(names, name, '|');) options[name] = given;
  }
  std::set<std::string> listed;
  for (const auto& [name, given] : options) listed.insert(name);
  std::set<std::string> wanted;
  for (const CliCommand& c : kCliCommands) wanted.insert(c.name);
  Compare(file, wanted, listed, "has no options=\"...\" line for",
          "has an options line for no command:", problems);
  for (const CliCommand& c : kCliCommands) {
    if (!options.count(c.name)) continue;
    std::set<std::string> expected;
    for (const CliOption& o : c.options) {
      if (std::string(o.name) != "json") expected.insert("--" + std::string(o.name));
    }
    if (c.checksDat) expected.insert("--dat");
    if (options[c.name] != expected) {
      problems.push_back(file + ": " + c.name + " offers " + Joined(options[c.name]) + "; the table gives " +
                         Joined(expected));
    }
  }

  std::set<std::string> pages, pagesOffered;
  for (int page = 1; page <= MostPages(); ++page) pages.insert(std::to_string(page));
  if (!OfferedValues(script, "--page", pagesOffered) || pagesOffered != pages) {
    problems.push_back(file + ": --page offers " + Joined(pagesOffered) + "; the chip table has pages " +
                       Joined(pages));
  }
  std::set<std::string> sizes, sizesOffered;
  for (int i = 0; i < kReadSizeCount; ++i) sizes.insert(std::to_string(ReadSizeBytes(i) / 1024));
  if (!OfferedValues(script, "--size", sizesOffered) || sizesOffered != sizes) {
    problems.push_back(file + ": --size offers " + Joined(sizesOffered) + "; the read sizes are " +
                       Joined(sizes));
  }
  return problems;
}

// The completion's own test types every command name; its list must be the table's.
Problems CompletionTestProblems(const std::string& script) {
  const std::string file = "tests/packaging/completion.sh";
  Problems problems;
  std::set<std::string> listed;
  if (!ShellList(script, "commands", listed)) return {file + ": no commands=\"...\" list"};
  Compare(file, CommandNames(), listed, "does not expect the command", "expects a command the table lacks",
          problems);
  return problems;
}

// The text a man page's macro line shows: `.BR write " [" \-\-page " N]"` reads
// `write [--page N]` (alternating fonts join their arguments, .B and .I put blanks between).
std::string RoffLineText(const std::string& line) {
  std::string macro;
  size_t at = 1;
  while (at < line.size() && line[at] != ' ') macro += line[at++];
  std::vector<std::string> args;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at >= line.size()) break;
    std::string arg;
    if (line[at] == '"') {
      for (++at; at < line.size() && line[at] != '"'; ++at) arg += line[at];
      ++at;
    } else {
      while (at < line.size() && line[at] != ' ') arg += line[at++];
    }
    args.push_back(arg);
  }
  const bool alternating = macro.size() == 2;  // BR, RB, BI, IB, IR, RI
  std::string text;
  for (size_t i = 0; i < args.size(); ++i) text += (i && !alternating ? " " : "") + args[i];
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      plain += text[i];
      continue;
    }
    const char next = text[++i];
    if (next == '-' || next == ' ') {
      plain += next;
    } else if (next == 'e') {
      plain += '\\';
    } else if (next == 'f') {
      ++i;  // \fB \fI \fR \fP: a change of font
    } else if (next == '(') {
      const std::string glyph = text.substr(i + 1, 2);
      plain += glyph == "dq" ? "\"" : glyph == "aq" ? "'" : "?";
      i += 2;
    }
    // \& and the like show nothing
  }
  return plain;
}

std::vector<std::string> SplitAt(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size()) {
    parts.push_back(text.substr(from, at - from));
  }
  parts.push_back(text.substr(from));
  return parts;
}

// The COMMANDS section: each entry's tag line gives one synopsis, or several joined by ", ".
Problems ManPageProblems(const std::string& page) {
  const std::string file = "packaging/cartivo-cli.1";
  const size_t start = page.find("\n.SH COMMANDS\n");
  if (start == std::string::npos) return {file + ": no COMMANDS section"};
  const size_t end = page.find("\n.SH ", start + 1);
  std::istringstream section(page.substr(start, end - start));
  std::set<std::string> found;
  bool tag = false;
  for (std::string line; std::getline(section, line);) {
    if (tag) {
      for (const auto& synopsis : SplitAt(RoffLineText(line), ", ")) found.insert(synopsis);
    }
    tag = line == ".TP";
  }
  Problems problems;
  Compare(file, Synopses(), found, "COMMANDS has no entry",
          "COMMANDS has an entry that is no command's synopsis:", problems);
  return problems;
}

// The table under "## cartivo-cli": each row's first cell holds one synopsis, or
// several, each in backquotes (a "|" in them written "\|").
Problems ReadmeProblems(const std::string& readme) {
  const std::string file = "README.md";
  const size_t start = readme.find("\n## cartivo-cli\n");
  if (start == std::string::npos) return {file + ": no \"## cartivo-cli\" section"};
  const size_t end = readme.find("\n## ", start + 1);
  std::istringstream section(readme.substr(start, end - start));
  std::set<std::string> found;
  for (std::string line; std::getline(section, line);) {
    if (!line.starts_with("| `")) continue;
    std::string cell;
    for (size_t i = 2; i < line.size() && line[i] != '|'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') ++i;
      cell += line[i];
    }
    const std::regex code("`([^`]*)`");
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), code); it != std::sregex_iterator(); ++it) {
      found.insert((*it)[1]);
    }
  }
  Problems problems;
  Compare(file, Synopses(), found, "the command table has no row",
          "the command table has a row that is no command's synopsis:", problems);
  return problems;
}

TEST(CommandDocs, CompletionReadmeAndManPageFollowTheTables) {
  EXPECT_THAT(CompletionProblems(SourceFile("packaging/cartivo-cli.bash-completion")), ::testing::IsEmpty());
  EXPECT_THAT(CompletionTestProblems(SourceFile("tests/packaging/completion.sh")), ::testing::IsEmpty());
  EXPECT_THAT(ManPageProblems(SourceFile("packaging/cartivo-cli.1")), ::testing::IsEmpty());
  EXPECT_THAT(ReadmeProblems(SourceFile("README.md")), ::testing::IsEmpty());
}

// The files as they stand with one thing wrong each: the check names it.
TEST(CommandDocs, AFileThatDisagreesIsNamed) {
  const std::string completion = SourceFile("packaging/cartivo-cli.bash-completion");
  const std::string completionTest = SourceFile("tests/packaging/completion.sh");
  const std::string man = SourceFile("packaging/cartivo-cli.1");
  const std::string readme = SourceFile("README.md");
  ASSERT_FALSE(completion.empty());
  ASSERT_FALSE(man.empty());
  ASSERT_FALSE(readme.empty());

  const auto edited = [](std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    Problems problems;
    std::string named;
  };
  const Case cases[] = {
      {"a command left out of the completion", CompletionProblems(edited(completion, " blank-check ", " ")),
       "packaging/cartivo-cli.bash-completion: does not offer the command \"blank-check\""},
      {"a command the table lacks",
       CompletionProblems(edited(completion, "local commands=\"", "local commands=\"verify ")),
       "packaging/cartivo-cli.bash-completion: offers a command the table lacks \"verify\""},
      {"an option left out",
       CompletionProblems(edited(completion, "--rom --sram --write-only", "--rom --sram")),
       "packaging/cartivo-cli.bash-completion: test offers --rom --sram; the table gives --rom --sram "
       "--write-only"},
      {"a command without its options line",
       CompletionProblems(edited(completion, "    ports) options=\"--write\" ;;\n", "")),
       "packaging/cartivo-cli.bash-completion: has no options=\"...\" line for \"ports\""},
      {"a page the chips lack", CompletionProblems(edited(completion, "\"1 2 3 4\"", "\"1 2 3 4 5\"")),
       "packaging/cartivo-cli.bash-completion: --page offers 1 2 3 4 5; the chip table has pages 1 2 3 4"},
      {"a read size left out", CompletionProblems(edited(completion, " 16384\"", "\"")),
       "packaging/cartivo-cli.bash-completion: --size offers"},
      {"a command the completion's test does not type",
       CompletionTestProblems(edited(completionTest, " ports ", " ")),
       "tests/packaging/completion.sh: does not expect the command \"ports\""},
      {"a man page entry gone", ManPageProblems(edited(man, ".TP\n.B blank-check\n", "")),
       "packaging/cartivo-cli.1: COMMANDS has no entry \"blank-check\""},
      {"a man page synopsis that differs",
       ManPageProblems(edited(man, ".BR list \" [\" \\-\\-page \" N] [\" \\-\\-json ]",
                              ".BR list \" [\" \\-\\-page \" N]\"")),
       "packaging/cartivo-cli.1: COMMANDS has an entry that is no command's synopsis: \"list [--page N]\""},
      {"a README row gone",
       ReadmeProblems(edited(readme, "| `blank-check` | check that the chip is erased |\n", "")),
       "README.md: the command table has no row \"blank-check\""},
      {"a README row of a second command gone",
       ReadmeProblems(edited(readme, ", `format [--page N \\| --chip]`", "")),
       "README.md: the command table has no row \"format [--page N | --chip]\""},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(c.problems, ::testing::Contains(::testing::StartsWith(c.named))) << c.what;
  }
}

}  // namespace
}  // namespace cartivo
