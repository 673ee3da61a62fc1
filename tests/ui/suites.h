// The window test classes, registered by name.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace cartivo::testing {

struct Suite {
  const char* name;
  std::function<std::unique_ptr<QObject>()> make;
};

std::vector<Suite>& Suites();

template <typename T>
struct RegisterSuite {
  explicit RegisterSuite(const char* name) {
    Suites().push_back({name, [] { return std::make_unique<T>(); }});
  }
};

}  // namespace cartivo::testing
