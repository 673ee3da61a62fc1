// A session connected to a simulated adapter over a chip image in a temp folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "adapters/adapter_table.h"
#include "card/identify.h"
#include "common/recording_host.h"
#include "common/rom_builder.h"
#include "link/session.h"
#include "sim/sim_adapter.h"

namespace cartivo::testing {

class SimCard {
 public:
  explicit SimCard(uint32_t chipSize = 0x800000, const std::vector<Placed>& contents = {})
      : imagePath(dir / "card.bin"), session(host) {
    MakeChipImage(imagePath, chipSize, contents);
    session.adapterAddress = "sim:" + imagePath;
    session.openAdapter = AdapterOpenerWith({});
    session.cancel = &stop;
  }
  // Opens the link, identifies the chip and lists the selected page.
  bool Connect() {
    const bool ok = Reconnect(session);
    sim = dynamic_cast<SimAdapter*>(session.GetLink());
    return ok;
  }
  // Frames of one command, in order.
  std::vector<RecordedFrame> FramesOf(Command command) const {
    std::vector<RecordedFrame> out;
    for (const auto& f : sim->Frames()) {
      if (f.command == command) out.push_back(f);
    }
    return out;
  }

  TempDir dir;
  std::string imagePath;
  RecordingHost host;
  CancelToken stop;  // the Stop button: the engines end at their next block once it is set
  Session session;
  SimAdapter* sim = nullptr;
};

}  // namespace cartivo::testing
