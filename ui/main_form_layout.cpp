// The controls of the main window: names, captions, places and fonts.
#include <algorithm>
#include <iterator>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>

#include "card/card_text.h"
#include "support/chips.h"
#include "ui/access_keys.h"
#include "ui/accessibility.h"
#include "ui/device_advice.h"
#include "ui/fit_widths.h"
#include "ui/list_menu.h"
#include "ui/main_form.h"
#include "ui/status_label.h"
#include "ui/text_colour.h"

namespace cartivo {

namespace {

template <typename W>
W* Make(QWidget* parent, const char* name, QRect geometry) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  return widget;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  auto* button = Make<QPushButton>(parent, name, geometry);
  button->setText(caption);
  button->setAutoDefault(false);
  return button;
}

// A report-style list: whole rows, several selectable, no editing, no tree lines.
QTreeWidget* MakeList(QWidget* parent, const char* name, QRect geometry, const QStringList& columns,
                      const std::vector<int>& widths) {
  auto* list = Make<QTreeWidget>(parent, name, geometry);
  list->setColumnCount(static_cast<int>(columns.size()));
  list->setHeaderLabels(columns);
  for (size_t i = 0; i < widths.size(); ++i) list->setColumnWidth(static_cast<int>(i), widths[i]);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setAllColumnsShowFocus(true);
  list->header()->setSectionsMovable(false);
  list->header()->setSortIndicatorShown(false);
  return list;
}

}  // namespace

void TMainForm::BuildControls() {
  InstallAccessibility();
  setObjectName("TMainForm");
  setFixedSize(kClientWidth, kClientHeight);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // The platform's font, at the size the user chose: the controls are made as wide
  // as their texts need (FitToTexts).
  // Group captions are bold; the controls inside them are not.
  setStyleSheet("QGroupBox { font-weight: bold; }");

  AALabel1 = Make<QLabel>(this, "AALabel1", {136, 8, 232, 30});
  AALabel1->setText("Cartivo");
  AALabel1->setAlignment(Qt::AlignCenter);
  QFont title("Arial");
  title.setPixelSize(24);
  title.setBold(true);
  AALabel1->setFont(title);
  SetTextColour(AALabel1, QPalette::WindowText, QPalette::Window, QColor(0, 0, 128), false);  // navy
  auto* shadow = new QGraphicsDropShadowEffect(AALabel1);
  shadow->setOffset(2, 2);
  shadow->setBlurRadius(3);
  shadow->setColor(QColor(128, 128, 128));
  AALabel1->setGraphicsEffect(shadow);
  AALabel1->installEventFilter(this);

  imgConnect = Make<QLabel>(this, "imgConnect", {446, 14, 34, 25});
  imgConnect->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(24, 24));
  imgConnect->setAlignment(Qt::AlignCenter);
  imgConnect->setToolTip("Device Connected");
  imgConnect->setAccessibleName("Device Connected");
  imgConnect->hide();

  pMain = Make<QWidget>(this, "pMain", {0, 52, 504, 378});
  BuildBurnGroup();
  ProgressBar = Make<QProgressBar>(pMain, "ProgressBar", {8, 352, 489, 17});
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  ProgressBar->setAccessibleName("Progress");
  BuildCardGroup();
  BuildActionButtons();
  BuildStatusBar();
  setAcceptDrops(true);
  FitToTexts();
  BuildKeys();
}

void TMainForm::FitToTexts() {
  // Taller text: every row keeps its place in a taller window.
  const double scale = HeightScale(font());
  ScaleHeights(*this, scale);
  setFixedSize(width(), qRound(height() * scale));
  // Captions shown at other times: a running operation's Stop, the right Ctrl key's Erase.
  AlsoShows(btnWrite, {captions::kStop}, true);
  AlsoShows(btnRead, {captions::kStop}, true);
  AlsoShows(btnWriteSRAM, {captions::kStop});
  AlsoShows(btnReadSRAM, {captions::kStop});
  AlsoShows(btnEraseChip, {captions::kErase}, true);
  const QRect burn(gbWrite->mapTo(this, QPoint(0, 0)), gbWrite->size());
  const int grow = FitRows(*this,
                           {{{{Label2}, {cbPart}, {cbCheck}, {cbFull}}},
                            {{{btnAdd}, {BitBtn3}, {BitBtn4}, {btnWrite}, {btnWriteSRAM}, {cbColor}}},
                            {{{btnRead}, {btnReadSRAM}, {btnEraseChip}}}},
                           burn.x() + burn.width() - 4);
  if (grow <= 0) return;
  // Wider by as much: what spans the window stretches, what stands at its right moves.
  setFixedSize(width() + grow, height());
  for (QWidget* stretched : std::initializer_list<QWidget*>{pMain, gbWrite, gbCardInfo, lvROMs, lvCardRom,
                                                            ProgressBar, StatusBar}) {
    stretched->resize(stretched->width() + grow, stretched->height());
  }
  imgConnect->move(imgConnect->x() + grow, imgConnect->y());
  for (QWidget* centred : std::initializer_list<QWidget*>{AALabel1, pFindGame}) {
    centred->move(centred->x() + grow / 2, centred->y());
  }
}

void TMainForm::BuildBurnGroup() {
  gbWrite = Make<QGroupBox>(pMain, "gbWrite", {8, 0, 489, 185});
  gbWrite->setTitle(" Ready to burn ");

  Label2 = Make<QLabel>(gbWrite, "Label2", {16, 28, 70, 14});
  Label2->setText(captions::kDataPage);
  cbPart = Make<QComboBox>(gbWrite, "cbPart", {88, 24, 121, 20});
  Label2->setBuddy(cbPart);
  cbPart->setAccessibleName("Data Page");
  AlsoShows(cbPart, {QString::fromStdString(PageItemText(MostPages() - 1))});  // the largest chip's last page
  connect(cbPart, &QComboBox::activated, this, [this](int) { cbPartChange(); });

  cbCheck = Make<QCheckBox>(gbWrite, "cbCheck", {232, 24, 97, 17});
  cbCheck->setText(captions::kWriteCheck);
  // Writes are read back and compared unless the user turned it off, which is remembered.
  cbCheck->setToolTip("Read what was written back and compare it");
  cbCheck->setChecked(writeChoices_.Verify());
  connect(cbCheck, &QCheckBox::toggled, &writeChoices_, &WriteChoices::SetVerify);

  cbFull = Make<QCheckBox>(gbWrite, "cbFull", {336, 24, 97, 17});
  cbFull->setText(captions::kFullWrite);
  // Off, a checked write reads the card first and sends only what differs; on,
  // every block is written whatever the card holds. Remembered like Write Check.
  cbFull->setToolTip(
      "Write every block, whatever the card holds (for a card whose contacts read unreliably)");
  cbFull->setChecked(writeChoices_.Full());
  connect(cbFull, &QCheckBox::toggled, &writeChoices_, &WriteChoices::SetFull);

  lvROMs = MakeList(gbWrite, "lvROMs", {8, 48, 473, 97}, {"File Name", "Game Name", "Size"}, {200, 150, 80});
  lvROMs->setAccessibleName("Ready to burn");
  connect(lvROMs, &QTreeWidget::itemSelectionChanged, this, &TMainForm::lvROMsChange);
  lvROMs->viewport()->installEventFilter(this);

  AddMenu = new QAction("&Add", this);
  AddMenu->setObjectName("AddMenu");
  RemoveMenu = new QAction("&Remove", this);
  RemoveMenu->setObjectName("RemoveMenu");
  RemoveAllMenu = new QAction("Re&move All", this);
  RemoveAllMenu->setObjectName("RemoveAllMenu");
  connect(AddMenu, &QAction::triggered, this, &TMainForm::AddMenuExecute);
  connect(RemoveMenu, &QAction::triggered, this, &TMainForm::RemoveMenuExecute);
  connect(RemoveAllMenu, &QAction::triggered, this, &TMainForm::RemoveAllMenuExecute);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  PopupMenu1->addAction(AddMenu);
  PopupMenu1->addAction(RemoveMenu);
  PopupMenu1->addAction(RemoveAllMenu);
  AttachListMenu(*lvROMs, *PopupMenu1);

  btnAdd = MakeButton(gbWrite, "btnAdd", captions::kAdd, {8, 152, 75, 25});
  BitBtn3 = MakeButton(gbWrite, "BitBtn3", captions::kRemove, {96, 152, 75, 25});
  BitBtn4 = MakeButton(gbWrite, "BitBtn4", captions::kRemoveAll, {176, 152, 75, 25});
  connect(btnAdd, &QPushButton::clicked, AddMenu, &QAction::trigger);
  connect(BitBtn3, &QPushButton::clicked, RemoveMenu, &QAction::trigger);
  connect(BitBtn4, &QPushButton::clicked, RemoveAllMenu, &QAction::trigger);

  cbColor = Make<QCheckBox>(gbWrite, "cbColor", {432, 160, 97, 17});
  cbColor->setText(captions::kColor);
  // The group ends at 489; the box keeps its place but must stay readable.
  cbColor->resize(gbWrite->width() - cbColor->x() - 4, 17);
}

void TMainForm::BuildCardGroup() {
  gbCardInfo = Make<QGroupBox>(pMain, "gbCardInfo", {8, 192, 489, 153});
  gbCardInfo->setTitle(" Card Information ");
  lvCardRom = MakeList(gbCardInfo, "lvCardRom", {8, 16, 473, 97}, {"Game Name", "Size"}, {200, 100});
  lvCardRom->setAccessibleName("Card Information");
  connect(lvCardRom, &QTreeWidget::itemSelectionChanged, this, &TMainForm::lvCardRomChange);
  lvCardRom->viewport()->installEventFilter(this);

  pFindGame = Make<QLabel>(gbCardInfo, "pFindGame", {128, 40, 233, 57});
  pFindGame->setText("Now loading...");
  pFindGame->setAlignment(Qt::AlignCenter);
  pFindGame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  pFindGame->setAutoFillBackground(true);
  pFindGame->hide();

  btnRefresh = MakeButton(gbCardInfo, "btnRefresh", "Refresh", {16, 119, 75, 25});
  btnRefresh->hide();
  connect(btnRefresh, &QPushButton::clicked, this, &TMainForm::btnRefreshClick);
}

void TMainForm::BuildActionButtons() {
  // Children of the window, not of pMain: locking the panel never disables them.
  btnWrite = MakeButton(this, "btnWrite", captions::kWrite, {280, 204, 75, 25});
  Emphasise(btnWrite, Qt::red, true);
  btnWriteSRAM = MakeButton(this, "btnWriteSRAM", captions::kWriteSram, {360, 204, 75, 25});
  btnRead = MakeButton(this, "btnRead", captions::kRead, {128, 363, 75, 25});
  Emphasise(btnRead, Qt::blue, true);
  btnRead->setEnabled(false);
  btnReadSRAM = MakeButton(this, "btnReadSRAM", captions::kReadSram, {216, 363, 75, 25});
  btnEraseChip = MakeButton(this, "btnEraseChip", captions::kFormat, {304, 363, 75, 25});

  connect(btnWrite, &QPushButton::clicked, this, &TMainForm::btnWriteClick);
  connect(btnWriteSRAM, &QPushButton::clicked, this, &TMainForm::btnWriteSRAMClick);
  connect(btnRead, &QPushButton::clicked, this, &TMainForm::btnReadClick);
  connect(btnReadSRAM, &QPushButton::clicked, this, &TMainForm::btnReadSRAMClick);
  connect(btnEraseChip, &QPushButton::clicked, this, &TMainForm::btnEraseChipClick);

  look_.AddLocked(pMain);
  for (QPushButton* button : {btnWrite, btnRead, btnEraseChip, btnReadSRAM, btnWriteSRAM}) {
    look_.AddButton(button);
    button->raise();
  }
  formatCaptions_.Add(btnEraseChip);

  // Tab goes through the window as it reads, top to bottom, not in creation order.
  QWidget* const order[] = {cbPart,       lvROMs,  btnAdd,    BitBtn3, BitBtn4,     btnWrite,
                            btnWriteSRAM, cbColor, lvCardRom, btnRead, btnReadSRAM, btnEraseChip};
  for (size_t i = 0; i + 1 < std::size(order); ++i) {
    setTabOrder(order[i], order[i + 1]);
  }
}

void TMainForm::BuildStatusBar() {
  StatusBar = Make<QStatusBar>(this, "StatusBar", {0, 430, 504, 19});
  StatusBar->setSizeGripEnabled(false);
  statusPanels_[0] = new QLabel(StatusBar);
  // A panel's text is its accessible name, so a screen reader hears every change of it;
  // what the panel is for, and the operation's whole text and details, go in its description.
  statusPanels_[1] = operationStatus_ = new StatusLabel("Operation", StatusBar);
  for (int panel = 0; panel < 2; ++panel) {
    statusPanels_[panel]->setObjectName(QString("StatusBarPanel%1").arg(panel));
    // No frame of its own: the status bar draws each panel's, and a line of text
    // needs all the height its 19 pixels leave.
    statusPanels_[panel]->setFrameStyle(QFrame::NoFrame);
  }
  // 110 pixels, or what "Device Disconnected" needs in the platform's font.
  statusPanels_[0]->setFixedWidth(
      std::max(110, statusPanels_[0]->fontMetrics().horizontalAdvance("Device Disconnected") + 12));
  statusPanels_[1]->setMinimumWidth(50);
  advice_ = new DeviceAdvice(*this, *statusPanels_[0], *dialogs_);
  StatusBar->addWidget(statusPanels_[0]);
  StatusBar->addWidget(statusPanels_[1], 1);
}

}  // namespace cartivo
