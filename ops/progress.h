// The progress bar and remaining-time text of a long operation: the status text
// is rebuilt only when the bar moves to a new position.
#pragma once

#include <cstdint>
#include <string>

#include "support/operation_host.h"
#include "support/space_time.h"

namespace cartivo {

class OperationProgress {
 public:
  // `words` come before the remaining time, e.g. "Now reading...  Estimate remain time: ".
  // The clock starts here; the total may follow once it is known.
  OperationProgress(OperationHost& host, std::string words, int64_t total = 0)
      : host_(host), words_(std::move(words)) {
    timer_.Start();
    SetTotal(total);
  }
  void SetTotal(int64_t total) {
    divisor_ = total / kProgressMax + 1;
    timer_.Total = static_cast<int32_t>(total);
  }
  // The bar goes back to 0 on every way out.
  ~OperationProgress() { host_.SetProgress(0); }
  OperationProgress(const OperationProgress&) = delete;
  OperationProgress& operator=(const OperationProgress&) = delete;

  void Advance(int64_t done) {
    const auto position = static_cast<int>(done / divisor_);
    if (position != host_.Progress()) {
      host_.SetStatus(kPanelOperation, words_ + timer_.RemainTimeText(static_cast<int32_t>(done)));
    }
    host_.SetProgress(position);
    host_.ProcessEvents();
  }
  // Stops the timer and shows `words` followed by the time used.
  void Complete(const std::string& words) {
    timer_.Stop();
    host_.SetStatus(kPanelOperation, words + timer_.UsedTimeText());
  }

 private:
  OperationHost& host_;
  TSpaceTime timer_;
  int64_t divisor_ = 1;
  std::string words_;
};

}  // namespace cartivo
