// The file a read writes. A regular file (or a new one) is written under a
// hidden name beside it and put in its place only when the read completed, so a
// read that fails or is stopped never destroys the file it was to replace.
// Standard output ("-"), a pipe or a device cannot be replaced that way: they
// get the data as it comes.
#pragma once

#include <cstdio>
#include <string>

#include "support/file_util.h"
#include "support/platform.h"

namespace cartivo {

// "-" names standard output.
inline constexpr const char* kStandardOutputName = "-";

// True when `path` is written as it comes: "-", the file standard output goes to,
// or something that exists and is neither a regular file nor a folder (a pipe, a device).
bool IsStreamOutput(const std::string& path);
// True when `path` is "-" or names the file, pipe or terminal standard output goes to.
bool IsStandardOutput(const std::string& path);
// Standard output carries the data of this run: from now on the text printed to
// standard output goes to standard error instead, and an output named "-" or
// `name` (the path the user gave for standard output) receives the data.
void ReserveStandardOutputForData(const std::string& name);

// Files that must not outlive the program when a signal ends it: the hidden file
// of a read under way, a name taken for a file not yet written. They are held in
// a fixed table so that RemoveUnfinishedFiles may run in a signal handler.
void TrackUnfinishedFile(const std::string& path);
// True when `path` was tracked (and is no longer).
bool UntrackUnfinishedFile(const std::string& path);
// Removes every tracked file; only unlink(2), safe in a signal handler.
void RemoveUnfinishedFiles();

// Takes the name `path` for a file still to be written: creates it empty and
// exclusively (never through a link), so that no other run can take the same name.
// False with errno set (EEXIST when the name is taken). An AtomicOutput opened on it
// with `reserved` fills it; until that commits, a signal that ends the program removes it.
bool ReserveOutputName(const std::string& path);
// Gives up a name ReserveOutputName took and no read filled: removes the empty file.
void ReleaseOutputName(const std::string& path);

class AtomicOutput {
 public:
  AtomicOutput() = default;
  ~AtomicOutput();  // removes the hidden file unless committed
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  // Opens the output for `target`. False with Error() set ("PATH: reason").
  // `reserved`: the target is the empty file ReserveOutputName made; it counts as
  // a new file, and a Discard removes it.
  bool Open(const std::string& target, bool reserved = false);
  std::FILE* get() const { return file_.get(); }
  explicit operator bool() const { return static_cast<bool>(file_); }
  // Flushes the data to the disk and puts the new file in the target's place (a
  // stream: flushes it). False with Error() set; the target is then untouched.
  bool Commit();
  // Removes the hidden file (a stream is only closed); the target stays as it was.
  void Discard();

  bool IsStream() const { return stream_; }
  bool TargetExisted() const { return existed_; }
  // The target, for messages.
  const std::string& Target() const { return target_; }
  // What went wrong, naming the target and the system's reason.
  const std::string& Error() const { return error_; }

 private:
  bool Fail(int error);
  // Writes through `file` from now on; false (and the file closed) when it cannot.
  bool Adopt(platform::File file);

  FileHandle file_;
  std::string target_;   // as given
  std::string final_;    // where the file lands (the target, or the file a link points to)
  std::string partial_;  // the hidden file while it is written; "" once gone
  std::string error_;
  bool stream_ = false;
  bool existed_ = false;
  bool reserved_ = false;  // the target is a reserved name not yet filled
};

// The name of the hidden file beside `target` while it is written, with the six
// characters mkstemp replaces: ".NAME.partial-XXXXXX", within the file system's name limit.
std::string PartialNamePattern(const std::string& target);

}  // namespace cartivo
