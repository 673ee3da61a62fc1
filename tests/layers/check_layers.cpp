// Holds every #include of the project against the layer map of docs/architecture.md.
// Usage: cartivo-check-layers MAP.md SOURCE_ROOT. Exit status 0 when every include
// keeps to the map, 1 with one line per include that does not.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "layers/layer_map.h"

int main(int argc, char** argv) {
  using namespace cartivo::layers;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MAP.md SOURCE_ROOT\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the layer map\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string why;
  const std::optional<LayerMap> map = ParseLayerMap(text.str(), why);
  if (!map) {
    std::fprintf(stderr, "%s: %s\n", argv[1], why.c_str());
    return 1;
  }
  const std::optional<std::set<std::string>> systemFiles = ParseSystemHeaderFiles(text.str(), why);
  if (!systemFiles) {
    std::fprintf(stderr, "%s: %s\n", argv[1], why.c_str());
    return 1;
  }
  const TreeReport report = CheckTree(*map, argv[2]);
  const TreeReport system = CheckSystemHeaders(*map, *systemFiles, argv[2]);
  for (const Violation& v : report.violations) std::printf("%s\n", v.message.c_str());
  for (const Violation& v : system.violations) std::printf("%s\n", v.message.c_str());
  if (!report.violations.empty() || !system.violations.empty()) {
    std::printf(
        "%zu include(s) or folder(s) off the layer map, %zu system header(s) outside the platform files\n",
        report.violations.size(), system.violations.size());
    return 1;
  }
  std::printf("%zu folders, %d files, %d includes of project folders: all on the layer map\n", map->size(),
              report.files, report.includes);
  return 0;
}
