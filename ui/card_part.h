// The card's part of the window: the "Card Information" group with the games
// on the listed page (covered by "Now loading..." while the list is not to be
// trusted), Read, the save RAM's Read SRAM and Write SRAM, and Format (Erase
// with the right Ctrl key).
#pragma once

#include <QObject>
#include <QString>
#include <vector>

#include "ui/card_view.h"
#include "ui/file_filters.h"
#include "ui/part_context.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTreeView;

namespace cartivo {

class CardListModel;

class CardPart : public QObject {
  Q_OBJECT

 public:
  // The group stands in `place` (the main panel, which the window locks during
  // an operation); the buttons stand in the window below and beside it.
  CardPart(const PartContext& context, QWidget& place);

  // Handlers, named after their control and event.
  void btnReadClick();
  void btnReadSRAMClick();
  void btnWriteSRAMClick();
  void btnEraseChipClick();
  void lvCardRomChange();
  void lvCardRomDblClick();

  // Controls, with the names the window's users and tests know them by.
  QGroupBox* gbCardInfo = nullptr;
  QTreeView* lvCardRom = nullptr;
  QLabel* pFindGame = nullptr;
  QPushButton* btnRefresh = nullptr;
  QPushButton* btnWriteSRAM = nullptr;
  QPushButton* btnRead = nullptr;
  QPushButton* btnReadSRAM = nullptr;
  QPushButton* btnEraseChip = nullptr;

 signals:
  // Refresh: the page chosen is to be listed again.
  void refreshAsked();

 private:
  void BuildGroup(QWidget& place);
  void BuildButtons();
  // Read as the list's selection and the window's state allow.
  void UpdateButtons();
  void RefreshCardList(const CardView& view);
  void ShowCardWork(const QString& text);
  // The listed games selected in the list, in the card's order.
  std::vector<size_t> SelectedCardRows() const;

  PartContext context_;
  CardListModel* cardModel_ = nullptr;  // the rows of the last listing
  // What the save dialogs remember between openings.
  QString saveFileName_;
  QString saveDefaultExt_;
};

}  // namespace cartivo
