// The window's start-up over the adapter table: CARTIVO_ADAPTER picks an
// address of one of its forms (the first, the USB adapter, when it is not set),
// every form opens and is watched as its row says, and an address of no form
// stops the program before any window with the words users have always read.
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <memory>

#include "adapters/adapter_table.h"
#include "suites.h"
#include "ui/adapter_choice.h"
#include "ui/device_watch_timer.h"
#include "ui_fixture.h"

namespace cartivo::testing {

class WindowStartup : public QObject {
  Q_OBJECT

 private slots:
  void theEnvironmentChoosesTheAddress_data() {
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("address");  // "" when refused
    QTest::newRow("not set") << false << ""
                             << "usb";
    QTest::newRow("usb") << true << "usb"
                         << "usb";
    QTest::newRow("a card image") << true << "sim:/cards/a b.bin"
                                  << "sim:/cards/a b.bin";
    // Taken as always: the window then says that no card image is there.
    QTest::newRow("sim without a path") << true << "sim:"
                                        << "sim:";
    QTest::newRow("empty") << true << ""
                           << "";
    QTest::newRow("upper case") << true << "USB"
                                << "";
    QTest::newRow("another kind") << true << "serial:1"
                                  << "";
  }
  void theEnvironmentChoosesTheAddress() {
    QFETCH(bool, set);
    QFETCH(QString, value);
    QFETCH(QString, address);
    const std::string text = value.toStdString();
    std::string refusal = "left from before";
    QCOMPARE(QString::fromStdString(WindowAdapterAddress(set ? text.c_str() : nullptr, refusal)), address);
    const QString expected =
        address.isEmpty() ? "CARTIVO_ADAPTER must be \"usb\" or \"sim:PATH\", not \"" + value + "\"" : "";
    QCOMPARE(QString::fromStdString(refusal), expected);
  }

  // Every row's address in the window: the simulated card connects and its file
  // is watched; the USB adapter, absent here, is looked for on the bus. A row
  // without a case here fails the test.
  void everyFormOpensAndIsWatched() {
    TempDir dir;
    const std::string image = dir / "card.bin";
    MakeChipImage(image, 0x800000, {});
    for (const AdapterForm& row : kAdapterForms) {
      const std::string address = std::string(row.prefix) + (row.takesPath ? image : "");
      std::string refusal;
      QCOMPARE(QString::fromStdString(WindowAdapterAddress(address.c_str(), refusal)),
               QString::fromStdString(address));
      TMainForm form(address, std::make_unique<ScriptedDialogs>());
      form.show();
      for (int i = 0; i < 2000 && !(form.Started() && form.Idle()); ++i) QTest::qWait(5);
      QVERIFY2(form.Started() && form.Idle(), address.c_str());
      const QString method = form.WatchTimer().Method();
      if (row.form == "sim:PATH") {
        QCOMPARE(form.StatusText(0), QString("Device Connected"));
        QCOMPARE(method, QString("file"));
        QCOMPARE(QString::fromStdString(form.GetSession().GetLink()->Address()),
                 QString::fromStdString(address));
      } else if (row.form == "usb") {
        if (!form.GetSession().Connected()) QCOMPARE(form.StatusText(0), QString("Device Disconnected"));
        QVERIFY2(method == "hotplug" || method == "poll" || method == "none", qPrintable(method));
      } else {
        QFAIL(qPrintable("no case for the form " +
                         QString::fromUtf8(row.form.data(), qsizetype(row.form.size()))));
      }
    }
  }

  // The program itself: refused before any window, on standard error, exit status 2.
  void anAddressOfNoFormStopsTheProgram() {
    for (const QString& value : {QString("serial:1"), QString("USB"), QString("")}) {
      QProcess program;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("CARTIVO_ADAPTER", value);
      env.insert("QT_QPA_PLATFORM", "offscreen");
      program.setProcessEnvironment(env);
      program.start(CARTIVO_WINDOW_PATH, {});
      QVERIFY(program.waitForStarted());
      if (!program.waitForFinished(60000)) {  // it opened a window: the address was taken
        program.kill();
        program.waitForFinished();
        QFAIL(qPrintable("the window started with CARTIVO_ADAPTER=" + value));
      }
      QCOMPARE(program.exitStatus(), QProcess::NormalExit);
      QCOMPARE(program.exitCode(), 2);
      // Qt may say something of its own first (no XDG_RUNTIME_DIR here).
      const QString said = QString::fromUtf8(program.readAllStandardError());
      const QString refusal =
          "cartivo: CARTIVO_ADAPTER must be \"usb\" or \"sim:PATH\", not \"" + value + "\"\n";
      QVERIFY2(said.endsWith(refusal) && said.count("cartivo:") == 1, qPrintable(said));
    }
  }
};

static RegisterSuite<WindowStartup> registered("WindowStartup");

}  // namespace cartivo::testing

#include "window_startup_test.moc"
