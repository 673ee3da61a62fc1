// What the main window owns apart from its widgets: the link to the adapter,
// the chip state, the selected page and the card listing, plus
// the adapter commands that use them. One per front end, on one thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/frames.h"
#include "link/link.h"
#include "support/engine_events.h"

namespace cartivo {

class OperationHost;

// Reply time-outs: a frame or read never hangs the program.
constexpr int kReplyTimeoutMs = 5000;
constexpr int kEraseTimeoutMs = 20000;
// Reported for a transfer that moved fewer bytes than asked without a transport error.
constexpr int kShortTransferError = kShortWriteError;  // EIO
// Reported when a command needs the link and there is none.
constexpr int kNoLinkError = kLinkGone;

// One game found on the card page: the contract between the listing and the read engine.
struct CardRow {
  std::string title;
  std::string sizeText;
  int32_t offset = 0;  // start within the page, bytes
  int32_t size = 0;    // bytes
};

class Session {
 public:
  explicit Session(OperationHost& host) : host_(host) {}

  OperationHost& Host() const { return host_; }
  bool Connected() const { return link_ != nullptr; }
  Link* GetLink() const { return link_.get(); }
  void SetLink(std::unique_ptr<Link> link) { link_ = std::move(link); }
  void CloseLink() { link_.reset(); }

  // The adapter commands. Failures are reported as "Error Code: " + code in panel 1.
  uint16_t ReadChipId();
  // Reads `length` bytes at PageBase + offset (or at the bare chip address when
  // addPageBase is false). Without a link: false at once, nothing sent or reported.
  // On failure: reports, false.
  bool ReadBlock(Command command, int32_t offset, uint32_t length, uint8_t* buffer, bool addPageBase = true);
  // Sends one whole DataFrame; true when all 41 bytes went out. Reports nothing.
  bool WriteBlock(const DataFrame& frame);
  // Hands one DataFrame to the link, which may still be sending earlier ones, so
  // that the adapter never waits for the host between frames. False when this
  // frame, or an earlier queued one, could not be sent; the failure is told
  // once, and nothing more goes out after it. Reports nothing.
  bool QueueBlock(const DataFrame& frame);
  // Waits until every queued frame has gone out; false (and LastError) when one did not.
  bool FlushBlocks();
  bool WriteBlock(Command command, uint32_t address, uint32_t length, const uint8_t* data);
  // True when the frame went out and the one-byte answer is 0x01.
  bool EraseBlock(uint32_t address);
  // Fire and forget: no reply, nothing reported.
  void SetPage(int32_t pageBase);
  bool WritePorts(const std::array<uint8_t, 8>& registers);
  bool ReadPorts(std::array<uint8_t, 8>& registers);

  // Error number of the last failed transfer (the platform's "last error").
  int LastError() const { return lastError_; }
  // Forgets the last error, so that a flow can tell whether its own transfers failed.
  void ClearLastError() { lastError_ = 0; }
  void ReportError() const;

  std::string adapterAddress;  // in a form of the adapter table (adapters/), as the log shows it
  // How Reconnect opens adapterAddress: the front end sets one from the adapter
  // table (adapters/); a test may set its own. None: there is no adapter.
  AdapterOpener openAdapter;
  // How long a reply may take before the exchange counts as failed (ETIMEDOUT).
  int replyTimeoutMs = kReplyTimeoutMs;
  int eraseTimeoutMs = kEraseTimeoutMs;
  std::string openError;                        // why the last Reconnect found no adapter, when known
  OpenFailure openFailure = OpenFailure::None;  // the kind of that: None after a good one

  // Set by the front end: the Stop button, the close question, Ctrl-C. The
  // engines look at it between two blocks; none when nothing can stop them.
  const CancelToken* cancel = nullptr;
  // True once the front end asked the running operation to stop (the token, or
  // a stop the host asks of the program).
  bool CancelAsked() const;
  // Between two blocks: true when the operation ends here because the front end
  // set the cancel token. A failed step ends its engine at once, with its outcome.
  bool StopAsked() const { return cancel != nullptr && cancel->Cancelled(); }

  bool ChipKnown = false;
  int32_t PageIndex = 0;
  int32_t PageBase = 0;
  uint16_t chipId = 0;
  // The last identification: none yet, no link then, or the chip id was asked.
  enum class ChipQuery { None, NoLink, Asked };
  ChipQuery chipQuery = ChipQuery::None;
  int pageCount = 0;       // pages of the identified chip
  int selectedPage = -1;   // 0 .. pageCount - 1, -1 = none
  int readSizeIndex = -1;  // the advanced read size, -1 = none chosen

  std::vector<CardRow> cardRows;
  // What the last listing counted; listedGames -1 when the page was not listed.
  int listedGames = -1;
  int64_t listedBytes = 0;
  // Why the last listing is not the whole page ("Error Code: 19", "Stopped"); "" when
  // it is complete. A failed listing is no base for a write or a read.
  Failure cardListFailure;

 private:
  bool Send(std::span<const uint8_t> frame);
  bool QueueFrame(std::span<const uint8_t> frame);
  // A request and its reply of exactly `length` bytes.
  bool Exchange(std::span<const uint8_t> frame, uint8_t* into, size_t length, int timeoutMs);
  bool Record(const IoResult& result, size_t expected);

  OperationHost& host_;
  std::unique_ptr<Link> link_;
  int lastError_ = 0;
};

}  // namespace cartivo
