#include "cli/cli.h"

namespace cartivo {

const CliCommand kCliCommands[] = {
    {"info", CmdInfo, "info [--json]                     the adapter, the chip and its pages", "",
     true},
    {"list", CmdList, "list [--page N] [--json]          the games on a card page", "page", true},
    {nullptr, nullptr, nullptr, nullptr, false},
};

}  // namespace cartivo
