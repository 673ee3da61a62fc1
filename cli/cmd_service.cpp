// The service commands: the factory test, the port registers and the udev rule.

#include <cctype>
#include <climits>
#include <cstdio>

#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_report.h"
#include "install/udev_rule.h"
#include "install/usb_setup.h"
#include "link/port_test.h"
#include "link/session.h"
#include "ops/factory_test.h"
#include "support/file_util.h"
#include "support/platform.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

// Sixteen hexadecimal digits, the eight registers in their wire order.
bool ParseRegisters(const std::string& text, PortRegisters& registers) {
  if (text.size() != 2 * registers.size()) return false;
  for (unsigned char c : text) {
    if (!std::isxdigit(c)) return false;
  }
  for (size_t i = 0; i < registers.size(); ++i) {
    registers[i] = static_cast<uint8_t>(std::stoul(text.substr(2 * i, 2), nullptr, 16));
  }
  return true;
}

std::string OwnPath() {
  const std::string path = platform::Utf8Of(platform::ProgramPath());
  return path.empty() ? "cartivo-cli" : path;
}

}  // namespace

std::string CheckPortRegisters(const std::string& value) {
  PortRegisters registers{};
  return ParseRegisters(value, registers)
             ? ""
             : "takes sixteen hexadecimal digits: P0IO P1IO P2IO P3IO P0 P1 P2 P3";
}

namespace {

// The line for a pass the card gave no verdict on: the label's "FAILED in 00000000"
// or "CANCLED" would blame the card for a lost adapter or a full work folder.
std::string NotTestedLine(const TestFaultInfo& why, const TestPass& pass) {
  switch (why.fault) {
    case TestFault::Adapter:
      return "NOT TESTED: the link to the adapter failed (" + why.cause +
             "); this says nothing about the card.";
    case TestFault::WorkFolder:
      return "NOT TESTED: the read-back file \"" + ReadBackPath(pass.mode) + "\" could not be written (" +
             why.cause + "); the card was not at fault.";
    case TestFault::Stopped:
    case TestFault::None:
      break;
  }
  return "";
}

}  // namespace

int CmdTest(CliContext& ctx) {
  const bool rom = ctx.args.Has("rom");
  if (rom == ctx.args.Has("sram")) return Usage("test needs one of --rom and --sram");
  if (ctx.args.positional.size() != 1) return Usage("test needs exactly one test file");
  const std::string& path = ctx.args.positional[0];

  const bool writeOnly = ctx.args.Has("write-only");
  TestPass pass;
  pass.mode = rom ? TestMode::Rom : TestMode::Sram;
  pass.testFile = path;
  pass.writeOnly = writeOnly;
  // Refused before anything is sent; then asked as `flash` asks, since the pass
  // overwrites the start of the card (or the save RAM).
  if (const std::string problem = TestPassProblem(ctx.session, pass); !problem.empty()) {
    return Fail(ctx, problem);
  }
  const std::string question = rom ? "Are you sure to overwrite the card from address 0?"
                                   : "Are you sure to overwrite the card's save RAM?";
  if (ctx.host.MsgBox(question, "Write", MsgButtons::YesNo, MsgIcon::Question) != kIdYes) {
    return Fail(ctx, "Cancelled: the card was not changed.");
  }
  TestFaultInfo why;
  const Verdict verdict = RunTestPass(
      ctx.session, pass, [](const Verdict&) {}, &why);
  ctx.host.FinishLine();
  // The verdict is the result on standard output; with --json a verdict other than
  // OK is the failure's "error", and OK is in the answer.
  const bool json = ctx.args.Has("json");
  const auto verdictLine = [&](const std::string& text) {
    if (json) {
      SayError(text);
    } else {
      std::printf("%s\n", text.c_str());
    }
  };
  const std::string notTested = NotTestedLine(why, pass);
  if (!notTested.empty()) {
    verdictLine(notTested);
    return kExitFailed;
  }
  // A stop is the pass's CANCLED, in the write as in the read-back.
  if (why.fault == TestFault::Stopped) {
    if (!json) verdictLine(kVerdictCancelled);
    return Fail(ctx, "");
  }
  if (verdict.text != kVerdictOk) {
    verdictLine(verdict.text);
    return kExitFailed;
  }
  const std::string readBack = writeOnly ? std::string("null") : JsonQuote(ReadBackPath(pass.mode));
  if (!PrintJsonAnswer(ctx, std::string("\"mode\":") + (rom ? "\"rom\"" : "\"sram\"") +
                                ",\"file\":" + JsonQuote(path) + ",\"verdict\":" + JsonQuote(verdict.text) +
                                ",\"readBack\":" + readBack)) {
    std::printf("%s\n", verdict.text.c_str());
  }
  if (!writeOnly && !ctx.host.Quiet()) {
    std::fprintf(stderr, "Read back into %s\n", ReadBackPath(pass.mode).c_str());
  }
  return kExitOk;
}

int CmdPorts(CliContext& ctx) {
  PortTestModel model;
  bool ok = false;
  if (ctx.args.Has("write")) {
    PortRegisters registers{};
    if (!ParseRegisters(ctx.args.Get("write"), registers)) {
      return Usage("--write takes sixteen hexadecimal digits: P0IO P1IO P2IO P3IO P0 P1 P2 P3");
    }
    for (size_t i = 0; i < registers.size(); ++i) model.fields[i] = RegisterText(registers[i]);
    ok = WritePortRegisters(ctx.session, model);
  } else {
    ok = ReadPortRegisters(ctx.session, model);
  }
  if (!ok)
    return Fail(ctx, "The port registers could not be exchanged: " + FailureText(ctx.host.FailureSaid()));
  std::string registers;
  for (size_t i = 0; i < model.fields.size(); ++i) {
    registers +=
        std::string(i ? "," : "") + "\"" + kPortRegisterNames[i] + "\":" + JsonQuote(model.fields[i]);
  }
  if (PrintJsonAnswer(ctx, std::string("\"written\":") + (ctx.args.Has("write") ? "true" : "false") +
                               ",\"registers\":{" + registers + "}")) {
    return kExitOk;
  }
  for (size_t i = 0; i < model.fields.size(); ++i) {
    std::printf("%s%s=%s", i ? " " : "", kPortRegisterNames[i], model.fields[i].c_str());
  }
  std::printf("\n");
  return kExitOk;
}

namespace {

// What install-rules did: with --json the answer, and what the user is to do next
// still said beside it.
int TellInstall(CliContext& ctx, const std::string& jsonFields, const std::string& text) {
  if (PrintJsonAnswer(ctx, jsonFields)) {
    if (!ctx.host.Quiet()) std::fprintf(stderr, "%s\n", text.c_str());
  } else {
    std::printf("%s\n", text.c_str());
  }
  return kExitOk;
}

}  // namespace

int CmdInstallRules(CliContext& ctx) {
  if constexpr (kHostSystem != HostSystem::Linux) {
    // No rule on this system: what it needs is said, and nothing is touched.
    return TellInstall(ctx, "\"rule\":null,\"installed\":false",
                       std::string(UsbSetupText(kHostSystem)) + "\nNothing on this computer was changed.");
  } else {
    const RuleInstallResult result = InstallRuleFile(DefaultRuleFolders());
    const std::string command = InstallRulesCommand(OwnPath());
    if (result.status == RuleStatus::Failed) {
      SayError(DriverInstallText(result, command));
      return kExitFailed;
    }
    const bool installed = result.status == RuleStatus::Installed;
    const std::string text =
        installed ? DriverInstallText(result, command) : "The rule is already in place: " + result.path;
    return TellInstall(
        ctx, "\"rule\":" + JsonQuote(result.path) + ",\"installed\":" + (installed ? "true" : "false"), text);
  }
}

}  // namespace cartivo
