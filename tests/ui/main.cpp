// Runs one window test class, named by the first argument (all when none).
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "suites.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The window remembers settings: each run keeps its own, never the user's.
  const QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  QApplication::setQuitOnLastWindowClosed(false);
  const char* only = argc > 1 ? argv[1] : nullptr;
  int failures = 0;
  int ran = 0;
  for (const auto& suite : cartivo::testing::Suites()) {
    if (only != nullptr && std::strcmp(only, suite.name) != 0) continue;
    std::unique_ptr<QObject> test = suite.make();
    char* args[] = {argv[0]};
    failures += QTest::qExec(test.get(), 1, args);
    ++ran;
  }
  return failures == 0 && ran > 0 ? 0 : 1;
}
