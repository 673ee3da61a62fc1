/*
 * Turns argv into a ParsedCommandLine with the CLI11 library. Each call builds a new parser from
 * kCliCommands, and Registered ties each table entry to the CLI11 objects made for it. CLI11 is
 * set to tolerate leftover arguments, repeated options and missing ones, so that the code after
 * the parse can report them in its own words through Usage. Options are settled in a fixed order:
 * leftovers, help, global options with their environment fallbacks, then the command's own options
 * and arguments.
 */
#include "cli/cli_parser.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "adapters/adapter_table.h"
#include "cli/cli_report.h"
#include "support/dat_index.h"
#include "support/version.h"

namespace cartivo {

namespace {

// Ends in a space because a command's synopsis or "COMMAND ..." is appended to it directly.
constexpr const char* kGlobalSynopsis = "cartivo-cli [--adapter ADDR] [--yes] [--quiet] [--log FILE] [-v] ";

// After the adapter table's explanation of ADDR.
constexpr const char* kFooterAfterAdapters =
    " CARTIVO_ADAPTER in the environment gives ADDR when --adapter is not given.\n"
    "--log FILE appends the run's log (version, adapter, chip, each operation with its\n"
    "parameters and outcome, every error with its cause) to FILE; -v shows its lines on stderr.\n"
    "--dat FILE names a list of known-good dumps (Logiqx XML, as preservation groups publish\n"
    "them); read, dump and check then say of each file \"matches: NAME\" or \"not in the DAT\n"
    "(CRC32 ...)\". CARTIVO_DAT in the environment gives FILE when --dat is not given.\n"
    "--adapter, --dat, --yes, --quiet, --log, -v and --json may come before or after the\n"
    "command. With --json every command prints its outcome as one JSON object on standard output,\n"
    "and a failure of any kind ends as one JSON object with an \"error\" field there.\n"
    "Sizes are shown in kilobits and megabits, as on card labels: a 4 MiB page is \"32M\".\n"
    "Exit status: 0 done, 1 failed (a declined question too), 2 bad usage.\n"
    "cartivo-cli help COMMAND (or cartivo-cli COMMAND --help) explains a command.";

constexpr const char* kCommandFooter =
    "Also accepted here: --adapter ADDR, --yes, --quiet, --log FILE, -v, and --json: the outcome\n"
    "as one JSON object on standard output (see cartivo-cli --help).";
// The commands that hold their files against a DAT.
constexpr const char* kDatCommandFooter =
    "Also accepted here: --adapter ADDR, --yes, --quiet, --log FILE, -v, --json, and --dat FILE\n"
    "(or CARTIVO_DAT): each file is then said to match an entry of that list of known-good dumps, or not to "
    "be in it\n"
    "(see cartivo-cli --help).";

// Compares the text of the names and returns a pointer into kCliCommands. It is null for "help",
// which is added outside the table; the formatter then shows "help [COMMAND]" instead.
const CliCommand* FindCommand(const std::string& name) {
  for (const CliCommand& c : kCliCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// The command list shows each command's synopsis; a command's help starts with it.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string name) const override {
    // Only the top-level app has no parent, so this branch is the general usage line and the rest
    // serves the commands.
    if (app->get_parent() == nullptr) return "usage: " + std::string(kGlobalSynopsis) + "COMMAND ...\n";
    const CliCommand* command = FindCommand(app->get_name());
    return "usage: " + std::string(kGlobalSynopsis) + (command ? command->synopsis : "help [COMMAND]") + "\n";
    (void)name;
  }
  std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode /*mode*/) const override {
    if (app->get_parent() != nullptr) return "";
    std::string out = "\nCommands:\n";
    // snprintf cuts a row at 159 characters, its newline included. A synopsis of up to 46
    // characters therefore leaves 109 for the description: 2 + 46 + 1 + 109 + 1 = 159.
    char line[160];
    // The empty filter makes CLI11 return all subcommands; without an argument the call would
    // return only those that were parsed.
    for (const CLI::App* sub : app->get_subcommands({})) {
      const CliCommand* command = FindCommand(sub->get_name());
      std::snprintf(line, sizeof line, "  %-46s %s\n", command ? command->synopsis : "help [COMMAND]",
                    sub->get_description().c_str());
      out += line;
    }
    return out;
  }
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// "" when the address is a well formed one of the adapter table.
std::string CheckAdapter(const std::string& address) {
  // The text returned is the rest of a sentence: the caller puts "--adapter " or "CARTIVO_ADAPTER
  // " before it.
  if (FitOfAddress(address) == AddressFit::WellFormed) return "";
  return "takes " + AdapterFormList() + ", not " + Quoted(address);
}

// Owns none of what it points to: the command and its options belong to kCliCommands, the CLI11
// objects to the app in ParseCommandLine, so it must not outlive that call. The positional stays
// null for a command without argsName.
struct Registered {
  const CliCommand* command;
  CLI::App* app;
  std::vector<std::pair<const CliOption*, CLI::Option*>> options;
  CLI::Option* positional = nullptr;
};

// The app's own help: CLI::App::help() would explain the chosen command instead.
int PrintHelpOf(const CLI::App& app) {
  std::cout << app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
  return kExitOk;
}

// The first argument nobody took, as the user should read it.
std::string Leftover(const std::string& arg, const Registered* chosen) {
  if (arg.starts_with("-")) {
    return "unknown option " + arg + (chosen ? std::string(" for ") + chosen->command->name : "");
  }
  if (!chosen) return "unknown command " + Quoted(arg);
  const CliCommand& c = *chosen->command;
  if (c.maxArgs == 0) return std::string(c.name) + " takes no argument, not " + Quoted(arg);
  // With maxArgs 1 the argument's name is shown, with a higher limit the number: a third argument
  // "c" to a command that takes two ends in: takes at most 2; "c" is one too many.
  return std::string(c.name) + " takes " + (c.maxArgs == 1 ? "one " : "at most ") +
         (c.maxArgs == 1 ? std::string(c.argsName) : std::to_string(c.maxArgs)) + "; " + Quoted(arg) +
         " is one too many";
}

// --json anywhere before a "--": even a command line that cannot be parsed is
// answered in JSON then.
bool AsksForJson(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") return false;
    if (arg == "--json") return true;
  }
  return false;
}

}  // namespace

// Fills `parsed` step by step, so after a usage error it may be half filled; use it only when the
// result is -1.
int ParseCommandLine(int argc, const char* const* argv, ParsedCommandLine& parsed) {
  // Comes before the parse, so that a usage error from any later step already knows whether to
  // answer in JSON.
  SetJsonReport(AsksForJson(argc, argv));
  CLI::App app{"cartivo-cli " + VersionText() + ": writes and reads Game Boy flash cards", "cartivo-cli"};
  // CLI11 subcommands copy the formatter and the allow_extras setting from their parent when they
  // are created, so both must be set before the loop that adds the commands.
  app.formatter(std::make_shared<HelpFormatter>());
  app.footer(AdapterHelpText() + kFooterAfterAdapters);
  // Unknown arguments are collected instead of thrown as an error, and Leftover words the message
  // for the first of them.
  app.allow_extras();
  // The minimum of 0 leaves a missing command to the code below. The maximum of 1 means that a
  // second command name is no longer taken as a command.
  app.require_subcommand(0, 1);
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("--version", "cartivo-cli " + VersionText(), "print the version and exit");
  CLI::Option* adapter = app.add_option("--adapter")
                             ->description("the adapter: " + AdapterFormList() + " (see below)")
                             ->type_name("ADDR")
                             ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // TakeAll keeps every value given, so that a repeated option reaches the count checks below
  // instead of a CLI11 error.
  CLI::Option* dat = app.add_option("--dat")
                         ->description(
                             "a DAT file of known-good dumps that read, dump and check "
                             "hold their files against")
                         ->type_name("FILE")
                         ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  CLI::Option* yes =
      app.add_flag("-y,--yes")->description("answer yes to every question (the default answer is no)");
  CLI::Option* quiet =
      app.add_flag("-q,--quiet")->description("no progress or status lines; results and errors only");
  CLI::Option* log = app.add_option("--log")
                         ->description("append the run's log to FILE (see below)")
                         ->type_name("FILE")
                         ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  CLI::Option* verbose = app.add_flag("-v,--verbose")->description("show the log's lines on stderr");
  // Every command answers in JSON; given after a command without a --json of its
  // own, the flag falls through to here.
  CLI::Option* json = app.add_flag("--json")->description(
      "the outcome of any command as one JSON object; any failure as {\"error\": ...}");

  // `chosen` will point into this vector, so nothing may be added to it after the parse.
  std::vector<Registered> registered;
  registered.reserve(kCliCommands.size());
  for (const CliCommand& c : kCliCommands) {
    CLI::App* sub = app.add_subcommand(c.name, c.summary);
    // An option the command does not know is passed up to the app. This is what lets --yes or
    // --log stand after the command.
    sub->fallthrough();
    // Replaces the long general footer, which the subcommand copied from the app.
    sub->footer(c.checksDat ? kDatCommandFooter : kCommandFooter);
    sub->set_help_flag("-h,--help", "print this help and exit");
    Registered r{&c, sub, {}, nullptr};
    for (const CliOption& o : c.options) {
      // An option without a valueName becomes a flag; one with a valueName takes a value and keeps
      // repeats for the check below.
      CLI::Option* opt = o.valueName ? sub->add_option("--" + std::string(o.name))
                                           ->description(o.help)
                                           ->type_name(o.valueName)
                                           ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                                     : sub->add_flag("--" + std::string(o.name))->description(o.help);
      r.options.emplace_back(&o, opt);
    }
    if (c.argsName) {
      // A negative maxArgs stands for no limit. The minimum of 1 applies only once an argument is
      // present, because the option is not marked required; too few arguments are caught by the
      // minArgs check at the end.
      r.positional = sub->add_option(c.argsName)
                         ->description(c.argsHelp)
                         ->expected(1, c.maxArgs < 0 ? CLI::detail::expected_max_vector_size : c.maxArgs)
                         ->allow_extra_args(c.maxArgs != 1);
    }
    registered.push_back(std::move(r));
  }
  // Not put into `registered`, so `chosen` stays null for it and it has to be handled before the
  // test for a missing command.
  CLI::App* help = app.add_subcommand("help", "explain a command");
  // Without fall-through, the command to explain is its argument and not a second command.
  CLI::Option* helpTopic = help->add_option("COMMAND")->description("the command to explain");

  try {
    // CallForHelp and CallForVersion derive from ParseError in CLI11, so their handlers must stand
    // before the general one, or --help would end as bad usage.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Prints the help of the command that was named, or the general help without one, and returns
    // 0.
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return Usage(e.what());
  }

  const Registered* chosen = nullptr;
  // At most one command can be parsed, so the order of this search does not matter.
  for (const Registered& r : registered) {
    if (r.app->parsed()) chosen = &r;
  }
  // Runs before the test for a missing command: a mistyped "lst" leaves `chosen` null and is
  // reported as an unknown command, not answered with the general help. The `true` includes what
  // the subcommands left over.
  for (const std::string& arg : app.remaining(true)) {
    if (arg != "--") return Usage(Leftover(arg, chosen));  // "--" only ends the options
  }
  if (help->parsed()) {
    if (helpTopic->count() == 0) return PrintHelpOf(app);
    const std::string topic = helpTopic->as<std::string>();
    for (const Registered& r : registered) {
      if (topic == r.command->name) return PrintHelpOf(*r.app);
    }
    return Usage("help: unknown command " + Quoted(topic));
  }
  if (!chosen) {
    // A script that asked for JSON gets JSON, not the help text.
    if (JsonReport()) return Usage("no command given");
    // The same text as a plain "help", but the status is bad usage, since no command was run.
    PrintHelpOf(app);
    return kExitUsage;
  }

  if (adapter->count() > 0) {
    // results() holds every value given, so the last one is checked before the repeat is reported:
    // a bad address given last is named first, while a bad one followed by a good one ends as
    // "given more than once".
    parsed.adapter = adapter->results().back();
    if (const std::string wrong = CheckAdapter(parsed.adapter); !wrong.empty()) {
      return Usage("--adapter " + wrong);
    }
  } else if (const char* env = std::getenv("CARTIVO_ADAPTER"); env && *env) {
    // Reached only without --adapter, and an empty variable counts as unset. If neither gives an
    // address, `parsed.adapter` is left as the caller passed it.
    parsed.adapter = env;
    if (const std::string wrong = CheckAdapter(parsed.adapter); !wrong.empty()) {
      return Usage("CARTIVO_ADAPTER " + wrong);
    }
  }
  if (adapter->count() > 1) return Usage("--adapter is given more than once; give it once");
  if (dat->count() > 1) return Usage("--dat is given more than once; give it once");
  if (dat->count() == 1) {
    parsed.dat = dat->results().back();
    // An empty path has to be refused here, because "" in `parsed.dat` means that no DAT was asked
    // for. The log file below follows the same rule.
    if (parsed.dat.empty()) return Usage("--dat needs a path, not an empty text");
  } else if (const char* env = std::getenv(kDatEnvironment); env && *env) {
    parsed.dat = env;
  }
  parsed.yes = yes->count() > 0;
  parsed.quiet = quiet->count() > 0;
  parsed.verbose = verbose->count() > 0;
  if (log->count() > 1) return Usage("--log is given more than once; give it once");
  if (log->count() == 1) {
    parsed.logFile = log->results().back();
    if (parsed.logFile.empty()) return Usage("--log needs a file name, not an empty text");
  }
  // Points into the command table and not into the local parser, so it stays valid after the
  // return.
  parsed.command = chosen->command;

  const std::string name = chosen->command->name;
  // Collects the options in the table's order, not in the order they were typed. A flag is stored
  // with an empty value, and an option that was not given is not stored at all.
  for (const auto& [option, opt] : chosen->options) {
    const std::string flag = "--" + std::string(option->name);
    if (opt->count() == 0) {
      if (option->required) return Usage(name + " needs " + flag + " " + option->valueName);
      continue;
    }
    if (!option->valueName) {
      parsed.args.options.emplace_back(option->name, "");
      continue;
    }
    const auto& values = opt->results();
    if (values.size() > 1) {
      // Quotes the first two values, as in: --size is given more than once (--size 32 --size 64);
      // give it once.
      return Usage(flag + " is given more than once (" + flag + " " + values[0] + " " + flag + " " +
                   values[1] + "); give it once");
    }
    // A check returns "" for a good value, otherwise the rest of a sentence that begins with the
    // flag, as CheckDumpSize does.
    if (option->check) {
      if (const std::string wrong = option->check(values[0]); !wrong.empty()) {
        return Usage(flag + " " + wrong);
      }
    }
    parsed.args.options.emplace_back(option->name, values[0]);
  }
  // Needs a second pass, because both options must have been collected before they can be
  // compared. It is enough for one of the two to name the other in conflictsWith.
  for (const auto& [option, opt] : chosen->options) {
    if (option->conflictsWith && parsed.args.Has(option->name) && parsed.args.Has(option->conflictsWith)) {
      return Usage("give --" + std::string(option->conflictsWith) + " or --" + option->name + ", not both");
    }
  }
  // Stores the global flag as if it were the command's own, so that a command only has to ask
  // args.Has("json"). The test keeps it from being stored twice.
  if (json->count() > 0 && !parsed.args.Has("json")) parsed.args.options.emplace_back("json", "");
  if (chosen->positional) parsed.args.positional = chosen->positional->results();
  const int given = static_cast<int>(parsed.args.positional.size());
  // Only too few arguments are left to find here; surplus ones were already refused as leftovers.
  if (given < chosen->command->minArgs) {
    const CliCommand& c = *chosen->command;
    return Usage(name + " needs " + (c.maxArgs == 1 ? "one " : "at least one ") + c.argsName);
  }
  return -1;
}

}  // namespace cartivo
