#include "card/card_text.h"
#include "ui/operation_buttons.h"
#include "ui/main_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "adapters/open_adapter.h"
#include "card/chips.h"
#include "card/identify.h"
#include "support/text_util.h"
#include "support/version.h"
#include "ui/app_icon.h"
#include "ui/device_watcher.h"
#include "ui/key_tracker.h"

namespace cartivo {

TMainForm::TMainForm(const std::string& adapterAddress, std::unique_ptr<DialogSeam> dialogs,
                     QWidget* parent, const QStringList& arguments)
    : QWidget(parent),
      host_(*this),
      session_(host_),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>()) {
  session_.adapterAddress = adapterAddress;
  session_.openAdapter = OpenAdapter;
  // A missing image is an unplugged simulated adapter here, not a new card.
  session_.createMissingImage = false;
  BuildControls();
  BuildPanels();
  FormCreate();
  // The last step of the creation: the start switch, and the test panel in a test mode.
  mode_ = StartModeOf(arguments);
  ShowTestPanel();
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
  uint32_t major = 0, minor = 0, release = 0, build = 0;
  GetFileVersion("", major, minor, release, build);
  captionText_ = QString("Cartivo (Ver:%1.%2.%3)").arg(major).arg(minor).arg(release);
  setWindowTitle(captionText_);
  setWindowIcon(AppIcon());
  pMain->setEnabled(false);
  EnableActionButtons(false);

  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  watcher_ = new DeviceWatcher(session_.adapterAddress, this);
  connect(watcher_, &DeviceWatcher::deviceSetChanged, this, &TMainForm::DeviceChange);
  connect(&KeyTracker::Instance(), &KeyTracker::keyEvent, this, &TMainForm::CheckRControl);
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
  Reconnect(session_);
  if (mode_.advancedStart) ShowAdvancedPanel();
  if (mode_.advancedStart || mode_.romTest || mode_.sramTest) {
    started_ = true;
    return;
  }
  UpdateFreeCaption();
  session_.PageIndex = cbPart->currentIndex();
  session_.PageBase = PageBaseOf(session_.PageIndex);
  started_ = true;
}

void TMainForm::DeviceChange() {
  // Never under a running operation; a change seen now is not kept for later.
  if (session_.Busy) return;
  Reconnect(session_);
}

QString TMainForm::StatusText(int panel) const { return statusPanels_[panel]->text(); }

QPushButton* TMainForm::Button(const QString& name) const {
  return findChild<QPushButton*>(name);
}

namespace {
bool IsFormat(OperationKind operation) {
  return operation == OperationKind::FormatPage || operation == OperationKind::FormatChip;
}
bool IsTest(OperationKind operation) {
  return operation == OperationKind::TestPass || operation == OperationKind::TestWrite;
}
}  // namespace

QString TMainForm::ButtonNameOf(OperationKind operation) const {
  const ClickedButton* clicked = IsFormat(operation) ? &formatClicked_ : IsTest(operation) ? &testClicked_ : nullptr;
  if (clicked != nullptr && !clicked->name.isEmpty()) return clicked->name;
  return ButtonOf(operation).button;
}

QString TMainForm::CaptionOf(OperationKind operation) const {
  if (IsTest(operation) && !testClicked_.caption.isEmpty()) return testClicked_.caption;
  return ButtonOf(operation).caption;
}

// ---- States --------------------------------------------------------------------

void TMainForm::ApplyDeviceState() {
  pMain->setEnabled(session_.ChipKnown);
  EnableActionButtons(session_.ChipKnown);
}

void TMainForm::EnableActionButtons(bool enabled) {
  for (QPushButton* button : actionButtons_) button->setEnabled(enabled);
}

void TMainForm::UpdateListButtons() {
  const bool linked = session_.Connected();
  RemoveMenu->setEnabled(!lvROMs->selectedItems().isEmpty());
  BitBtn3->setEnabled(RemoveMenu->isEnabled());
  RemoveAllMenu->setEnabled(lvROMs->topLevelItemCount() > 0 && linked);
  BitBtn4->setEnabled(RemoveAllMenu->isEnabled());
  btnWrite->setEnabled(RemoveAllMenu->isEnabled() && linked);
  btnRead->setEnabled(!lvCardRom->selectedItems().isEmpty() && linked);
}

void TMainForm::BeginOperation(const QString& button, bool stoppable) {
  pMain->setEnabled(false);
  EnableActionButtons(false);
  QPushButton* pressed = Button(button);
  if (stoppable && pressed != nullptr) {
    pressed->setEnabled(true);
    pressed->setText("&Stop");
  } else {
    btnEraseChip->setEnabled(false);  // a format has no Stop button
  }
}

void TMainForm::EndOperation(const QString& button, const QString& caption) {
  pMain->setEnabled(true);
  EnableActionButtons(true);
  if (QPushButton* pressed = Button(button)) pressed->setText(caption);
}

void TMainForm::CheckRControl() {
  const bool erase = KeyTracker::Instance().RightCtrlDown();
  for (QPushButton* button : formatButtons_) {
    button->setText(erase ? "&Erase" : "&Format");
    Emphasise(button, Qt::red, erase);
  }
}

void TMainForm::UpdateFreeCaption() {
  gbWrite->setTitle(QString::fromStdString(burnList_.FreeCaption()));
}

// ---- Session state in the widgets ------------------------------------------------

void TMainForm::DeviceStateChanged() {
  RefreshPages();
  AALabel1->setToolTip(QString::fromStdString(TitleHint(session_)));
  RefreshPanels();
  ApplyDeviceState();
  UpdateListButtons();
}

void TMainForm::RefreshPages() {
  QStringList items;
  for (const std::string& item : PageItems(session_)) items << QString::fromStdString(item);
  QStringList shown;
  for (int i = 0; i < cbPart->count(); ++i) shown << cbPart->itemText(i);
  const QSignalBlocker block(cbPart);
  if (!session_.Connected()) return;  // no link: the last page list stays
  if (shown != items) {
    cbPart->clear();
    cbPart->addItems(items);
  }
  cbPart->setCurrentIndex(session_.selectedPage);
}

void TMainForm::RefreshCardList() {
  const auto& rows = session_.cardRows;
  const int shown = lvCardRom->topLevelItemCount();
  if (rows.empty() || static_cast<size_t>(shown) > rows.size()) lvCardRom->clear();
  for (size_t i = static_cast<size_t>(lvCardRom->topLevelItemCount()); i < rows.size(); ++i) {
    // Card titles are single-byte card data, shown without their control characters.
    const QString title = QString::fromStdString(DisplayTitle(rows[i].title));
    new QTreeWidgetItem(lvCardRom, {title, QString::fromStdString(rows[i].sizeText)});
  }
  gbCardInfo->setTitle(QString::fromStdString(CardInfoCaption(session_)));
  UpdateListButtons();
}

// ---- Closing, dropped files, clicks on lists and the title --------------------

void TMainForm::closeEvent(QCloseEvent* event) {
  // FormCloseQuery
  if (!session_.Busy) {
    event->accept();
    return;
  }
  const int answer = dialogs_->MsgBox(this, "Now operting, cancel it?", windowTitle(),
                                      MsgButtons::YesNo, MsgIcon::Question, MsgDefault::No);
  if (answer == kIdYes) {
    session_.Busy = false;  // the operation ends at its next poll
    event->accept();
  } else {
    event->ignore();
  }
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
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
