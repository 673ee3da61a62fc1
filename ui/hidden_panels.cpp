/*
 * Builds two group boxes that lie over the main panel and start hidden. HiddenPanel works out the
 * font's height scale, its own place and its size. Each subclass constructor then makes its
 * controls at fixed pixel positions, calls ScaleToFont once they exist, and only then lets FitRows
 * fit them to their texts. No button click is connected here.
 */
#include "ui/hidden_panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <type_traits>

#include "ops/flows.h"
#include "support/chips.h"
#include "ui/access_keys.h"
#include "ui/fit_widths.h"
#include "ui/main_form.h"
#include "ui/panel_cover.h"
#include "ui/text_colour.h"

namespace cartivo {

namespace {

// The parent deletes the widget, so callers keep plain pointers. A type without setText, such as
// QComboBox or QGroupBox, compiles too and ignores the text.
template <typename W>
W* Make(QWidget* parent, const char* name, QRect geometry, const QString& text = {}) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  if constexpr (requires { widget->setText(text); }) {
    if (!text.isEmpty()) widget->setText(text);
  }
  // An auto-default button in a dialog would take Enter typed in a field as a click.
  if constexpr (std::is_same_v<W, QPushButton>) widget->setAutoDefault(false);
  return widget;
}

// Labels are placed by the baseline-ish top the layout tables give.
QLabel* MakeLabel(QWidget* parent, const char* name, QPoint at, const QString& text) {
  // The zero size is replaced by adjustSize; a table top of 29 becomes y = 26.
  auto* label = Make<QLabel>(parent, name, {at.x(), at.y() - 3, 0, 0}, text);
  label->adjustSize();
  return label;
}

constexpr int kVerdictPixelSize = 56;
constexpr const char* kNoVerdict = "No test result";

// A button that acts on the whole chip, whatever page is selected.
QPushButton* WholeChip(QPushButton* button) {
  button->setProperty("tag", 1);
  return button;
}

}  // namespace

HiddenPanel::HiddenPanel(QWidget* parent, const char* name, const QString& caption)
    : QGroupBox(caption, parent) {
  setObjectName(QString::fromLatin1(name));
  // Over the main panel it covers, which a larger font makes wider and taller.
  const int grow = parent != nullptr ? std::max(0, parent->width() - TMainForm::kClientWidth) : 0;
  scale_ = HeightScale(parent != nullptr ? parent->font() : font());
  const int top = qRound(kPanelGeometry.y() * scale_);
  shownPlace_ = QPoint(kPanelGeometry.x(), top);
  // The height is the rounded bottom edge minus the rounded top, so both edges land where scaled
  // coordinates do: at scale 1.2 the top is 58, the bottom 481 and the height 423, while rounding
  // 353 * 1.2 alone would give 424.
  setGeometry(
      QRect(shownPlace_, QSize(kPanelGeometry.width() + grow,
                               qRound((kPanelGeometry.y() + kPanelGeometry.height()) * scale_) - top)));
  // Child widgets do not paint their background by default; without this the main panel would show
  // through.
  setAutoFillBackground(true);
  // An explicit hide keeps the panel hidden when its parent is shown.
  hide();
  if (parent != nullptr) PanelCover::Watch(*parent, *this);
}

void HiddenPanel::ScaleToFont() { ScaleHeights(*this, scale_); }

void HiddenPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  // Labels pass on a double-click they do not handle, so it can arrive here from a control; the
  // position tells the two apart. Accepting the event keeps it from the parent.
  if (childAt(event->position().toPoint()) == nullptr) {
    emit surfaceDoubleClicked();
    event->accept();
    return;
  }
  QGroupBox::mouseDoubleClickEvent(event);
}

TAdvancePanel::TAdvancePanel(QWidget* parent) : HiddenPanel(parent, "gbAdvance", " Advance Read/Write") {
  Label3 = MakeLabel(this, "Label3", {8, 29}, captions::kReadSize);
  cbSize = Make<QComboBox>(this, "cbSize", {72, 21, 81, 20});
  for (const char* item : kReadSizeItems) cbSize->addItem(item);
  // Adding the first item selects it; -1 leaves the size unchosen.
  cbSize->setCurrentIndex(-1);
  Label1 = MakeLabel(this, "Label1", {168, 29}, captions::kToFile);
  Edit1 = Make<QLineEdit>(this, "Edit1", {232, 21, 161, 20});
  btnReadB = Make<QPushButton>(this, "btnReadB", {392, 19, 22, 22}, "...");
  Label4 = MakeLabel(this, "Label4", {8, 53}, captions::kFromFile);
  edWriteAll = Make<QLineEdit>(this, "edWriteAll", {72, 45, 321, 20});
  btnWriteAllB = Make<QPushButton>(this, "btnWriteAllB", {392, 43, 22, 22}, "...");
  btnAllFormat = WholeChip(Make<QPushButton>(this, "btnAllFormat", {144, 72, 75, 25}, captions::kFormat));
  btnBlankCheck =
      WholeChip(Make<QPushButton>(this, "btnBlankCheck", {248, 72, 75, 25}, captions::kBlankCheck));
  Label3->setBuddy(cbSize);
  Label1->setBuddy(Edit1);
  Label4->setBuddy(edWriteAll);
  ScaleToFont();
  AlsoShows(btnAllFormat, {captions::kErase}, true);
  // The edits give up what the labels and the size list need: the "..." buttons
  // stay where they are, beside the window's Read and Write of this panel.
  const int browseRight = btnReadB->x() + btnReadB->width();
  // The number after each row is the zero-based column that gives way: 3 is Edit1, 1 is
  // edWriteAll. Both rows are held to the right edge 392 + 22 = 414.
  FitRows(*this,
          {{{{Label3}, {cbSize}, {Label1}, {Edit1}, {btnReadB}}, 3},
           {{{Label4}, {edWriteAll}, {btnWriteAllB}}, 1}},
          browseRight);
  FitRows(*this, {{{{btnAllFormat}, {btnBlankCheck}}}}, kPanelGeometry.width() - 8);
  btnReadB->setAccessibleName("Choose the file to read into");
  btnWriteAllB->setAccessibleName("Choose the file to write");
}

TTestPanel::TTestPanel(QWidget* parent) : HiddenPanel(parent, "gbTest", " Read / Write ") {
  labCheckSRAM = Make<QLabel>(this, "labCheckSRAM", {16, 280, 457, 56});
  QFont big("Courier New");
  big.setPixelSize(kVerdictPixelSize);
  big.setBold(true);
  labCheckSRAM->setFont(big);
  labCheckSRAM->setAlignment(Qt::AlignCenter);
  // Without a text of its own a label would be named after its group ("Test ROM").
  labCheckSRAM->setAccessibleName(kNoVerdict);
  labCheckSRAM->setAccessibleDescription("Test result");
  Label5 = MakeLabel(this, "Label5", {24, 56}, captions::kTestFile);
  edTestSRAM = Make<QLineEdit>(this, "edTestSRAM", {96, 48, 337, 20});
  BitBtn1 = Make<QPushButton>(this, "BitBtn1", {440, 48, 25, 25}, "...");
  btnTestWrite = Make<QPushButton>(this, "btnTestWrite", {40, 116, 121, 45}, captions::kWrite);
  btnTestFormat = WholeChip(Make<QPushButton>(this, "btnTestFormat", {312, 116, 121, 45}, captions::kBlank));
  cbFastTest = Make<QCheckBox>(this, "cbFastTest", {40, 176, 393, 17},
                               "Real-time detection, suspend when find errors.");
  GroupBox1 = Make<QGroupBox>(this, "GroupBox1", {40, 208, 281, 65});
  GroupBox1->setTitle(" Advanced ");
  btnAdvTestFormat =
      WholeChip(Make<QPushButton>(GroupBox1, "btnAdvTestFormat", {16, 24, 75, 25}, captions::kFormat));
  BitBtn2 = WholeChip(Make<QPushButton>(GroupBox1, "BitBtn2", {110, 24, 75, 25}, captions::kTestBlankCheck));
  // Hidden but still created, so code holding these pointers needs no null check.
  btnTestWrite->hide();
  btnTestFormat->hide();
  cbFastTest->hide();
  Label5->setBuddy(edTestSRAM);
  BitBtn1->setAccessibleName("Choose the test file");
  ScaleToFont();
  AlsoShows(btnAdvTestFormat, {captions::kErase}, true);
  FitRows(*this, {{{{Label5}, {edTestSRAM}, {BitBtn1}}, 1}}, BitBtn1->x() + BitBtn1->width());
  // The small group grows into the room the panel has beside it.
  const int grow = FitRows(*GroupBox1, {{{{btnAdvTestFormat}, {BitBtn2}}}}, GroupBox1->width() - 8);
  if (grow > 0) GroupBox1->resize(GroupBox1->width() + grow, GroupBox1->height());
}

void TTestPanel::ShowVerdict(const Verdict& verdict) {
  // Black is the text's own colour, whatever the theme makes of it.
  static const std::optional<QColor> kColours[] = {std::nullopt, QColor(0, 128, 0), QColor(Qt::red)};
  const QString text = QString::fromStdString(verdict.text);
  // Large letters, but never cut: a long verdict ("FAILED in 00001234") gets smaller ones.
  QFont font = labCheckSRAM->font();
  // Starts from the full size each time, so a short verdict after a long one grows back. If a
  // letter is 0.6 of the size wide, the 18 characters of that example need 464 pixels at size 43
  // and 454 at 42, so 42 is the first to fit 457. If nothing fits, size 9 remains.
  for (int size = kVerdictPixelSize; size > 8; --size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).horizontalAdvance(text) <= labCheckSRAM->width()) break;
  }
  labCheckSRAM->setFont(font);
  labCheckSRAM->setText(text);
  labCheckSRAM->setAccessibleName(text.isEmpty() ? QString(kNoVerdict) : text);
  // The colour's enum value is the index, so kColours must keep the enumerators' order and have an
  // entry for each.
  SetTextColour(labCheckSRAM, QPalette::WindowText, QPalette::Window,
                kColours[static_cast<int>(verdict.colour)], false);
}

}  // namespace cartivo
