// The progress of one stage of a long operation: the bar's position, and a
// progress event whenever the bar moves to a new position.
#pragma once

#include <cstdint>

#include "support/operation_host.h"
#include "support/space_time.h"

namespace cartivo {

class OperationProgress {
 public:
  // The clock starts here; the total may follow once it is known.
  OperationProgress(OperationHost& host, Stage stage, int64_t total = 0) : host_(host), stage_(stage) {
    timer_.Start();
    SetTotal(total);
  }
  void SetTotal(int64_t total) {
    total_ = total;
    divisor_ = total / kProgressMax + 1;
    timer_.Total = static_cast<int32_t>(total);
  }
  // The bar goes back to 0 on every way out.
  ~OperationProgress() { host_.SetProgress(0); }
  OperationProgress(const OperationProgress&) = delete;
  OperationProgress& operator=(const OperationProgress&) = delete;

  // The stage begins (the "Now writting..." before the first block).
  void Begin() { host_.Report({stage_, Phase::Start, 0, total_, 0, 0}); }
  void Advance(int64_t done) {
    const auto position = static_cast<int>(done / divisor_);
    if (position != position_) {
      host_.Report({stage_, Phase::Running, done, total_, timer_.ElapsedDays(),
                    timer_.RemainDays(static_cast<int32_t>(done))});
    }
    position_ = position;
    host_.SetProgress(position);
    host_.BetweenBlocks();
  }
  // Stops the timer and reports the stage complete with the time used.
  // `unchanged` of `blocks`: a write that sent only the difference.
  void Complete(int64_t unchanged = -1, int64_t blocks = 0) {
    timer_.Stop();
    host_.Report(
        {stage_, Phase::Complete, total_, total_, timer_.StopTime - timer_.StartTime, 0, unchanged, blocks});
  }

 private:
  OperationHost& host_;
  Stage stage_;
  TSpaceTime timer_;
  int64_t total_ = 0;
  int64_t divisor_ = 1;
  int position_ = 0;  // the bar's position this stage set last; every stage starts at 0
};

}  // namespace cartivo
