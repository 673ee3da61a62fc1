// Start-up and the four states: which controls are enabled in each, and the
// texts that tell the user about the device.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QTreeView>

#include "suites.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace {

// The enabled state of the controls a state decides, as one comparable text.
QString Enabled(const Window& w) {
  // Each control becomes "name=1 " or "name=0 " in the fixed order of the list, so an expected
  // text must name them in that same order; trimming drops the last space. Qt's isEnabled() is
  // also false when a parent is disabled, so the text shows what the user can really click, not
  // just each control's own flag.
  QString out;
  for (const char* name : {"pMain", "btnAdd", "BitBtn3", "BitBtn4", "btnWrite", "btnRead", "btnEraseChip",
                           "btnReadSRAM", "btnWriteSRAM", "cbPart", "lvCardRom"}) {
    const QWidget* widget = w.Get<QWidget>(name);
    out += QString("%1=%2 ").arg(name).arg(widget->isEnabled() ? 1 : 0);
  }
  return out.trimmed();
}

}  // namespace

// Every test builds its own Window, so no card content, selection or scripted answer carries over.
// Checks made before Start() see the locked form; those after it see the result of looking for the
// device.
class WindowStates : public QObject {
  Q_OBJECT

 private slots:
  void startsLockedWithTheVersionInTheCaption() {
    Window w;
    QCOMPARE(w.form->windowTitle(), QString("Cartivo (Ver:0.1.0)"));
    // The same version as cartivo-cli --version, which adds the build number.
    QProcess cli;
    cli.start(CARTIVO_CLI_PATH, {"--version"});
    QVERIFY(cli.waitForFinished(10000));
    const QString version = QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
    QCOMPARE(version, QString("cartivo-cli " CARTIVO_PROJECT_VERSION));
    QCOMPARE(w.form->windowTitle(), "Cartivo (Ver:" + version.section(' ', 1).section('.', 0, 2) + ")");
    QCOMPARE(w.form->size(), QSize(504, 449));
    QCOMPARE(w.form->minimumSize(), w.form->maximumSize());  // not resizable
    QVERIFY(!(w.form->windowFlags() & Qt::WindowMaximizeButtonHint));
    // This title and the locked controls below must be checked before Start(), which adds the size
    // and free space to the title.
    QCOMPARE(w.Get<QGroupBox>("gbWrite")->title(), QString(" Ready to burn "));
    QCOMPARE(Enabled(w), QString("pMain=0 btnAdd=0 BitBtn3=0 BitBtn4=0 btnWrite=0 btnRead=0 "
                                 "btnEraseChip=0 btnReadSRAM=0 btnWriteSRAM=0 cbPart=0 lvCardRom=0"));
    // isVisibleTo() asks whether the picture would show if the form did, so the check does not
    // depend on the form being on screen.
    QVERIFY(!w.Get<QLabel>("imgConnect")->isVisibleTo(w.form.get()));
    QVERIFY(w.Start());
    QCOMPARE(w.Status(0), QString("Device Connected"));
    // Sizes are in bits: a page of 0x400000 bytes is 4 MiB, or 32 Mbit, shown as 32M.
    QCOMPARE(w.Get<QGroupBox>("gbWrite")->title(), QString(" Ready to burn (Size: 32M, Free: 32M) "));
    QVERIFY(w.Get<QLabel>("imgConnect")->isVisibleTo(w.form.get()));
    QCOMPARE(w.Get<QLabel>("AALabel1")->toolTip(), QString("8917=E28F640J3A"));
    const QComboBox* pages = w.Get<QComboBox>("cbPart");
    QCOMPARE(pages->count(), 2);
    QCOMPARE(pages->currentText(), QString("Page NO. 1 (32M)"));
    QCOMPARE(w.Get<QGroupBox>("gbCardInfo")->title(),
             QString(" Card Information [0 Game(s) Total, Size: 0K, Free: 32M] "));
    QCOMPARE(w.session().PageBase, 0);
  }

  // The window's own icon, from the pictures carried inside the program.
  void carriesItsIconAtEverySize() {
    Window w;
    QCOMPARE(w.form->windowIcon().availableSizes(),
             (QList<QSize>{{48, 48}, {64, 64}, {128, 128}, {256, 256}}));
  }

  // The state column is a key the test branches on. A misspelt one would quietly run as a known
  // chip with nothing selected.
  void statesEnableTheirControls_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("panel0");
    QTest::addColumn<QString>("hint");
    QTest::newRow("no device, burn list of one file")
        << "none"
        << "pMain=0 btnAdd=0 BitBtn3=0 BitBtn4=0 btnWrite=0 btnRead=0 btnEraseChip=0 "
           "btnReadSRAM=0 btnWriteSRAM=0 cbPart=0 lvCardRom=0"
        << "Device Disconnected"
        << "Not Device!";
    // Panel 0 reads the same as with no device; the hint, the connect picture and the Write button
    // tell the two apart.
    QTest::newRow("unknown chip, burn list of one file: Write follows the list")
        << "unknown"
        << "pMain=0 btnAdd=0 BitBtn3=0 BitBtn4=0 btnWrite=1 btnRead=0 btnEraseChip=0 "
           "btnReadSRAM=0 btnWriteSRAM=0 cbPart=0 lvCardRom=0"
        << "Device Disconnected"
        << "FFFF=Unknow Chip";
    QTest::newRow("ready, a game and a burn item selected")
        << "ready"
        << "pMain=1 btnAdd=1 BitBtn3=1 BitBtn4=1 btnWrite=1 btnRead=1 btnEraseChip=1 "
           "btnReadSRAM=1 btnWriteSRAM=1 cbPart=1 lvCardRom=1"
        << "Device Connected"
        << "8917=E28F640J3A";
    QTest::newRow("running a write: only its Stop button")
        << "running"
        << "pMain=0 btnAdd=0 BitBtn3=0 BitBtn4=0 btnWrite=1 btnRead=0 btnEraseChip=0 "
           "btnReadSRAM=0 btnWriteSRAM=0 cbPart=0 lvCardRom=0"
        << "Device Connected"
        << "8917=E28F640J3A";
  }

  void statesEnableTheirControls() {
    QFETCH(QString, state);
    QFETCH(QString, enabled);
    QFETCH(QString, panel0);
    QFETCH(QString, hint);
    // The chip size selects the state: 0 for no device, 0x200000 for a chip the window does not
    // know, 0x800000 for the known one with two pages.
    const uint32_t size = state == "none" ? 0 : state == "unknown" ? 0x200000 : 0x800000;
    Window w(size, {{0x0, MakeRom("ON CARD", 0x8000, 3)}});
    QVERIFY(w.Start());
    // Files are added by a direct call because btnAdd is disabled in two of the states.
    w.form->AddFiles({QString::fromStdString(w.Rom("a.gb", "ALPHA", 0x10000, 1))});
    w.WaitIdle();
    QCOMPARE(RowCount(w.Get<QTreeView>("lvROMs")), 1);
    // This is the final reading for "none" and "unknown"; the other two states replace it below.
    QString seen = Enabled(w);
    if (state == "ready") {
      // Remove and Read stay disabled until a row is selected in their own list, so both lists
      // need a selection.
      SelectRow(w.Get<QTreeView>("lvROMs"), 0);
      SelectRow(w.Get<QTreeView>("lvCardRom"), 0);
      seen = Enabled(w);
    }
    if (state == "running") {
      w.dialogs->answers = {kIdYes};  // overwrite the listed game
      QString caption;
      QString status;
      // The callback has to be in place before the click. It returns false until 200 write frames
      // have gone out, so the controls are read in the middle of the write, then true once it has
      // its sample. If it never got that far, caption would stay empty and the comparison below
      // would fail.
      w.During([&] {
        if (w.CountOf(Command::WriteFlash) < 200) return false;
        seen = Enabled(w);
        caption = w.Get("btnWrite")->text();
        status = w.Status(1);
        return true;
      });
      w.Get("btnWrite")->click();
      w.WaitIdle();
      QCOMPARE(caption, QString("&Stop"));
      // Only the start is compared, since the remaining time varies from run to run.
      QVERIFY2(status.startsWith("Now writting... Estimate remain time: "), qPrintable(status));
      QCOMPARE(w.Get("btnWrite")->text(), QString("&Write"));
    }
    QCOMPARE(seen, enabled);
    QCOMPARE(w.Status(0), panel0);
    QCOMPARE(w.Get<QLabel>("AALabel1")->toolTip(), hint);
    // The picture is shown for an unknown chip too, although panel 0 says disconnected.
    QCOMPARE(w.Get<QLabel>("imgConnect")->isVisibleTo(w.form.get()), state != "none");
  }

  void readFollowsTheCardSelectionAndRemoveTheBurnSelection() {
    Window w(0x800000, {{0x0, MakeRom("ON CARD", 0x8000, 3)}});
    QVERIFY(w.Start());
    auto* cards = w.Get<QTreeView>("lvCardRom");
    QCOMPARE(RowCount(cards), 1);
    QVERIFY(!w.Get("btnRead")->isEnabled());
    SelectRow(cards, 0);
    QVERIFY(w.Get("btnRead")->isEnabled());
    // Clearing the selection checks the way back: Read must be disabled again, not just enabled
    // once.
    cards->clearSelection();
    QVERIFY(!w.Get("btnRead")->isEnabled());

    w.form->AddFiles({QString::fromStdString(w.Rom("a.gb", "ALPHA", 0x8000, 1))});
    w.WaitIdle();
    auto* burn = w.Get<QTreeView>("lvROMs");
    // Adding a file does not select its row, so Remove is still disabled here.
    QVERIFY(!w.Get("BitBtn3")->isEnabled());
    SelectRow(burn, 0);
    QVERIFY(w.Get("BitBtn3")->isEnabled());
    QVERIFY(w.form->findChild<QAction*>("RemoveMenu")->isEnabled());
  }

  void cardTitlesAreShownAsLatin1() {
    std::vector<uint8_t> rom = MakeRom("CAFE", 0x8000, 3);
    // The title starts at 0x134, so offset 3 is the "E" of "CAFE".
    rom[0x134 + 3] = 0xC9;  // É in Latin-1; not valid UTF-8 on its own
    Window w(0x800000, {{0x0, rom}});
    QVERIFY(w.Start());
    QCOMPARE(Cell(w.Get<QTreeView>("lvCardRom"), 0, 0), QString::fromUtf8("CAF\u00C9"));
  }

  // The literals are split after \x9B and \x7F because a hex escape takes every hex digit that
  // follows, and would swallow the "B" or "D". Only the control bytes are replaced: in the first
  // title 0x1B and 0x9B become '?', while the printable "[2J" stays.
  void titlesAreShownWithoutTheirControlCharacters() {
    // Card and ROM titles are outside data: C0, DEL and C1 controls show as '?'.
    Window w(0x800000, {{0x0, MakeRom("A\x1B[2J\x9B"
                                      "B",
                                      0x8000, 3)}});
    QVERIFY(w.Start());
    QCOMPARE(Cell(w.Get<QTreeView>("lvCardRom"), 0, 0), QString("A?[2J?B"));
    w.form->AddFiles({QString::fromStdString(w.Rom("c.gb",
                                                   "C\x85\x7F"
                                                   "D",
                                                   0x8000, 1))});
    w.WaitIdle();
    // Column 1 holds the title in the burn list; column 0 is the file's path.
    QCOMPARE(Cell(w.Get<QTreeView>("lvROMs"), 0, 1), QString("C??D"));
  }
};

static RegisterSuite<WindowStates> registered("WindowStates");

}  // namespace cartivo::testing

#include "window_states_test.moc"
