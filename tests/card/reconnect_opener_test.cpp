// Reconnect opens the adapter only through the opener the front end gave the
// session: card/ knows no adapter kinds.
#include <gtest/gtest.h>

#include "card/card_text.h"
#include "card/identify.h"
#include "common/sim_fixture.h"

namespace cartivo {
namespace {

using testing::SimCard;

// What one call of the opener was given, copied out so it can be checked after Connect() returns.
struct OpenCall {
  std::string address;
  bool createMissingImage;
  bool readOnlyImage;
};

TEST(ReconnectOpener, OpensThroughTheSessionsOpenerWithItsSettings) {
  const struct {
    bool create;
    bool readOnly;
    bool opens;
  } cases[] = {{false, true, true}, {true, false, true}, {false, false, false}};
  for (const auto& c : cases) {
    SimCard card;
    std::vector<OpenCall> calls;
    card.session.createMissingImage = c.create;
    card.session.readOnlyImage = c.readOnly;
    card.session.openAdapter = [&](const std::string& address, bool create, std::string* why,
                                   bool readOnly, OpenFailure* failure) -> std::unique_ptr<Link> {
      // Recorded before the refusal below, so that a refused open counts as a call too.
      calls.push_back({address, create, readOnly});
      if (!c.opens) {
        *why = "the image is locked";
        *failure = OpenFailure::InUse;
        return nullptr;
      }
      // The address arrives with its "sim:" prefix, which substr(4) drops to leave the image path.
      // `failure` stays untouched here, and openFailure must still read None afterwards.
      return SimAdapter::Open(address.substr(4), create, why, readOnly);
    };
    EXPECT_EQ(card.Connect(), c.opens);
    // Exactly one call, even after a refusal: a retry would fail here. ASSERT stops the test
    // before calls[0] is read from an empty vector.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].address, "sim:" + card.imagePath);
    EXPECT_EQ(calls[0].createMissingImage, c.create);
    EXPECT_EQ(calls[0].readOnlyImage, c.readOnly);
    EXPECT_EQ(card.session.ChipKnown, c.opens);
    EXPECT_EQ(card.session.openError, c.opens ? "" : "the image is locked");
    EXPECT_EQ(card.session.openFailure, c.opens ? OpenFailure::None : OpenFailure::InUse);
    EXPECT_EQ(card.host.connected, c.opens);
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
