// The card listing: games found by walking a page on the 32 KiB slot grid.
#pragma once

#include <cstdint>
#include <string>

namespace cartivo {

class Session;

// "[N Game(s) Total, Size: U, Free: F]".
std::string SummaryText(int count, int64_t used);
// Walks the selected page, fills session.cardRows and returns the summary.
// A failed read ends the walk with 0 games; rows found before it stay, and
// session.cardListFailure says why the listing is not whole.
std::string ScanPage(Session& session);
// Lists the page when there is a link and a known chip; what it counted (or that
// it did not list) is in session.listedGames and listedBytes.
void ShowGameInfo(Session& session);

}  // namespace cartivo
