/*
 * Turns the session's card state into display text and changes none of it. A negative listedGames
 * marks a page that was not listed, so CardSummary gives an empty string and CardInfoCaption,
 * built on it, falls back to the bare caption.
 */
#include "card/card_text.h"
#include "support/status_text.h"

#include "card/identify.h"
#include "card/listing.h"
#include "link/session.h"
#include "support/chips.h"

namespace cartivo {

std::string PageItemText(int index) { return "Page NO. " + std::to_string(index + 1) + " (32M)"; }

std::vector<std::string> PageItems(const Session& s) {
  std::vector<std::string> items;
  for (int k = 0; k < s.pageCount; ++k) items.push_back(PageItemText(k));
  return items;
}

std::string TitleHint(const Session& s) {
  switch (s.chipQuery) {
    case Session::ChipQuery::None:
      return "";
    case Session::ChipQuery::NoLink:
      return "Not Device!";
    // The stored chipId is shown only in this state; without a link it may still be that of an
    // earlier chip.
    case Session::ChipQuery::Asked:
      return ChipHint(s.chipId);
  }
  return "";
}

std::string CardSummary(const Session& s) {
  return s.listedGames < 0 ? std::string() : SummaryText(s.listedGames, s.listedBytes);
}

std::string CardInfoCaption(const Session& s) {
  const std::string summary = CardSummary(s);
  return summary.empty() ? std::string(" Card Information ") : " Card Information " + summary + " ";
}

std::string CardListError(const Session& s) { return FailureText(s.cardListFailure); }

}  // namespace cartivo
