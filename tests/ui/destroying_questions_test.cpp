// Questions whose yes destroys something have No as the default answer, so
// Return never formats, erases, overwrites or stops a running write.
// Through the seam, and the real box as it is set up.
#include <QMessageBox>
#include <QPushButton>

#include "suites.h"
#include "ui/key_tracker.h"
#include "ui_fixture.h"

namespace cartivo::testing {

// Brings each action to the point where it asks, then reads the recorded question for its wording,
// its buttons and the default it requested. That covers only what was asked for, so a second test
// sets up a QMessageBox with the same kinds of request and checks which button ends up as the
// default. In the first test the `action` word of the data row picks the branch, and the last box
// recorded is the one judged.
class DestroyingQuestions : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { KeyTracker::Instance().Reset(); }

  void destroyingQuestionsDefaultToNo_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("format the page") << "format"
                                     << "Format"
                                     << "Are you sure to format \"Page NO. 1 (32M)\"?";
    QTest::newRow("erase the page") << "erase"
                                    << "Erase"
                                    << "Are you sure to erase \"Page NO. 1 (32M)\"?";
    QTest::newRow("format the chip from the advanced panel") << "format chip"
                                                             << "Format"
                                                             << "Are you sure to format chip?";
    QTest::newRow("overwrite the page's games")
        << "write"
        << "Write"
        << "Are you sure to overwrite old games in \"Page NO. 1 (32M)\"?";
    QTest::newRow("close during a write") << "close"
                                          << "Cartivo (Ver:0.1.0)"
                                          << "Now operting, cancel it?";
  }

  void destroyingQuestionsDefaultToNo() {
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    // btnAllFormat sits on the advanced panel, which "/alltest" brings up from the start.
    Window w(0x800000, {{0x0, MakeRom("ON CARD", 0x8000, 3)}},
             action == "format chip" ? QStringList{"/alltest"} : QStringList{});
    QVERIFY(w.Start());
    // Read after Start, so whatever starting up does to the image is not held against the
    // question.
    const std::vector<uint8_t> before = ReadFile(w.imagePath);
    if (action == "format" || action == "erase") {
      // One button serves both rows: with right Ctrl held it erases, without it it formats.
      KeyTracker::Instance().Set(CtrlKey::Right, action == "erase");
      w.Get("btnEraseChip")->click();
      w.WaitIdle();
    } else if (action == "format chip") {
      w.Get("btnAllFormat")->click();
      w.WaitIdle();
    } else if (action == "write") {
      // The card already holds a game in this page, which is what makes Write ask about
      // overwriting.
      w.form->AddFiles({QString::fromStdString(w.Rom("a.gb", "ALPHA", 0x8000, 1))});
      w.WaitIdle();
      w.Get("btnWrite")->click();
      w.WaitIdle();
    } else {
      // 0x40000 bytes, eight times the file of the write row, so that the write is still running
      // when the window is closed.
      w.form->AddFiles({QString::fromStdString(w.Rom("big.gb", "BIG", 0x40000, 9))});
      w.WaitIdle();
      w.dialogs->answers = {kIdYes, kIdNo};  // overwrite; then keep the write running
      bool asked = false;
      w.During([&] {
        // Returning false asks to be called again; the close waits until 100 write commands have
        // gone out and the write is well under way.
        if (w.CountOf(Command::WriteFlash) < 100) return false;
        w.form->close();
        asked = true;
        return true;
      });
      w.Get("btnWrite")->click();
      w.WaitIdle();
      // Had the write ended too early, the last box would be the overwrite question; this check
      // tells the two cases apart.
      QVERIFY(asked);
    }
    const auto boxes = w.dialogs->Boxes();
    QVERIFY(!boxes.empty());
    const ShownDialog& question = boxes.back();
    QCOMPARE(question.caption, caption);
    QCOMPARE(question.text, text);
    QCOMPARE(question.buttons, MsgButtons::YesNo);
    QCOMPARE(question.defaultButton, MsgDefault::No);
    // The close row is left out because its overwrite was answered yes, so its image is expected
    // to change.
    if (action != "close") QCOMPARE(ReadFile(w.imagePath), before);  // answered no: nothing touched
  }

  // The real box makes the asked default its default button; Escape is always No.
  void theRealBoxHonoursTheDefault_data() {
    // The enums travel as int, which QTest stores without a metatype declaration, and are cast
    // back where they are used.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("expected");
    QTest::newRow("yes/no, default no")
        << int(MsgButtons::YesNo) << int(MsgDefault::No) << int(QMessageBox::No);
    // Shows that the box follows the request and does not simply settle on No.
    QTest::newRow("yes/no, default yes")
        << int(MsgButtons::YesNo) << int(MsgDefault::Yes) << int(QMessageBox::Yes);
    // A box with OK alone has no No button to honour, so OK becomes the default.
    QTest::newRow("ok") << int(MsgButtons::Ok) << int(MsgDefault::No) << int(QMessageBox::Ok);
  }
  void theRealBoxHonoursTheDefault() {
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, expected);
    // The box is set up and inspected but never shown, so nothing here waits for an answer.
    QMessageBox box;
    SetUpMsgBox(box, "Are you sure to format chip?", "Format", MsgButtons(buttons), MsgIcon::Question,
                MsgDefault(defaultButton));
    QVERIFY(box.defaultButton() != nullptr);
    QCOMPARE(box.standardButton(box.defaultButton()), QMessageBox::StandardButton(expected));
    if (MsgButtons(buttons) == MsgButtons::YesNo) {
      QCOMPARE(box.standardButton(box.escapeButton()), QMessageBox::No);
    }
  }
};

static RegisterSuite<DestroyingQuestions> registered("DestroyingQuestions");

}  // namespace cartivo::testing

#include "destroying_questions_test.moc"
