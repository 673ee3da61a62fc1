#include "sim/sim_trace.h"

#include "support/digests.h"
#include "support/platform.h"

namespace cartivo {

namespace {
struct NamedCommand {
  Command command;
  const char* name;
};
constexpr NamedCommand kCommandNames[] = {
    {Command::ReadChipId, "ReadChipId"}, {Command::ReadFlash, "ReadFlash"},
    {Command::ReadSave, "ReadSave"},     {Command::WriteFlash, "WriteFlash"},
    {Command::WriteSave, "WriteSave"},   {Command::EraseBlock, "EraseBlock"},
    {Command::SetPage, "SetPage"},       {Command::WritePorts, "WritePorts"},
    {Command::ReadPorts, "ReadPorts"},
};
}  // namespace

const char* CommandName(Command command) {
  for (const auto& named : kCommandNames) {
    if (named.command == command) return named.name;
  }
  return "Unknown";
}

std::unique_ptr<SimTrace> SimTrace::Open(const std::string& path) {
  std::FILE* file = platform::OpenStdio(path, "abe");
  if (file == nullptr) return nullptr;
  // A whole-chip write is a quarter of a million lines: write them in large pieces.
  std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
  return std::unique_ptr<SimTrace>(new SimTrace(file));
}

// Closing flushes; a process that ends through exit() flushes the stream too.
SimTrace::~SimTrace() { std::fclose(file_); }

void SimTrace::Record(const DecodedFrame& frame) {
  std::fprintf(file_, "%s 0x%06x %u", CommandName(frame.command), frame.address, frame.length);
  if (CarriesData(frame.command)) std::fprintf(file_, " %08x", Crc32(frame.data));
  std::fputc('\n', file_);
}

}  // namespace cartivo
