// Where the main window's parts stand: the title, the connection indicator,
// the main panel with the parts in it, and every control as wide as its text
// needs in the user's font.
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTreeView>
#include <iterator>

#include "ui/access_keys.h"
#include "ui/accessibility.h"
#include "ui/burn_part.h"
#include "ui/card_part.h"
#include "ui/fit_widths.h"
#include "ui/main_form.h"
#include "ui/make_widget.h"
#include "ui/status_part.h"
#include "ui/text_colour.h"
#include "ui/window_menu.h"

namespace cartivo {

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

  // The main panel, locked while an operation runs, holds the two lists' groups
  // and the bar; the action buttons stand in the window over it.
  pMain = Make<QWidget>(this, "pMain", {0, 52, 504, 378});
  look_.AddLocked(pMain);
  burn_ = new BurnPart(context_, *pMain);
  card_ = new CardPart(context_, *pMain);
  status_ = new StatusPart(context_, *pMain, ruleFolders_);
  menu_ = new WindowMenu(context_);
  // Tab goes through the window as it reads, top to bottom, not in creation order.
  const BurnPart& b = *burn_;
  const CardPart& c = *card_;
  QWidget* const order[] = {b.cbPart,       b.lvROMs,  b.btnAdd,    b.BitBtn3, b.BitBtn4,     b.btnWrite,
                            c.btnWriteSRAM, b.cbColor, c.lvCardRom, c.btnRead, c.btnReadSRAM, c.btnEraseChip};
  for (size_t i = 0; i + 1 < std::size(order); ++i) {
    setTabOrder(order[i], order[i + 1]);
  }
  FitToTexts();
  BuildKeys();
}

void TMainForm::FitToTexts() {
  const BurnPart& b = *burn_;
  const CardPart& c = *card_;
  // Captions shown at other times: a running operation's Stop, the right Ctrl key's Erase.
  AlsoShows(b.btnWrite, {captions::kStop}, true);
  AlsoShows(c.btnRead, {captions::kStop}, true);
  AlsoShows(c.btnWriteSRAM, {captions::kStop});
  AlsoShows(c.btnReadSRAM, {captions::kStop});
  AlsoShows(c.btnEraseChip, {captions::kErase}, true);
  // The rows end inside the burn group's frame; the groups, the lists and the
  // bars span the window, the indicator stands at its right, the title and the
  // list's cover in its middle.
  const QRect burn(b.gbWrite->mapTo(this, QPoint(0, 0)), b.gbWrite->size());
  FitWindow(*this, {{{{{b.Label2}, {b.cbPart}, {b.cbCheck}, {b.cbFull}}},
                     {{{b.btnAdd}, {b.BitBtn3}, {b.BitBtn4}, {b.btnWrite}, {c.btnWriteSRAM}, {b.cbColor}}},
                     {{{c.btnRead}, {c.btnReadSRAM}, {c.btnEraseChip}}}},
                    burn.x() + burn.width() - 4,
                    {pMain, b.gbWrite, c.gbCardInfo, b.lvROMs, c.lvCardRom, status_->ProgressBar,
                     status_->StatusBar},
                    {imgConnect},
                    {AALabel1, c.pFindGame}});
}

}  // namespace cartivo
