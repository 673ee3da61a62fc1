// The main window's hidden side: the start switches, the advanced and test
// panels with their buttons, the typed key sequence, the title double-click
// with a Ctrl key, the port test window and the access installer at start-up.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>

#include "card/identify.h"
#include "install/udev_rule.h"
#include "ops/flows.h"
#include "support/file_util.h"
#include "ui/access_keys.h"
#include "ui/burn_part.h"
#include "ui/card_part.h"
#include "ui/device_advice.h"
#include "ui/file_paths.h"
#include "ui/format_action.h"
#include "ui/hidden_panels.h"
#include "ui/io_test_form.h"
#include "ui/key_tracker.h"
#include "ui/main_form.h"

namespace cartivo {

namespace {

// The window sees every typed character first, whichever control has the focus.
class KeyPreview : public QObject {
 public:
  explicit KeyPreview(TMainForm& form) : QObject(&form), form_(form) {
    QApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &form_) return false;
    // A key that a control leaves alone travels on to its parents: count it once.
    if (event == last_ && lastReceiver_ && widget != lastReceiver_ && widget->isAncestorOf(lastReceiver_)) {
      return false;
    }
    last_ = event;
    lastReceiver_ = widget;
    form_.FormKeyPress(static_cast<QKeyEvent*>(event)->text());
    return false;
  }

 private:
  TMainForm& form_;
  const QEvent* last_ = nullptr;
  QPointer<QWidget> lastReceiver_;
};

}  // namespace

StartMode StartModeOf(const QStringList& arguments) {
  std::vector<std::string> args;
  for (const QString& a : arguments) args.push_back(a.toStdString());
  return ParseStartSwitch(args);
}

void TMainForm::BuildPanels() {
  gbAdvance = new TAdvancePanel(this);
  gbTest = new TTestPanel(this);
  connect(gbAdvance, &HiddenPanel::surfaceDoubleClicked, this, &TMainForm::gbAdvanceDblClick);
  connect(gbTest, &HiddenPanel::surfaceDoubleClicked, this, &TMainForm::gbTestDblClick);
  connect(gbAdvance->btnReadB, &QPushButton::clicked, this, &TMainForm::btnReadBClick);
  connect(gbAdvance->btnWriteAllB, &QPushButton::clicked, this, &TMainForm::btnWriteAllBClick);
  connect(btnReadAll, &QPushButton::clicked, this, &TMainForm::btnReadAllClick);
  connect(btnWriteAll, &QPushButton::clicked, this, &TMainForm::btnWriteAllClick);
  connect(gbAdvance->cbSize, &QComboBox::currentIndexChanged, this,
          [this](int index) { controller_.SetReadSizeWhenIdle(index); });
  for (QPushButton* format : {gbAdvance->btnAllFormat, gbTest->btnAdvTestFormat}) {
    connect(format, &QPushButton::clicked, this, [this, format] { FormatClick(context_, format, true); });
    formatCaptions_.Add(format);
  }
  for (QPushButton* blank : {gbAdvance->btnBlankCheck, gbTest->BitBtn2}) {
    connect(blank, &QPushButton::clicked, this, [this, blank] {
      if (look_.ClickTaken(blank)) return;
      look_.Started(controller_.BlankCheck(), blank, blank->text());
    });
  }
  connect(btnTestSRAM, &QPushButton::clicked, this, [this] { btnTestSRAMClick(btnTestSRAM); });
  connect(gbTest->btnTestWrite, &QPushButton::clicked, this,
          [this] { btnTestSRAMClick(gbTest->btnTestWrite); });
  connect(gbTest->BitBtn1, &QPushButton::clicked, this, &TMainForm::BitBtn1Click);
  connect(gbTest->btnTestFormat, &QPushButton::clicked, this, &TMainForm::btnTestFormatClick);
  imgConnect->installEventFilter(this);
  new KeyPreview(*this);
  keys_ = KeySequenceMatcher(QSettings("Cartivo", "Cartivo")
                                 .value("AdvancedKeySequence", kDefaultAdvancedKeySequence)
                                 .toString()
                                 .toStdString());
}

void TMainForm::RefreshPanels(const CardView& view) {
  if (gbAdvance == nullptr) return;
  const QSignalBlocker block(gbAdvance->cbSize);
  gbAdvance->cbSize->setCurrentIndex(view.readSizeIndex);
}

// ---- Modes and panels --------------------------------------------------------------

void TMainForm::ShowTestPanel() {
  if (!mode_.romTest && !mode_.sramTest) return;
  gbTest->move(gbTest->ShownPlace());
  gbTest->show();
  btnTestSRAM->show();
  gbTest->raise();
  btnTestSRAM->raise();
  if (mode_.sramTest) gbTest->setTitle("Test SRAM");
  if (mode_.romTest) {
    gbTest->setTitle("Test ROM");
    gbTest->btnTestWrite->show();
    gbTest->btnTestFormat->show();
  }
}

void TMainForm::gbTestDblClick() {
  gbTest->hide();
  btnTestSRAM->hide();
}

void TMainForm::ShowAdvancedPanel() {
  gbAdvance->move(gbAdvance->ShownPlace());
  gbAdvance->show();
  btnReadAll->show();
  btnWriteAll->show();
  gbAdvance->raise();
  btnReadAll->raise();
  btnWriteAll->raise();
}

void TMainForm::gbAdvanceDblClick() {
  gbAdvance->hide();
  btnReadAll->hide();
  btnWriteAll->hide();
}

void TMainForm::AALabel1DblClick() {
  const KeyTracker& keys = KeyTracker::Instance();
  if (keys.LeftCtrlDown()) {
    mode_.romTest = true;
    mode_.sramTest = false;
    ShowTestPanel();
  } else if (keys.RightCtrlDown()) {
    mode_.sramTest = true;
    mode_.romTest = false;
    ShowTestPanel();
  }
  controller_.IdentifyWhenIdle();
}

void TMainForm::FormKeyPress(const QString& text) {
  for (char c : text.toUtf8()) {
    if (keys_.Feed(c)) ShowAdvancedPanel();
  }
}

void TMainForm::imgConnectClick() {
  if (!KeyTracker::Instance().RightCtrlDown()) return;
  // The port test window talks to the adapter from this thread: nothing else may meanwhile.
  Session* session = controller_.HoldLink();
  if (session == nullptr) return;
  TIOTestForm form(*session, this);
  form.exec();
  controller_.ReleaseLink();
}

void TMainForm::InstallRuleAtStart() {
  // Only Linux takes a file of ours; Windows and macOS are told in the device advice.
  if constexpr (kHostSystem == HostSystem::Linux) {
    Notice told;
    InstallDriverFiles(ruleFolders_, InstallRulesCommandHere(), &told);
    if (!told.text.empty()) look_.TellNotices({told});
  }
}

// ---- The advanced panel -------------------------------------------------------------

void TMainForm::btnReadBClick() {
  const FileAnswer answer = dialogs_->SaveFile(this, {kGamesFilter, gbAdvance->Edit1->text(), "", "Save As"});
  if (answer.Chosen()) gbAdvance->Edit1->setText(answer.paths.front());
}

void TMainForm::btnWriteAllBClick() {
  const FileAnswer answer =
      dialogs_->OpenFiles(this, {kGamesFilter, gbAdvance->edWriteAll->text(), "", "Open"});
  if (answer.Chosen()) gbAdvance->edWriteAll->setText(answer.paths.front());
}

void TMainForm::btnReadAllClick() {
  if (look_.ClickTaken(btnReadAll)) return;
  if (gbAdvance->Edit1->text().isEmpty()) btnReadBClick();
  if (gbAdvance->Edit1->text().isEmpty()) return;
  look_.Started(
      controller_.AdvancedRead(gbAdvance->cbSize->currentIndex(), EnginePath(gbAdvance->Edit1->text())),
      btnReadAll, captions::kRead, [this](const Outcome& read) { readReport_.Show(read, true); });
}

void TMainForm::btnWriteAllClick() {
  if (look_.ClickTaken(btnWriteAll)) return;
  if (!IsRegularFile(EnginePath(gbAdvance->edWriteAll->text()))) btnWriteAllBClick();
  const std::string path = EnginePath(gbAdvance->edWriteAll->text());
  if (!IsRegularFile(path)) return;
  look_.Started(controller_.AdvancedWrite(path, writeChoices_.Verify(), writeChoices_.Full()), btnWriteAll,
                captions::kWrite);
}

// ---- The test panel ---------------------------------------------------------------------

void TMainForm::btnTestSRAMClick(QPushButton* sender) {
  if (look_.ClickTaken(sender)) return;
  if (!mode_.romTest && !mode_.sramTest) return;
  const QString caption = sender->text();
  if (!IsRegularFile(EnginePath(gbTest->edTestSRAM->text()))) BitBtn1Click();
  const std::string file = EnginePath(gbTest->edTestSRAM->text());
  if (!IsRegularFile(file)) return;
  TestPass pass;
  pass.mode = mode_.romTest ? TestMode::Rom : TestMode::Sram;
  pass.testFile = file;
  pass.verify = gbTest->cbFastTest->isChecked();
  // The caption says which pass the click asks for: Test's the full pass, any other
  // writes only; the clicked button is the operation's.
  pass.writeOnly = caption != captions::kTest;
  // The flash pass overwrites page 1 from address 0: games there are asked about first.
  if (pass.mode == TestMode::Rom && TestMayOverwriteGames(GetSession()) &&
      !look_.AskFirst({kTestOverwriteQuestion, "Write", MsgIcon::Question})) {
    return;
  }
  look_.Started(controller_.Test(pass), sender, caption);
}

void TMainForm::BitBtn1Click() {
  FileRequest request;
  request.filter = mode_.sramTest ? kSaveFileFilter : kGamesFilter;
  request.fileName = gbTest->edTestSRAM->text();
  request.title = "Open";
  const FileAnswer answer = dialogs_->OpenFiles(this, request);
  if (answer.Chosen()) gbTest->edTestSRAM->setText(answer.paths.front());
}

void TMainForm::btnTestFormatClick() {
  if (look_.ClickTaken(gbTest->btnTestFormat)) return;
  // The whole chip loses its games, on pages nobody here has listed too: asked
  // as the advanced panel's whole-chip format is.
  if (!look_.AskFirst({kBlankQuestion, "Format", MsgIcon::Question})) return;
  look_.Started(controller_.BlankTest(), gbTest->btnTestFormat, captions::kBlank);
}

void TMainForm::ShowVerdict(const Verdict& verdict) {
  gbTest->ShowVerdict(verdict);
  look_.VerdictShown();
}

}  // namespace cartivo
