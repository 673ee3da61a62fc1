// The job thread of the window: one job at a time, each on the same thread the
// runner keeps, its end told after it; a stop that belongs to its job; a shutdown
// that stops a running job and leaves the runner able to start again.
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "suites.h"
#include "ui/operation_runner.h"

namespace cartivo::testing {

namespace {

bool WaitDone(const OperationRunner& runner) {
  for (int i = 0; i < 10000 && runner.Running(); ++i) QTest::qWait(1);
  return !runner.Running();
}

}  // namespace

class OperationRunnerTest : public QObject {
  Q_OBJECT

 private slots:
  void jobsRunOneAtATimeOnTheThreadTheRunnerKeeps() {
    OperationRunner runner;
    QSignalSpy finished(&runner, &OperationRunner::finished);
    std::vector<std::thread::id> ranOn;
    std::atomic<bool> release{false};
    QVERIFY(runner.Start(OperationRunner::Kind::Listing, [&] {
      ranOn.push_back(std::this_thread::get_id());
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    QVERIFY(runner.Running());
    QCOMPARE(runner.RunningKind(), OperationRunner::Kind::Listing);
    QVERIFY(!runner.Start(OperationRunner::Kind::Quick, [] {}));  // refused: one job at a time
    release = true;
    QVERIFY(WaitDone(runner));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].value<OperationRunner::Kind>(), OperationRunner::Kind::Listing);
    for (int i = 0; i < 3; ++i) {
      QVERIFY(
          runner.Start(OperationRunner::Kind::Quick, [&] { ranOn.push_back(std::this_thread::get_id()); }));
      QVERIFY(WaitDone(runner));
    }
    QCOMPARE(finished.size(), 4);
    QCOMPARE(ranOn.size(), size_t{4});
    for (const std::thread::id& id : ranOn) {
      QVERIFY(id == ranOn.front());
      QVERIFY(id != std::this_thread::get_id());
    }
  }

  // A Stop reaches the job that runs; the next job starts with a stop of its own.
  void aStopBelongsToTheJobItWasAskedOf() {
    OperationRunner runner;
    std::atomic<bool> stopSeen{false};
    QVERIFY(runner.Start(OperationRunner::Kind::Operation, [&] {
      while (!runner.Token().Cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      stopSeen = true;
    }));
    runner.Cancel();
    QVERIFY(WaitDone(runner));
    QVERIFY(stopSeen);
    QVERIFY(runner.StopAsked());
    bool stoppedAtStart = true;
    QVERIFY(
        runner.Start(OperationRunner::Kind::Operation, [&] { stoppedAtStart = runner.Token().Cancelled(); }));
    QVERIFY(WaitDone(runner));
    QVERIFY(!stoppedAtStart);
    QVERIFY(!runner.StopAsked());
  }

  // Shutting down stops the running job and waits for it, and its end is not told;
  // a new job may start afterwards, and only its own end is.
  void aShutdownStopsTheRunningJobAndWaitsForIt() {
    OperationRunner runner;
    QSignalSpy finished(&runner, &OperationRunner::finished);
    std::atomic<bool> ended{false};
    QVERIFY(runner.Start(OperationRunner::Kind::Operation, [&] {
      while (!runner.Token().Cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ended = true;
    }));
    runner.Shutdown();
    QVERIFY(ended);
    QVERIFY(!runner.Running());
    bool ranAgain = false;
    std::atomic<bool> release{false};
    QVERIFY(runner.Start(OperationRunner::Kind::Quick, [&] {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ranAgain = true;
    }));
    // The stopped job's end, still queued, does not end the new one.
    QTest::qWait(20);
    QVERIFY(runner.Running());
    QVERIFY(finished.isEmpty());
    release = true;
    QVERIFY(WaitDone(runner));
    QVERIFY(ranAgain);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].value<OperationRunner::Kind>(), OperationRunner::Kind::Quick);
  }
};

static RegisterSuite<OperationRunnerTest> registered("OperationRunner");

}  // namespace cartivo::testing

#include "operation_runner_test.moc"
