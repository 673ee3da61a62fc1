// Bytes carried inside the programs (the menu program, the udev rule),
// looked up by name and type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace cartivo {

struct Notice;

namespace detail {
struct EmbeddedResource {
  const char* name;
  const char* type;
  const unsigned char* data;
  std::size_t size;
};
extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;
}  // namespace detail

// Resource names and types used by the program.
inline constexpr const char* kMenuResource = "REROZO";
inline constexpr const char* kMenuResourceType = "RT_MENU";
inline constexpr const char* kUdevRuleResource = "ORVIXLINK_RULES";
inline constexpr const char* kUdevRuleResourceType = "RT_UDEV";

// The resource's bytes; empty when there is no such resource.
std::span<const uint8_t> FindResource(const std::string& name, const std::string& type);

// Writes the resource to `path`. False when there is no such resource. A failed
// write still returns true and gives the resource error box to show in `failed`
// (when given); a caller that checks the file's length sees it too.
bool SaveResourceToFile(const std::string& name, const std::string& type, const std::string& path,
                        Notice* failed = nullptr);
// The same into an open file, at its position (a temporary file without a name).
bool SaveResourceToFile(const std::string& name, const std::string& type, std::FILE* file,
                        Notice* failed = nullptr);

}  // namespace cartivo
