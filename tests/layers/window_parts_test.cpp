// The window's parts own their widgets: no part includes another part, nor the
// main form that places them. A part is a class of ui/ made with the window's
// PartContext; its header and its source are held to the rule.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The headers of ui/ that declare a class made with the PartContext, by name ("burn_part").
std::set<std::string> PartHeaders(const fs::path& ui) {
  static const std::regex constructor(R"((\w+)\(const PartContext& \w+[,)])");
  std::set<std::string> parts;
  for (const auto& entry : fs::directory_iterator(ui)) {
    if (entry.path().extension() != ".h") continue;
    const std::string text = Text(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), constructor), end; it != end; ++it) {
      if (text.find("class " + (*it)[1].str() + " ") != std::string::npos)
        parts.insert(entry.path().stem().string());
    }
  }
  return parts;
}

// The ui/ headers `path` includes, by name.
std::vector<std::string> UiIncludes(const fs::path& path) {
  static const std::regex include(R"(#include "ui/(\w+)\.h")");
  std::vector<std::string> names;
  const std::string text = Text(path);
  for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it) {
    names.push_back((*it)[1].str());
  }
  return names;
}

TEST(WindowParts, NoPartIncludesAnotherPartOrTheMainForm) {
  const fs::path ui = fs::path(CARTIVO_SOURCE_DIR) / "ui";
  const std::set<std::string> parts = PartHeaders(ui);
  // The parts the window has: a rule that finds none would hold of nothing.
  EXPECT_THAT(parts, ::testing::IsSupersetOf({"burn_part", "card_part", "status_part", "window_menu",
                                              "advance_panel", "test_panel"}));
  std::vector<std::string> reaches;
  for (const std::string& part : parts) {
    for (const char* extension : {".h", ".cpp"}) {
      const fs::path file = ui / (part + extension);
      if (!fs::exists(file)) continue;
      for (const std::string& included : UiIncludes(file)) {
        if (included != part && (parts.count(included) != 0 || included == "main_form")) {
          reaches.push_back(file.filename().string() + " includes ui/" + included + ".h");
        }
      }
    }
  }
  EXPECT_THAT(reaches, ::testing::IsEmpty());
}

}  // namespace
