#include "ui/window_controller.h"

#include <utility>

#include "adapters/adapter_table.h"
#include "burn/burn_list.h"
#include "card/identify.h"
#include "card/listing.h"
#include "ops/flows.h"

namespace cartivo {

WindowController::WindowController(const std::string& adapterAddress, QObject* parent)
    : QObject(parent), host_(*this), session_(host_) {
  session_.adapterAddress = adapterAddress;
  // A missing image is an unplugged simulated adapter here, not a new card.
  session_.openAdapter = AdapterOpenerWith({.createMissing = false, .readOnly = false});
  session_.cancel = &runner_.Token();
  connect(&runner_, &OperationRunner::finished, this, &WindowController::JobFinished);
}

void WindowController::Shutdown() {
  host_.Abandon();
  runner_.Shutdown();
}

WindowState WindowController::State() const {
  if (linkHeld_) return WindowState::Running;
  if (runner_.Running()) {
    return runner_.RunningKind() == Kind::Operation ? WindowState::Running : WindowState::Listing;
  }
  if (!view_.connected) return WindowState::NoDevice;
  return view_.chipKnown ? WindowState::Ready : WindowState::UnknownChip;
}

// ---- The job's life ------------------------------------------------------------------

bool WindowController::Run(Kind kind, std::function<void()> job) {
  if (Busy()) return false;
  if (kind == Kind::Operation) {
    host_.StartRecord();
    jobOutcome_ = {};
    job = [this, job = std::move(job)] {
      job();
      ForgetGoneAdapter();
    };
  }
  if (!runner_.Start(kind, std::move(job))) return false;
  emit jobStarted(kind);
  return true;
}

bool WindowController::RunOperation(std::function<Outcome()> job) {
  return Run(Kind::Operation, [this, job = std::move(job)] { jobOutcome_ = job(); });
}

void WindowController::WhenIdle(std::function<void()> step) {
  if (Busy()) {
    whenIdle_.push_back(std::move(step));
  } else {
    step();
  }
}

void WindowController::JobFinished(Kind kind) {
  // The job's last texts and bar position come before its end.
  host_.DeliverNow();
  cancelOnClose_ = true;
  // Told even when the window closes after the job: what the card now holds matters still.
  emit jobFinished(kind, kind == Kind::Operation ? jobOutcome_ : Outcome());
  if (closeAfterJob_) {
    emit closeDue();
    return;
  }
  if (devicePending_ && !Busy()) {
    devicePending_ = false;
    DeviceSetChanged();
  }
  while (!Busy() && !whenIdle_.empty()) {
    auto step = std::move(whenIdle_.front());
    whenIdle_.pop_front();
    step();
  }
}

void WindowController::ForgetGoneAdapter() {
  Session& s = session_;
  const bool gone = s.Connected() && !s.ChipKnown && s.chipQuery == Session::ChipQuery::Asked &&
                    s.chipId == 0 && s.LastError() == kNoLinkError;
  if (!gone) return;
  // Its handle is dead for good; a replug is a device change, which opens it again.
  s.CloseLink();
  host_.ConnectionChanged(false);
  IdentifyChip(s);
  ShowGameInfo(s);
}

void WindowController::TakeView(const CardView& view, bool listOnly) {
  view_ = view;
  if (listOnly) {
    emit cardListChanged(view_);
  } else {
    emit deviceStateChanged(view_);
  }
}

Session* WindowController::HoldLink() {
  if (Busy()) return nullptr;
  linkHeld_ = true;
  return &session_;
}

void WindowController::ReleaseLink() {
  linkHeld_ = false;
  JobFinished(Kind::Quick);
}

bool WindowController::CloseAfterJob() {
  if (!Busy()) return true;
  if (closeAfterJob_) return false;  // already closing: the job is ending
  // The job ends at its next block (a format or an erase at its end) and says what it left.
  if (cancelOnClose_) runner_.Cancel();
  closeAfterJob_ = true;
  return false;
}

// ---- Listings and short exchanges -----------------------------------------------------

bool WindowController::Connect() {
  return Run(Kind::Listing, [this] { Reconnect(session_); });
}

void WindowController::DeviceSetChanged() {
  // Never under a running job; a change seen meanwhile is looked at once it has ended.
  if (Busy()) {
    devicePending_ = true;
    return;
  }
  Connect();
}

bool WindowController::ListPage(int index) {
  return Run(Kind::Listing, [this, index] { SelectPage(session_, index); });
}

void WindowController::ChoosePage(int index) {
  pageChoice_ = index;
  if (pagePending_) return;
  pagePending_ = true;
  WhenIdle([this] {
    pagePending_ = false;
    ListPage(pageChoice_);
  });
}

void WindowController::IdentifyWhenIdle() {
  WhenIdle([this] { Run(Kind::Quick, [this] { IdentifyChip(session_); }); });
}

void WindowController::SendPageWhenIdle() {
  WhenIdle([this] { Run(Kind::Quick, [this] { session_.SetPage(session_.PageBase); }); });
}

void WindowController::SetReadSizeWhenIdle(int index) {
  WhenIdle([this, index] { session_.readSizeIndex = index; });
}

void WindowController::TakePage(int index) {
  session_.PageIndex = index;
  session_.PageBase = PageBaseOf(index);
}

// ---- Operations -------------------------------------------------------------------------

bool WindowController::Write(const BurnList& list, bool color, bool verify, bool full) {
  // The job writes its own copy: the list may change once the window is unlocked.
  return RunOperation([this, list, color, verify, full] {
    lastWrite_ = {};
    return WriteBurnList(session_, list, color, verify, full, &lastWrite_);
  });
}

bool WindowController::ReadGames(std::vector<size_t> rows, std::string target, std::vector<bool> wanted) {
  return RunOperation([this, rows = std::move(rows), target = std::move(target), wanted = std::move(wanted)] {
    return cartivo::ReadGames(session_, rows, target, wanted);
  });
}

bool WindowController::Format(bool erase, bool wholeChip) {
  const bool started = RunOperation([this, erase, wholeChip] {
    Outcome outcome = FormatOrErase(session_, erase, wholeChip);
    // The erase says its time itself; the quick format's is told here.
    if (outcome && !erase) host_.TellFormatComplete();
    return outcome;
  });
  if (started) cancelOnClose_ = false;
  return started;
}

bool WindowController::ReadSave(std::string path) {
  return RunOperation([this, path = std::move(path)] { return ReadSaveRam(session_, path); });
}

bool WindowController::ReplaceSave(std::string path, bool verify, std::string backup) {
  return RunOperation([this, path = std::move(path), verify, backup = std::move(backup)] {
    return ReplaceSaveRam(session_, path, verify, backup);
  });
}

bool WindowController::AdvancedRead(int sizeIndex, std::string path) {
  return RunOperation(
      [this, sizeIndex, path = std::move(path)] { return cartivo::AdvancedRead(session_, sizeIndex, path); });
}

bool WindowController::AdvancedWrite(std::string path, bool verify, bool full) {
  return RunOperation([this, path = std::move(path), verify, full] {
    return cartivo::AdvancedWrite(session_, path, verify, full);
  });
}

bool WindowController::BlankCheck() {
  return RunOperation([this] { return BlankCheckChip(session_); });
}

bool WindowController::Test(TestPass pass) {
  return RunOperation([this, pass = std::move(pass)] {
    RunTestPass(session_, pass,
                [this](const Verdict& v) { host_.Post([this, v] { emit verdictShown(v); }); });
    return Outcome();
  });
}

bool WindowController::BlankTest() {
  const bool started = RunOperation([this] {
    BlankTestCard(session_, [this](const Verdict& v) { host_.Post([this, v] { emit verdictShown(v); }); });
    return Outcome();
  });
  if (started) cancelOnClose_ = false;  // a format runs to its end
  return started;
}

}  // namespace cartivo
