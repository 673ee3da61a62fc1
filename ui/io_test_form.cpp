/*
 * Shows port registers as hex fields and as pin buttons on both sides of a drawn controller.
 * model_ holds the state: a click or a Write changes it and hands it to the link functions with
 * the session, a Read refreshes it, and ShowModel then redraws the controls from it. Each handler
 * that uses the session stops Timer1 first and ends in cbAutoClick, the one place that starts it.
 * FitToTexts finds controls by the object names given while building, so the two must change
 * together.
 */
#include "ui/io_test_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <climits>

#include "ui/access_keys.h"
#include "ui/fit_widths.h"
#include "ui/pin_button.h"

namespace cartivo {

namespace {

// One row per pin: P0 and P1 on the left of the controller, P2 and P3 on its right.
constexpr int kTop = 8;
constexpr int kRow = 18;
constexpr int kPortGap = 6;
constexpr int kGroupX[] = {8, 8, 330};
constexpr int kLabelLeftX = 36, kDirLeftX = 72;
constexpr int kPanelX = 104, kPanelWidth = 150;
constexpr int kDirRightX = 258, kLabelRightX = 290;
// The right group button ends at 330 + 24 = 354, and a margin of 8 follows.
constexpr int kClientWidth = 362;

// The gap separates the two ports stacked on one side: row 7 is at 134, row 8 at 8 + 144 + 6 =
// 158, row 15 at 284.
int RowY(int row) { return kTop + row * kRow + (row >= 8 ? kPortGap : 0); }

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, QRect at) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(at);
  button->setAutoDefault(false);
  return button;
}

// What an arrow means for a screen reader: into the controller is an input.
QString DirectionWord(int port, const std::string& arrow) {
  // The ports stand on opposite sides of the controller, so what an arrow means depends on the
  // port; any other caption reads as mixed.
  if (arrow == PortTestModel::InputArrow(port)) return "input";
  if (arrow == PortTestModel::OutputArrow(port)) return "output";
  return "mixed";
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QRect at) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(at);
  return label;
}

}  // namespace

TIOTestForm::TIOTestForm(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
  setObjectName("TIOTestForm");
  setWindowTitle("IO Test");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);
  // Closing only hides the window, so its controls, model and shownOnce_ survive to the next show.
  setAttribute(Qt::WA_DeleteOnClose, false);
  BuildControls();
  ShowModel();
  if (parent != nullptr) move(parent->geometry().center() - rect().center());
}

void TIOTestForm::BuildControls() {
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(2);
  // Reaches 4 pixels beyond the pin rows at both ends: y 4 to 306 around rows that fill 8 to 302.
  Panel1->setGeometry(kPanelX, kTop - 4, kPanelWidth, RowY(15) + kRow - kTop + 8);
  auto* chip = MakeLabel(Panel1, "labPL8810", "PL8810", {34, (Panel1->height() - 20) / 2, 82, 20});
  chip->setAlignment(Qt::AlignCenter);
  QFont bold = chip->font();
  bold.setBold(true);
  chip->setFont(bold);
  Panel1->setAccessibleName("PL8810");

  BuildPinRows(0, 0, true);
  BuildPinRows(1, 8, true);
  BuildPinRows(2, 0, false);
  BuildPinRows(3, 8, false);
  for (int port = 0; port < 3; ++port) {
    const int firstRow = port == 1 ? 8 : 0;
    auto* group = MakeButton(this, QString("P%1IO").arg(port), kArrowBoth,
                             {kGroupX[port], RowY(firstRow), 24, 8 * kRow});
    group->setFlat(true);
    connect(group, &QPushButton::clicked, this, [this, port] { GroupClick(port); });
    groupButtons_[static_cast<size_t>(port)] = group;
  }

  // The register fields: directions on the first row, values on the second.
  const int fieldsTop = RowY(15) + kRow + 14;
  // Index i is the slot in model_.fields too: 0 to 3 are directions, 4 to 7 values. For i = 6 the
  // port is 2, the name P2, x = 8 + 176 = 184 and y = 316 + 26 = 342.
  for (int i = 0; i < 8; ++i) {
    const int port = i % 4;
    const bool isValue = i >= 4;
    const QString name = QString("P%1%2").arg(port).arg(isValue ? "" : "IO");
    const int x = 8 + port * 88;
    const int y = fieldsTop + (isValue ? 26 : 0);
    auto* label = MakeLabel(this, "lab" + name, captions::kPortFields[i], {x, y + 2, 34, 18});
    auto* field = new QLineEdit("FF", this);
    field->setObjectName("ed" + name);
    field->setGeometry(x + 36, y, 40, 20);
    field->setMaxLength(2);
    label->setBuddy(field);
    fields_[static_cast<size_t>(i)] = field;
    // Both stay in fields_, so this register's text travels through ShowModel and FieldsToModel
    // like the others.
    if (i == 3) {  // edP3IO and its label are hidden
      label->hide();
      field->hide();
    }
  }
  const int buttonsTop = fieldsTop + 58;
  btnWrite = MakeButton(this, "btnWrite", captions::kPortWrite, {8, buttonsTop, 75, 25});
  btnRead = MakeButton(this, "btnRead", captions::kPortRead, {92, buttonsTop, 75, 25});
  cbAuto = new QCheckBox(captions::kAutoRead, this);
  cbAuto->setObjectName("cbAuto");
  cbAuto->setGeometry(180, buttonsTop + 4, 80, 17);
  seAuto = new QSpinBox(this);
  seAuto->setObjectName("seAuto");
  seAuto->setGeometry(264, buttonsTop + 1, 90, 22);
  seAuto->setRange(INT_MIN, INT_MAX);  // no bounds; 0 and below read nothing
  seAuto->setValue(1000);
  seAuto->setAccessibleName("Auto read interval (ms)");
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");

  connect(btnWrite, &QPushButton::clicked, this, &TIOTestForm::btnWriteClick);
  connect(btnRead, &QPushButton::clicked, this, &TIOTestForm::btnReadClick);
  // A setChecked from code does not emit clicked, so it does not start the timer.
  connect(cbAuto, &QCheckBox::clicked, this, &TIOTestForm::cbAutoClick);
  connect(Timer1, &QTimer::timeout, this, &TIOTestForm::Timer1Timer);
  const double scale = HeightScale(font());
  ScaleHeights(*this, scale);
  // The positions above are unscaled, so the height 374 + 35 = 409 is scaled here; the width grows
  // only by what the texts need.
  setFixedSize(kClientWidth + FitToTexts(), qRound((buttonsTop + 25 + 10) * scale));
}

int TIOTestForm::FitToTexts() {
  auto named = [this](const QStringList& names) {
    FitColumn column;
    for (const QString& name : names) column.push_back(findChild<QWidget*>(name));
    return column;
  };
  // The columns of pin rows: each port's pins stand in one column of labels and one of arrows.
  auto pins = [](const QString& prefix, const QString& suffix, std::initializer_list<int> ports) {
    // Rebuilds the object names set in BuildPinRows: prefix lab with port 0 yields labP07 down to
    // labP00.
    QStringList names;
    for (const int port : ports) {
      for (int pin = PinCount(port) - 1; pin >= 0; --pin)
        names << QString("%1P%2%3%4").arg(prefix).arg(port).arg(pin).arg(suffix);
    }
    return names;
  };
  FitRow band{{named({"P0IO", "P1IO"}), named(pins("lab", "", {0, 1})), named(pins("", "IO", {0, 1})),
               named({"Panel1"}), named(pins("", "IO", {2, 3})), named(pins("lab", "", {2, 3})),
               named({"P2IO"})}};
  FitRow fields;
  for (int port = 0; port < 4; ++port) {
    fields.columns.push_back(named({QString("labP%1IO").arg(port), QString("labP%1").arg(port)}));
    fields.columns.push_back(named({QString("edP%1IO").arg(port), QString("edP%1").arg(port)}));
  }
  FitRow buttons{{{btnWrite}, {btnRead}, {cbAuto}, {seAuto}}};
  return FitRows(*this, {band, fields, buttons}, kClientWidth - 8);
}

void TIOTestForm::BuildPinRows(int port, int firstRow, bool leftSide) {
  for (int row = 0; row < PinCount(port); ++row) {
    const int pin = PinCount(port) - 1 - row;  // P07 on top
    const int y = RowY(firstRow + row);
    const QString pinName = QString("P%1%2").arg(port).arg(pin);
    MakeLabel(this, "lab" + pinName, QString("P%1.%2").arg(port).arg(pin),
              {leftSide ? kLabelLeftX : kLabelRightX, y, 34, kRow});
    auto* direction = MakeButton(this, pinName + "IO", leftSide ? kArrowRight : kArrowLeft,
                                 {leftSide ? kDirLeftX : kDirRightX, y, 28, kRow});
    direction->setFlat(true);
    if (port == 3) direction->hide();  // changes only through a Read
    auto* value = new PinButton(QString("P%1.%2").arg(port).arg(pin), Panel1);
    value->setObjectName(pinName);
    // Panel1 is the parent, so its top is subtracted; on the right side x is 150 - 4 - 28 = 118.
    value->setGeometry(leftSide ? 4 : kPanelWidth - 4 - 28, y - Panel1->y(), 28, kRow);
    connect(direction, &QPushButton::clicked, this, [this, port, pin] { PinDirectionClick(port, pin); });
    connect(value, &QPushButton::clicked, this, [this, port, pin] { PinValueClick(port, pin); });
    // Slots beyond a port's pin count stay null, so loops over these arrays must stop at PinCount.
    directionButtons_[static_cast<size_t>(port)][static_cast<size_t>(pin)] = direction;
    valueButtons_[static_cast<size_t>(port)][static_cast<size_t>(pin)] = value;
  }
}

void TIOTestForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The flag is set before the read, so a show event arriving during it cannot start a second one;
  // later shows keep the last state.
  if (!shownOnce_) {
    shownOnce_ = true;
    btnReadClick();  // FormShow
  }
}

void TIOTestForm::ShowModel() {
  // Replaces whatever is typed in the fields, so btnWriteClick must collect it first.
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->setText(QString::fromStdString(model_.fields[i]));
  for (int port = 0; port < kPortCount; ++port) {
    for (int pin = 0; pin < PinCount(port); ++pin) {
      auto* direction = directionButtons_[static_cast<size_t>(port)][static_cast<size_t>(pin)];
      auto* value = valueButtons_[static_cast<size_t>(port)][static_cast<size_t>(pin)];
      const std::string arrow = model_.DirectionCaption(port, pin);
      direction->setText(QString::fromStdString(arrow));
      direction->setAccessibleName(
          QString("P%1.%2 direction: %3").arg(port).arg(pin).arg(DirectionWord(port, arrow)));
      value->ShowValue(QString::fromStdString(model_.ValueCaption(port, pin)), model_.ValueDown(port, pin));
    }
  }
  for (int port = 0; port < 3; ++port) {
    const std::string arrow = model_.GroupCaption(port);
    groupButtons_[static_cast<size_t>(port)]->setText(QString::fromStdString(arrow));
    groupButtons_[static_cast<size_t>(port)]->setAccessibleName(
        QString("P%1 all directions: %2").arg(port).arg(DirectionWord(port, arrow)));
  }
}

void TIOTestForm::FieldsToModel() {
  for (size_t i = 0; i < fields_.size(); ++i) model_.fields[i] = fields_[i]->text().toStdString();
}

void TIOTestForm::btnReadClick() {
  // With the timer stopped, no tick can start another exchange inside this one. cbAutoClick
  // restarts it at the end, so the interval counts from there: with 1000 ms and a read of 200 ms,
  // reads start 1200 ms apart.
  Timer1->stop();
  ReadPortRegisters(session_, model_);
  ShowModel();
  cbAutoClick();
}

void TIOTestForm::btnWriteClick() {
  Timer1->stop();
  FieldsToModel();
  WritePortRegisters(session_, model_);
  ShowModel();
  cbAutoClick();
}

void TIOTestForm::cbAutoClick() {
  // Runs after each exchange as well as on a click, so a newly typed interval takes effect at the
  // next exchange. Starting the timer reads nothing yet; the first repeat comes a full interval
  // later.
  Timer1->stop();
  if (!cbAuto->isChecked()) return;
  // A zero interval would fire without pause; here it means no repeated read.
  const int interval = AutoReadInterval(seAuto->text().toStdString());
  if (interval <= 0) return;
  Timer1->setInterval(interval);
  Timer1->start();
}

// Each tick is a whole Read, which stops the timer and arms it anew.
void TIOTestForm::Timer1Timer() { btnReadClick(); }

void TIOTestForm::PinDirectionClick(int port, int pin) {
  // The model changes first, because the rebuild and the redraw both work from it.
  model_.ClickDirection(port, pin);
  Timer1->stop();
  RebuildPortRegisters(session_, model_);
  ShowModel();
  cbAutoClick();
}

void TIOTestForm::PinValueClick(int port, int pin) {
  model_.ClickValue(port, pin);
  Timer1->stop();
  RebuildPortRegisters(session_, model_);
  ShowModel();
  cbAutoClick();
}

void TIOTestForm::GroupClick(int port) {
  // Only ports 0 to 2 have a group button, so port 3 does not come this way.
  model_.ClickGroup(port);
  Timer1->stop();
  RebuildPortRegisters(session_, model_);
  ShowModel();
  cbAutoClick();
}

}  // namespace cartivo
