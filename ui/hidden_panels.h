// The two panels an ordinary user never sees: the advanced read/write panel
// (gbAdvance) and the factory test panel (gbTest). Both lie over the main panel
// when shown; a double-click on a panel's own surface hides it. Their buttons'
// handlers are the main window's.
#pragma once

#include <QGroupBox>

#include "ops/factory_test.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cartivo {

// Where a shown panel stands, over the main panel.
inline constexpr QRect kPanelGeometry{8, 48, 489, 353};

// A group box that reports double-clicks on its own surface, not on its controls.
class HiddenPanel : public QGroupBox {
  Q_OBJECT

 public:
  HiddenPanel(QWidget* parent, const char* name, const QString& caption);

  // Where the panel stands when shown: over the main panel.
  QPoint ShownPlace() const { return shownPlace_; }

 signals:
  void surfaceDoubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // The controls' tops and heights for the font in use (after they are made).
  void ScaleToFont();

 private:
  double scale_ = 1.0;
  QPoint shownPlace_;
};

class TAdvancePanel : public HiddenPanel {
  Q_OBJECT

 public:
  explicit TAdvancePanel(QWidget* parent);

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
};

class TTestPanel : public HiddenPanel {
  Q_OBJECT

 public:
  explicit TTestPanel(QWidget* parent);
  // The big verdict label's text and colour.
  void ShowVerdict(const Verdict& verdict);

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
};

}  // namespace cartivo
