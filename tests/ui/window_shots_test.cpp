// cartivo-window-shots, as the docs script runs it over a card of two games:
// it ends with 0, makes every picture it names and no other, and the pictures
// of the factory test show how each pass ended.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>

#include "common/rom_builder.h"
#include "suites.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace {

// Pixels of the verdict's colours: red for a failure, green for OK.
int Count(const QImage& image, bool red) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // By hue: on a dark theme the verdict takes a lighter kin of its colour.
      const QColor c = image.pixelColor(x, y).toHsv();
      const int hue = c.hsvHue();
      const bool strong = c.hsvSaturation() > 90 && c.value() > 100;
      if (strong && (red ? hue <= 15 || hue >= 345 : hue >= 90 && hue <= 150)) ++count;
    }
  }
  return count;
}

}  // namespace

class WindowShots : public QObject {
  Q_OBJECT

 private slots:
  void everyPictureIsMadeAndTheTestPicturesShowTheirEnd() {
    TempDir dir;
    const std::vector<uint8_t> alpha = MakeRom("ALPHA", 0x8000, 1);
    const std::vector<uint8_t> bravo = MakeRom("BRAVO", 0x8000, 2);
    MakeChipImage(dir / "card.bin", 0x800000, {{0x0, alpha}, {0x8000, bravo}});
    WriteFile(dir / "alpha.gb", alpha);
    WriteFile(dir / "bravo.gb", bravo);
    const QString out = QString::fromStdString(dir / "shots");
    QVERIFY(QDir().mkpath(out));

    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("CARTIVO_WORK_DIR", QString::fromStdString(dir / "work"));
    environment.insert("XDG_CONFIG_HOME",
                       QString::fromStdString(dir / "config"));  // never the user's settings
    tool.setProcessEnvironment(environment);
    tool.start(CARTIVO_WINDOW_SHOTS_PATH,
               {out, QString::fromStdString(dir / "card.bin"), QString::fromStdString(dir / "alpha.gb"),
                QString::fromStdString(dir / "bravo.gb")});
    QVERIFY(tool.waitForFinished(300000));
    const QString said = QString::fromUtf8(tool.readAllStandardOutput());
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0, qPrintable(said + errors));

    QSet<QString> expected;
    for (const QString suffix : {"", "-dark", "-large-font"}) {
      for (const char* name : {"no-device", "ready", "right-ctrl-erase", "advanced-panel", "test-panel-ok",
                               "test-panel-failed", "io-test"}) {
        expected << QString(name) + suffix + ".png";
      }
    }
    expected << "overwrite-question.png"
             << "writing.png";
    QSet<QString> named;
    for (const QString& line : said.split('\n', Qt::SkipEmptyParts)) {
      QVERIFY2(!line.startsWith("FAILED"), qPrintable(line));
      named << QFileInfo(line).fileName();
      QVERIFY2(!QImage(line).isNull(), qPrintable(line));
    }
    QCOMPARE(named, expected);
    const QStringList made = QDir(out).entryList({"*.png"});
    QCOMPARE(QSet<QString>(made.begin(), made.end()), expected);

    for (const QString suffix : {"", "-dark", "-large-font"}) {
      const QImage failed(out + "/test-panel-failed" + suffix + ".png");
      const QImage passed(out + "/test-panel-ok" + suffix + ".png");
      QVERIFY2(Count(failed, true) > 200, qPrintable(suffix));  // "FAILED in 00001234" in large red letters
      QCOMPARE(Count(passed, true), 0);
      QVERIFY2(Count(passed, false) > 100, qPrintable(suffix));  // "OK" in green
    }
  }
};

static RegisterSuite<WindowShots> registered("WindowShots");

}  // namespace cartivo::testing

#include "window_shots_test.moc"
