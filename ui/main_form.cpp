#include "ui/main_form.h"
#include "card/card_text.h"
#include "ui/access_keys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "adapters/adapter_table.h"
#include "card/identify.h"
#include "support/chips.h"
#include "support/text_util.h"
#include "support/version.h"
#include "ui/app_icon.h"
#include "ui/device_advice.h"
#include "ui/device_watch_timer.h"
#include "ui/key_tracker.h"
#include "ui/status_label.h"

namespace cartivo {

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
  BuildWindowMenu();
  FormCreate();
  ListenToController();
  // The last step of the creation: the test panel in a test mode.
  ShowTestPanel();
}

TMainForm::~TMainForm() { controller_.Shutdown(); }

void TMainForm::FormCreate() {
  uint32_t major = 0, minor = 0, release = 0, build = 0;
  GetFileVersion("", major, minor, release, build);
  captionText_ = QString("Cartivo (Ver:%1.%2.%3)").arg(major).arg(minor).arg(release);
  setWindowTitle(captionText_);
  setWindowIcon(AppIcon());

  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  // With the control that started an operation disabled, the games list takes the focus.
  look_.SetFocusFallbacks({lvCardRom, lvROMs});
  watchTimer_ = new DeviceWatchTimer(WatchedDeviceOf(GetSession().adapterAddress), this);
  connect(watchTimer_, &DeviceWatchTimer::deviceSetChanged, this, &TMainForm::DeviceChange);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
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
      UpdateFreeCaption();
      controller_.TakePage(cbPart->currentIndex());
    }
    started_ = true;
  });
}

void TMainForm::DeviceChange() { controller_.DeviceSetChanged(); }

// ---- Jobs on the adapter ----------------------------------------------------------

void TMainForm::ListenToController() {
  WindowController* c = &controller_;
  controller_.SetAsker([this](const Question& question) {
    const int answer = dialogs_->MsgBox(this, QString::fromStdString(question.text),
                                        QString::fromStdString(question.caption), MsgButtons::YesNo,
                                        question.icon, MsgDefault::No);
    // A Ctrl key released while the box was open shows on the format buttons at once.
    CheckRControl();
    return answer == kIdYes;
  });
  connect(c, &WindowController::statusChanged, this, &TMainForm::SetStatusText);
  connect(c, &WindowController::progressChanged, ProgressBar, &QProgressBar::setValue);
  connect(c, &WindowController::cardWorkChanged, this, [this](const QString& text) {
    if (text.isEmpty()) {
      pFindGame->hide();
      return;
    }
    pFindGame->setText(text);
    pFindGame->show();
    pFindGame->raise();
  });
  connect(c, &WindowController::jobStarted, this, [this](OperationRunner::Kind kind) {
    if (kind == OperationRunner::Kind::Operation) readReport_.SetDetails({});  // an earlier read's checksums
  });
  connect(&readReport_, &ReadReport::detailsChanged, operationStatus_, &StatusLabel::SetDetails);
  connect(&readReport_, &ReadReport::sumsChanged, CopySumsMenu, &QAction::setEnabled);
  connect(&look_, &OperationLook::controlsFollowed, this, &TMainForm::UpdateListButtons);
  connect(c, &WindowController::connectionChanged, this,
          [this](bool connected, const AdapterOpenState& opened) {
            imgConnect->setVisible(connected);
            advice_->Update(opened, ruleFolders_);
          });
  connect(c, &WindowController::deviceStateChanged, this, &TMainForm::DeviceStateChanged);
  connect(c, &WindowController::cardListChanged, this, &TMainForm::RefreshCardList);
  connect(c, &WindowController::closeDue, this, [this] {
    if (close()) EndProgramWithWindow();
  });
}

QString TMainForm::StatusText(int panel) const { return statusPanels_[panel]->text(); }

void TMainForm::SetStatusText(int panel, const QString& text) {
  if (panel == kPanelOperation) {
    operationStatus_->setText(text);
  } else {
    statusPanels_[panel]->setText(text);
  }
}

// ---- States --------------------------------------------------------------------

void TMainForm::UpdateListButtons() {
  const bool linked = controller_.View().connected;
  if (State() == WindowState::Running) return;  // locked until the operation has ended
  RemoveMenu->setEnabled(!lvROMs->selectedItems().isEmpty());
  BitBtn3->setEnabled(RemoveMenu->isEnabled());
  RemoveAllMenu->setEnabled(lvROMs->topLevelItemCount() > 0 && linked);
  BitBtn4->setEnabled(RemoveAllMenu->isEnabled());
  btnWrite->setEnabled(RemoveAllMenu->isEnabled() && linked);
  btnRead->setEnabled(!lvCardRom->selectedItems().isEmpty() && linked);
}

void TMainForm::UpdateFreeCaption() { gbWrite->setTitle(QString::fromStdString(burnList_.FreeCaption())); }

// ---- Session state in the widgets ------------------------------------------------

void TMainForm::DeviceStateChanged(const CardView& view) {
  RefreshPages();
  AALabel1->setToolTip(QString::fromStdString(view.titleHint));
}

void TMainForm::RefreshPages() {
  QStringList items;
  const CardView& view = controller_.View();
  for (const std::string& item : view.pageItems) items << QString::fromStdString(item);
  QStringList shown;
  for (int i = 0; i < cbPart->count(); ++i) shown << cbPart->itemText(i);
  const QSignalBlocker block(cbPart);
  if (!view.connected) return;  // no link: the last page list stays
  if (shown != items) {
    cbPart->clear();
    cbPart->addItems(items);
  }
  cbPart->setCurrentIndex(view.selectedPage);
}

void TMainForm::RefreshCardList(const CardView& view) {
  const auto& rows = view.rows;
  const int shown = lvCardRom->topLevelItemCount();
  if (rows.empty() || static_cast<size_t>(shown) > rows.size()) lvCardRom->clear();
  for (size_t i = static_cast<size_t>(lvCardRom->topLevelItemCount()); i < rows.size(); ++i) {
    // Card titles are single-byte card data, shown without their control characters.
    const QString title = QString::fromStdString(DisplayTitle(rows[i].title));
    new QTreeWidgetItem(lvCardRom, {title, QString::fromStdString(rows[i].sizeText)});
  }
  gbCardInfo->setTitle(QString::fromStdString(view.infoCaption));
  UpdateListButtons();
}

// ---- Closing, dropped files, clicks on lists and the title --------------------

void TMainForm::closeEvent(QCloseEvent* event) {
  // FormCloseQuery
  if (!Busy()) {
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

void TMainForm::EndProgramWithWindow() {
  // Hidden since the close question, the window is no visible window to Qt when it
  // finally closes, so Qt's own "last window closed" never comes: without this the
  // program would live on unseen, holding the adapter. Ended as Qt would end it.
  if (!QGuiApplication::quitOnLastWindowClosed() || !testAttribute(Qt::WA_QuitOnClose)) return;
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other != this && other->isVisible() && other->parentWidget() == nullptr &&
        other->testAttribute(Qt::WA_QuitOnClose)) {
      return;
    }
  }
  QCoreApplication::quit();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // The burn list is not changed under a job that may be writing it.
  if (event->mimeData()->hasUrls() && !Busy()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  if (Busy()) {
    event->ignore();
    return;
  }
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();  // anything else is not a file here
  }
  event->acceptProposedAction();
  AddFiles(paths);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgConnect && event->type() == QEvent::MouseButtonRelease) imgConnectClick();
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == AALabel1) {
      AALabel1DblClick();
      return true;
    }
    if (watched == lvROMs->viewport()) {
      lvROMsDblClick();
    } else if (watched == lvCardRom->viewport()) {
      lvCardRomDblClick();
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace cartivo
