/*
 * Notes before a command runs whether the card image and its ".sav" file exist, and after a failed
 * run deletes those that were missing and still hold only 0xFF bytes.
 */
#include "cli/new_image.h"

#include <algorithm>

#include "adapters/adapter_table.h"
#include "link/session.h"
#include "support/file_util.h"
#include "support/platform.h"

namespace cartivo {

namespace {

bool Erased(const std::string& path) {
  int64_t size = -1;
  const std::vector<uint8_t> bytes = ReadFileToBuffer(path, size);
  // all_of is true for an empty range, so without the first test a zero-length file would count as
  // erased and be deleted.
  return !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xFF; });
}

void RemoveIfErased(const std::string& path) {
  if (IsRegularFile(path) && Erased(path)) platform::RemoveFile(platform::PathFromUtf8(path));
}

}  // namespace

NewSimImage::NewSimImage(const std::string& adapter, bool writesCard) {
  if (!writesCard) return;
  image_ = ParseAdapterAddress(adapter).path;  // "" for an adapter that is no file
  if (image_.empty()) return;
  // Must be checked before the link opens, since opening may create the image.
  imageMissing_ = !FileExists(image_);
  saveMissing_ = !FileExists(image_ + ".sav");
}

void NewSimImage::TakeBackIfUnused(Session& session, int status) const {
  if (status == 0 || image_.empty() || (!imageMissing_ && !saveMissing_)) return;
  session.CloseLink();  // the image stays locked while the link is open
  if (imageMissing_) RemoveIfErased(image_);
  if (saveMissing_) RemoveIfErased(image_ + ".sav");
}

}  // namespace cartivo
