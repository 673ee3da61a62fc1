// While an operation or a listing runs, nothing else starts: every action
// button, the page box, a dropped file and a device change, tried while a
// listing, a write and a read are held at one of their frames, leave the card,
// the files, the dialogs and the frames exactly as the operation alone leaves
// them; what has to wait (a page chosen, a device change) comes after its last
// frame. And the Stop button: the end steps after the write's last frame, and a
// Stop pressed before its operation ended is no new click once it has.
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <map>

#include "suites.h"
#include "ui/device_watch_timer.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace fs = std::filesystem;

namespace {

// What a run leaves: the frames of every adapter it opened, the card, the file
// read, the dialogs shown, the burn list.
struct Outcome {
  std::vector<std::string> frames;
  std::vector<uint8_t> card;
  std::vector<uint8_t> readFile;
  QStringList dialogs;
  int burnItems = 0;
};

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::vector<std::string>& all, const std::vector<std::string>& head) {
  return all.size() >= head.size() && std::equal(head.begin(), head.end(), all.begin());
}

const char* const kButtons[] = {"btnWrite",   "btnRead",     "btnEraseChip", "btnReadSRAM",  "btnWriteSRAM",
                                "btnReadAll", "btnWriteAll", "btnAllFormat", "btnBlankCheck"};

// One run: `context` ("listing", "write", "read") started and held at one of
// its frames, where `intruder` (a button's name, "page box", "drop", "device
// change", or "" for none) is tried.
Outcome Run(const QString& context, const QString& intruder) {
  TempDir traces;
  const std::string trace = traces / "frames.txt";
  qputenv("CARTIVO_SIM_TRACE", QByteArray::fromStdString(trace));
  Outcome out;
  {
    // Page 1: a 1 MiB game; page 2: two games to list.
    Window w(0x800000,
             {{0, MakeRom("BIG", 0x100000, 5)},
              {0x400000, MakeRom("SECOND", 0x8000, 6)},
              {0x408000, MakeRom("THIRD", 0x8000, 7)}},
             {"/alltest"});
    if (!w.Start()) return out;
    // Everything an intruder would need to do real work, were it let through.
    const std::string rom = w.Rom("new.gb", "NEW", 0x40000, 8);
    const std::string sav = w.dir / "in.sav";
    WriteFile(sav, std::vector<uint8_t>(0x20000, 0x5A));
    w.form->AddFiles({QString::fromStdString(rom)});
    w.WaitIdle();
    SelectRow(w.Get<QTreeView>("lvCardRom"), 0);
    w.Get<QLineEdit>("Edit1")->setText(QString::fromStdString(w.dir / "all.bin"));
    w.Get<QLineEdit>("edWriteAll")->setText(QString::fromStdString(rom));
    const std::string target = w.dir / "read.gb";
    // The context's own answers first, then what an intruder would be given.
    if (context == "read") w.dialogs->files.push_back(Files({target}));
    if (context == "write") w.dialogs->answers.push_back(kIdYes);
    w.dialogs->files.push_back(Files({sav}));
    w.dialogs->files.push_back(Files({sav}));
    w.dialogs->folders.push_back(QString::fromStdString(w.dir.path()));
    for (int i = 0; i < 4; ++i) w.dialogs->answers.push_back(kIdYes);

    const Command held = context == "write" ? Command::WriteFlash : Command::ReadFlash;
    const size_t at = context == "write" ? 1000 : 10;
    const size_t before = w.CountOf(held);
    w.During([&] {
      if (w.CountOf(held) < before + at) return false;
      if (intruder == "page box") {
        w.Get<QComboBox>("cbPart")->setCurrentIndex(context == "listing" ? 0 : 1);
        w.form->cbPartChange();
        w.WaitIdle();
      } else if (intruder == "drop") {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(w.Rom("dropped.gb", "DROP", 0x8000, 9)))});
        QDropEvent drop(QPointF(250, 150), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.form.get(), &drop);
      } else if (intruder == "device change") {
        fs::rename(w.imagePath, w.dir / "away.bin");
        w.form->WatchTimer().Poll();
        w.WaitIdle();
        fs::rename(w.dir / "away.bin", w.imagePath);
        w.form->WatchTimer().Poll();
        w.WaitIdle();
      } else if (!intruder.isEmpty()) {
        w.Get(intruder.toLatin1().constData())->click();
        w.WaitIdle();
      }
      return true;
    });
    if (context == "listing") {
      w.Get<QComboBox>("cbPart")->setCurrentIndex(1);
      w.form->cbPartChange();
      w.WaitIdle();
    } else {
      w.Get(context == "write" ? "btnWrite" : "btnRead")->click();
      w.WaitIdle();
    }
    w.WaitIdle();
    out.card = ReadFile(w.imagePath);
    if (fs::exists(target)) out.readFile = ReadFile(target);
    for (const ShownDialog& d : w.dialogs->shown) out.dialogs << d.kind + ": " + d.text;
    out.burnItems = RowCount(w.Get<QTreeView>("lvROMs"));
  }
  qunsetenv("CARTIVO_SIM_TRACE");
  out.frames = Lines(trace);
  return out;
}

}  // namespace

class NoNesting : public QObject {
  Q_OBJECT

 private slots:
  void nothingStartsInsideARunningJob_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("intruder");
    for (const char* context : {"listing", "write", "read"}) {
      QStringList intruders{"page box", "drop", "device change"};
      for (const char* button : kButtons) {
        // The running operation's own button is its Stop, tried below.
        if ((QString(context) == "write" && QString(button) == "btnWrite") ||
            (QString(context) == "read" && QString(button) == "btnRead")) {
          continue;
        }
        intruders << button;
      }
      for (const QString& intruder : intruders) {
        QTest::newRow(QString("%1 during a %2").arg(intruder, context).toLatin1())
            << QString(context) << intruder;
      }
    }
  }

  void nothingStartsInsideARunningJob() {
    QFETCH(QString, context);
    QFETCH(QString, intruder);
    static std::map<QString, Outcome> aloneOf;  // what each operation leaves alone
    if (!aloneOf.count(context)) aloneOf[context] = Run(context, "");
    const Outcome& alone = aloneOf[context];
    const Outcome tried = Run(context, intruder);
    QVERIFY(!alone.frames.empty());
    // The job's frames, whole and in order, with nothing in between; what waited comes after.
    QVERIFY2(StartsWith(tried.frames, alone.frames),
             qPrintable(QString("%1 frames alone, %2 with the intruder")
                            .arg(alone.frames.size())
                            .arg(tried.frames.size())));
    const bool waits = intruder == "page box" || intruder == "device change";
    if (!waits) QCOMPARE(tried.frames.size(), alone.frames.size());
    QVERIFY(tried.card == alone.card);
    QVERIFY(tried.readFile == alone.readFile);
    QCOMPARE(tried.dialogs, alone.dialogs);
    QCOMPARE(tried.burnItems, alone.burnItems);
  }

  void stopDuringAWriteEndStepsFollowItsLastFrame() {
    Window w(0x800000, {{0, MakeRom("OLD", 0x8000, 2)}});
    QVERIFY(w.Start());
    w.form->AddFiles({QString::fromStdString(w.Rom("big.gb", "BIG", 0x80000, 3))});
    w.WaitIdle();
    w.Sim()->ClearFrames();
    w.dialogs->answers = {kIdYes};
    size_t framesAtStop = 0;
    w.During([&] {
      if (w.CountOf(Command::WriteFlash) < 2000) return false;
      framesAtStop = w.Sim()->Frames().size();
      w.Get("btnWrite")->click();  // Stop
      w.WaitIdle();
      return true;
    });
    w.Get("btnWrite")->click();
    w.WaitIdle();
    QVERIFY(framesAtStop > 0);
    const auto& frames = w.Sim()->Frames();
    size_t lastWrite = 0;
    size_t firstEndStep = frames.size();
    for (size_t i = framesAtStop; i < frames.size(); ++i) {
      if (frames[i].command == Command::WriteFlash) lastWrite = i;
      if (frames[i].command != Command::WriteFlash && firstEndStep == frames.size()) firstEndStep = i;
    }
    // The frames already queued drain, the write sends no new one, then the end steps run once.
    QVERIFY(firstEndStep < frames.size());
    QVERIFY(lastWrite < firstEndStep);
    QVERIFY(firstEndStep - framesAtStop <= 64);
    std::vector<Command> endSteps;
    for (size_t i = firstEndStep; i < frames.size(); ++i) endSteps.push_back(frames[i].command);
    QCOMPARE(std::count(endSteps.begin(), endSteps.end(), Command::ReadChipId), 1);
    QCOMPARE(std::count(endSteps.begin(), endSteps.end(), Command::SetPage), 1);
    QCOMPARE(endSteps.back(), Command::SetPage);
    QCOMPARE(w.Get("btnWrite")->text(), QString("&Write"));
    QVERIFY(w.Status(1).isEmpty() || !w.Status(1).startsWith("Now "));
  }

  void aStopPressedBeforeItsOperationEndedStartsNothingWhenReleased() {
    Window w(0x800000, {{0, MakeRom("GAME", 0x8000, 5)}});
    QVERIFY(w.Start());
    SelectRow(w.Get<QTreeView>("lvCardRom"), 0);
    w.dialogs->files = {Files({w.dir / "a.gb"}), Files({w.dir / "b.gb"})};
    QPushButton* read = w.Get("btnRead");
    QString pressedOn;
    w.During([&] {
      if (w.CountOf(Command::ReadFlash) < 2) return false;  // the read's last block
      pressedOn = read->text();
      QTest::mousePress(read, Qt::LeftButton);
      return true;
    });
    read->click();
    w.WaitIdle();
    QCOMPARE(pressedOn, QString("&Stop"));
    QCOMPARE(read->text(), QString("&Read"));  // the read ended on its own meanwhile
    QVERIFY(fs::exists(w.dir / "a.gb"));
    const size_t frames = w.Sim()->Frames().size();
    QTest::mouseRelease(read, Qt::LeftButton);
    w.WaitIdle();
    // No second save dialog, no frame: the click was the Stop it was pressed as.
    QCOMPARE(w.dialogs->shown.size(), size_t{1});
    QCOMPARE(w.Sim()->Frames().size(), frames);
    QVERIFY(!fs::exists(w.dir / "b.gb"));
    // The next click is a Read again.
    read->click();
    w.WaitIdle();
    QCOMPARE(w.dialogs->shown.size(), size_t{2});
    QVERIFY(fs::exists(w.dir / "b.gb"));
  }
};

static RegisterSuite<NoNesting> registered("NoNesting");

}  // namespace cartivo::testing

#include "no_nesting_test.moc"
