// The frames every operation sends, end to end: each row runs the real
// cartivo-cli over a simulated card with the adapter's frame trace switched on
// (CARTIVO_SIM_TRACE) and holds the folded trace (frames/frame_runs.h) against
// a golden file in tests/frames/golden/<row>.txt. The trace starts with the
// first frame of the process, so the identification and listing before the
// command and the steps after it are part of what each row pins.
//
// The goldens are written only on purpose, by a developer who has checked that
// the frames changed as intended:
//   CARTIVO_UPDATE_GOLDEN=1 ctest --test-dir build -R OperationFrames
// then review `git diff tests/frames/golden`. Without it a missing golden fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/rom_builder.h"
#include "common/run_cli.h"
#include "frames/frame_runs.h"

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;

// A game already on the card before the command runs.
struct CardGame {
  uint32_t address;
  std::string title;
  uint32_t size;
  uint8_t seed;
};

// A file the command is given; its name is written "@name" in the arguments.
struct InputFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

struct FramesRow {
  std::string name;  // the golden file's name too
  uint32_t chipSize;
  std::vector<CardGame> card;
  std::vector<InputFile> files;
  std::vector<std::string> args;  // after --adapter; "@x" is the file x of the row's folder
  std::string faults = {};        // CARTIVO_SIM_FAULTS, when the row wants one
  int status = 0;
  // Commands run on the card before the traced one, as a user would have (a write
  // to rewrite); their frames are not part of the row.
  std::vector<std::vector<std::string>> before = {};
};

// gtest names a row by its name instead of dumping its bytes.
void PrintTo(const FramesRow& row, std::ostream* out) { *out << row.name; }

constexpr uint32_t k4M = 0x400000;
constexpr uint32_t k8M = 0x800000;
constexpr uint32_t k16M = 0x1000000;

InputFile Rom(const std::string& name, const std::string& title, uint32_t size, uint8_t seed) {
  return {name, MakeRom(title, size, seed)};
}

InputFile Pattern(const std::string& name, size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 5) ^ (i >> 7) ^ seed);
  return {name, bytes};
}

// The same file with 2 KiB of its code zeroed at `at` (its checksums left as they were).
InputFile Changed(InputFile file, size_t at) {
  std::fill_n(file.bytes.begin() + static_cast<std::ptrdiff_t>(at), 0x800, 0);
  return file;
}

// Puts 12 34 at 0x150 of the game beside it.
InputFile Ips(const std::string& name) {
  return {name, {'P', 'A', 'T', 'C', 'H', 0x00, 0x01, 0x50, 0x00, 0x02, 0x12, 0x34, 'E', 'O', 'F'}};
}

// Three games on page 1, to read from.
const std::vector<CardGame> kThreeGames = {
    {0x000000, "FIRST", 0x10000, 1}, {0x010000, "SECOND", 0x8000, 2}, {0x018000, "THIRD", 0x8000, 3}};

std::vector<FramesRow> Rows() {
  return {
      {"list", k8M, kThreeGames, {}, {"list"}},
      {"list_page_2", k16M, {{0x400000, "UPPER", 0x8000, 4}}, {}, {"list", "--page", "2"}},
      {"write_one", k8M, {}, {Rom("one.gb", "ONE", 0x10000, 5)}, {"write", "@one.gb"}},
      {"write_one_no_verify",
       k8M,
       {},
       {Rom("one.gb", "ONE", 0x10000, 5)},
       {"write", "--no-verify", "@one.gb"}},
      {"write_several_over_old",
       k8M,
       {{0, "OLD", 0x8000, 6}},
       {Rom("a.gb", "ALPHA", 0x8000, 7), Rom("b.gb", "BRAVO", 0x8000, 8), Rom("c.gb", "CHARLIE", 0x10000, 9)},
       {"--yes", "write", "@a.gb", "@b.gb", "@c.gb"}},
      {"write_several_page_2_no_verify",
       k16M,
       {},
       {Rom("a.gb", "ALPHA", 0x8000, 7), Rom("b.gb", "BRAVO", 0x8000, 8)},
       {"write", "--page", "2", "--no-verify", "@a.gb", "@b.gb"}},
      {"write_patched", k8M, {}, {Rom("p.gb", "PATCHED", 0x10000, 10), Ips("p.ips")}, {"write", "@p.gb"}},
      {"write_verify_finds_wrong_byte",
       k8M,
       {},
       {Rom("one.gb", "ONE", 0x10000, 5)},
       {"write", "@one.gb"},
       "wrongbyte=0x5123:0x00",
       1},
      // --full: every block written, the format first, whatever the card holds.
      {"write_one_full", k8M, {}, {Rom("one.gb", "ONE", 0x10000, 5)}, {"write", "--full", "@one.gb"}},
      {"write_several_over_old_full",
       k8M,
       {{0, "OLD", 0x8000, 6}},
       {Rom("a.gb", "ALPHA", 0x8000, 7), Rom("b.gb", "BRAVO", 0x8000, 8), Rom("c.gb", "CHARLIE", 0x10000, 9)},
       {"--yes", "write", "--full", "@a.gb", "@b.gb", "@c.gb"}},
      // Rewrites: the read of the range, then only what differs, then the read-back.
      {"rewrite_same_page",
       k8M,
       {},
       {Rom("a.gb", "ALPHA", 0x8000, 7), Rom("c.gb", "CHARLIE", 0x40000, 9)},
       {"--yes", "write", "@a.gb", "@c.gb"},
       "",
       0,
       {{"--yes", "write", "@a.gb", "@c.gb"}}},
      {"rewrite_one_game_added",
       k8M,
       {},
       {Rom("a.gb", "ALPHA", 0x8000, 7), Rom("b.gb", "BRAVO", 0x20000, 8),
        Rom("c.gb", "CHARLIE", 0x40000, 9)},
       {"--yes", "write", "@a.gb", "@b.gb", "@c.gb"},
       "",
       0,
       {{"--yes", "write", "@a.gb", "@c.gb"}}},
      // The games on the page stay where they are; the new one goes to the free room behind them.
      {"rewrite_game_added_others_stay",
       k8M,
       {},
       {Rom("a.gb", "ALPHA", 0x8000, 7), Rom("b.gb", "BRAVO", 0x40000, 8), Rom("c.gb", "CHARLIE", 0x40000, 9),
        Rom("d.gb", "DELTA", 0x100000, 10)},
       {"--yes", "write", "@a.gb", "@b.gb", "@c.gb", "@d.gb"},
       "",
       0,
       {{"--yes", "write", "@a.gb", "@c.gb", "@d.gb"}}},
      {"rewrite_changed_game",
       k8M,
       {},
       {Rom("one.gb", "ONE", 0x40000, 5), Changed(Rom("two.gb", "ONE", 0x40000, 5), 0x31000)},
       {"--yes", "write", "@two.gb"},
       "",
       0,
       {{"--yes", "write", "@one.gb"}}},
      {"read_one", k8M, kThreeGames, {}, {"read", "--out", "@second.gb", "SECOND"}},
      {"read_all", k8M, kThreeGames, {}, {"read", "--out", "@out"}},
      {"dump", k8M, kThreeGames, {}, {"dump", "--size", "64", "--out", "@chip.bin"}},
      {"flash", k8M, {}, {Pattern("raw.bin", 0x8000, 11)}, {"--yes", "flash", "@raw.bin"}},
      {"flash_full", k8M, {}, {Pattern("raw.bin", 0x8000, 11)}, {"--yes", "flash", "--full", "@raw.bin"}},
      {"sram_read", k8M, {}, {}, {"sram-read", "@save.sav"}},
      {"sram_write", k8M, {}, {Pattern("in.sav", 0x2000, 12)}, {"--yes", "sram-write", "@in.sav"}},
      {"sram_write_no_verify",
       k8M,
       {},
       {Pattern("in.sav", 0x2000, 12)},
       {"--yes", "sram-write", "--no-verify", "--no-backup", "@in.sav"}},
      {"format_page_2",
       k8M,
       {{0, "ONE", 0x8000, 1}, {0x400000, "TWO", 0x8000, 2}},
       {},
       {"--yes", "format", "--page", "2"}},
      {"format_chip", k8M, {{0, "ONE", 0x8000, 1}}, {}, {"--yes", "format", "--chip"}},
      {"erase_page_2", k8M, {}, {}, {"--yes", "erase", "--page", "2"}},
      {"erase_chip", k4M, {}, {}, {"--yes", "erase", "--chip"}},
      {"erase_refused_by_the_chip", k8M, {}, {}, {"--yes", "erase"}, "erasezero", 1},
      {"blank_check", k4M, {}, {}, {"blank-check"}},
      {"blank_check_finds_data", k4M, {{0x200000, "LATE", 0x8000, 13}}, {}, {"blank-check"}, "", 1},
      {"test_rom", k8M, {}, {Pattern("t.gb", 0x8000, 14)}, {"--yes", "test", "--rom", "@t.gb"}},
      {"test_sram", k8M, {}, {Pattern("t.sav", 0x2000, 15)}, {"--yes", "test", "--sram", "@t.sav"}},
      {"ports_read", k8M, {}, {}, {"ports"}},
      {"ports_write", k8M, {}, {}, {"ports", "--write", "0123456789ABCDEF"}},
  };
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string HexAddress(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06x", address);
  return text;
}

// What the row does, in the words a reader of the golden needs.
std::string Header(const FramesRow& row) {
  std::string text = "# card: " + std::to_string(row.chipSize >> 20) + " MiB";
  for (const auto& game : row.card) {
    text += ", " + game.title + " at " + HexAddress(game.address) + " (" + std::to_string(game.size >> 10) +
            " KiB)";
  }
  for (const auto& command : row.before) {
    text += "\n# written before: cartivo-cli";
    for (const auto& arg : command) text += " " + (arg.starts_with("@") ? arg.substr(1) : arg);
  }
  text += "\n# cartivo-cli";
  for (const auto& arg : row.args) text += " " + (arg.starts_with("@") ? arg.substr(1) : arg);
  text += "\n";
  if (!row.faults.empty()) text += "# CARTIVO_SIM_FAULTS=" + row.faults + "\n";
  return text + "# exit status " + std::to_string(row.status) + "\n";
}

class OperationFrames : public ::testing::TestWithParam<FramesRow> {};

TEST_P(OperationFrames, SendTheRecordedFrames) {
  const FramesRow& row = GetParam();
  TempDir dir;
  const std::string image = dir / "card.bin";
  std::vector<Placed> placed;
  for (const auto& game : row.card)
    placed.push_back({game.address, MakeRom(game.title, game.size, game.seed)});
  MakeChipImage(image, row.chipSize, placed);
  fs::create_directory(dir / "out");
  for (const auto& file : row.files) WriteFile(dir / file.name, file.bytes);

  std::vector<std::string> args = {"--adapter", "sim:" + image};
  for (const auto& arg : row.args) args.push_back(arg.starts_with("@") ? dir / arg.substr(1) : arg);
  const std::string trace = dir / "trace.txt";
  for (const auto& command : row.before) {
    std::vector<std::string> setup = {"--adapter", "sim:" + image};
    for (const auto& arg : command) setup.push_back(arg.starts_with("@") ? dir / arg.substr(1) : arg);
    const CliRun earlier = RunCli(setup, {"CARTIVO_WORK_DIR=" + (dir / "work")});
    ASSERT_EQ(earlier.status, 0) << earlier.err;
  }
  std::vector<std::string> env = {"CARTIVO_WORK_DIR=" + (dir / "work"), "CARTIVO_SIM_TRACE=" + trace};
  if (!row.faults.empty()) env.push_back("CARTIVO_SIM_FAULTS=" + row.faults);

  const CliRun run = RunCli(args, env);
  EXPECT_EQ(run.status, row.status) << run.err;
  ASSERT_TRUE(fs::exists(trace)) << "no frame reached the simulated card\n" << run.err;
  std::string folded, error;
  ASSERT_TRUE(FoldTrace(ReadText(trace), folded, error)) << error;
  const std::string frames = Header(row) + folded;

  const fs::path golden = fs::path(CARTIVO_FRAMES_GOLDEN_DIR) / (row.name + ".txt");
  if (const char* update = std::getenv("CARTIVO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary | std::ios::trunc) << frames;
    ASSERT_EQ(ReadText(golden), frames) << "cannot write " << golden;
    std::printf("wrote %s\n", golden.c_str());
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << "no golden file " << golden
                                  << "; after checking the frames below, write it with "
                                  << "CARTIVO_UPDATE_GOLDEN=1\n"
                                  << frames;
  EXPECT_EQ(ReadText(golden), frames) << "the frames of \"" << row.name << "\" changed; if on purpose, "
                                      << "regenerate with CARTIVO_UPDATE_GOLDEN=1 and review the diff";
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, OperationFrames, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<FramesRow>& row) { return row.param.name; });

}  // namespace
}  // namespace cartivo::testing
