// The advanced read/write panel (gbAdvance), which an ordinary user never sees:
// the typed key sequence or the /AllTest switch shows it. It reads as many
// bytes of the chip as the size box says into a file, writes a file over the
// chip from address 0, formats the whole chip and checks that it is blank. Its
// Read and Write stand in the window beside it and show and hide with it.
#pragma once

#include <QObject>

#include "ui/part_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cartivo {

class HiddenPanel;
struct CardView;

class TAdvancePanel : public QObject {
  Q_OBJECT

 public:
  // The panel and its buttons in `context.window`, hidden.
  explicit TAdvancePanel(const PartContext& context);

  // Over the main panel, with its Read and Write, in front of everything else.
  void Show();
  void Hide();
  // The panel's surface, for which of the panels is in front.
  const HiddenPanel& Panel() const { return *gbAdvance; }

  // Handlers, named after their control and event.
  void btnReadBClick();
  void btnWriteAllBClick();
  void btnReadAllClick();
  void btnWriteAllClick();

  // Controls, with the names the window's users and tests know them by; Read and
  // Write are the window's children.
  QPushButton* btnReadAll = nullptr;
  QPushButton* btnWriteAll = nullptr;
  HiddenPanel* gbAdvance = nullptr;
  QLabel* Label3 = nullptr;
  QComboBox* cbSize = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* btnReadB = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* edWriteAll = nullptr;
  QPushButton* btnWriteAllB = nullptr;
  QPushButton* btnAllFormat = nullptr;
  QPushButton* btnBlankCheck = nullptr;

 private:
  void BuildPanel();
  void Connect();
  // The size box shows the read size the chip's state gives.
  void ShowReadSize(const CardView& view);

  PartContext context_;
};

}  // namespace cartivo
