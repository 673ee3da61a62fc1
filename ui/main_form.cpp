#include "ui/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>

#include "adapters/adapter_table.h"
#include "support/version.h"
#include "ui/app_icon.h"
#include "ui/burn_part.h"
#include "ui/card_part.h"
#include "ui/device_watch_timer.h"
#include "ui/last_window.h"
#include "ui/status_part.h"
#include "ui/window_menu.h"

namespace cartivo {

namespace {
// The start switch among the parameters after the program name.
StartMode StartModeOf(const QStringList& arguments) {
  std::vector<std::string> args;
  for (const QString& a : arguments) args.push_back(a.toStdString());
  return ParseStartSwitch(args);
}
}  // namespace

TMainForm::TMainForm(const std::string& adapterAddress, std::unique_ptr<DialogSeam> dialogs, QWidget* parent,
                     const QStringList& arguments)
    : QWidget(parent),
      controller_(adapterAddress),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>()),
      readReport_(controller_.Host()),
      look_(*this, controller_, *dialogs_),
      context_{*this, controller_, *dialogs_, look_, writeChoices_, formatCaptions_, readReport_},
      startMode_(StartModeOf(arguments)) {
  BuildControls();
  BuildPanels();
  FormCreate();
  // The last step of the creation: the test panel in a test mode.
  ShowTestPanel();
}

TMainForm::~TMainForm() { controller_.Shutdown(); }

void TMainForm::FormCreate() {
  uint32_t major = 0, minor = 0, release = 0, build = 0;
  GetFileVersion("", major, minor, release, build);
  setWindowTitle(QString("Cartivo (Ver:%1.%2.%3)").arg(major).arg(minor).arg(release));
  setWindowIcon(AppIcon());

  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  // With the control that started an operation disabled, the games list takes the focus.
  look_.SetFocusFallbacks({card_->lvCardRom, burn_->lvROMs});
  watchTimer_ = new DeviceWatchTimer(WatchedDeviceOf(GetSession().adapterAddress), this);
  connect(watchTimer_, &DeviceWatchTimer::deviceSetChanged, this, &TMainForm::DeviceChange);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  // The parts' questions from a job, and what the window itself shows of the controller.
  controller_.SetAsker([this](const Question& question) {
    const int answer = dialogs_->MsgBox(this, QString::fromStdString(question.text),
                                        QString::fromStdString(question.caption), MsgButtons::YesNo,
                                        question.icon, MsgDefault::No);
    // A Ctrl key released while the box was open shows on the format buttons at once.
    CheckRControl();
    return answer == kIdYes;
  });
  connect(&controller_, &WindowController::connectionChanged, imgConnect, &QWidget::setVisible);
  connect(&controller_, &WindowController::deviceStateChanged, this,
          [this](const CardView& view) { AALabel1->setToolTip(QString::fromStdString(view.titleHint)); });
  connect(&controller_, &WindowController::closeDue, this, [this] {
    if (close()) QuitAsLastWindow(*this);
  });
  connect(card_, &CardPart::refreshAsked, burn_, &BurnPart::cbPartChange);
  menu_->AttachTo(*card_->lvCardRom);
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // FormShow: the first idle moment after the window is shown and painted.
  if (!firstIdleArmed_) {
    firstIdleArmed_ = true;
    QTimer::singleShot(0, this, &TMainForm::FirstIdle);
  }
}

void TMainForm::FirstIdle() {
  InstallRuleAtStart();
  look_.AfterJob(controller_.Connect(), [this](const Outcome&) {
    const StartMode mode = Mode();
    if (mode.advancedStart) ShowAdvancedPanel();
    if (!mode.advancedStart && !mode.romTest && !mode.sramTest) {
      burn_->UpdateFreeCaption();
      controller_.TakePage(burn_->ChosenPage());
    }
    started_ = true;
  });
}

QString TMainForm::StatusText(int panel) const { return status_->StatusText(panel); }

void TMainForm::btnWriteClick() { burn_->btnWriteClick(); }

void TMainForm::cbPartChange() { burn_->cbPartChange(); }

void TMainForm::AddFiles(const QStringList& paths) { burn_->AddFiles(paths); }

// ---- Closing, clicks on the title and the indicator ------------------------------

void TMainForm::closeEvent(QCloseEvent* event) {
  // FormCloseQuery
  if (!controller_.Busy()) {
    event->accept();
    return;
  }
  if (controller_.Closing()) {
    event->ignore();  // already closing: the job is ending
    return;
  }
  // A listing or a short exchange ends without a question.
  if (State() == WindowState::Running && !controller_.LinkHeld()) {
    const int answer = dialogs_->MsgBox(this, "Now operting, cancel it?", windowTitle(), MsgButtons::YesNo,
                                        MsgIcon::Question, MsgDefault::No);
    if (answer != kIdYes) {
      event->ignore();
      return;
    }
  }
  // The job may have ended while the question was open: nothing is left to wait for.
  if (controller_.CloseAfterJob()) {
    event->accept();
    return;
  }
  // The job ends at its next block (a format or an erase at its end) and says
  // what it left; the window goes now and closes once the job has ended.
  event->ignore();
  hide();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgConnect && event->type() == QEvent::MouseButtonRelease) imgConnectClick();
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == AALabel1) {
      AALabel1DblClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace cartivo
