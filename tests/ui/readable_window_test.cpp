// The window reads in any theme and at any font size: under the platform's
// font and one a quarter larger no control's text is wider than the room the
// style gives it (the window keeps its arrangement and grows only as far as
// that takes), and under a light and a dark palette every coloured text keeps
// a contrast of at least 4.5:1 (WCAG) with what lies behind it.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOption>
#include <filesystem>

#include "colour_checks.h"
#include "suites.h"
#include "ui/io_test_form.h"
#include "ui/key_tracker.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace {

// What a text needs, as the style draws it (a mnemonic's '&' is not drawn).
int TextWidth(const QWidget* widget, const QString& text) {
  QString shown = text;
  shown.remove(QRegularExpression("&(?!&)"));
  return widget->fontMetrics().horizontalAdvance(shown);
}

// The width the style gives a control's text, and the texts it shows there.
struct Room {
  int width = -1;  // -1: not a control with a text of its own
  QStringList texts;
};

Room RoomOf(QWidget* widget) {
  QStyle* style = widget->style();
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
    return {style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width(), {button->text()}};
  }
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    return {style->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width(), {box->text()}};
  }
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.frame = combo->hasFrame();
    option.editable = combo->isEditable();
    option.subControls = QStyle::SC_All;
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    // The edit field, less the pixel the style keeps free on either side.
    return {
        style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2,
        items};
  }
  if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    return {group->width() - label.left(), {group->title()}};
  }
  if (auto* label = qobject_cast<QLabel*>(widget);
      label != nullptr && !label->text().isEmpty() && !label->wordWrap()) {
    return {label->contentsRect().width(), {label->text()}};
  }
  return {};
}

// Every control of `root` whose text is wider than its room, as "name: text (need > room)".
QStringList Clipped(QWidget* root) {
  QStringList out;
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  for (QWidget* widget : widgets) {
    if (widget->isWindow() || widget->objectName().isEmpty()) continue;
    const Room room = RoomOf(widget);
    for (const QString& text : room.texts) {
      const int need = TextWidth(widget, text);
      if (room.width >= 0 && need > room.width) {
        out << QString("%1: \"%2\" (%3 > %4)").arg(widget->objectName(), text).arg(need).arg(room.width);
      }
    }
    // A line of text, no taller than the control that shows it.
    if (room.width >= 0 && !room.texts.isEmpty() && qobject_cast<QGroupBox*>(widget) == nullptr &&
        widget->fontMetrics().ascent() + widget->fontMetrics().descent() > widget->contentsRect().height()) {
      out << QString("%1: too low for its text (%2 < %3)")
                 .arg(widget->objectName())
                 .arg(widget->contentsRect().height())
                 .arg(widget->fontMetrics().ascent() + widget->fontMetrics().descent());
    }
  }
  return out;
}

// A dark palette as desktops ship them: light text on dark grey.
QPalette DarkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(53, 53, 53));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, QColor(35, 35, 35));
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::Button, QColor(53, 53, 53));
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
  dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
  return dark;
}

// A coloured text: what it shows, what lies behind it, and the window's own colour.
struct Coloured {
  QString name;
  QColor text;
  QColor behind;
  QColor spec;
};

Coloured ColourOf(QWidget* widget, QPalette::ColorRole role, QPalette::ColorRole behind, const QColor& spec) {
  return {widget->objectName(), widget->palette().color(QPalette::Active, role),
          widget->palette().color(QPalette::Active, behind), spec};
}

}  // namespace

class ReadableWindow : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    font_ = QApplication::font();
    palette_ = QApplication::palette();
  }
  void cleanup() {
    KeyTracker::Instance().Reset();
    QApplication::setFont(font_);
    QApplication::setPalette(palette_);
  }

  void everyTextFitsItsControl_data() {
    QTest::addColumn<double>("scale");
    QTest::newRow("the platform's font") << 1.0;
    QTest::newRow("a quarter larger") << 1.25;
  }
  void everyTextFitsItsControl() {
    QFETCH(double, scale);
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * scale);
    QApplication::setFont(font);

    Window w(0x1000000, {}, {"/rom"});  // four pages, the test panel shown
    QVERIFY(w.Start());
    w.form->FormKeyPress("qumvap");  // and the advanced panel
    QCOMPARE(w.Get<QComboBox>("cbPart")->count(), 4);
    QStringList clipped = Clipped(w.form.get());
    // The texts that come and go: the right Ctrl key's Erase, a Stop, no device.
    KeyTracker::Instance().Set(CtrlKey::Right, true);
    w.form->CheckRControl();
    w.Get("btnWrite")->setText("&Stop");
    w.Get("btnRead")->setText("&Stop");
    clipped << Clipped(w.form.get());
    std::filesystem::remove(w.imagePath);
    w.form->DeviceChange();
    QCOMPARE(w.Status(0), QString("Device Disconnected"));
    clipped << Clipped(w.form.get());
    TIOTestForm ports(w.session(), w.form.get());
    clipped << Clipped(&ports);
    clipped.removeDuplicates();
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));

    // The arrangement holds: the groups still stand one above the other, full width,
    // and the window grows only when its own font is larger.
    const QRect burn = w.Get<QWidget>("gbWrite")->geometry();
    const QRect card = w.Get<QWidget>("gbCardInfo")->geometry();
    QCOMPARE(burn.left(), card.left());
    QCOMPARE(burn.width(), card.width());
    QVERIFY(burn.bottom() < card.top());
    QCOMPARE(w.Get<QWidget>("gbTest")->geometry().width(), burn.width());
    if (scale == 1.0) QCOMPARE(w.form->size(), QSize(504, 449));
  }

  void colouredTextsKeepTheirContrast_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("switched");  // the palette changed while the window was open
    QTest::newRow("light") << false << false;
    QTest::newRow("dark") << true << false;
    QTest::newRow("light, then dark") << true << true;
  }
  void colouredTextsKeepTheirContrast() {
    QFETCH(bool, dark);
    QFETCH(bool, switched);
    if (dark && !switched) QApplication::setPalette(DarkPalette());
    Window w(0x800000, {}, {"/rom"});
    QVERIFY(w.Start());
    if (switched) QApplication::setPalette(DarkPalette());
    std::vector<Coloured> coloured = {
        ColourOf(w.Get<QWidget>("AALabel1"), QPalette::WindowText, QPalette::Window, QColor(0, 0, 128)),
        ColourOf(w.Get<QWidget>("btnWrite"), QPalette::ButtonText, QPalette::Button, Qt::red),
        ColourOf(w.Get<QWidget>("btnRead"), QPalette::ButtonText, QPalette::Button, Qt::blue)};
    KeyTracker::Instance().Set(CtrlKey::Right, true);
    w.form->CheckRControl();
    coloured.push_back(
        ColourOf(w.Get<QWidget>("btnEraseChip"), QPalette::ButtonText, QPalette::Button, Qt::red));
    // The test verdicts: "OK" green, "FAILED in" red.
    auto* verdict = w.Get<QLabel>("labCheckSRAM");
    w.Get<QLineEdit>("edTestSRAM")->setText(QString::fromStdString(w.Rom("t.gb", "TEST", 0x8000, 4)));
    w.Get("btnTestSRAM")->click();
    w.WaitIdle();
    QCOMPARE(verdict->text(), QString("OK"));
    coloured.push_back(ColourOf(verdict, QPalette::WindowText, QPalette::Window, QColor(0, 128, 0)));
    w.Sim()->Faults().wrongByteAddress = 0x1234;
    w.Sim()->Faults().wrongByteValue = static_cast<uint8_t>(~w.Sim()->Chip()[0x1234]);
    w.Get("btnTestSRAM")->click();
    w.WaitIdle();
    QVERIFY(verdict->text().startsWith("FAILED in"));
    coloured.push_back(ColourOf(verdict, QPalette::WindowText, QPalette::Window, Qt::red));

    // Each at least 4.5:1; the window's own colour wherever that reads, its hue otherwise.
    for (const Coloured& c : coloured) {
      const QString problem = ColourProblem(c.text, c.spec, c.behind);
      QVERIFY2(problem.isEmpty(), qPrintable(c.name + ": " + problem));
    }
    if (!dark) {  // navy and blue read on the light window as they are
      QCOMPARE(coloured[0].text, QColor(0, 0, 128));
      QCOMPARE(coloured[2].text, QColor(0, 0, 255));
    }
  }

 private:
  QFont font_;
  QPalette palette_;
};

static RegisterSuite<ReadableWindow> registered("ReadableWindow");

}  // namespace cartivo::testing

#include "readable_window_test.moc"
