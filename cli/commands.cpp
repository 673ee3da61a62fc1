/*
 * Holds the table from which the shown run takes its behaviour: main parses the command line into
 * a CliCommand entry, reads that entry's flags while it prepares the output, the session and the
 * DAT, and then calls its run function. The options used by several commands are defined once
 * above the table and copied into it, so they must stay above it: objects in one source file are
 * initialized in the order they are written. The handlers look options up by name, as CmdWrite
 * does with Has("no-verify"), so a renamed option must be renamed there too.
 */
#include "cli/cli.h"

namespace cartivo {

namespace {
// Pages are counted from 1 here but from 0 in the session: WriteJson prints selectedPage + 1, so
// page 2 is selectedPage 1.
const CliOption kPage{"page", "N", "the card page, 1-based as `list` shows it (default 1)", CheckPageValue};
const CliOption kJson{"json", nullptr, "print JSON instead of text"};
// Has the same name as kJson, so a command may list one or the other but not both; only the help
// text differs, for the commands that read data out and report its checksums.
const CliOption kSumsJson{"json", nullptr,
                          "print the files with their size, CRC32, SHA-1 and SHA-256 as JSON"};
// CmdWrite and CmdFlash never look this one up: they verify unless no-verify is given, so it only
// lets the default be spelled out.
const CliOption kVerify{"verify", nullptr,
                        "read the range written back afterwards and compare it (exit 1 and the first "
                        "differing address when it differs); the default"};
// The last field names the option this one is an alternative to, as "page" does for --chip and
// "rom" for --sram in the table. The nullptr and false before it only fill the check and the flag
// that come first in the positional initializer.
const CliOption kNoVerify{"no-verify", nullptr,
                          "do not read the range written back (every block is then written in full)", nullptr,
                          false, "verify"};
// Handed by CmdWrite and CmdFlash to the write engine; after a full write there is no count of
// unchanged blocks, and their JSON gives null for both block counts.
const CliOption kFull{"full", nullptr,
                      "write every block, whatever the card holds; by default the range is read first and "
                      "only the blocks that differ are written"};
}  // namespace

// Designators must keep the order in which CliCommand declares its fields. With writesCard, main
// lets a missing simulated image be created; without it the image is opened read-only and a
// missing one is refused. An unset output means no output file, "" means the first positional
// argument, and other text names the option holding the path: `dump --out -` yields "-" through
// "out", `sram-read -` yields it through "". A maxArgs of -1 sets no upper limit, and CmdFlash
// reads positional[0] unchecked, relying on minArgs = 1. Connect compares the names "info" and
// "list", so renaming them changes how a failed listing is handled.
const std::vector<CliCommand> kCliCommands = {
    {.name = "info", .run = CmdInfo, .synopsis = "info [--json]",
     .summary = "the adapter, the chip and its pages", .options = {kJson}},
    {.name = "list", .run = CmdList, .synopsis = "list [--page N] [--json]",
     .summary = "the games on a card page", .options = {kPage, kJson}},
    {.name = "write", .run = CmdWrite, .synopsis = "write [--page N] [--color] [--full] [--no-verify] ROM...",
     .summary = "write games (several: behind the menu)",
     .options = {kPage,
                 {"color", nullptr, "mark the menu as a Game Boy Color program (several games only)"},
                 kFull, kVerify, kNoVerify},
     .argsName = "ROM",
     .argsHelp = "ROM files; an IPS patch beside a ROM (same name, .ips) is applied on the way",
     .minArgs = 1, .maxArgs = -1, .writesCard = true},
    {.name = "read", .run = CmdRead, .synopsis = "read [--page N] [--out PATH] [--json] [TITLE|INDEX...]",
     .summary = "read games to files, with their checksums",
     .options = {kPage,
                 {"out", "PATH", "the file for one game, or the folder for several (default: here)",
                  CheckNotEmpty},
                 kSumsJson},
     .argsName = "GAME",
     .argsHelp = "games by title or by number as `list` shows them (default: every game)",
     .minArgs = 0, .maxArgs = -1, .output = "out", .checksDat = true},
    {.name = "dump", .run = CmdDump, .synopsis = "dump --size K --out FILE [--json]",
     .summary = "read the chip from address 0, with its checksums",
     .options = {{"size", "K", "how much to read, in KiB: 32, 64, 128, ... 16384", CheckDumpSize,
                  true},
                 {"out", "FILE", "the file to write (- for standard output)", CheckNotEmpty, true},
                 kSumsJson},
     .output = "out", .checksDat = true},
    {.name = "flash", .run = CmdFlash, .synopsis = "flash [--full] [--no-verify] FILE",
     .summary = "write a whole file from address 0", .options = {kFull, kVerify, kNoVerify}, .argsName = "FILE",
     .argsHelp = "the file to write as it stands", .minArgs = 1, .maxArgs = 1, .writesCard = true},
    {.name = "sram-read", .run = CmdSramRead, .synopsis = "sram-read [--json] [FILE]",
     .summary = "save RAM (128 KiB) to a file, with its checksums", .options = {kSumsJson},
     .argsName = "FILE",
     .argsHelp = "the .sav file to write (- for standard output); without it, a new file here "
                 "named after the card's first game and the time, TITLE-YYYYMMDD-HHMMSS.sav",
     .minArgs = 0, .maxArgs = 1, .output = ""},
    {.name = "sram-write", .run = CmdSramWrite, .synopsis = "sram-write [--no-verify] [--no-backup] FILE",
     .summary = "a save file into save RAM, the save RAM it replaces backed up first",
     .options = {kVerify, kNoVerify,
                 {"no-backup", nullptr,
                  "do not read the current save RAM to TITLE-YYYYMMDD-HHMMSS.sav beside FILE first"}},
     .argsName = "FILE",
     .argsHelp = "the .sav file to write into save RAM (at most 128 KiB)", .minArgs = 1,
     .maxArgs = 1, .writesCard = true},
    {.name = "erase", .run = CmdErase, .synopsis = "erase [--page N | --chip]",
     .summary = "erase a page or the chip",
     .options = {kPage, {"chip", nullptr, "the whole chip instead of one page", nullptr, false, "page"}},
     .writesCard = true},
    {.name = "format", .run = CmdFormat, .synopsis = "format [--page N | --chip]",
     .summary = "remove every game's header",
     .options = {kPage, {"chip", nullptr, "every page instead of one", nullptr, false, "page"}}, .writesCard = true},
    {.name = "blank-check", .run = CmdBlankCheck, .synopsis = "blank-check",
     .summary = "check that the chip is erased"},
    {.name = "test", .run = CmdTest, .synopsis = "test (--rom | --sram) FILE [--write-only]",
     .summary = "write, read back and compare",
     .options = {{"rom", nullptr, "test the flash chip from address 0"},
                 {"sram", nullptr, "test the save RAM", nullptr, false, "rom"},
                 {"write-only", nullptr, "write the file without reading it back"}},
     .argsName = "FILE", .argsHelp = "the test file to write", .minArgs = 1, .maxArgs = 1,
     .writesCard = true},
    {.name = "ports", .run = CmdPorts, .synopsis = "ports [--write HHHHHHHHHHHHHHHH]",
     .summary = "the eight port registers (written first)",
     .options = {{"write", "HHHHHHHHHHHHHHHH",
                  "sixteen hex digits, the registers P0IO P1IO P2IO P3IO P0 P1 P2 P3 in order",
                  CheckPortRegisters}}},
    {.name = "check", .run = CmdCheck, .synopsis = "check [--json] ROM...",
     .summary = "check ROM headers (logo, checksums, size); no adapter needed",
     .options = {{"json", nullptr, "print the header fields and problems of each file as JSON"}},
     .argsName = "ROM", .argsHelp = "ROM files to check", .minArgs = 1, .maxArgs = -1,
     .needsAdapter = false, .checksDat = true},
    {.name = "install-rules", .run = CmdInstallRules, .synopsis = "install-rules",
     .summary = "give the seat's user access to the adapter", .needsAdapter = false},
};

}  // namespace cartivo
