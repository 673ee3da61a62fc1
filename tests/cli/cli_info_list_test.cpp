// cartivo-cli info and list, run as the real program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "common/rom_builder.h"
#include "common/run_cli.h"
#include "support/resources.h"

namespace cartivo {
namespace {

using testing::CliRun;
using ::testing::HasSubstr;
using testing::MakeChipImage;
using testing::MakeRom;
using testing::MenuResourceBytes;
using ::testing::Not;
using testing::RunCli;
using testing::TempDir;

// Runs the command line program as a child process against simulated cards and checks its exit
// status, stdout and stderr. Where a card is needed, MakeChipImage places ROMs at byte offsets in
// an image file, which the program opens through --adapter sim:PATH. The image size decides the
// chip reported and its number of 4 MiB pages: 4 MiB gives 8916 and one page, 8 MiB gives 8917 and
// two, 16 MiB gives 8918 and four. Status 1 stands for a card or adapter that cannot be used,
// status 2 for a wrong command line.
TEST(CliList, JsonAsDocumented) {
  TempDir dir;
  const std::string image = dir / "card.bin";
  // The menu at offset 0 is not listed as a game, yet its space counts as used: 256K for the menu
  // plus 512K for PUZZLE gives the 768K in the summary.
  MakeChipImage(image, 0x800000, {{0, MenuResourceBytes()}, {0x8000, MakeRom("PUZZLE", 0x10000)}});
  const CliRun run = RunCli({"--adapter", "sim:" + image, "list", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Compares the whole output, so field order, line breaks and spacing are part of the contract.
  // Offsets and sizes are in bytes, while sizeText and the summary count bits: 65536 bytes are
  // 512K. Free space is rounded down, as 32M less 768K leaves 31.25M and prints 31M.
  EXPECT_EQ(run.out, "{\"adapter\":\"sim:" + image +
                         "\",\"chipId\":\"8917\",\"chip\":\"E28F640J3A\",\"pages\":2,\"page\":1,\n"
                         " \"games\":[{\"title\":\"PUZZLE\",\"offset\":32768,\"size\":65536,"
                         "\"sizeText\":\"512K\"}],\n"
                         " \"summary\":\"[1 Game(s) Total, Size: 768K, Free: 31M]\"}\n");
}

// A quote and a backslash in a title must be escaped, or they would end the JSON string early or
// change its meaning. This game sits at offset 0 with no menu before it and is still listed.
TEST(CliList, JsonEscapesCardTitles) {
  TempDir dir;
  const std::string image = dir / "card.bin";
  MakeChipImage(image, 0x400000, {{0, MakeRom("A\"B\\C\xE9", 0x8000)}});
  const CliRun run = RunCli({"--adapter", "sim:" + image, "list", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Card bytes are Latin-1: 0xE9 is é, in UTF-8.
  EXPECT_THAT(run.out, HasSubstr("\"title\":\"A\\\"B\\\\C\xC3\xA9\""));
  EXPECT_THAT(run.out, HasSubstr("\"chipId\":\"8916\",\"chip\":\"E28F320J3A\",\"pages\":1"));
}

TEST(CliList, SecondPage) {
  TempDir dir;
  const std::string image = dir / "card.bin";
  // FIRSTPAGE lies on page 1 only to prove that it stays out of the page 2 listing. The other
  // offsets are written as the page base 0x400000 plus the position within the page.
  MakeChipImage(image, 0x800000,
                {{0x8000, MakeRom("FIRSTPAGE", 0x8000)},
                 {0x400000, MenuResourceBytes()},
                 {0x400000 + 0x8000, MakeRom("SMALL", 0x8000)},
                 {0x400000 + 0x10000, MakeRom("MEDIUM", 0x10000)},
                 {0x400000 + 0x100000, MakeRom("LARGE", 0x100000)}});
  const CliRun json = RunCli({"--adapter", "sim:" + image, "list", "--page", "2", "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_THAT(json.out, HasSubstr("\"page\":2,"));
  // Offsets count from the start of the page, not of the chip: SMALL lies at 0x408000 on the chip
  // and is reported as 32768.
  EXPECT_THAT(json.out, HasSubstr("{\"title\":\"SMALL\",\"offset\":32768,\"size\":32768,"
                                  "\"sizeText\":\"256K\"},{\"title\":\"MEDIUM\",\"offset\":65536,"
                                  "\"size\":65536,\"sizeText\":\"512K\"},{\"title\":\"LARGE\","
                                  "\"offset\":1048576,\"size\":1048576,\"sizeText\":\"8M\"}]"));
  // The menu's 256K, 256K, 512K and 8M add up to 9M, which leaves 23M of the page's 32M.
  EXPECT_THAT(json.out, HasSubstr("\"summary\":\"[3 Game(s) Total, Size: 9M, Free: 23M]\""));
  EXPECT_THAT(json.out, Not(HasSubstr("FIRSTPAGE")));

  // Also covers the joined form --page=2, where the JSON call above passes the number as a
  // separate argument.
  const CliRun text = RunCli({"--adapter", "sim:" + image, "list", "--page=2"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_THAT(text.out, HasSubstr("Page NO. 2 (32M)"));
  EXPECT_THAT(text.out, HasSubstr("0x100000"));
  EXPECT_THAT(text.out, HasSubstr("LARGE"));
  EXPECT_THAT(text.out, HasSubstr("[3 Game(s) Total, Size: 9M, Free: 23M]"));
}

TEST(CliInfo, NamesTheChip) {
  TempDir dir;
  const std::string image = dir / "card.bin";
  MakeChipImage(image, 0x1000000, {});
  const CliRun run = RunCli({"--adapter", "sim:" + image, "info"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("8918=E28F128J3A"));
  EXPECT_THAT(run.out, HasSubstr("4 page(s)"));
  // The summary covers a single page even on a four-page chip, so an empty 16 MiB card shows 32M
  // free and not 128M.
  EXPECT_THAT(run.out, HasSubstr("[0 Game(s) Total, Size: 0K, Free: 32M]"));
  const CliRun json = RunCli({"--adapter", "sim:" + image, "info", "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_THAT(json.out, HasSubstr("\"chipId\":\"8918\",\"chip\":\"E28F128J3A\",\"pages\":4"));
}

// The reading commands have to run before the erase, because the erase creates the image whose
// absence they depend on.
TEST(CliSimImage, OnlyCommandsThatWriteCreateAMissingImage) {
  TempDir dir;
  const std::string image = dir / "new.bin";
  const std::string sim = "sim:" + image;
  const std::vector<std::vector<std::string>> readers = {{"info"},
                                                         {"list", "--json"},
                                                         {"read"},
                                                         {"dump", "--size", "32", "--out", dir / "d.bin"},
                                                         {"sram-read", dir / "s.sav"},
                                                         {"blank-check"}};
  for (auto args : readers) {
    // Two arguments go in front, so args[2] in the messages below is the command's name.
    args.insert(args.begin(), {"--adapter", sim});
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 1) << args[2];
    EXPECT_THAT(run.err, HasSubstr("there is no such card image \"" + image + "\""));
    EXPECT_FALSE(std::filesystem::exists(image)) << args[2];
  }
  // A failed read must not leave an output file behind that could pass for a real dump or save.
  EXPECT_FALSE(std::filesystem::exists(dir / "d.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir / "s.sav"));

  const CliRun erase = RunCli({"--adapter", sim, "--yes", "erase"});
  EXPECT_EQ(erase.status, 0) << erase.err;
  ASSERT_TRUE(std::filesystem::exists(image));
  const auto bytes = testing::ReadFile(image);
  EXPECT_EQ(bytes.size(), 0x800000u);
  // Together with the size check this proves that every byte is 0xFF, the erased state of flash.
  // The new image is 8 MiB, hence chip 8917 in the listing below, and its save RAM file holds 128
  // KiB.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0xFF), 0x800000);
  EXPECT_EQ(std::filesystem::file_size(image + ".sav"), 0x20000u);
  const CliRun list = RunCli({"--adapter", sim, "list", "--json"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_THAT(list.out, HasSubstr("\"chipId\":\"8917\""));
  EXPECT_THAT(list.out, HasSubstr("[0 Game(s) Total, Size: 0K, Free: 32M]"));
}

TEST(CliNoAdapter, SaysDisconnectedAndHowToSelectOne) {
  TempDir dir;
  // The usb cases hold only on a machine with no adapter plugged in. The last case uses erase,
  // which may create a missing image, so it is the missing folder that makes it fail.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--adapter", "usb", "list"},
           {"--adapter", "usb", "info", "--json"},
           {"list"},  // no adapter given: the USB adapter, which this machine lacks
           {"--adapter", "sim:" + (dir / "no/such/folder/card.bin"), "--yes", "erase"}}) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 1) << args.back();
    // The message goes to stderr in all four cases, also when --json puts an error object on
    // stdout.
    EXPECT_THAT(run.err, HasSubstr("Device Disconnected"));
    EXPECT_THAT(run.err, HasSubstr("--adapter"));
    // JSON asked for: the failure is JSON too.
    EXPECT_EQ(run.out,
              args.back() == "--json"
                  ? "{\"error\":\"Device Disconnected: no adapter found at \\\"usb\\\".\",\"exit\":1}\n"
                  : "");
  }
}

// Here the image exists and opens, but its 1 MiB size matches no known chip, so the failure comes
// from the id it answers with.
TEST(CliNoAdapter, UnknownChipIsDisconnected) {
  TempDir dir;
  const std::string image = dir / "odd.bin";
  MakeChipImage(image, 0x100000, {});
  const CliRun run = RunCli({"--adapter", "sim:" + image, "info"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("Device Disconnected"));
  EXPECT_THAT(run.err, HasSubstr("FFFF=Unknow Chip"));
}

TEST(CliUsage, BadUsageExits2) {
  TempDir dir;
  const std::string image = dir / "card.bin";
  MakeChipImage(image, 0x800000, {});
  const std::string sim = "sim:" + image;
  // Page 3 is well formed and is wrong only for this card: 8 MiB divided into 4 MiB pages gives
  // two. Page 0 fails because pages count from 1.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--adapter"},
      {"--adapter", sim, "frobnicate"},
      {"--adapter", sim, "list", "--page"},
      {"--adapter", sim, "list", "--page", "0"},
      {"--adapter", sim, "list", "--page", "two"},
      {"--adapter", sim, "list", "--page", "3"},  // this card has two pages
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 2) << shown;
    // Either stream may carry the explanation; the test only requires that a usage error is not
    // silent.
    EXPECT_NE(run.err.size() + run.out.size(), 0u) << shown;
  }
  // Help that was asked for is a success: status 0, with the text on stdout.
  const CliRun help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("list [--page N] [--json]"));
}

}  // namespace
}  // namespace cartivo
