// Controls as wide as their texts need in the font the user has. The window's
// arrangement is a table of rows: in each, the columns stand left to right
// with the gaps the layout gave them. A column too narrow for its text widens
// and what stands right of it moves along by as much; an elastic column (an
// edit box) gives the room back where it can. What is still too wide tells the
// caller how far its frame has to grow.
#pragma once

#include <QFont>
#include <QStringList>
#include <vector>

class QWidget;

namespace cartivo {

// Texts a control shows at other times (a Stop caption, the pages of a larger
// chip), so that its width is made for them too.
void AlsoShows(QWidget* widget, const QStringList& texts, bool bold = false);

// The width `widget` needs for its texts in its font; its own width when it
// shows no text of its own.
int NeededWidth(QWidget* widget);

// Widgets that share a place in a row: they widen and move together (a column
// of labels, a list's buttons). Their x is the same.
using FitColumn = std::vector<QWidget*>;

struct FitRow {
  std::vector<FitColumn> columns;  // left to right
  int elastic = -1;                // the column that gives up width, or -1
};

// How much taller than the 12-pixel font the layouts were drawn for a line of
// `font` is: 1 when it is no taller.
double HeightScale(const QFont& font);

// Gives every control placed by hand under `root` (not what a layout, a list
// or a box places inside itself) its top and its height times `scale`, so that
// rows of taller text keep their arrangement. `root` itself is left to the caller.
void ScaleHeights(QWidget& root, double scale);

// Fits the rows; `right` is the x (in `frame`'s coordinates) a row must end at
// or before. Returns how far the widest row still reaches past it, 0 when none does.
int FitRows(QWidget& frame, const std::vector<FitRow>& rows, int right);

// How a whole window fits the user's font: its rows, as FitRows takes them, and
// what happens when the widest still reaches past `right`: the window grows by
// as much, what spans it stretches, what stands at its right edge moves along
// and what stands in its middle stays there.
struct WindowFit {
  std::vector<FitRow> rows;
  int right = 0;
  std::vector<QWidget*> stretched;
  std::vector<QWidget*> atRight;
  std::vector<QWidget*> centred;
};
// Makes `window` (of a fixed size) taller for taller text (ScaleHeights), then fits `fit`.
void FitWindow(QWidget& window, const WindowFit& fit);

}  // namespace cartivo
