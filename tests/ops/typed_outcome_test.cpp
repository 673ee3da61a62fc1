// The flows act on the engines' typed failures, never on the text a front end
// happens to show: a front end that words its failures its own way (as the
// command line or a translation would) gets the same outcomes.
#include <gtest/gtest.h>

#include "adapters/adapter_table.h"
#include "card/identify.h"
#include "common/recording_host.h"
#include "common/rom_builder.h"
#include "link/session.h"
#include "ops/flows.h"
#include "sim/sim_adapter.h"

namespace cartivo::testing {
namespace {

class OwnWordsHost : public RecordingHost {
 public:
  void OnFailure(const Failure& failure) override {
    failures.push_back(failure);
    SetStatus(kPanelOperation, "something went wrong");
  }
  std::vector<Failure> failures;
};

struct OwnWordsCard {
  OwnWordsCard() : session(host) {
    MakeChipImage(dir / "card.bin", 0x800000, {});
    session.adapterAddress = "sim:" + (dir / "card.bin");
    session.openAdapter = AdapterOpenerWith({});
  }
  SimAdapter* Connect() {
    if (!Reconnect(session)) return nullptr;
    return dynamic_cast<SimAdapter*>(session.GetLink());
  }
  TempDir dir;
  OwnWordsHost host;
  Session session;
};

TEST(TypedOutcome, ABlankCheckThatLostTheAdapterNamesTheTransfersError) {
  OwnWordsCard card;
  SimAdapter* sim = card.Connect();
  ASSERT_NE(sim, nullptr);
  sim->Faults().unplugAfterFrames = sim->FrameCount() + 3;
  const Outcome blank = BlankCheckChip(card.session);
  EXPECT_EQ(blank.ending, Ending::Failed);
  ASSERT_FALSE(blank.notices.empty());
  EXPECT_EQ(blank.notices.back().text,
            "Blank check failed at 0x00003000: Error Code: 19 (the chip was not checked from there on).");
  EXPECT_EQ(blank.failure.kind, FailKind::Transport);
  EXPECT_EQ(blank.failure.cause, 19);
}

TEST(TypedOutcome, AFailedFormatIsToldAgainAfterTheEndStepsAsAFailure) {
  OwnWordsCard card;
  SimAdapter* sim = card.Connect();
  ASSERT_NE(sim, nullptr);
  SelectPage(card.session, 0);
  sim->Faults().unplugAfterFrames = sim->FrameCount() + 1;
  const Outcome format = FormatOrErase(card.session, false, false);
  EXPECT_EQ(format.ending, Ending::Failed);
  EXPECT_EQ(format.failure.kind, FailKind::Transport);
  // Told once by the format, once more after the identification emptied the panel.
  ASSERT_GE(card.host.failures.size(), 2u);
  EXPECT_EQ(card.host.failures.back().kind, FailKind::Transport);
  EXPECT_EQ(card.host.failures.back().cause, 19);
  EXPECT_EQ(card.host.status[kPanelOperation], "something went wrong");
}

}  // namespace
}  // namespace cartivo::testing
