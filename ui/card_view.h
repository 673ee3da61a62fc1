// What the window shows of the session, taken as a copy on the thread that
// changed it: the job's thread hands it to the window's, which never reads the
// session while a job may be changing it.
#pragma once

#include <string>
#include <vector>

#include "card/card_text.h"
#include "link/session.h"

namespace cartivo {

struct CardView {
  bool connected = false;
  bool chipKnown = false;
  std::vector<std::string> pageItems;  // the page box
  int selectedPage = -1;
  std::string titleHint;      // the title's tool tip
  int readSizeIndex = -1;     // the advanced read size
  std::vector<CardRow> rows;  // the card list
  std::string infoCaption;    // " Card Information [...] "
};

// A listing that did not finish counted nothing: its figures ("0 Game(s)", the
// whole page free) would be made up, so the caption shows none.
inline std::string ShownInfoCaption(const Session& s) {
  return s.cardListFailure.kind == FailKind::None ? CardInfoCaption(s) : " Card Information ";
}

// What the session's last open of the adapter found, taken where it happened.
struct AdapterOpenState {
  bool connected = false;
  OpenFailure openFailure = OpenFailure::None;
  std::string openError;
};
inline AdapterOpenState OpenStateOf(const Session& s) { return {s.Connected(), s.openFailure, s.openError}; }

inline CardView ViewOf(const Session& s) {
  return {s.Connected(), s.ChipKnown,     PageItems(s), s.selectedPage,
          TitleHint(s),  s.readSizeIndex, s.cardRows,   ShownInfoCaption(s)};
}

}  // namespace cartivo
