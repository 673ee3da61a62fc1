/*
 * Builds the panel once, wires it, then turns its clicks into controller jobs. The constructor
 * makes the window's two buttons, BuildPanel fills the hidden surface, and Connect attaches the
 * signals last, so that filling the size box reaches no handler. A read or write click first
 * settles a file name, opening the dialog if needed, then hands what the controller returns to the
 * operation look with the button and its caption. The read size goes both ways: a choice goes to
 * the controller, and its state changes come back through ShowReadSize.
 */
#include "ui/advance_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "support/chips.h"
#include "support/file_util.h"
#include "ui/access_keys.h"
#include "ui/card_view.h"
#include "ui/dialogs.h"
#include "ui/file_filters.h"
#include "ui/file_paths.h"
#include "ui/fit_widths.h"
#include "ui/format_action.h"
#include "ui/format_captions.h"
#include "ui/hidden_panel.h"
#include "ui/operation_look.h"
#include "ui/read_report.h"
#include "ui/window_controller.h"
#include "ui/write_choices.h"

namespace cartivo {

TAdvancePanel::TAdvancePanel(const PartContext& context) : QObject(&context.window), context_(context) {
  // Read and Write come first in the window's Tab order, before the panel's controls.
  btnReadAll = MakeWindowButton(context_.window, "btnReadAll", {432, 67, 49, 22}, captions::kRead);
  btnWriteAll = MakeWindowButton(context_.window, "btnWriteAll", {432, 91, 49, 22}, captions::kWrite);
  // Locked with the window; either may become the Stop of what it started.
  context_.look.AddButton(btnReadAll);
  context_.look.AddButton(btnWriteAll);
  BuildPanel();
  Connect();
}

void TAdvancePanel::BuildPanel() {
  gbAdvance = new HiddenPanel(&context_.window, "gbAdvance", " Advance Read/Write");
  HiddenPanel* panel = gbAdvance;
  Label3 = MakePanelLabel(panel, "Label3", {8, 29}, captions::kReadSize);
  cbSize = MakePanelControl<QComboBox>(panel, "cbSize", {72, 21, 81, 20});
  for (const char* item : kReadSizeItems) cbSize->addItem(item);
  // Adding the first item to an empty box selects it; -1 leaves the box blank until the
  // controller's state gives a size.
  cbSize->setCurrentIndex(-1);
  Label1 = MakePanelLabel(panel, "Label1", {168, 29}, captions::kToFile);
  Edit1 = MakePanelControl<QLineEdit>(panel, "Edit1", {232, 21, 161, 20});
  btnReadB = MakePanelControl<QPushButton>(panel, "btnReadB", {392, 19, 22, 22}, "...");
  Label4 = MakePanelLabel(panel, "Label4", {8, 53}, captions::kFromFile);
  edWriteAll = MakePanelControl<QLineEdit>(panel, "edWriteAll", {72, 45, 321, 20});
  btnWriteAllB = MakePanelControl<QPushButton>(panel, "btnWriteAllB", {392, 43, 22, 22}, "...");
  btnAllFormat =
      WholeChip(MakePanelControl<QPushButton>(panel, "btnAllFormat", {144, 72, 75, 25}, captions::kFormat));
  btnBlankCheck = WholeChip(
      MakePanelControl<QPushButton>(panel, "btnBlankCheck", {248, 72, 75, 25}, captions::kBlankCheck));
  // A label's access key does nothing by itself; with a buddy it moves the focus to that field.
  Label3->setBuddy(cbSize);
  Label1->setBuddy(Edit1);
  Label4->setBuddy(edWriteAll);
  panel->ScaleToFont();
  AlsoShows(btnAllFormat, {captions::kErase}, true);
  // The edits give up what the labels and the size list need: the "..." buttons
  // stay where they are, beside the window's Read and Write of this panel.
  const int browseRight = btnReadB->x() + btnReadB->width();
  // The number after each row's controls counts from 0 and names the edit that gives way: 3 is
  // Edit1, 1 is edWriteAll.
  FitRows(*panel,
          {{{{Label3}, {cbSize}, {Label1}, {Edit1}, {btnReadB}}, 3},
           {{{Label4}, {edWriteAll}, {btnWriteAllB}}, 1}},
          browseRight);
  FitRows(*panel, {{{{btnAllFormat}, {btnBlankCheck}}}}, kPanelGeometry.width() - 8);
  btnReadB->setAccessibleName("Choose the file to read into");
  btnWriteAllB->setAccessibleName("Choose the file to write");
}

void TAdvancePanel::Connect() {
  connect(gbAdvance, &HiddenPanel::surfaceDoubleClicked, this, &TAdvancePanel::Hide);
  connect(btnReadB, &QPushButton::clicked, this, &TAdvancePanel::btnReadBClick);
  connect(btnWriteAllB, &QPushButton::clicked, this, &TAdvancePanel::btnWriteAllBClick);
  connect(btnReadAll, &QPushButton::clicked, this, &TAdvancePanel::btnReadAllClick);
  connect(btnWriteAll, &QPushButton::clicked, this, &TAdvancePanel::btnWriteAllClick);
  connect(cbSize, &QComboBox::currentIndexChanged, this,
          [this](int index) { context_.controller.SetReadSizeWhenIdle(index); });
  connect(btnAllFormat, &QPushButton::clicked, this, [this] { FormatClick(context_, btnAllFormat, true); });
  context_.formatCaptions.Add(btnAllFormat);
  connect(btnBlankCheck, &QPushButton::clicked, this, [this] { BlankCheckClick(context_, btnBlankCheck); });
  connect(&context_.controller, &WindowController::deviceStateChanged, this, &TAdvancePanel::ShowReadSize);
}

void TAdvancePanel::Show() {
  gbAdvance->move(gbAdvance->ShownPlace());
  gbAdvance->show();
  btnReadAll->show();
  btnWriteAll->show();
  // The panel goes up before its two buttons: they are its siblings in the window, and raising it
  // last would put it over them.
  gbAdvance->raise();
  btnReadAll->raise();
  btnWriteAll->raise();
}

void TAdvancePanel::Hide() {
  gbAdvance->hide();
  btnReadAll->hide();
  btnWriteAll->hide();
}

void TAdvancePanel::ShowReadSize(const CardView& view) {
  // Without the block, a changed index would emit currentIndexChanged and send the controller its
  // own state back as if the user had chosen it.
  const QSignalBlocker block(cbSize);
  cbSize->setCurrentIndex(view.readSizeIndex);
}

// ---- Reading and writing the chip from address 0 --------------------------------------

void TAdvancePanel::btnReadBClick() {
  const FileAnswer answer =
      context_.dialogs.SaveFile(&context_.window, {kGamesFilter, Edit1->text(), "", "Save As"});
  // A cancelled dialog leaves the edit as it was, so btnReadAllClick finds it still empty and
  // starts nothing.
  if (answer.Chosen()) Edit1->setText(answer.paths.front());
}

void TAdvancePanel::btnWriteAllBClick() {
  const FileAnswer answer =
      context_.dialogs.OpenFiles(&context_.window, {kGamesFilter, edWriteAll->text(), "", "Open"});
  if (answer.Chosen()) edWriteAll->setText(answer.paths.front());
}

void TAdvancePanel::btnReadAllClick() {
  if (context_.look.ClickTaken(btnReadAll)) return;
  if (Edit1->text().isEmpty()) btnReadBClick();
  if (Edit1->text().isEmpty()) return;
  context_.look.Started(context_.controller.AdvancedRead(cbSize->currentIndex(), EnginePath(Edit1->text())),
                        btnReadAll, captions::kRead,
                        [this](const Outcome& read) { context_.readReport.Show(read, true); });
}

void TAdvancePanel::btnWriteAllClick() {
  if (context_.look.ClickTaken(btnWriteAll)) return;
  // Unlike a read, a write needs a file that exists, so a typed name that fits none opens the
  // dialog too. The path is then taken anew from the edit, and after a cancel the second check
  // stops the write.
  if (!IsRegularFile(EnginePath(edWriteAll->text()))) btnWriteAllBClick();
  const std::string path = EnginePath(edWriteAll->text());
  if (!IsRegularFile(path)) return;
  // Shared with the main window's Write Check and Full Write boxes, so their setting at the click
  // governs this write too.
  const WriteChoices& choices = context_.writeChoices;
  context_.look.Started(context_.controller.AdvancedWrite(path, choices.Verify(), choices.Full()),
                        btnWriteAll, captions::kWrite);
}

}  // namespace cartivo
