// What the window says of the files it reads: the CRC32 and SHA-1 of what it
// wrote (status panel, its tool tip, Copy Checksums) and, with a DAT file chosen
// in the window or given by CARTIVO_DAT, whether the list knows the dump; Read
// SRAM proposing a dated name; the log folder reached from the window.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "link/run_log.h"
#include "suites.h"
#include "support/dat_index.h"
#include "support/digests.h"
#include "support/text_util.h"
#include "ui/status_label.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace fs = std::filesystem;

namespace {
// Reads cards through the window and hashes the files on disk again to work out what the status
// panel, tool tip and clipboard have to say. The DAT files are built from the same bytes as the
// card's PUZZLE game, so a match is certain and the game name in the verdict tells which list gave
// it. init() clears both places a DAT can come from, and a test then sets the ones it needs. The
// last two tests leave the DAT alone and follow the proposed save name and the log folder.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Built on the first call and kept until the program ends, so the reference stays valid and the
// card and the DAT get identical bytes.
const std::vector<uint8_t>& Puzzle() {
  static const auto rom = MakeRom("PUZZLE", 0x8000, 1);
  return rom;
}

// A DAT that knows PUZZLE as `name`, and a game nobody has here.
std::string WriteDat(const std::string& path, const std::string& name) {
  Digests d;
  // DigestFile works on a file, so the ROM is put beside the DAT for a moment and removed again
  // before the test looks at the folder.
  const std::string rom = path + ".rom";
  WriteFile(rom, Puzzle());
  DigestFile(rom, d);
  fs::remove(rom);
  // The stream is a temporary, closed at the end of this statement, so the DAT is complete on disk
  // when the path is returned. The second game makes the count 2, and its size of 65536 equals
  // that of the 64K dump read by btnReadAll, so a list entry of the right size must still not
  // match by size alone.
  std::ofstream(path) << "<?xml version=\"1.0\"?>\n<datafile>\n <game name=\"" << name << "\">\n"
                      << "  <rom name=\"p.gb\" size=\"32768\" crc=\"" << d.crc32 << "\" sha1=\"" << d.sha1
                      << "\"/>\n </game>\n <game name=\"Elsewhere\">\n"
                      << "  <rom name=\"e.gb\" size=\"65536\" crc=\"0badf00d\"/>\n </game>\n</datafile>\n";
  return path;
}

Digests DigestsOf(const std::string& path) {
  Digests d;
  DigestFile(path, d);
  return d;
}

QString StatusTip(const Window& w) { return w.Get<QLabel>("StatusBarPanel1")->toolTip(); }
}  // namespace

class ReadResults : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before every test function and data row. The setting outlives the process
  // and the variable lasts as long as it, so either could otherwise carry a DAT from one test into
  // the next.
  void init() {
    QSettings("Cartivo", "Cartivo").remove(kDatFileSetting);
    qunsetenv(kDatEnvironment);
  }

  void readsShowTheChecksumsOfWhatTheyWrote_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("games");  // card rows selected for Read
    QTest::newRow("Read, one game the DAT knows") << "btnRead" << 1;
    QTest::newRow("Read, two games into a folder") << "btnRead" << 2;
    QTest::newRow("the advanced read, a dump the DAT does not know") << "btnReadAll" << 0;
    QTest::newRow("Read SRAM: no DAT verdict for a save") << "btnReadSRAM" << 0;
  }

  void readsShowTheChecksumsOfWhatTheyWrote() {
    QFETCH(QString, button);
    QFETCH(int, games);
    Window w(0x800000, {{0x0, Puzzle()}, {0x8000, MakeRom("RACER", 0x8000, 2)}}, {"/alltest"});
    QVERIFY(w.Start());
    const std::string dat = WriteDat(w.dir / "gb.dat", "Puzzle (World)");
    QSettings("Cartivo", "Cartivo").setValue(kDatFileSetting, Q(dat));
    DatIndex index;
    std::string error;
    QVERIFY2(index.Load(dat, error), error.c_str());
    QVERIFY(!w.Get<QAction>("CopySumsMenu")->isEnabled());

    std::vector<std::string> files;
    if (button == "btnRead") {
      auto* cards = w.Get<QTreeView>("lvCardRom");
      for (int i = 0; i < games; ++i) SelectRow(cards, i);
      if (games == 1) {
        files = {w.dir / "puzzle.gb"};
        w.dialogs->files = {Files(files)};
      } else {
        files = {w.dir / "PUZZLE.GB", w.dir / "RACER.GB"};
        w.dialogs->folders = {Q(w.dir.path())};
      }
    } else if (button == "btnReadAll") {
      files = {w.dir / "chip.bin"};
      w.Get<QComboBox>("cbSize")->setCurrentIndex(1);  // 64K: both games, no entry of the list
      w.Get<QLineEdit>("Edit1")->setText(Q(files[0]));
    } else {
      files = {w.dir / "save.sav"};
      w.dialogs->files = {Files(files)};
    }
    w.Get(button.toLatin1().constData())->click();
    w.WaitIdle();

    const bool checked = button != "btnReadSRAM";
    QStringList lines;
    for (const std::string& file : files) {
      const Digests d = DigestsOf(file);
      QVERIFY2(d.size > 0, file.c_str());
      lines << Q("CRC32 " + d.crc32 + "  SHA-1 " + d.sha1 + "  " + file +
                 (checked ? "  " + DatVerdict(index, d) : ""));
    }
    // A status too long for its panel leads the tool tip whole; the checksums follow.
    // A screen reader finds both in the panel's description.
    const auto* panel = w.Get<StatusLabel>("StatusBarPanel1");
    const QString status = w.Status(1);
    QCOMPARE(StatusTip(w), (panel->ShownText() == status ? QString() : status + "\n") + lines.join('\n'));
    QCOMPARE(QAccessible::queryAccessibleInterface(w.Get<QLabel>("StatusBarPanel1"))
                 ->text(QAccessible::Description),
             "Operation: " + status + "\n" + lines.join('\n'));
    const Digests first = DigestsOf(files[0]);
    if (button == "btnRead" && games == 1) {
      QCOMPARE(w.Status(1), Q("matches: Puzzle (World); CRC32 " + first.crc32 + ", SHA-1 " + first.sha1));
    } else if (button == "btnRead") {
      QCOMPARE(w.Status(1),
               QString("2 files read (CRC32 and SHA-1 in this panel's tool tip); 1 of them match the DAT"));
      QVERIFY(lines[1].endsWith("not in the DAT (CRC32 " +
                                Q(HexPadded(Crc32(MakeRom("RACER", 0x8000, 2)), 8)) + ")"));
    } else if (button == "btnReadAll") {
      QCOMPARE(w.Status(1), Q("not in the DAT (CRC32 " + HexPadded(Crc32(ReadFile(files[0])), 8) +
                              "); SHA-1 " + first.sha1));
    } else {
      QCOMPARE(w.Status(1), Q("CRC32 " + first.crc32 + ", SHA-1 " + first.sha1));
    }
    // The lines can be copied, by the window's menu or its keys.
    QApplication::clipboard()->clear();
    QAction* copy = w.Get<QAction>("CopySumsMenu");
    QVERIFY(copy->isEnabled());
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), lines.join('\n'));
  }

  void theDatFileIsChosenCheckedAndLetGo() {
    Window w(0x800000, {{0x0, Puzzle()}});
    QVERIFY(w.Start());
    const std::string fromEnv = WriteDat(w.dir / "env.dat", "From The Environment");
    const std::string chosen = WriteDat(w.dir / "chosen.dat", "Chosen In The Window");
    const std::string broken = w.dir / "broken.dat";
    std::ofstream(broken)
        << "<?xml version=\"1.0\"?>\n<datafile>\n <game name=\"x\">\n  <rom name=\"x\" crc=\"1\"\n";
    qputenv(kDatEnvironment, QByteArray::fromStdString(fromEnv));
    const std::string out = w.dir / "puzzle.gb";
    const auto read = [&] {
      SelectRow(w.Get<QTreeView>("lvCardRom"), 0);
      w.dialogs->files = {Files({out})};
      w.Get("btnRead")->click();
      return w.Status(1);
    };
    QVERIFY2(read().startsWith("matches: From The Environment; CRC32 "), qPrintable(w.Status(1)));
    QVERIFY(!w.Get<QAction>("NoDatFileMenu")->isEnabled());

    // A broken list is refused with its line; the one in use stays.
    w.dialogs->files = {Files({broken})};
    w.Get<QAction>("DatFileMenu")->trigger();
    QCOMPARE(w.dialogs->shown.back().kind, QString("box"));
    QCOMPARE(w.dialogs->shown.back().caption, QString("Error"));
    QVERIFY2(
        w.dialogs->shown.back().text.contains(Q(broken)) && w.dialogs->shown.back().text.contains("line "),
        qPrintable(w.dialogs->shown.back().text));
    QVERIFY(!QSettings("Cartivo", "Cartivo").contains(kDatFileSetting));

    w.dialogs->files = {Files({chosen})};
    w.Get<QAction>("DatFileMenu")->trigger();
    QCOMPARE(QSettings("Cartivo", "Cartivo").value(kDatFileSetting).toString(), Q(chosen));
    QCOMPARE(w.Status(1), Q("DAT file: " + chosen + " (2 entries)"));
    QVERIFY(read().startsWith("matches: Chosen In The Window; CRC32 "));

    // No DAT file: none, also over the environment's.
    w.Get<QAction>("NoDatFileMenu")->trigger();
    QCOMPARE(QSettings("Cartivo", "Cartivo").value(kDatFileSetting).toString(), QString(""));
    QVERIFY2(read().startsWith("CRC32 "), qPrintable(w.Status(1)));
    QVERIFY(!w.Get<QAction>("NoDatFileMenu")->isEnabled());
  }

  void readSramProposesADatedNameInTheLastFolder() {
    Window w(0x800000, {{0x0, MakeRom("POKEMON", 0x8000, 4)}});
    QVERIFY(w.Start());
    w.Get("btnReadSRAM")->click();  // cancelled
    const QRegularExpression dated("^POKEMON-\\d{8}-\\d{6}(-\\d+)?\\.sav$");
    // The pattern is anchored at both ends, so this first proposal must be a plain file name with
    // no folder before it.
    QVERIFY2(dated.match(w.dialogs->shown.back().request.fileName).hasMatch(),
             qPrintable(w.dialogs->shown.back().request.fileName));

    const std::string saves = w.dir / "saves";
    fs::create_directory(saves);
    w.dialogs->files = {Files({saves + "/mine.sav"}, 0)};
    // A read that completes is what sets the folder for the proposals below; the cancelled one
    // above had none to leave.
    w.Get("btnReadSRAM")->click();
    w.WaitIdle();
    QCOMPARE(ReadFile(saves + "/mine.sav").size(), size_t{0x20000});
    // Next time: a dated name in that folder, one that names no file there yet.
    for (int i = 0; i < 3; ++i) {
      w.Get("btnReadSRAM")->click();  // cancelled
      const QString proposed = w.dialogs->shown.back().request.fileName;
      QCOMPARE(QFileInfo(proposed).absolutePath(), Q(saves));
      QVERIFY2(dated.match(QFileInfo(proposed).fileName()).hasMatch(), qPrintable(proposed));
      // Three clicks can fall within one second, when the stamp alone would repeat; the pattern's
      // optional number, as in -2, leaves room for a name that is still free.
      QVERIFY2(!fs::exists(proposed.toStdString()), qPrintable(proposed));
      WriteFile(proposed.toStdString(), {1});  // taken: the next proposal must differ
    }
  }

  void theLogFolderOpensFromTheWindowsMenuAndItsKey() {
    Window w;
    std::string error;
    const std::string log = StartRunLog(w.form->Host(), w.dir / "work", "cartivo", &error);
    QVERIFY2(!log.empty(), error.c_str());
    QVERIFY(w.Start());
    QAction* open = w.Get<QAction>("LogFolderMenu");
    // In the window's context menu (the menu key reaches it from any control but the burn list).
    QCOMPARE(w.form->contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(w.form->actions().contains(open));
    open->trigger();
    QCOMPARE(w.dialogs->openedFolders, std::vector<QString>{Q(w.dir / "work/logs")});
    QCOMPARE(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    // A window's shortcuts answer only while it is active, so the key press has to wait for that.
    // It is sent to a button, to show that the shortcut works from a control inside the window
    // too.
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QTest::keyClick(w.Get("btnReadSRAM"), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(w.dialogs->openedFolders.size(), size_t{2});
    QVERIFY(w.dialogs->Boxes().empty());
  }
};

// Another suite uses the same variable name in this namespace; static keeps each one local to its
// file, so they do not clash when linked.
static RegisterSuite<ReadResults> registered("ReadResults");

}  // namespace cartivo::testing

#include "read_results_test.moc"
