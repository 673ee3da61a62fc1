// The card listing over a fuzzed page image on the simulated adapter.
// Input: one byte that may unplug the adapter after that many frames (0xFF: never),
// then records of a slot number and 96 bytes laid at 0x100 of that slot, which
// covers the signature, the title and the size code.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "card/listing.h"
#include "fuzz/fuzz_util.h"
#include "link/session.h"
#include "sim/sim_adapter.h"
#include "support/chips.h"
#include "support/quiet_host.h"

namespace {
constexpr size_t kRecordData = 96;
constexpr uint32_t kRecordAt = 0x100;

// One simulated card for the whole run: a fresh 8 MiB image costs more than a scan.
struct Rig {
  Rig() : session(host) {
    auto adapter = cartivo::SimAdapter::Open(dir.Path() + "/card.bin", true);
    if (!adapter) std::abort();
    sim = adapter.get();
    sim->SetRecording(false);
    session.SetLink(std::move(adapter));
  }
  cartivo::fuzz::ScratchDir dir;
  cartivo::QuietHost host;
  cartivo::Session session;
  cartivo::SimAdapter* sim = nullptr;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cartivo;
  static Rig rig;
  Session& session = rig.session;
  SimAdapter* sim = rig.sim;
  if (size == 0) return 0;

  const auto chip = sim->Chip();
  std::fill(chip.begin(), chip.begin() + kPageSize, uint8_t{0xFF});
  sim->Faults() = {};
  if (data[0] != 0xFF) sim->Faults().unplugAfterFrames = sim->FrameCount() + data[0];
  for (size_t at = 1; at + 1 <= size; at += 1 + kRecordData) {
    const uint32_t slot = data[at] % kSlotsPerPage;
    const size_t n = std::min(kRecordData, size - at - 1);
    std::memcpy(chip.data() + slot * kSlotSize + kRecordAt, data + at + 1, n);
  }

  session.ChipKnown = true;
  session.selectedPage = 0;
  session.PageBase = 0;
  rig.host.SetStatus(kPanelOperation, "");
  const std::string summary = ScanPage(session);
  if (summary.empty() || summary.front() != '[') std::abort();
  int32_t last = -1;
  for (const CardRow& row : session.cardRows) {
    if (row.offset <= last || row.offset % kSlotSize != 0 || row.offset >= kPageSize) std::abort();
    if (row.size <= 0 || row.title.find('\0') != std::string::npos) std::abort();
    last = row.offset;
  }
  return 0;
}
