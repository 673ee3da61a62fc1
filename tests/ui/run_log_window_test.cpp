// The window's run log: opened in the work folder's logs/ by the call the
// program makes at start-up, it records the adapter, the chip, the page and a
// write through the real buttons that loses the adapter, with its cause.
#include <QTest>
#include <fstream>
#include <sstream>

#include "link/run_log.h"
#include "suites.h"
#include "ui_fixture.h"

namespace cartivo::testing {

class RunLogWindow : public QObject {
  Q_OBJECT

 private slots:
  void aWriteThatLosesTheAdapterIsLoggedWithItsCause() {
    Window w(0x800000, {{0x8000, MakeRom("OLD GAME", 0x8000, 4)}});
    std::string error;
    const std::string path = StartRunLog(w.form->Host(), w.dir / "work", "cartivo", &error);
    QVERIFY2(!path.empty(), error.c_str());
    QVERIFY(path.starts_with(w.dir / "work/logs/"));
    QVERIFY(w.Start());
    const std::string rom = w.Rom("new.gb", "NEW", 0x8000, 2);
    w.dialogs->files = {Files({rom})};
    w.Get("btnAdd")->click();
    w.WaitIdle();
    // Gone 300 frames into the write: past the quick format, among the data frames.
    w.Sim()->Faults().unplugAfterFrames = w.Sim()->FrameCount() + 300;
    w.dialogs->answers = {kIdYes};
    w.Get("btnWrite")->click();
    w.WaitIdle();

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    for (const std::string& line :
         {"[info] cartivo " + std::string(CARTIVO_PROJECT_VERSION) + ", libusb ",
          "[info] adapter sim:" + w.imagePath + ": connected\n",
          std::string("[info] chip 8917=E28F640J3A, 2 page(s), page 1 selected\n"),
          std::string("[info]   game 1: \"OLD GAME\" 256K at 0x008000 (32768 bytes)\n"),
          "[info] write 1 game(s) (\"" + rom + "\" 32768 bytes) to page 1 at 0x000000, verified after\n",
          std::string("[error] Error Code: 19 [kind=Transport address=-1 total=0 cause=19 "
                      "(LIBUSB_ERROR_NO_DEVICE: No such device) detail=\"\"]\n"),
          std::string("[error] write: failed: Error Code: 19\n")}) {
      QVERIFY2(log.find(line) != std::string::npos,
               qPrintable(QString::fromStdString(line + "\nnot in:\n" + log)));
    }
  }
};

static RegisterSuite<RunLogWindow> registered("RunLogWindow");

}  // namespace cartivo::testing

#include "run_log_window_test.moc"
