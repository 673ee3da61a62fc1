#include "ui/test_panel.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "support/file_util.h"
#include "ui/access_keys.h"
#include "ui/dialogs.h"
#include "ui/file_filters.h"
#include "ui/file_paths.h"
#include "ui/fit_widths.h"
#include "ui/format_action.h"
#include "ui/format_captions.h"
#include "ui/hidden_panel.h"
#include "ui/operation_look.h"
#include "ui/text_colour.h"
#include "ui/window_controller.h"

namespace cartivo {

namespace {

constexpr int kVerdictPixelSize = 56;
constexpr const char* kNoVerdict = "No test result";

TestMode TestModeOf(const StartMode& start) {
  if (start.romTest) return TestMode::Rom;
  return start.sramTest ? TestMode::Sram : TestMode::None;
}

}  // namespace

TTestPanel::TTestPanel(const PartContext& context, const StartMode& start)
    : QObject(&context.window), context_(context), mode_(TestModeOf(start)) {
  // Test comes first in the window's Tab order, before the panel's controls.
  btnTestSRAM = MakeWindowButton(context_.window, "btnTestSRAM", {184, 164, 121, 45}, captions::kTest);
  // Locked with the window; it may become the Stop of the pass it started.
  context_.look.AddButton(btnTestSRAM);
  BuildPanel();
  Connect();
}

void TTestPanel::BuildPanel() {
  gbTest = new HiddenPanel(&context_.window, "gbTest", " Read / Write ");
  HiddenPanel* panel = gbTest;
  labCheckSRAM = MakePanelControl<QLabel>(panel, "labCheckSRAM", {16, 280, 457, 56});
  QFont big("Courier New");
  big.setPixelSize(kVerdictPixelSize);
  big.setBold(true);
  labCheckSRAM->setFont(big);
  labCheckSRAM->setAlignment(Qt::AlignCenter);
  // Without a text of its own a label would be named after its group ("Test ROM").
  labCheckSRAM->setAccessibleName(kNoVerdict);
  labCheckSRAM->setAccessibleDescription("Test result");
  Label5 = MakePanelLabel(panel, "Label5", {24, 56}, captions::kTestFile);
  edTestSRAM = MakePanelControl<QLineEdit>(panel, "edTestSRAM", {96, 48, 337, 20});
  BitBtn1 = MakePanelControl<QPushButton>(panel, "BitBtn1", {440, 48, 25, 25}, "...");
  btnTestWrite = MakePanelControl<QPushButton>(panel, "btnTestWrite", {40, 116, 121, 45}, captions::kWrite);
  btnTestFormat =
      WholeChip(MakePanelControl<QPushButton>(panel, "btnTestFormat", {312, 116, 121, 45}, captions::kBlank));
  cbFastTest = MakePanelControl<QCheckBox>(panel, "cbFastTest", {40, 176, 393, 17},
                                           "Real-time detection, suspend when find errors.");
  GroupBox1 = MakePanelControl<QGroupBox>(panel, "GroupBox1", {40, 208, 281, 65});
  GroupBox1->setTitle(" Advanced ");
  btnAdvTestFormat = WholeChip(
      MakePanelControl<QPushButton>(GroupBox1, "btnAdvTestFormat", {16, 24, 75, 25}, captions::kFormat));
  BitBtn2 = WholeChip(
      MakePanelControl<QPushButton>(GroupBox1, "BitBtn2", {110, 24, 75, 25}, captions::kTestBlankCheck));
  btnTestWrite->hide();
  btnTestFormat->hide();
  cbFastTest->hide();
  Label5->setBuddy(edTestSRAM);
  BitBtn1->setAccessibleName("Choose the test file");
  panel->ScaleToFont();
  AlsoShows(btnAdvTestFormat, {captions::kErase}, true);
  FitRows(*panel, {{{{Label5}, {edTestSRAM}, {BitBtn1}}, 1}}, BitBtn1->x() + BitBtn1->width());
  // The small group grows into the room the panel has beside it.
  const int grow = FitRows(*GroupBox1, {{{{btnAdvTestFormat}, {BitBtn2}}}}, GroupBox1->width() - 8);
  if (grow > 0) GroupBox1->resize(GroupBox1->width() + grow, GroupBox1->height());
}

void TTestPanel::Connect() {
  connect(gbTest, &HiddenPanel::surfaceDoubleClicked, this, &TTestPanel::Hide);
  connect(btnTestSRAM, &QPushButton::clicked, this, [this] { btnTestSRAMClick(btnTestSRAM); });
  connect(btnTestWrite, &QPushButton::clicked, this, [this] { btnTestSRAMClick(btnTestWrite); });
  connect(BitBtn1, &QPushButton::clicked, this, &TTestPanel::BitBtn1Click);
  connect(btnTestFormat, &QPushButton::clicked, this, &TTestPanel::btnTestFormatClick);
  connect(btnAdvTestFormat, &QPushButton::clicked, this,
          [this] { FormatClick(context_, btnAdvTestFormat, true); });
  context_.formatCaptions.Add(btnAdvTestFormat);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BlankCheckClick(context_, BitBtn2); });
  connect(&context_.controller, &WindowController::verdictShown, this, &TTestPanel::ShowVerdict);
}

// ---- Shown and hidden ---------------------------------------------------------------

void TTestPanel::Show() {
  if (mode_ == TestMode::None) return;
  gbTest->move(gbTest->ShownPlace());
  gbTest->show();
  btnTestSRAM->show();
  gbTest->raise();
  btnTestSRAM->raise();
  if (mode_ == TestMode::Sram) gbTest->setTitle("Test SRAM");
  if (mode_ == TestMode::Rom) {
    gbTest->setTitle("Test ROM");
    // Once shown for the flash, they stay for the save RAM too.
    btnTestWrite->show();
    btnTestFormat->show();
  }
}

void TTestPanel::ShowFor(TestMode mode) {
  mode_ = mode;
  Show();
}

void TTestPanel::Hide() {
  gbTest->hide();
  btnTestSRAM->hide();
}

// ---- The test -------------------------------------------------------------------------

void TTestPanel::btnTestSRAMClick(QPushButton* sender) {
  if (context_.look.ClickTaken(sender)) return;
  if (mode_ == TestMode::None) return;
  const QString caption = sender->text();
  if (!IsRegularFile(EnginePath(edTestSRAM->text()))) BitBtn1Click();
  const std::string file = EnginePath(edTestSRAM->text());
  if (!IsRegularFile(file)) return;
  TestPass pass;
  pass.mode = mode_;
  pass.testFile = file;
  pass.verify = cbFastTest->isChecked();
  // The caption says which pass the click asks for: Test's the full pass, any other
  // writes only; the clicked button is the operation's.
  pass.writeOnly = caption != captions::kTest;
  // The flash pass overwrites page 1 from address 0: games there are asked about first.
  if (pass.mode == TestMode::Rom && TestMayOverwriteGames(context_.controller.GetSession()) &&
      !context_.look.AskFirst({kTestOverwriteQuestion, "Write", MsgIcon::Question})) {
    return;
  }
  context_.look.Started(context_.controller.Test(pass), sender, caption);
}

void TTestPanel::BitBtn1Click() {
  FileRequest request;
  request.filter = mode_ == TestMode::Sram ? kSaveFileFilter : kGamesFilter;
  request.fileName = edTestSRAM->text();
  request.title = "Open";
  const FileAnswer answer = context_.dialogs.OpenFiles(&context_.window, request);
  if (answer.Chosen()) edTestSRAM->setText(answer.paths.front());
}

void TTestPanel::btnTestFormatClick() {
  if (context_.look.ClickTaken(btnTestFormat)) return;
  // The whole chip loses its games, on pages nobody here has listed too: asked
  // as the advanced panel's whole-chip format is.
  if (!context_.look.AskFirst({kBlankQuestion, "Format", MsgIcon::Question})) return;
  context_.look.Started(context_.controller.BlankTest(), btnTestFormat, captions::kBlank);
}

void TTestPanel::ShowVerdict(const Verdict& verdict) {
  // Black is the text's own colour, whatever the theme makes of it.
  static const std::optional<QColor> kColours[] = {std::nullopt, QColor(0, 128, 0), QColor(Qt::red)};
  const QString text = QString::fromStdString(verdict.text);
  // Large letters, but never cut: a long verdict ("FAILED in 00001234") gets smaller ones.
  QFont font = labCheckSRAM->font();
  for (int size = kVerdictPixelSize; size > 8; --size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).horizontalAdvance(text) <= labCheckSRAM->width()) break;
  }
  labCheckSRAM->setFont(font);
  labCheckSRAM->setText(text);
  labCheckSRAM->setAccessibleName(text.isEmpty() ? QString(kNoVerdict) : text);
  SetTextColour(labCheckSRAM, QPalette::WindowText, QPalette::Window,
                kColours[static_cast<int>(verdict.colour)], false);
  context_.look.VerdictShown();
}

}  // namespace cartivo
