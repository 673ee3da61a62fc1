// The window's controller without a window: a simulated card, the controller's
// actions, and what it tells the parts that listen (state, card view, status,
// an operation's look, outcomes) and sends to the adapter.
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "adapters/adapter_table.h"
#include "burn/burn_list.h"
#include "common/rom_builder.h"
#include "sim/sim_adapter.h"
#include "suites.h"
#include "support/panel_host.h"
#include "ui/window_controller.h"
#include "ui/window_host.h"

namespace cartivo::testing {

namespace {

// A controller over a simulated card of `chipSize` bytes holding `contents`.
struct Controlled {
  explicit Controlled(uint32_t chipSize = 0x800000, const std::vector<Placed>& contents = {})
      : image(dir / "card.bin") {
    MakeChipImage(image, chipSize, contents);
    controller = std::make_unique<WindowController>(SimAdapterAddress(image));
    controller->SetAsker([this](const Question& question) {
      asked.push_back(question.text);
      return answer;
    });
  }
  bool WaitIdle() const {
    for (int i = 0; i < 60000 && !controller->Idle(); ++i) QTest::qWait(1);
    return controller->Idle();
  }
  SimAdapter* Sim() const { return dynamic_cast<SimAdapter*>(controller->GetSession().GetLink()); }
  size_t CountOf(Command command) const {
    size_t n = 0;
    for (const RecordedFrame& f : Sim()->Frames()) n += f.command == command ? 1 : 0;
    return n;
  }
  std::string Rom(const std::string& name, const std::string& title, uint32_t size, uint8_t seed) {
    const std::string path = dir / name;
    WriteFile(path, MakeRom(title, size, seed));
    return path;
  }
  // Connected to the card, with one game of 256 KiB in the burn list.
  bool ReadyToWrite() {
    return controller->Connect() && WaitIdle() &&
           list.AddFile(Rom("one.gb", "ONE", 0x40000, 3)) == AddResult::Added;
  }

  TempDir dir;
  std::string image;
  std::unique_ptr<WindowController> controller;
  std::vector<std::string> asked;
  bool answer = false;
  BurnList list;
};

}  // namespace

class WindowControllerTest : public QObject {
  Q_OBJECT

 private slots:
  void connectingListsTheCardAndMakesItReady() {
    Controlled c(0x800000, {{0, MakeRom("PUZZLE", 0x8000, 1)}, {0x8000, MakeRom("RACER", 0x8000, 2)}});
    QSignalSpy views(c.controller.get(), &WindowController::cardListChanged);
    QSignalSpy statuses(c.controller.get(), &WindowController::statusChanged);
    QCOMPARE(c.controller->State(), WindowState::NoDevice);
    QVERIFY(c.controller->Connect());
    QCOMPARE(c.controller->State(), WindowState::Listing);
    QVERIFY(!c.controller->Connect());  // one job at a time
    QVERIFY(c.WaitIdle());
    QCOMPARE(c.controller->State(), WindowState::Ready);
    const CardView& view = c.controller->View();
    QVERIFY(view.connected && view.chipKnown);
    QCOMPARE(view.rows.size(), size_t{2});
    QCOMPARE(view.rows[1].title, std::string("RACER"));
    QVERIFY(!views.isEmpty());
    bool told = false;
    for (const QList<QVariant>& s : statuses) {
      told = told || (s[0].toInt() == kPanelDevice && s[1].toString() == "Device Connected");
    }
    QVERIFY(told);
  }

  // A write told from start to end: its look, its bar, its outcome, the frames, the new listing.
  void aWriteIsToldFromItsLookToItsOutcome() {
    Controlled c;
    QVERIFY(c.ReadyToWrite());
    QSignalSpy began(c.controller.get(), &WindowController::operationBegan);
    QSignalSpy ended(c.controller.get(), &WindowController::operationEnded);
    QSignalSpy statuses(c.controller.get(), &WindowController::statusChanged);
    QSignalSpy progress(c.controller.get(), &WindowController::progressChanged);
    QSignalSpy finished(c.controller.get(), &WindowController::jobFinished);
    // The write waits a moment three quarters through: the bar is seen there.
    auto writes = std::make_shared<std::atomic<int>>(0);
    c.Sim()->onFrame = [writes](const DecodedFrame& frame) {
      if (frame.command == Command::WriteFlash && ++*writes == 0x40000 / kBlockData * 3 / 4) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    };
    // What the operation told last (its completion, the bar back at 0) reaches the window before its end.
    QString toldAtEnd;
    int barAtEnd = -1;
    connect(c.controller.get(), &WindowController::operationEnded, this, [&] {
      for (const QList<QVariant>& s : statuses) {
        if (s[0].toInt() == kPanelOperation) toldAtEnd = s[1].toString();
      }
      barAtEnd = progress.isEmpty() ? -1 : progress.last()[0].toInt();
    });
    QVERIFY(c.controller->Write(c.list, false, true, false));
    QCOMPARE(c.controller->State(), WindowState::Running);
    QVERIFY(!c.controller->ListPage(0));  // refused while the write runs
    QVERIFY(c.WaitIdle());
    QCOMPARE(began.size(), 1);
    QCOMPARE(began[0][0].value<OperationKind>(), OperationKind::WriteList);
    QVERIFY(began[0][1].toBool());  // it has a Stop
    QCOMPARE(ended.size(), 1);
    // The bar moves (a position still on its way is overtaken by the newest one).
    int most = -1;
    for (const QList<QVariant>& p : progress) {
      QVERIFY(p[0].toInt() >= 0 && p[0].toInt() <= kProgressMax);
      most = std::max(most, p[0].toInt());
    }
    QVERIFY2(most > kProgressMax / 2, qPrintable(QString::number(most)));
    QVERIFY2(toldAtEnd.contains(" complete.  Time used: "), qPrintable(toldAtEnd));
    QCOMPARE(barAtEnd, 0);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].value<OperationRunner::Kind>(), OperationRunner::Kind::Operation);
    const auto outcome = finished[0][1].value<Outcome>();
    QVERIFY(outcome.Done());
    QVERIFY(c.CountOf(Command::WriteFlash) >= 0x40000 / kBlockData);
    QCOMPARE(c.controller->View().rows.size(), size_t{1});
    QCOMPARE(c.controller->View().rows[0].title, std::string("ONE"));
    QVERIFY(c.controller->LastWrite().complete);
    QCOMPARE(c.controller->State(), WindowState::Ready);
  }

  // What an event of the job carries never covers a newer text the window already shows.
  void anOlderStatusNeverCoversANewerOne() {
    Controlled c;
    WindowHost& host = c.controller->Host();
    QSignalSpy statuses(c.controller.get(), &WindowController::statusChanged);
    QSignalSpy progress(c.controller.get(), &WindowController::progressChanged);
    std::thread job([&] {
      host.SetStatus(kPanelOperation, "older");
      host.SetProgress(10);
      host.Post([] {});  // on its way with "older" and 10
      host.SetStatus(kPanelOperation, "newer");
      host.SetProgress(20);
    });
    job.join();
    host.DeliverNow();  // the window shows what changed last, before that event has arrived
    QTest::qWait(50);
    QString shown;
    for (const QList<QVariant>& s : statuses) {
      if (s[0].toInt() == kPanelOperation) shown = s[1].toString();
    }
    QCOMPARE(shown, QString("newer"));
    QCOMPARE(progress.last()[0].toInt(), 20);
  }

  // Stop belongs to the operation it stops: the write ends stopped, the next one runs whole.
  void aStoppedWriteLeavesTheNextFree() {
    Controlled c;
    QVERIFY(c.ReadyToWrite());
    auto writes = std::make_shared<std::atomic<int>>(0);
    WindowController* controller = c.controller.get();
    c.Sim()->onFrame = [writes, controller](const DecodedFrame& frame) {
      if (frame.command == Command::WriteFlash && ++*writes == 100) controller->Stop();
    };
    QSignalSpy finished(c.controller.get(), &WindowController::jobFinished);
    QVERIFY(c.controller->Write(c.list, false, true, true));
    QVERIFY(c.WaitIdle());
    QVERIFY(c.controller->StopAsked());
    QCOMPARE(finished.last()[1].value<Outcome>().ending, Ending::Stopped);
    c.Sim()->onFrame = nullptr;
    QVERIFY(c.controller->Write(c.list, false, true, false));
    QVERIFY(c.WaitIdle());
    QVERIFY(finished.last()[1].value<Outcome>().Done());
    QCOMPARE(c.controller->View().rows.size(), size_t{1});
  }

  // A close during a write stops it; during a format it waits for the format's end.
  // Either way the window is told to close once the job has ended, not before.
  void aCloseDuringAJobIsCarriedOutWhenItEnds() {
    for (const bool format : {false, true}) {
      Controlled c;
      QVERIFY(c.ReadyToWrite());
      QSignalSpy closes(c.controller.get(), &WindowController::closeDue);
      QSignalSpy finished(c.controller.get(), &WindowController::jobFinished);
      QVERIFY(format ? c.controller->Format(false, false) : c.controller->Write(c.list, false, true, true));
      QVERIFY(!c.controller->CloseAfterJob());
      QVERIFY(c.controller->Closing());
      QVERIFY(!c.controller->CloseAfterJob());  // asked again: nothing new
      QCOMPARE(closes.size(), 0);
      QVERIFY(c.WaitIdle());
      QCOMPARE(finished.size(), 1);
      QCOMPARE(closes.size(), 1);
      const auto outcome = finished[0][1].value<Outcome>();
      if (format) {
        QVERIFY2(outcome.Done(), "a format runs to its end");
        QCOMPARE(c.CountOf(Command::WriteFlash), size_t{kSlotsPerPage});
      } else {
        QCOMPARE(outcome.ending, Ending::Stopped);
      }
    }
    Controlled idle;
    QVERIFY(idle.controller->CloseAfterJob());  // nothing runs: closes at once
  }

  // Work asked for while a job runs waits for it: a device change, the newest page chosen.
  void whatComesDuringAJobWaitsForItsEnd() {
    Controlled c(0x1000000,
                 {{0x400000, MakeRom("SECOND", 0x8000, 4)}, {0x800000, MakeRom("THIRD", 0x8000, 5)}});
    QVERIFY(c.controller->Connect() && c.WaitIdle());
    QVERIFY(c.controller->Format(false, false));
    c.controller->DeviceSetChanged();
    c.controller->ChoosePage(1);
    c.controller->ChoosePage(2);
    QVERIFY(!c.controller->Idle());
    QVERIFY(c.WaitIdle());
    QCOMPARE(c.controller->View().selectedPage, 2);
    QCOMPARE(c.controller->View().rows.size(), size_t{1});
    QCOMPARE(c.controller->View().rows[0].title, std::string("THIRD"));
    // The link is held by a part: nothing starts, and letting it go runs what waited.
    Session* held = c.controller->HoldLink();
    QVERIFY(held != nullptr);
    QCOMPARE(c.controller->State(), WindowState::Running);
    QVERIFY(c.controller->HoldLink() == nullptr);
    QVERIFY(!c.controller->BlankCheck());
    c.controller->ChoosePage(0);
    c.controller->ReleaseLink();
    QVERIFY(c.WaitIdle());
    QCOMPARE(c.controller->View().selectedPage, 0);
  }
};

static RegisterSuite<WindowControllerTest> registered("WindowController");

}  // namespace cartivo::testing

#include "window_controller_test.moc"
