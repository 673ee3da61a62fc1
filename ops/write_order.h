// The order in which a flash write sends its 32-byte blocks.
//
// The card listing finds a game by the header at the start of its 32 KiB slot,
// and the menu by the boot logo at the start of a 16 KiB bank. The blocks that
// hold a bank's header (0x100-0x14F) are therefore held back until everything
// else has gone out, and then sent from the last bank down, so that the blocks of
// bank 0 (the menu, or the one game) go last of all: a write that stops at any
// frame leaves no game listed or offered whose bytes are not all on the card. Within a header the block with the
// signature at 0x130 goes last, so a header is either whole or not recognised.
//
// The card erases a 128 KiB block when a write lands on its first address, so
// that block must go before any other of its block; it is never held back (no
// header block starts an erase block), and held-back blocks only ever move later.
#pragma once

#include <cstdint>
#include <vector>

namespace cartivo {

constexpr int64_t kHeaderBankSize = 0x4000;  // the menu looks for a game at every 16 KiB bank
// Offsets of the header's blocks within a bank, in the order they are sent.
inline constexpr int64_t kHeaderBlocks[] = {0x100, 0x140, 0x120};

// True for a block (its source offset, a multiple of 32) that waits for the end.
bool IsHeaderBlock(int64_t offset);
// The held-back blocks of a source of `total` bytes, in the order they go out:
// from the last bank down to bank 0, so that a game's header follows those of
// the banks inside it. Empty for a source that ends before 0x100.
std::vector<int64_t> HeaderBlocksInOrder(int64_t total);

}  // namespace cartivo
