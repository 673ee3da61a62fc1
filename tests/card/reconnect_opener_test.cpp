// Reconnect opens the adapter only through the opener the front end gave the
// session: card/ knows no adapter kinds.
#include <gtest/gtest.h>

#include <filesystem>

#include "card/card_text.h"
#include "card/identify.h"
#include "common/sim_fixture.h"

namespace cartivo {
namespace {

using testing::SimCard;

TEST(ReconnectOpener, OpensTheSessionsAddressThroughItsOpener) {
  for (const bool opens : {true, false}) {
    SimCard card;
    std::vector<std::string> addresses;
    card.session.openAdapter = [&](const std::string& address, std::string* why,
                                   OpenFailure* failure) -> std::unique_ptr<Link> {
      addresses.push_back(address);
      if (!opens) {
        *why = "the image is locked";
        *failure = OpenFailure::InUse;
        return nullptr;
      }
      return SimAdapter::Open(address.substr(4), false, why);
    };
    EXPECT_EQ(card.Connect(), opens);
    EXPECT_EQ(addresses, std::vector<std::string>{"sim:" + card.imagePath});
    EXPECT_EQ(card.session.ChipKnown, opens);
    EXPECT_EQ(card.session.openError, opens ? "" : "the image is locked");
    EXPECT_EQ(card.session.openFailure, opens ? OpenFailure::None : OpenFailure::InUse);
    EXPECT_EQ(card.host.connected, opens);
  }
}

// How a run uses a simulated card's files is the opener's to carry (the CLI's
// commands that write make a missing image, those that only read change no
// file), not the session's: what lands on the disk shows that it arrived.
TEST(ReconnectOpener, TheSimulatedCardsUseTravelsWithTheOpener) {
  const struct {
    const char* name;
    SimImageUse use;
    bool imageThere;
    bool connects;
    bool imageAfter;
    bool saveAfter;
  } cases[] = {
      {"plain", {}, true, true, true, true},
      {"read only", {.readOnly = true}, true, true, true, false},
      {"missing, made", {.createMissing = true}, false, true, true, true},
      {"missing, not made", {}, false, false, false, false},
      {"missing, read only", {.createMissing = true, .readOnly = true}, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimCard card;
    std::filesystem::remove(card.imagePath + ".sav");
    if (!c.imageThere) std::filesystem::remove(card.imagePath);
    card.session.openAdapter = AdapterOpenerWith(c.use);
    EXPECT_EQ(card.Connect(), c.connects);
    card.session.CloseLink();
    EXPECT_EQ(std::filesystem::exists(card.imagePath), c.imageAfter);
    EXPECT_EQ(std::filesystem::exists(card.imagePath + ".sav"), c.saveAfter);
  }
}

TEST(ReconnectOpener, WithoutAnOpenerThereIsNoAdapter) {
  SimCard card;
  ASSERT_TRUE(card.Connect());
  // A stale message is planted so that the empty openError below shows Reconnect clearing it, not
  // that it was never set.
  card.session.openError = "left from before";
  card.session.openAdapter = nullptr;
  EXPECT_FALSE(Reconnect(card.session));
  EXPECT_FALSE(card.session.Connected());
  EXPECT_EQ(card.session.openError, "");
  EXPECT_EQ(card.session.openFailure, OpenFailure::NotPresent);
  EXPECT_EQ(TitleHint(card.session), "Not Device!");
  EXPECT_EQ(card.host.status[kPanelDevice], "Device Disconnected");
}

}  // namespace
}  // namespace cartivo
