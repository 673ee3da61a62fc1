// The texts both front ends make from the card state: the page box's items, the
// chip hint, the listing's summary and the card group's caption. The state
// itself holds no display strings.
#pragma once

#include <string>
#include <vector>

namespace cartivo {

class Session;

// "Page NO. k+1 (32M)" for item k of the page box.
std::string PageItemText(int index);
std::vector<std::string> PageItems(const Session& session);  // "Page NO. 1 (32M)" ...
std::string TitleHint(const Session& session);        // "8917=E28F640J3A", "Not Device!"; "" before any
std::string CardSummary(const Session& session);      // "[N Game(s) Total, ...]"; "" when not listed
std::string CardInfoCaption(const Session& session);  // " Card Information " + summary + " "
// Why the last listing is not the whole page ("Error Code: 19", "Stopped"); "" when it is.
std::string CardListError(const Session& session);

}  // namespace cartivo
