// The port test window "IO Test": the adapter controller's port registers as
// hexadecimal fields and as one button per pin, written with WritePorts and read
// back with ReadPorts, once or at an interval. It has no link of its own: its
// frames go over the main window's session, whose status bar reports failures.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "link/port_test.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace cartivo {

class PinButton;
class Session;

class TIOTestForm : public QDialog {
  Q_OBJECT

 public:
  TIOTestForm(Session& session, QWidget* parent);

  // Handlers, named after their control and event.
  void btnReadClick();
  void btnWriteClick();
  void cbAutoClick();
  void Timer1Timer();
  void PinDirectionClick(int port, int pin);  // P07IOClick ...
  void PinValueClick(int port, int pin);      // P07Click ...
  void GroupClick(int port);                  // P0IOClick, P1IOClick, P2IOClick

  const PortTestModel& Model() const { return model_; }
  QTimer* Timer() const { return Timer1; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void BuildPinRows(int port, int firstRow, bool leftSide);
  // Every control as wide as its text needs; how much wider the window must be.
  int FitToTexts();
  // The fields and buttons from the model, after every exchange.
  void ShowModel();
  void FieldsToModel();

  Session& session_;
  PortTestModel model_;
  bool shownOnce_ = false;

  std::array<QLineEdit*, 8> fields_{};  // edP0IO ... edP3IO, edP0 ... edP3
  std::array<std::array<QPushButton*, 8>, kPortCount> directionButtons_{};
  std::array<std::array<PinButton*, 8>, kPortCount> valueButtons_{};
  std::array<QPushButton*, 3> groupButtons_{};
  QPushButton* btnWrite = nullptr;
  QPushButton* btnRead = nullptr;
  QCheckBox* cbAuto = nullptr;
  QSpinBox* seAuto = nullptr;
  QTimer* Timer1 = nullptr;
  QFrame* Panel1 = nullptr;
};

}  // namespace cartivo
