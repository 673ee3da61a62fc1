// The factory test panel (gbTest), which an ordinary user never sees: the /rom
// or /sram switch, or a double-click on the title with the left or the right
// Ctrl key, shows it for the flash (ROM) or the save RAM. Test writes the test
// file and reads it back; the ROM panel also writes alone and blanks the whole
// chip; its Advanced group formats the whole chip and checks that it is blank.
// The big label shows how the last test ended. Test stands in the window below
// the panel and shows and hides with it.
#pragma once

#include <QObject>

#include "ops/factory_test.h"
#include "support/start_mode.h"
#include "ui/part_context.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cartivo {

class HiddenPanel;

class TTestPanel : public QObject {
  Q_OBJECT

 public:
  // The panel and its Test in `context.window`, hidden; `start` says which
  // test, if any, the panel is for until another is chosen.
  TTestPanel(const PartContext& context, const StartMode& start);

  // Over the main panel, with its Test, in front of everything else, titled
  // for its test; nothing when it is for none.
  void Show();
  // The panel for `mode` from now on, shown.
  void ShowFor(TestMode mode);
  // Hidden; it keeps its test.
  void Hide();
  TestMode Mode() const { return mode_; }
  // The panel's surface, for which of the panels is in front.
  const HiddenPanel& Panel() const { return *gbTest; }

  // Handlers, named after their control and event. Test and Write share one:
  // the clicked button says which pass it asks for.
  void btnTestSRAMClick(QPushButton* sender);
  void BitBtn1Click();
  void btnTestFormatClick();

  // Controls, with the names the window's users and tests know them by; Test
  // is the window's child.
  QPushButton* btnTestSRAM = nullptr;
  HiddenPanel* gbTest = nullptr;
  QLabel* labCheckSRAM = nullptr;
  QLabel* Label5 = nullptr;
  QLineEdit* edTestSRAM = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* btnTestWrite = nullptr;
  QPushButton* btnTestFormat = nullptr;
  QCheckBox* cbFastTest = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QPushButton* btnAdvTestFormat = nullptr;
  QPushButton* BitBtn2 = nullptr;

 private:
  void BuildPanel();
  void Connect();
  // The big label's text and colour; it tells how the running operation ended.
  void ShowVerdict(const Verdict& verdict);

  PartContext context_;
  TestMode mode_ = TestMode::None;
};

}  // namespace cartivo
