// How window operations end when they do not simply succeed: every failure of a
// read or a write ends in a box that names the path and the reason; several
// games read into a folder ask before replacing a file there; Write SRAM asks
// first and backs the old save RAM up; an adapter lost during a write leaves the
// window with no device, not with Write enabled over nothing.
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeView>
#include <filesystem>

#include "suites.h"
#include "ui/device_watch_timer.h"
#include "ui/key_tracker.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace fs = std::filesystem;

namespace {
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
  return bytes;
}
QString Q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

class WindowOutcomes : public QObject {
  Q_OBJECT

 private slots:
  void aFailedReadOrWriteEndsInABox_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("several games into a folder that does not exist") << "games";
    QTest::newRow("the advanced read into a folder that does not exist") << "advanced";
    QTest::newRow("Write SRAM of a file that is gone") << "save";
  }

  void aFailedReadOrWriteEndsInABox() {
    QFETCH(QString, how);
    Window w(0x800000, {{0x0, MakeRom("PUZZLE", 0x8000, 1)}, {0x8000, MakeRom("RACER", 0x8000, 2)}},
             {"/alltest"});
    QVERIFY(w.Start());
    const std::string missing = w.dir / "missing";
    QString said;
    if (how == "games") {
      auto* cards = w.Get<QTreeView>("lvCardRom");
      SelectRow(cards, 0);
      SelectRow(cards, 1);
      w.dialogs->folders = {Q(missing)};
      w.Get("btnRead")->click();
      said = Q("File create error! (" + missing +
               "/PUZZLE.GB: No such file or directory)\n"
               "File create error! (" +
               missing + "/RACER.GB: No such file or directory)");
    } else if (how == "advanced") {
      w.Get<QLineEdit>("Edit1")->setText(Q(missing + "/chip.bin"));
      w.Get("btnReadAll")->click();
      said = Q("File create error! (" + missing + "/chip.bin: No such file or directory)");
    } else {
      w.Sim()->ClearFrames();
      w.dialogs->files = {Files({w.dir / "gone.sav"})};
      w.dialogs->answers = {kIdYes};
      w.Get("btnWriteSRAM")->click();
      said = Q("File open error! (" + (w.dir / "gone.sav") + ": No such file or directory)");
    }
    w.WaitIdle();
    const auto boxes = w.dialogs->Boxes();
    QCOMPARE(boxes.size(), size_t{1});  // nothing asked before a write that cannot start
    QCOMPARE(boxes[0].text, said);
    QCOMPARE(boxes[0].caption, QString("Error"));
    QCOMPARE(boxes[0].icon, MsgIcon::Error);
    QCOMPARE(w.Status(1), said.split('\n').back());
    QVERIFY(!fs::exists(missing));
    QCOMPARE(w.CountOf(Command::WriteSave) + w.CountOf(Command::ReadSave), size_t{0});
    QVERIFY(w.Get("btnRead")->text() == "&Read" && w.Get("btnWriteSRAM")->isEnabled());
  }

  void aStoppedReadTellsNoBox() {
    Window w(0x800000, {{0x0, MakeRom("BIG", 0x100000, 3)}});
    QVERIFY(w.Start());
    SelectRow(w.Get<QTreeView>("lvCardRom"), 0);
    w.dialogs->files = {Files({w.dir / "big.gb"})};
    w.During([&] {
      if (w.CountOf(Command::ReadFlash) < 140) return false;
      w.Get("btnRead")->click();  // Stop
      return true;
    });
    w.Get("btnRead")->click();
    w.WaitIdle();
    QVERIFY2(w.Status(1).startsWith("Read stopped: "), qPrintable(w.Status(1)));
    QVERIFY(w.dialogs->Boxes().empty());
  }

  void severalGamesAskBeforeReplacing_data() {
    // Of PUZZLE.GB, RACER.GB, ZELDA.GB, from the first; negative: as many, after
    // one game read into a file of its own.
    QTest::addColumn<int>("existing");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("replaced");  // one letter a file: r replaced (or new), k kept
    QTest::addColumn<QString>("said");      // how the status begins: what was read, what kept
    QTest::newRow("yes, then no") << 2 << QList<int>{kIdYes, kIdNo} << "rkr"
                                  << "2 of 3 files read, 1 kept (CRC32 and SHA-1 in this panel's tool tip)";
    QTest::newRow("no, then yes") << 2 << QList<int>{kIdNo, kIdYes} << "krr"
                                  << "2 of 3 files read, 1 kept (CRC32 and SHA-1 in this panel's tool tip)";
    QTest::newRow("yes to all") << 2 << QList<int>{kIdYesToAll} << "rrr"
                                << "3 files read (CRC32 and SHA-1 in this panel's tool tip)";
    QTest::newRow("no to all") << 2 << QList<int>{kIdNoToAll} << "kkr"
                               << "1 of 3 files read, 2 kept; CRC32 ";
    QTest::newRow("no to all, every file there") << 3 << QList<int>{kIdNoToAll} << "kkk"
                                                 << "0 of 3 files read, 3 kept";
    // The checksums of a read before do not count as this one's.
    QTest::newRow("no to all, every file there, after a read") << -3 << QList<int>{kIdNoToAll} << "kkk"
                                                               << "0 of 3 files read, 3 kept";
  }

  void severalGamesAskBeforeReplacing() {
    QFETCH(int, existing);
    QFETCH(QList<int>, answers);
    QFETCH(QString, replaced);
    QFETCH(QString, said);
    const std::vector<std::vector<uint8_t>> games = {
        MakeRom("PUZZLE", 0x8000, 1), MakeRom("RACER", 0x8000, 2), MakeRom("ZELDA", 0x8000, 3)};
    Window w(0x800000, {{0x0, games[0]}, {0x8000, games[1]}, {0x10000, games[2]}});
    QVERIFY(w.Start());
    const std::string folder = w.dir / "dumps";
    fs::create_directory(folder);
    const std::vector<std::string> files = {folder + "/PUZZLE.GB", folder + "/RACER.GB",
                                            folder + "/ZELDA.GB"};
    const std::vector<uint8_t> old(100, 0x11);
    auto* cards = w.Get<QTreeView>("lvCardRom");
    if (existing < 0) {
      existing = -existing;
      MakeCurrent(cards, 0);
      w.dialogs->files = {FileAnswer{{Q(w.dir / "earlier.gb")}, 0}};
      w.Get("btnRead")->click();
      w.WaitIdle();
      QVERIFY2(w.Status(1).startsWith("CRC32 "), qPrintable(w.Status(1)));
    }
    for (int i = 0; i < existing; ++i) WriteFile(files[static_cast<size_t>(i)], old);
    for (int i = 0; i < 3; ++i) SelectRow(cards, i);
    w.dialogs->folders = {Q(folder)};
    w.dialogs->answers.assign(answers.begin(), answers.end());
    w.Sim()->ClearFrames();
    w.Get("btnRead")->click();
    w.WaitIdle();

    const auto boxes = w.dialogs->Boxes();
    QCOMPARE(boxes.size(), static_cast<size_t>(answers.size()));  // "to all" answers the rest
    for (size_t i = 0; i < boxes.size(); ++i) {
      QCOMPARE(boxes[i].text, Q("\"" + files[i] + "\" already exists. Do you want to replace it?"));
      QCOMPARE(boxes[i].caption, QString("Replace"));
      QCOMPARE(boxes[i].buttons, MsgButtons::YesNoAll);
    }
    for (size_t i = 0; i < files.size(); ++i) {
      QVERIFY2(ReadFile(files[i]) == (replaced[static_cast<int>(i)] == 'r' ? games[i] : old),
               files[i].c_str());
    }
    // A kept file's game is not read at all, and the status does not count it as read.
    QCOMPARE(w.CountOf(Command::ReadFlash), static_cast<size_t>(replaced.count('r')) * 8);
    QVERIFY2(w.Status(1).startsWith(said), qPrintable(w.Status(1)));
    QCOMPARE(w.Get("btnRead")->text(), QString("&Read"));
  }

  void writeSramAsksFirstAndBacksTheOldSaveUp_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("no") << "no";
    QTest::newRow("yes") << "yes";
    QTest::newRow("yes, the adapter lost during the backup") << "lost";
    QTest::newRow("yes, then Stop amid the write") << "stop";
  }

  void writeSramAsksFirstAndBacksTheOldSaveUp() {
    QFETCH(QString, how);
    Window w(0x800000, {{0x0, MakeRom("POKEMON", 0x8000, 4)}});
    QVERIFY(w.Start());
    const std::vector<uint8_t> before = Pattern(0x20000, 9);
    std::copy(before.begin(), before.end(), w.Sim()->Save().begin());
    const std::string saves = w.dir / "saves";
    fs::create_directory(saves);
    const std::string in = saves + "/in.sav";
    const std::vector<uint8_t> written = Pattern(0x2000, 200);
    WriteFile(in, written);
    w.Sim()->ClearFrames();
    if (how == "lost") w.Sim()->Faults().unplugAfterFrames = w.Sim()->FrameCount() + 5;
    w.dialogs->files = {Files({in})};
    w.dialogs->answers = {how == "no" ? kIdNo : kIdYes};
    size_t readsBeforeWrite = 0;
    w.During([&] {
      if (w.CountOf(Command::WriteSave) == 0) readsBeforeWrite = w.CountOf(Command::ReadSave);
      if (how != "stop" || w.CountOf(Command::WriteSave) < 40) return false;
      w.Get("btnWriteSRAM")->click();  // Stop
      return true;
    });
    w.Get("btnWriteSRAM")->click();
    w.WaitIdle();

    const auto boxes = w.dialogs->Boxes();
    QVERIFY(!boxes.empty());
    const QRegularExpression question(
        "^Replace the card's save RAM with \"" + QRegularExpression::escape(Q(in)) +
        "\"\\? Its current save RAM is backed up first to \"(" + QRegularExpression::escape(Q(saves)) +
        "/POKEMON-\\d{8}-\\d{6}\\.sav)\"\\.$");
    const QRegularExpressionMatch asked = question.match(boxes[0].text);
    QVERIFY2(asked.hasMatch(), qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].caption, QString("Write"));
    QCOMPARE(boxes[0].buttons, MsgButtons::YesNo);
    const std::string backup = asked.captured(1).toStdString();
    const auto save = ReadFile(w.imagePath + ".sav");

    if (how == "yes") {
      QCOMPARE(boxes.size(), size_t{1});
      QVERIFY(ReadFile(backup) == before);
      QVERIFY(std::equal(written.begin(), written.end(), save.begin()));
      QVERIFY(std::equal(before.begin() + 0x2000, before.end(), save.begin() + 0x2000));
      QCOMPARE(readsBeforeWrite, size_t{32});  // the whole save RAM, before the first frame written
      QCOMPARE(w.CountOf(Command::WriteSave), size_t{256});
      QCOMPARE(w.Status(1), Q("The save RAM it replaced is in \"" + backup + "\"."));
      return;
    }
    if (how == "stop") {
      // The card's save RAM is part new, part old: where the old one is is said last.
      QVERIFY(ReadFile(backup) == before);
      QVERIFY(save != before);
      QVERIFY(w.CountOf(Command::WriteSave) < 256);
      QCOMPARE(w.Status(1), Q("The save RAM it was to replace is in \"" + backup + "\"."));
      return;
    }
    QVERIFY(save == before);  // nothing written
    QVERIFY(!fs::exists(backup));
    if (how == "no") {
      QCOMPARE(boxes.size(), size_t{1});
      QCOMPARE(w.CountOf(Command::ReadSave) + w.CountOf(Command::WriteSave), size_t{0});
      return;
    }
    QCOMPARE(boxes.size(), size_t{2});
    QCOMPARE(boxes[1].text, Q("The save RAM was not backed up to \"" + backup +
                              "\" (No such device); nothing was written to it."));
    QCOMPARE(boxes[1].icon, MsgIcon::Error);
  }

  void anUnplugDuringAWriteLeavesTheWindowWithNoDevice() {
    Window w(0x800000, {{0x8000, MakeRom("OLD GAME", 0x8000, 4)}});
    QVERIFY(w.Start());
    const std::string rom = w.Rom("new.gb", "NEW", 0x40000, 2);
    w.dialogs->files = {Files({rom})};
    w.Get("btnAdd")->click();
    // Gone among the data frames: past the quick format.
    w.Sim()->Faults().unplugAfterFrames = w.Sim()->FrameCount() + 300;
    w.dialogs->answers = {kIdYes};
    w.Get("btnWrite")->click();
    w.WaitIdle();

    QVERIFY(!w.session().Connected());
    QCOMPARE(w.Status(0), QString("Device Disconnected"));
    QVERIFY(!w.Get<QLabel>("imgConnect")->isVisibleTo(w.form.get()));
    QCOMPARE(w.Get<QLabel>("AALabel1")->toolTip(), QString("Not Device!"));
    QCOMPARE(w.Get<QGroupBox>("gbCardInfo")->title(), QString(" Card Information "));  // no made-up figures
    for (const char* button : {"btnWrite", "btnRead", "btnReadSRAM", "btnWriteSRAM", "btnEraseChip"}) {
      QVERIFY2(!w.Get(button)->isEnabled(), button);
    }
    QCOMPARE(w.Get("btnWrite")->text(), QString("&Write"));
    const auto boxes = w.dialogs->Boxes();
    QCOMPARE(boxes.size(), size_t{2});
    QCOMPARE(boxes[1].text,
             QString("The write did not finish: \"Page NO. 1 (32M)\" holds an unfinished write. "
                     "Write again, or format the page."));
    QCOMPARE(RowCount(w.Get<QTreeView>("lvROMs")), 1);  // the burn list is kept

    // Plugged in again (the device set changes): connected, listed, Write back.
    fs::rename(w.imagePath, w.dir / "away.bin");
    w.form->WatchTimer().Poll();
    w.WaitIdle();
    fs::rename(w.dir / "away.bin", w.imagePath);
    w.form->WatchTimer().Poll();
    w.WaitIdle();
    QVERIFY(w.session().Connected());
    QCOMPARE(w.Status(0), QString("Device Connected"));
    QVERIFY(w.Get("btnWrite")->isEnabled());
    QCOMPARE(w.dialogs->Boxes().size(), size_t{2});
  }

  // A Write, Format or Erase that ends well says so with its time (and speed) and
  // keeps saying it: the identification that ends the operation, and any later one,
  // leave the text for the eye and the screen reader until the next operation.
  void aCompletionStaysInView_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("pattern");
    const QString time = "Time used: [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}";
    // A step the simulated card ends within its first millisecond has no speed to give.
    const QString speed = "(, [0-9.]+ KiB/s)?";
    QTest::newRow("Write") << "write"
                           << "^Write complete\\.  " + time + speed + "$";
    QTest::newRow("Write, read back") << "write checked"
                                      << "^Verify complete\\.  " + time + speed + "$";
    QTest::newRow("Format") << "format"
                            << "^Format complete\\.  " + time + "$";
    QTest::newRow("Erase") << "erase"
                           << "^Erase complete\\.  " + time + speed + "$";
  }

  void aCompletionStaysInView() {
    QFETCH(QString, how);
    QFETCH(QString, pattern);
    Window w;
    QVERIFY(w.Start());
    const bool write = how.startsWith("write");
    if (write) {
      w.Get<QCheckBox>("cbCheck")->setChecked(how == "write checked");
      w.form->AddFiles({Q(w.Rom("quest.gb", "QUEST", 0x40000, 3))});
      w.WaitIdle();
    }
    w.Sim()->ClearFrames();
    w.dialogs->answers = {kIdYes};                                     // the format's or the erase's question
    if (how == "erase") KeyTracker::Instance().Feed(0xFFE4, 0, true);  // right Ctrl: Erase
    w.Get(write ? "btnWrite" : "btnEraseChip")->click();
    w.WaitIdle();
    if (how == "erase") KeyTracker::Instance().Feed(0xFFE4, 0, false);
    QVERIFY(w.CountOf(how == "erase" ? Command::EraseBlock : Command::WriteFlash) > 0);
    QVERIFY(w.CountOf(Command::ReadChipId) >= 1);  // the adapter answered at the end

    const QString said = w.Status(1);
    QVERIFY2(QRegularExpression(pattern).match(said).hasMatch(), qPrintable(said));
    auto* panel = w.form->findChild<QLabel*>("StatusBarPanel1");
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(panel);
    QVERIFY(heard != nullptr);
    QCOMPARE(heard->text(QAccessible::Name), said);
    // Identified again (a double-click on the title): still in view.
    w.form->AALabel1DblClick();
    QCOMPARE(w.Status(1), said);
    QCOMPARE(w.Status(0), QString("Device Connected"));
  }
};

static RegisterSuite<WindowOutcomes> registered("WindowOutcomes");

}  // namespace cartivo::testing

#include "window_outcomes_test.moc"
