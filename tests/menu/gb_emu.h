/* A headless Game Boy (Debian's libmgba) for running the menu program on a
 * card page image. The page's header says "ROM only"; the emulator is given an
 * MBC5 bank controller instead, so that writes to 0x2000 select any 16 KiB bank
 * of the 4 MiB page, as the card does.
 *
 * Optionally it also models the card's launch (docs/menu-card-contract.md):
 * a write to the launch register maps the bank written as the game's bank 0
 * (0x0000-0x3FFF) and the next bank as its bank 1 (0x4000-0x7FFF); from then on
 * the game's own writes to 0x2000-0x2FFF select banks relative to that first
 * bank. Every write to the cartridge area (0x0000-0x7FFF) is recorded, with
 * where the CPU was when it made it. */
#ifndef CARTIVO_TESTS_MENU_GB_EMU_H
#define CARTIVO_TESTS_MENU_GB_EMU_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum MenuEmuModel {
  MENU_EMU_MODEL_AUTO = 0, /* as the header asks: Color model when 0x143 has bit 7 set */
  MENU_EMU_MODEL_DMG,
  MENU_EMU_MODEL_CGB,
  MENU_EMU_MODEL_AGB
};

enum MenuEmuKey {
  MENU_EMU_KEY_A = 0x01,
  MENU_EMU_KEY_B = 0x02,
  MENU_EMU_KEY_SELECT = 0x04,
  MENU_EMU_KEY_START = 0x08,
  MENU_EMU_KEY_RIGHT = 0x10,
  MENU_EMU_KEY_LEFT = 0x20,
  MENU_EMU_KEY_UP = 0x40,
  MENU_EMU_KEY_DOWN = 0x80
};

struct MenuEmuRegs {
  uint8_t a, f, b, c, d, e, h, l;
  uint16_t sp, pc;
};

struct MenuEmuWrite {
  uint16_t address;
  uint8_t value;
  uint16_t pc; /* the CPU's program counter as the write happens: just past the writing instruction */
};

struct MenuEmu;

/* Copies `rom`. launch_reg 0: no launch model. NULL on failure. */
struct MenuEmu* menu_emu_create(const uint8_t* rom, size_t size, enum MenuEmuModel model,
                                uint16_t launch_reg);
void menu_emu_destroy(struct MenuEmu* emu);

/* 1 when the emulated hardware is a Color model (CGB or AGB), in either mode. */
int menu_emu_is_color_model(const struct MenuEmu* emu);
/* 1 when it runs in Game Boy Color mode (a Color model and the header's colour flag). */
int menu_emu_is_color_mode(const struct MenuEmu* emu);

void menu_emu_run_frames(struct MenuEmu* emu, int frames);
/* Runs one instruction. */
void menu_emu_step(struct MenuEmu* emu);
/* MENU_EMU_KEY_* bits held from now on. */
void menu_emu_set_keys(struct MenuEmu* emu, unsigned keys);

/* A byte as the CPU would read it now. */
uint8_t menu_emu_read(struct MenuEmu* emu, uint16_t address);
/* A byte of video RAM (0x8000-0x9FFF) of the given bank, whatever the LCD is doing. */
uint8_t menu_emu_vram(struct MenuEmu* emu, uint16_t address, int bank);
void menu_emu_regs(const struct MenuEmu* emu, struct MenuEmuRegs* regs);

/* The writes to 0x0000-0x7FFF so far, oldest first. */
size_t menu_emu_writes(const struct MenuEmu* emu, const struct MenuEmuWrite** writes);

/* 1 once the launch register was written; *first_bank receives the value. */
int menu_emu_launched(const struct MenuEmu* emu, uint8_t* first_bank);
/* The 16 KiB banks of the image shown at 0x0000 and at 0x4000 now. */
int menu_emu_bank0(const struct MenuEmu* emu);
int menu_emu_bank1(const struct MenuEmu* emu);

/* The last frame: the 160 x 144 screen, each pixel 0x00BBGGRR, rows `stride` pixels apart. */
const uint32_t* menu_emu_pixels(const struct MenuEmu* emu, unsigned* width, unsigned* height,
                                unsigned* stride);

#ifdef __cplusplus
}
#endif

#endif
