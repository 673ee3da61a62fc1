// Writing and reading through the real buttons: the card ends up as the CLI
// leaves it for the same files, games come back byte for byte, and save RAM
// moves through its dialogs.
#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QTreeView>
#include <filesystem>

#include "common/run_cli.h"
#include "suites.h"
#include "ui/file_paths.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace fs = std::filesystem;

class WriteAndRead : public QObject {
  Q_OBJECT

 private slots:
  void multiGameWriteMatchesTheCli_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("color");
    QTest::newRow("page 1") << 0 << false;
    QTest::newRow("page 2, Color") << 1 << true;
  }

  void multiGameWriteMatchesTheCli() {
    QFETCH(int, page);
    QFETCH(bool, color);
    // An old game on each page, so the listing asks before overwriting.
    const std::vector<Placed> old = {{0x0, MakeRom("OLD ONE", 0x80000, 7)},
                                     {0x400000, MakeRom("OLD TWO", 0x80000, 8)}};
    Window w(0x800000, old);
    QVERIFY(w.Start());
    const std::vector<std::string> roms = {w.Rom("quest.gbc", "QUEST DX", 0x100000, 1),
                                           w.Rom("puzzle.gb", "PUZZLE", 0x8000, 2),
                                           w.Rom("racer.gb", "RACER", 0x10000, 3)};
    w.Get<QComboBox>("cbPart")->setCurrentIndex(page);
    w.form->cbPartChange();
    w.WaitIdle();
    w.Get<QCheckBox>("cbColor")->setChecked(color);
    w.dialogs->files = {Files(roms)};
    w.Get("btnAdd")->click();
    w.WaitIdle();
    w.dialogs->answers = {kIdYes};
    w.Get("btnWrite")->click();
    w.WaitIdle();

    const auto boxes = w.dialogs->Boxes();
    QCOMPARE(boxes.size(), size_t{1});
    QCOMPARE(boxes[0].text,
             QString("Are you sure to overwrite old games in \"Page NO. %1 (32M)\"?").arg(page + 1));
    QCOMPARE(boxes[0].caption, QString("Write"));
    auto* cards = w.Get<QTreeView>("lvCardRom");
    QCOMPARE(RowCount(cards), 3);
    QCOMPARE(Cell(cards, 0, 0), QString("PUZZLE"));
    QCOMPARE(Cell(cards, 2, 0), QString("QUEST DX"));
    QCOMPARE(w.Sim()->LastPage(), static_cast<uint32_t>(page) * 0x400000u);
    // The write's completion (its read-back's, with "Write Check") stays in view
    // past the identification that ends it.
    QVERIFY2(w.Status(1).startsWith("Verify complete.  Time used: "), qPrintable(w.Status(1)));

    // The same files written by the command line onto the same old card.
    const std::string cliImage = w.dir / "cli.bin";
    MakeChipImage(cliImage, 0x800000, old);
    std::vector<std::string> args = {"--adapter", "sim:" + cliImage, "--yes",
                                     "write",     "--page",          std::to_string(page + 1)};
    if (color) args.push_back("--color");
    args.insert(args.end(), roms.begin(), roms.end());
    const CliRun run = RunCli(args, {"CARTIVO_WORK_DIR=" + (w.dir / "work")});
    QCOMPARE(run.status, 0);
    QVERIFY(ReadFile(w.imagePath) == ReadFile(cliImage));
  }

  void readsOneGameToAFileAndSeveralIntoAFolder() {
    const auto puzzle = MakeRom("PUZZLE", 0x8000, 1);
    const auto racer = MakeRom("RACER", 0x10000, 2);
    Window w(0x800000, {{0x8000, puzzle}, {0x10000, racer}});
    QVERIFY(w.Start());
    auto* cards = w.Get<QTreeView>("lvCardRom");
    QCOMPARE(RowCount(cards), 2);

    SelectRow(cards, 1);
    const std::string one = w.dir / "one.gb";
    w.dialogs->files = {Files({one})};
    w.Get("btnRead")->click();
    w.WaitIdle();
    QCOMPARE(w.dialogs->shown.back().request.fileName, QString("RACER.gb"));
    QVERIFY(ReadFile(one) == racer);

    SelectRow(cards, 0);
    const std::string folder = w.dir / "dumps";
    fs::create_directory(folder);
    w.dialogs->folders = {QString::fromStdString(folder)};
    w.Get("btnRead")->click();
    w.WaitIdle();
    QCOMPARE(w.dialogs->shown.back().kind, QString("folder"));
    QCOMPARE(w.dialogs->shown.back().text, QString("Select save directory"));
    QVERIFY(ReadFile(folder + "/PUZZLE.GB") == puzzle);
    QVERIFY(ReadFile(folder + "/RACER.GB") == racer);

    // A double-click on the list is a click on Read; cancelling the folder changes nothing.
    w.Sim()->ClearFrames();
    QTest::mouseDClick(cards->viewport(), Qt::LeftButton, {}, QPoint(100, 5));
    QCOMPARE(w.dialogs->shown.back().kind, QString("folder"));  // both rows still selected
    QCOMPARE(w.CountOf(Command::ReadFlash), size_t{0});
    QCOMPARE(w.Get("btnRead")->text(), QString("&Read"));
  }

  // Names with letters beyond ASCII, as the file dialogs give them: games are
  // written from such files and read back into them, and the window shows and
  // proposes the files' own names.
  void namesBeyondAsciiReachTheirFiles() {
    Window w;
    QVERIFY(w.Start());
    const QString folder = QString::fromStdString(w.dir.path().string()) + QStringLiteral("/jeux é 日本");
    const fs::path onDisk = w.dir.path() / u8"jeux é 日本";
    fs::create_directory(onDisk);
    const auto first = MakeRom("FIRST", 0x8000, 5);
    const auto second = MakeRom("SECOND", 0x8000, 6);
    WriteFile(onDisk / u8"ゲーム é.gb", first);
    WriteFile(onDisk / u8"二番 ü.gb", second);

    FileAnswer add;
    add.paths << folder + QStringLiteral("/ゲーム é.gb") << folder + QStringLiteral("/二番 ü.gb");
    w.dialogs->files = {add};
    w.Get("btnAdd")->click();
    w.WaitIdle();
    auto* burn = w.Get<QTreeView>("lvROMs");
    QCOMPARE(RowCount(burn), 2);
    QStringList listed = {Cell(burn, 0, 0), Cell(burn, 1, 0)};
    listed.sort();
    QStringList added = add.paths;
    added.sort();
    QCOMPARE(listed, added);
    w.Get("btnWrite")->click();
    w.WaitIdle();
    auto* cards = w.Get<QTreeView>("lvCardRom");
    QCOMPARE(RowCount(cards), 2);

    // One game into a file, both into the folder.
    SelectRow(cards, 0);
    const QString title = Cell(cards, 0, 0);
    const auto& game = title == "FIRST" ? first : second;
    FileAnswer readTo;
    readTo.paths << folder + QStringLiteral("/読み é.gb");
    w.dialogs->files = {readTo};
    w.Get("btnRead")->click();
    w.WaitIdle();
    QVERIFY(ReadFile(onDisk / u8"読み é.gb") == game);

    SelectRow(cards, 1);
    w.dialogs->folders = {folder};
    w.Get("btnRead")->click();
    w.WaitIdle();
    QVERIFY(ReadFile(onDisk / "FIRST.GB") == first);
    QVERIFY(ReadFile(onDisk / "SECOND.GB") == second);

    // The save RAM read proposes its dated name in the folder of the last file read.
    w.Get("btnReadSRAM")->click();  // cancelled
    w.WaitIdle();
    const QString proposed = w.dialogs->shown.back().request.fileName;
    QVERIFY2(proposed.startsWith(folder + "/") && proposed.endsWith(".sav"), qPrintable(proposed));
  }

  // Text no file can be named by (half of a UTF-16 pair typed into a path field;
  // bytes that are not UTF-8 in a name made from card data) passes through the
  // conversions as replacement characters instead of ending the program.
  void namesTheSystemCannotHoldAreReplacedNotFatal() {
    const QString halfPair = QStringLiteral("save") + QChar(0xD800) + QStringLiteral(".gb");
    QCOMPARE(QString::fromStdString(EnginePath(halfPair)), QString::fromUtf8(halfPair.toUtf8()));
    QCOMPARE(ShownPath("game\xff.sav"), QStringLiteral("game\uFFFD.sav"));
    QCOMPARE(ShownPath(EnginePath(QStringLiteral("/dumps/日本 é.gb"))), QStringLiteral("/dumps/日本 é.gb"));
  }

  // A Color game whose title fills all 15 places: its row, the name the read
  // proposes and the file in a folder go by those 15 letters, without the flag.
  void colorGameWithAFullTitleGoesByItsFifteenLetters() {
    auto color = MakeRom("ABCDEFGHIJKLMNO", 0x8000, 1);
    color[0x143] = 0x80;
    auto colorOnly = MakeRom("PQRSTUVWXYZABCD", 0x8000, 2);
    colorOnly[0x143] = 0xC0;
    Window w(0x800000, {{0x8000, color}, {0x10000, colorOnly}});
    QVERIFY(w.Start());
    auto* cards = w.Get<QTreeView>("lvCardRom");
    QCOMPARE(RowCount(cards), 2);
    QCOMPARE(Cell(cards, 0, 0), QString("ABCDEFGHIJKLMNO"));
    QCOMPARE(Cell(cards, 1, 0), QString("PQRSTUVWXYZABCD"));

    SelectRow(cards, 0);
    w.dialogs->files = {Files({w.dir / "one.gb"})};
    w.Get("btnRead")->click();
    w.WaitIdle();
    QCOMPARE(w.dialogs->shown.back().request.fileName, QString("ABCDEFGHIJKLMNO.gb"));
    QVERIFY(ReadFile(w.dir / "one.gb") == color);

    SelectRow(cards, 1);
    const std::string folder = w.dir / "dumps";
    fs::create_directory(folder);
    w.dialogs->folders = {QString::fromStdString(folder)};
    w.Get("btnRead")->click();
    w.WaitIdle();
    QVERIFY(ReadFile(folder + "/ABCDEFGHIJKLMNO.GB") == color);
    QVERIFY(ReadFile(folder + "/PQRSTUVWXYZABCD.GB") == colorOnly);
  }

  // A patch that makes a game longer than its header declares: Write says what
  // the card will list and read of it, and then writes it whole.
  void patchThatLengthensAGameIsToldAtTheWrite() {
    Window w;
    QVERIFY(w.Start());
    const std::string rom = w.Rom("long.gb", "LONG", 0x8000, 4);
    WriteFile(w.dir / "long.ips",
              {'P', 'A', 'T', 'C', 'H', 0x00, 0x80, 0x00, 0x00, 0x02, 0x11, 0x22, 'E', 'O', 'F'});
    w.form->AddFiles({QString::fromStdString(rom)});
    w.WaitIdle();
    w.Get("btnWrite")->click();
    w.WaitIdle();
    const auto boxes = w.dialogs->Boxes();
    QCOMPARE(boxes.size(), size_t{1});
    QCOMPARE(
        boxes[0].text,
        "\"" + QString::fromStdString(rom) +
            "\": its IPS patch makes the game 32770 bytes, longer than the 32768 its header declares (size "
            "code 0x00): it is written whole, but the card lists it as 256K and reads back only its first "
            "32768 bytes.");
    QCOMPARE(boxes[0].caption, QString("Write"));
    QCOMPARE(boxes[0].icon, MsgIcon::Warning);
    auto* cards = w.Get<QTreeView>("lvCardRom");
    QCOMPARE(RowCount(cards), 1);
    QCOMPARE(Cell(cards, 0, 1), QString("256K"));
    QCOMPARE(w.Sim()->Chip()[0x8001], uint8_t{0x22});
  }

  void saveRamThroughItsDialogs() {
    Window w;
    QVERIFY(w.Start());
    std::vector<uint8_t> save(8192);
    for (size_t i = 0; i < save.size(); ++i) save[i] = static_cast<uint8_t>(i * 7);
    const std::string in = w.dir / "in.sav";
    WriteFile(in, save);
    w.Sim()->ClearFrames();
    w.dialogs->files = {Files({in})};
    w.dialogs->answers = {kIdYes};  // replace the save RAM (backed up first)
    w.Get("btnWriteSRAM")->click();
    w.WaitIdle();
    QCOMPARE(w.dialogs->shown.front().kind, QString("open"));
    QCOMPARE(w.dialogs->shown.front().request.filter,
             QString("Game Boy Save File (*.sav)|*.sav|All Files (*.*)|*.*"));
    QCOMPARE(w.CountOf(Command::WriteSave), size_t{256});
    // The backup of the old save RAM, then "Write Check": the 8 KiB read back.
    QCOMPARE(w.CountOf(Command::ReadSave), size_t{32 + 2});
    QCOMPARE(w.Get("btnWriteSRAM")->text(), QString("Wr&ite SRAM"));

    const std::string out = w.dir / "game.sav";
    w.dialogs->files = {Files({out}, 0)};
    w.Get("btnReadSRAM")->click();
    w.WaitIdle();
    // A dated name after the card's first game ("card" for a card without one).
    QVERIFY(QRegularExpression("^card-\\d{8}-\\d{6}\\.sav$")
                .match(w.dialogs->shown.back().request.fileName)
                .hasMatch());
    QCOMPARE(w.CountOf(Command::ReadSave), size_t{34 + 32});
    const auto back = ReadFile(out);
    QCOMPARE(back.size(), size_t{0x20000});
    QVERIFY(std::equal(save.begin(), save.end(), back.begin()));
    QCOMPARE(w.Get("btnReadSRAM")->text(), QString("Rea&d SRAM"));

    // The next save read proposes a new dated name in the last folder, with "sav" as the default extension.
    w.Get("btnReadSRAM")->click();  // cancelled
    w.WaitIdle();
    const QString next = w.dialogs->shown.back().request.fileName;
    QVERIFY2(next.startsWith(QString::fromStdString(w.dir / "card-")) && next.endsWith(".sav"),
             qPrintable(next));
    QCOMPARE(w.dialogs->shown.back().request.defaultExt, QString("sav"));
  }
};

static RegisterSuite<WriteAndRead> registered("WriteAndRead");

}  // namespace cartivo::testing

#include "write_and_read_test.moc"
