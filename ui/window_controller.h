// What the window does, without a widget: it owns the session, the runner that
// works on the adapter and the job's whole life. A part of the window calls an
// action (Write, ReadGames, ListPage, ...) after asking its questions, and
// listens: the state, the texts of the status panels, the bar, the card's view,
// an operation's look and, once a job has ended, its Outcome. A close asked
// during a job is carried out here: the job is stopped (a format or an erase
// runs to its end) and `closeDue` comes once it has ended.
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "link/session.h"
#include "ops/factory_test.h"
#include "ops/write_engine.h"
#include "ui/card_view.h"
#include "ui/operation_runner.h"
#include "ui/window_host.h"

namespace cartivo {

class BurnList;

// What the window can do now, from which its controls are enabled: no adapter,
// an adapter whose chip is not known, ready, a listing (or a short exchange with
// the adapter) running, an operation running.
enum class WindowState { NoDevice, UnknownChip, Ready, Listing, Running };

class WindowController : public QObject {
  Q_OBJECT

 public:
  using Kind = OperationRunner::Kind;

  // `adapterAddress`: an address of a form in adapters/adapter_table.h.
  explicit WindowController(const std::string& adapterAddress, QObject* parent = nullptr);
  // The job may be waiting for an answer: it gets the safe one, stops at its next
  // block, and nothing it still posts is delivered.
  ~WindowController() override { Shutdown(); }
  // The window is going: the same, ahead of its own parts.
  void Shutdown();

  // The session, for the questions a part asks before a job; while a job runs it is the job's.
  const Session& GetSession() const { return session_; }
  Session& GetSession() { return session_; }
  WindowHost& Host() { return host_; }
  // What the window last learnt of the session, from the events of the job that changed it.
  const CardView& View() const { return view_; }

  WindowState State() const;
  // The adapter is in use: a job runs on it, or a part holds it (HoldLink).
  bool Busy() const { return runner_.Running() || linkHeld_; }
  // No job runs and nothing waits for one.
  bool Idle() const { return !runner_.Running() && whenIdle_.empty(); }
  bool Running() const { return runner_.Running(); }
  // The running or last job was asked to stop while its operation ran.
  bool StopAsked() const { return runner_.StopAsked(); }
  // The window asks the job's questions with this (on the window's thread; true for yes).
  void SetAsker(std::function<bool(const Question&)> ask) { ask_ = std::move(ask); }

  // ---- Actions: each starts a job unless the adapter is in use (false then) ----
  bool Connect();
  // The set of devices changed: looked at now, or once the running job has ended.
  void DeviceSetChanged();
  bool ListPage(int index);
  // The page chosen in the box: listed once the adapter is free; the newest choice wins.
  void ChoosePage(int index);
  void IdentifyWhenIdle();
  // SetPage with the page listed, once the adapter is free.
  void SendPageWhenIdle();
  void SetReadSizeWhenIdle(int index);
  // The page the window shows, taken by the session while no job runs.
  void TakePage(int index);

  bool Write(const BurnList& list, bool color, bool verify, bool full);
  bool ReadGames(std::vector<size_t> rows, std::string target, std::vector<bool> wanted);
  // A format (or an erase) has no Stop: a close during it lets it finish.
  bool Format(bool erase, bool wholeChip);
  bool ReadSave(std::string path);
  bool ReplaceSave(std::string path, bool verify, std::string backup);
  bool AdvancedRead(int sizeIndex, std::string path);
  bool AdvancedWrite(std::string path, bool verify, bool full);
  bool BlankCheck();
  bool Test(TestPass pass);
  bool BlankTest();
  // Stop: the running operation ends at its next block, then runs its end steps.
  void Stop() { runner_.Cancel(); }
  // How the last write of the burn list ended, once its job has ended.
  const WriteReport& LastWrite() const { return lastWrite_; }

  // A part that talks to the adapter on the window's thread (the port test window)
  // holds the link meanwhile: null when the adapter is in use.
  Session* HoldLink();
  void ReleaseLink();

  // The window is asked to close. True when it may close now; false when a job
  // must end first: the job is stopped (unless it runs to its end) and
  // `closeDue` follows once it has ended. Already closing: false, nothing new.
  bool CloseAfterJob();
  bool Closing() const { return closeAfterJob_; }
  // A part holds the link (the port test window is open).
  bool LinkHeld() const { return linkHeld_; }

 signals:
  void statusChanged(int panel, const QString& text);
  void progressChanged(int position);
  // Card work that keeps the list from being trusted begins ("Now loading...") or ends ("").
  void cardWorkChanged(const QString& text);
  void jobStarted(cartivo::OperationRunner::Kind kind);
  void operationBegan(cartivo::OperationKind operation, bool stoppable);
  void operationEnded(cartivo::OperationKind operation);
  void connectionChanged(bool connected, const cartivo::AdapterOpenState& opened);
  void deviceStateChanged(const cartivo::CardView& view);
  void cardListChanged(const cartivo::CardView& view);
  // A test pass's or the blank test's verdict, as it comes.
  void verdictShown(const cartivo::Verdict& verdict);
  // A job has ended, with how its operation ended (an empty Outcome for a listing).
  void jobFinished(cartivo::OperationRunner::Kind kind, const cartivo::Outcome& outcome);
  // The job a close waited for has ended: the window closes now.
  void closeDue();

 private:
  friend class WindowHost;

  // Runs `step` now when the adapter is free, else once the running job has ended.
  void WhenIdle(std::function<void()> step);
  bool Run(Kind kind, std::function<void()> job);
  bool RunOperation(std::function<Outcome()> job);
  void JobFinished(Kind kind);
  // On the job's thread, at the end of an operation: an adapter that is gone
  // ("no such device") is let go, so the window shows no device.
  void ForgetGoneAdapter();
  // From the host, on this thread.
  void TakeView(const CardView& view, bool listOnly);
  bool AskNow(const Question& question) { return ask_ ? ask_(question) : false; }

  WindowHost host_;
  Session session_;
  CardView view_;
  std::function<bool(const Question&)> ask_;
  WriteReport lastWrite_;  // written by its job
  Outcome jobOutcome_;     // the running operation's: written by its job, read once it has ended
  bool linkHeld_ = false;
  bool cancelOnClose_ = true;   // a format or an erase runs to its end
  bool closeAfterJob_ = false;  // the window was closed during a job
  bool devicePending_ = false;  // the device set changed while the adapter was in use
  bool pagePending_ = false;    // a page was chosen during a job
  int pageChoice_ = 0;
  std::deque<std::function<void()>> whenIdle_;
  // Last: the running job uses the members above and is stopped before they go.
  OperationRunner runner_;
};

}  // namespace cartivo
