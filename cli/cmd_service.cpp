// The service commands: the factory test, the port registers and the udev rule.
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>

#include "cli/cli.h"
#include "cli/cli_host.h"
#include "install/udev_rule.h"
#include "link/port_test.h"
#include "link/session.h"
#include "ops/factory_test.h"
#include "support/file_util.h"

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
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : "cartivo-cli";
}

}  // namespace

std::string CheckPortRegisters(const std::string& value) {
  PortRegisters registers{};
  return ParseRegisters(value, registers) ? "" : "takes sixteen hexadecimal digits: P0IO P1IO P2IO P3IO P0 P1 P2 P3";
}

int CmdTest(CliContext& ctx) {
  const bool rom = ctx.args.Has("rom");
  if (rom == ctx.args.Has("sram")) return Usage("test needs one of --rom and --sram");
  if (ctx.args.positional.size() != 1) return Usage("test needs exactly one test file");
  const std::string& path = ctx.args.positional[0];
  if (!IsRegularFile(path)) return Fail(ctx, "Cannot open \"" + path + "\": no such file.");

  const bool writeOnly = ctx.args.Has("write-only");
  TestPass pass;
  pass.mode = rom ? TestMode::Rom : TestMode::Sram;
  pass.testFile = path;
  pass.button = writeOnly ? "btnTestWrite" : "btnTestSRAM";
  pass.caption = writeOnly ? "&Write" : kTestCaption;
  const Verdict verdict = RunTestPass(ctx.session, pass, [](const Verdict&) {});
  ctx.host.FinishLine();
  std::printf("%s\n", verdict.text.c_str());
  if (verdict.text != kVerdictOk) {
    if (ctx.host.Interrupted()) std::fprintf(stderr, "Stopped (Ctrl-C).\n");
    return kExitFailed;
  }
  if (!writeOnly) std::fprintf(stderr, "Read back into %s\n", ReadBackPath(pass.mode).c_str());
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
  if (!ok) return Fail(ctx, "The port registers could not be exchanged: " + ctx.host.Status(kPanelOperation));
  for (size_t i = 0; i < model.fields.size(); ++i) {
    std::printf("%s%s=%s", i ? " " : "", kPortRegisterNames[i], model.fields[i].c_str());
  }
  std::printf("\n");
  return kExitOk;
}

int CmdInstallRules(CliContext&) {
  const RuleInstallResult result = InstallRuleFile(DefaultRuleFolders());
  const std::string command = InstallRulesCommand(OwnPath());
  switch (result.status) {
    case RuleStatus::Present:
      std::printf("The rule is already in place: %s\n", result.path.c_str());
      return kExitOk;
    case RuleStatus::Installed:
      std::printf("%s\n", DriverInstallText(result, command).c_str());
      return kExitOk;
    case RuleStatus::Failed:
      break;
  }
  std::fprintf(stderr, "%s\n", DriverInstallText(result, command).c_str());
  return kExitFailed;
}

}  // namespace cartivo
