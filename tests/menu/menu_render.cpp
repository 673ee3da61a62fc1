// menu-render: runs the menu program in the emulator on a page with a few
// sample games and writes the screen to a PNG file (scripts/render-menu.sh).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "menu_support.h"

using namespace cartivo::menutest;

namespace {

// Prints to stderr for --help as well as for bad arguments; the callers tell the two apart by exit
// code, 0 for help and 2 for misuse.
void Usage() {
  std::fprintf(stderr,
               "usage: menu-render [OUT.png] [--color] [--model auto|dmg|cgb|agb] [--down N]\n"
               "                   [--games N] [--empty] [--scale N] [--text]\n"
               "  OUT.png     where to write the picture (default menu.png)\n"
               "  --color     the menu image with the Color bytes (0x143 = 0x80, 0x14D = 0x29)\n"
               "  --model     the Game Boy to emulate (default: as the header asks)\n"
               "  --down N    press Down N times before the picture is taken\n"
               "  --games N   N numbered games of 32 KiB instead of the sample games\n"
               "  --empty     a page without games\n"
               "  --scale N   each Game Boy pixel as N x N pixels (default 3)\n"
               "  --text      also print the screen as text\n");
}

}  // namespace

// Parses the options, builds a page, runs the menu on it and writes the enlarged last frame.
// Failures after parsing, thrown or from the file write, exit with 1.
int main(int argc, char** argv) {
  std::string out = "menu.png";
  bool color = false, empty = false, text = false;
  MenuEmuModel model = MENU_EMU_MODEL_AUTO;
  int down = 0, games = 0, scale = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the argument after the current option and moves i past it, so the loop does not read
    // it again as an option or file name. An option at the end of the line without its value exits
    // with 2.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--color") {
      color = true;
    } else if (arg == "--empty") {
      empty = true;
    } else if (arg == "--text") {
      text = true;
    } else if (arg == "--down") {
      // atoi gives 0 for text that is no number, and a count of zero or less presses nothing.
      down = std::atoi(value().c_str());
    } else if (arg == "--games") {
      // 127 is the most that fits: the 32 KiB menu and 127 games of 32 KiB fill the 4 MiB page
      // exactly, and OnCard throws on anything longer. A value of 0 falls back to the sample
      // games.
      games = std::clamp(std::atoi(value().c_str()), 0, 127);
    } else if (arg == "--scale") {
      // The lower bound of 1 also keeps the divisions in the scaling loop away from zero.
      scale = std::clamp(std::atoi(value().c_str()), 1, 16);
    } else if (arg == "--model") {
      const std::string m = value();
      if (m == "dmg")
        model = MENU_EMU_MODEL_DMG;
      else if (m == "cgb")
        model = MENU_EMU_MODEL_CGB;
      else if (m == "agb")
        model = MENU_EMU_MODEL_AGB;
      else if (m == "auto")
        model = MENU_EMU_MODEL_AUTO;
      else {
        Usage();
        return 2;
      }
    } else if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    } else if (!arg.empty() && arg[0] != '-') {
      out = arg;
    } else {
      Usage();
      return 2;
    }
  }

  try {
    std::vector<std::vector<uint8_t>> roms;
    // --empty wins over --games, whatever their order on the command line.
    if (!empty && games > 0) {
      for (int n = 1; n <= games; ++n) {
        char title[16];
        std::snprintf(title, sizeof title, "GAME %03d", n);
        roms.push_back(MakeGame(title, 0x8000, static_cast<uint8_t>(n)));
      }
    } else if (!empty) {
      // Listed smallest first, as the burn list sorts them.
      roms.push_back(MakeGame("PUZZLE TOWER", 0x8000, 1));
      // This order matters to BuildPage, which places games as they come and pads up to a multiple
      // of each size; the seven games end at 2 MiB.
      roms.push_back(MakeGame("RALLY 1999", 0x8000, 2));
      roms.push_back(MakeGame("STAR COURIER", 0x10000, 3));
      roms.push_back(MakeGame("MOLE PATROL", 0x20000, 4));
      roms.push_back(MakeGame("Deep Sea Diver", 0x40000, 5));
      // The hex escape ends at N, which is no hex digit, so the title carries the single byte
      // 0xD6, a value outside the font's 128 entries.
      roms.push_back(MakeGame(std::string("K\xD6NIGSWEG"), 0x40000, 6));
      roms.push_back(MakeGame("SKY FORTRESS DX", 0x100000, 7));
    }
    const Page page = BuildPage(color ? ColorMenuImage() : MenuImage(), roms);
    Emu emu(OnCard(page.image), model);
    emu.Frames(20);
    // Each press takes eight frames with the default hold and release, so the menu sees separate
    // presses and not one long one.
    for (int i = 0; i < down; ++i) emu.Press(MENU_EMU_KEY_DOWN);
    emu.Frames(2);

    unsigned w = 0, h = 0;
    const std::vector<uint8_t> rgb = emu.Rgb(&w, &h);
    const unsigned sw = w * static_cast<unsigned>(scale), sh = h * static_cast<unsigned>(scale);
    std::vector<uint8_t> big(static_cast<size_t>(sw) * sh * 3);
    // Each target pixel copies the source pixel at its coordinates divided by the scale. At scale
    // 3, target x = 7, y = 4 reads source x = 2, y = 1.
    for (unsigned y = 0; y < sh; ++y) {
      for (unsigned x = 0; x < sw; ++x) {
        const size_t from = (static_cast<size_t>(y / scale) * w + x / scale) * 3;
        std::memcpy(&big[(static_cast<size_t>(y) * sw + x) * 3], &rgb[from], 3);
      }
    }
    const std::vector<uint8_t> png = EncodePng(big, sw, sh);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A failed open also ends up here, since writing to a stream that did not open leaves it in
    // the failed state.
    if (!file) {
      std::fprintf(stderr, "menu-render: cannot write %s\n", out.c_str());
      return 1;
    }
    if (text) {
      // The plain image serves for --color too, because the two images differ at 0x143 and 0x14D
      // alone and share one font table.
      const Font font = Font::FromMenu(MenuImage(), MenuSymbols());
      std::printf("%s", emu.ReadScreen(font).Text().c_str());
    }
    std::printf("%s: %ux%u, %s model in %s mode, %zu game(s)\n", out.c_str(), sw, sh,
                emu.colorModel() ? "Color" : "monochrome", emu.colorMode() ? "Color" : "monochrome",
                roms.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "menu-render: %s\n", e.what());
    return 1;
  }
  return 0;
}
