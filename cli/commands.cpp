#include "cli/cli.h"

namespace cartivo {

// name, handler, usage line, options with a value, options without, needs the adapter
const CliCommand kCliCommands[] = {
    {"info", CmdInfo, "info [--json]                     the adapter, the chip and its pages",
     "", "json", true},
    {"list", CmdList, "list [--page N] [--json]          the games on a card page",
     "page", "json", true},
    {"write", CmdWrite, "write [--page N] [--color] ROM...  write games (several: behind the menu)",
     "page", "color", true},
    {"read", CmdRead, "read [--page N] [--out PATH] [TITLE|INDEX...]  read games to files",
     "page out", "", true},
    {"dump", CmdDump, "dump --size K --out FILE          read the chip from address 0",
     "size out", "", true},
    {"flash", CmdFlash, "flash FILE                        write a whole file from address 0",
     "", "", true},
    {"sram-read", CmdSramRead, "sram-read FILE                    save RAM (128 KiB) to a file",
     "", "", true},
    {"sram-write", CmdSramWrite, "sram-write FILE                   a save file into save RAM",
     "", "", true},
    {"erase", CmdErase, "erase [--page N | --chip]         erase a page or the chip",
     "page", "chip", true},
    {"format", CmdFormat, "format [--page N | --chip]        remove every game's header",
     "page", "chip", true},
    {"blank-check", CmdBlankCheck, "blank-check                       check that the chip is erased",
     "", "", true},
    {"test", CmdTest, "test (--rom | --sram) FILE [--write-only]  write, read back and compare",
     "", "rom sram write-only", true},
    {"ports", CmdPorts, "ports [--write HHHHHHHHHHHHHHHH]  the eight port registers (written first)",
     "write", "", true},
    {"install-rules", CmdInstallRules, "install-rules                     give the seat's user access to the adapter",
     "", "", false},
    {nullptr, nullptr, nullptr, nullptr, nullptr, false},
};

}  // namespace cartivo
