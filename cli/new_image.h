// A missing simulated card image is made by the commands that write (an erased
// chip and save RAM). When such a command then refuses (bad usage, files it
// cannot take, a question answered no) or fails before anything landed on the
// card, the files this run made are taken back: a refusal leaves no image behind.
#pragma once

#include <string>

namespace cartivo {

class Session;

class NewSimImage {
 public:
  // Notes which of the image and its save file are missing before the command runs.
  NewSimImage(const std::string& adapter, bool writesCard);
  // After the command: when `status` is not 0, closes the session's link and removes
  // the files this run made that are still wholly erased.
  void TakeBackIfUnused(Session& session, int status) const;

 private:
  std::string image_;  // "" when no image can be made by this run
  bool imageMissing_ = false;
  bool saveMissing_ = false;
};

}  // namespace cartivo
