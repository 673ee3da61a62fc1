/* See gb_emu.h. Uses libmgba's public core API (GBCoreCreate, mCoreInitConfig,
 * loadROM, reset, runFrame, step, setKeys, busRead8, rawRead8) and, for the bank
 * controller and the launch model, its GB internals (GBOverrideApply, the
 * memory's mbcWrite hook, GBMBCSwitchBank0/GBMBCSwitchBank). */
#include "gb_emu.h"

#include <mgba-util/vfs.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>
#include <mgba/gb/core.h>
#include <mgba/internal/gb/gb.h>
#include <mgba/internal/gb/mbc.h>
#include <mgba/internal/gb/overrides.h>
#include <mgba/internal/sm83/sm83.h>

#include <stdlib.h>
#include <string.h>

struct MenuEmu {
  struct mCore* core;
  color_t* pixels;
  unsigned width, height;
  GBMemoryBankControllerWrite controllerWrite;
  uint16_t launchReg;
  int colorModel;
  int launched;
  uint8_t firstBank;
  struct MenuEmuWrite* writes;
  size_t writeCount, writeCapacity;
};

_Static_assert(sizeof(color_t) == sizeof(uint32_t), "libmgba built with 32-bit colour");

/* The write hook receives the GB, not our context: a small registry maps one to the other. */
enum { kMaxEmus = 16 };
static struct MenuEmu* g_emus[kMaxEmus];

static struct MenuEmu* find_emu(const struct GB* gb) {
  for (int i = 0; i < kMaxEmus; ++i) {
    if (g_emus[i] && g_emus[i]->core->board == gb) return g_emus[i];
  }
  return NULL;
}

static void quiet_log(struct mLogger* logger, int category, enum mLogLevel level, const char* format,
                      va_list args) {
  (void)logger;
  (void)category;
  (void)level;
  (void)format;
  (void)args;
}

static struct mLogger g_quiet = {.log = quiet_log, .filter = NULL};

static void record_write(struct MenuEmu* emu, uint16_t address, uint8_t value) {
  if (emu->writeCount == emu->writeCapacity) {
    size_t capacity = emu->writeCapacity ? emu->writeCapacity * 2 : 1024;
    struct MenuEmuWrite* grown = realloc(emu->writes, capacity * sizeof *grown);
    if (!grown) return;
    emu->writes = grown;
    emu->writeCapacity = capacity;
  }
  struct MenuEmuWrite* w = &emu->writes[emu->writeCount++];
  w->address = address;
  w->value = value;
  w->pc = ((const struct SM83Core*)emu->core->cpu)->pc;
}

static void card_write(struct GB* gb, uint16_t address, uint8_t value) {
  struct MenuEmu* emu = find_emu(gb);
  if (!emu) return;
  record_write(emu, address, value);
  if (emu->launchReg && !emu->launched && address == emu->launchReg) {
    emu->launched = 1;
    emu->firstBank = value;
    GBMBCSwitchBank0(gb, value);
    GBMBCSwitchBank(gb, value + 1);
    return;
  }
  if (emu->launched && address >= 0x2000 && address < 0x3000) {
    GBMBCSwitchBank(gb, emu->firstBank + value);
    return;
  }
  emu->controllerWrite(gb, address, value);
}

static const char* model_name(enum MenuEmuModel model) {
  switch (model) {
    case MENU_EMU_MODEL_DMG:
      return "DMG";
    case MENU_EMU_MODEL_CGB:
      return "CGB";
    case MENU_EMU_MODEL_AGB:
      return "AGB";
    case MENU_EMU_MODEL_AUTO:
    default:
      return NULL;
  }
}

struct MenuEmu* menu_emu_create(const uint8_t* rom, size_t size, enum MenuEmuModel model,
                                uint16_t launch_reg) {
  if (!getenv("CARTIVO_MGBA_LOG")) mLogSetDefaultLogger(&g_quiet);
  int slot = -1;
  for (int i = 0; i < kMaxEmus; ++i) {
    if (!g_emus[i]) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return NULL;

  struct MenuEmu* emu = calloc(1, sizeof *emu);
  if (!emu) return NULL;
  emu->launchReg = launch_reg;
  emu->core = GBCoreCreate();
  if (!emu->core || !emu->core->init(emu->core)) {
    free(emu);
    return NULL;
  }
  struct mCore* core = emu->core;
  mCoreInitConfig(core, NULL);
  /* No boot ROM: mGBA sets up the machine as the boot ROM of the model leaves it.
   * (opts.skipBios would do that a second time, after a Color model running a
   * monochrome header has become a DMG, and lose A = 0x11.) */
  core->opts.useBios = false;
  core->opts.skipBios = false;
  const char* name = model_name(model);
  if (name) {
    /* Which key applies depends on the models the header allows; set them all. */
    const char* keys[] = {"gb.model", "sgb.model", "cgb.model", "cgb.hybridModel", "cgb.sgbModel"};
    for (size_t i = 0; i < sizeof keys / sizeof *keys; ++i) mCoreConfigSetValue(&core->config, keys[i], name);
  }

  core->desiredVideoDimensions(core, &emu->width, &emu->height);
  emu->pixels = calloc((size_t)emu->width * emu->height, sizeof *emu->pixels);
  struct VFile* vf = emu->pixels ? VFileMemChunk(rom, size) : NULL;
  if (!vf || !core->loadROM(core, vf)) {
    mCoreConfigDeinit(&core->config);
    core->deinit(core);
    free(emu->pixels);
    free(emu);
    return NULL;
  }
  core->setVideoBuffer(core, emu->pixels, emu->width);
  core->reset(core);
  /* A Color model's boot leaves A = 0x11; mGBA then calls a Color model running a
   * monochrome header a DMG, so remember which hardware it is. */
  emu->colorModel = ((const struct SM83Core*)core->cpu)->a == 0x11;

  /* The header says "ROM only"; the card behaves like an MBC5 while the menu runs. */
  struct GB* gb = core->board;
  struct GBCartridgeOverride override;
  memset(&override, 0, sizeof override);
  override.model = GB_MODEL_AUTODETECT;
  override.mbc = GB_MBC5;
  GBOverrideApply(gb, &override);
  emu->controllerWrite = gb->memory.mbcWrite;
  gb->memory.mbcWrite = card_write;

  g_emus[slot] = emu;
  return emu;
}

void menu_emu_destroy(struct MenuEmu* emu) {
  if (!emu) return;
  for (int i = 0; i < kMaxEmus; ++i) {
    if (g_emus[i] == emu) g_emus[i] = NULL;
  }
  mCoreConfigDeinit(&emu->core->config);
  emu->core->deinit(emu->core);
  free(emu->pixels);
  free(emu->writes);
  free(emu);
}

int menu_emu_is_color_model(const struct MenuEmu* emu) { return emu->colorModel; }

int menu_emu_is_color_mode(const struct MenuEmu* emu) {
  const struct GB* gb = emu->core->board;
  return gb->model >= GB_MODEL_CGB;
}

void menu_emu_run_frames(struct MenuEmu* emu, int frames) {
  for (int i = 0; i < frames; ++i) emu->core->runFrame(emu->core);
}

void menu_emu_step(struct MenuEmu* emu) { emu->core->step(emu->core); }

void menu_emu_set_keys(struct MenuEmu* emu, unsigned keys) { emu->core->setKeys(emu->core, keys); }

uint8_t menu_emu_read(struct MenuEmu* emu, uint16_t address) {
  return (uint8_t)emu->core->busRead8(emu->core, address);
}

uint8_t menu_emu_vram(struct MenuEmu* emu, uint16_t address, int bank) {
  return (uint8_t)emu->core->rawRead8(emu->core, address, bank);
}

void menu_emu_regs(const struct MenuEmu* emu, struct MenuEmuRegs* regs) {
  const struct SM83Core* cpu = emu->core->cpu;
  regs->a = cpu->a;
  regs->f = cpu->f.packed;
  regs->b = cpu->b;
  regs->c = cpu->c;
  regs->d = cpu->d;
  regs->e = cpu->e;
  regs->h = cpu->h;
  regs->l = cpu->l;
  regs->sp = cpu->sp;
  regs->pc = cpu->pc;
}

size_t menu_emu_writes(const struct MenuEmu* emu, const struct MenuEmuWrite** writes) {
  *writes = emu->writes;
  return emu->writeCount;
}

int menu_emu_launched(const struct MenuEmu* emu, uint8_t* first_bank) {
  if (first_bank) *first_bank = emu->firstBank;
  return emu->launched;
}

int menu_emu_bank0(const struct MenuEmu* emu) {
  const struct GB* gb = emu->core->board;
  return (int)((gb->memory.romBase - gb->memory.rom) / GB_SIZE_CART_BANK0);
}

int menu_emu_bank1(const struct MenuEmu* emu) {
  const struct GB* gb = emu->core->board;
  return (int)((gb->memory.romBank - gb->memory.rom) / GB_SIZE_CART_BANK0);
}

const uint32_t* menu_emu_pixels(const struct MenuEmu* emu, unsigned* width, unsigned* height,
                                unsigned* stride) {
  /* The buffer is as large as a Super Game Boy frame; the screen is its top left corner. */
  *width = 160;
  *height = 144;
  *stride = emu->width;
  return emu->pixels;
}
