// The hidden panels: the start switches, the typed key sequence, the title
// double-click with a Ctrl key, double-clicks on the panels, the right Ctrl key
// on the three format buttons, the "..." dialogs and the advanced read and write.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTreeView>

#include "colour_checks.h"
#include "suites.h"
#include "ui/key_tracker.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace {

// Which of the panels' big buttons are visible, as one comparable text.
QString Visible(const Window& w) {
  // Names are joined in the order of this list, so expected texts must keep that order, for
  // example "gbTest btnTestSRAM". isVisibleTo() asks about visibility relative to the form: a
  // button inside a hidden panel counts as hidden, whether or not the form itself is on screen.
  QString out;
  for (const char* name :
       {"gbTest", "btnTestWrite", "btnTestSRAM", "btnTestFormat", "gbAdvance", "btnReadAll", "btnWriteAll"}) {
    if (w.Get<QWidget>(name)->isVisibleTo(w.form.get())) out += QString(name) + " ";
  }
  return out.trimmed();
}

void DoubleClickTitle(Window& w, CtrlKey ctrl) {
  // The tracker is one object shared by the whole process. It is reset before the click so that
  // only `ctrl` counts as held, and again after it so that the key does not stay down for the next
  // step.
  KeyTracker::Instance().Reset();
  if (ctrl != CtrlKey::None) KeyTracker::Instance().Set(ctrl, true);
  QTest::mouseDClick(w.Get<QLabel>("AALabel1"), Qt::LeftButton);
  KeyTracker::Instance().Reset();
}

}  // namespace

class HiddenPanels : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this after every test function and every data row, also after a failed one. Both
  // the key state and the stored Full Write setting outlive a window, so without it one row could
  // change the outcome of the next.
  void cleanup() {
    KeyTracker::Instance().Reset();
    QSettings("Cartivo", "Cartivo").remove(kFullWriteSetting);
  }

  // The rows pin down how a switch is matched: only the first argument counts, it is compared as a
  // whole and upper or lower case makes no difference. Anything else leaves both panels hidden and
  // the caption as designed.
  void startSwitches_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("caption");
    QTest::newRow("none") << QStringList{} << ""
                          << " Read / Write ";
    QTest::newRow("/rom") << QStringList{"/rom"} << "gbTest btnTestWrite btnTestSRAM btnTestFormat"
                          << "Test ROM";
    QTest::newRow("/ROM upper case") << QStringList{"/ROM"} << "gbTest btnTestWrite btnTestSRAM btnTestFormat"
                                     << "Test ROM";
    QTest::newRow("/Sram: only Test") << QStringList{"/Sram"} << "gbTest btnTestSRAM"
                                      << "Test SRAM";
    QTest::newRow("/rom then /sram: the first counts")
        << QStringList{"/rom", "/sram"} << "gbTest btnTestWrite btnTestSRAM btnTestFormat"
        << "Test ROM";
    QTest::newRow("/sram second only") << QStringList{"x", "/sram"} << ""
                                       << " Read / Write ";
    QTest::newRow("/AllTest") << QStringList{"/AllTest"} << "gbAdvance btnReadAll btnWriteAll"
                              << " Read / Write ";
    QTest::newRow("/romx") << QStringList{"/romx"} << ""
                           << " Read / Write ";
  }
  void startSwitches() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, visible);
    QFETCH(QString, caption);
    Window w(0x800000, {}, arguments);
    QVERIFY(w.Start());
    QCOMPARE(Visible(w), visible);
    QCOMPARE(w.Get<QGroupBox>("gbTest")->title(), caption);
    // The first word of `visible` is the panel's own name, as Visible() lists each panel before
    // its buttons. Both panels are expected at the same place and size.
    if (!visible.isEmpty())
      QCOMPARE(w.Get<QWidget>(visible.section(' ', 0, 0).toLatin1())->geometry(), QRect(8, 48, 489, 353));
  }

  // A wrong character throws away the progress and is not itself taken as a new start. In
  // "qumxqumvap" the x resets and the full sequence follows; in "qqumvap" the second q resets, so
  // the remaining "umvap" never begins with the q it needs.
  void keySequence_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("shown");
    QTest::newRow("clean") << "qumvap" << true;
    QTest::newRow("after a wrong character") << "qumxqumvap" << true;
    QTest::newRow("doubled first character") << "qqumvap" << false;
    QTest::newRow("upper case") << "QUMVAP" << false;
    // Escape neither advances nor resets the sequence. The literal works because v is not a
    // hexadecimal digit and so ends the \x1b escape; a letter from a to f there would become part
    // of it.
    QTest::newRow("Escape inside") << "qum\x1bvap" << true;
  }
  void keySequence() {
    QFETCH(QString, typed);
    QFETCH(bool, shown);
    Window w;
    QVERIFY(w.Start());
    for (QChar c : typed) w.form->FormKeyPress(QString(c));
    QCOMPARE(Visible(w), shown ? QString("gbAdvance btnReadAll btnWriteAll") : QString());
  }

  void keySequenceTypedIntoAControl() {
    Window w;
    QVERIFY(w.Start());
    // Keys reach the window whichever control has them; each counts once.
    QTest::keyClicks(w.Get<QTreeView>("lvCardRom"), "qumva");
    QCOMPARE(Visible(w), QString());
    // The last character goes to another control than the first five, which shows that the
    // progress is kept for the window and not for each control.
    QTest::keyClicks(w.Get<QComboBox>("cbPart"), "p");
    QCOMPARE(Visible(w), QString("gbAdvance btnReadAll btnWriteAll"));
    auto* edit = w.Get<QLineEdit>("Edit1");
    edit->clear();
    QTest::keyClicks(edit, "qumvap");
    QCOMPARE(edit->text(), QString("qumvap"));  // typed as text as well
  }

  void titleDoubleClick_data() {
    // The keys travel as int because a test column needs a type known to Qt's meta-type system;
    // the test casts them back to CtrlKey.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("caption");
    const int none = int(CtrlKey::None), left = int(CtrlKey::Left), right = int(CtrlKey::Right);
    QTest::newRow("plain") << none << none << ""
                           << " Read / Write ";
    QTest::newRow("left Ctrl") << left << none << "gbTest btnTestWrite btnTestSRAM btnTestFormat"
                               << "Test ROM";
    QTest::newRow("right Ctrl") << right << none << "gbTest btnTestSRAM"
                                << "Test SRAM";
    // The second double-click changes the mode and the caption but hides nothing, so this row
    // differs from "right Ctrl" alone in the buttons left visible.
    QTest::newRow("left, then right: Write and Blank stay")
        << left << right << "gbTest btnTestWrite btnTestSRAM btnTestFormat"
        << "Test SRAM";
  }
  void titleDoubleClick() {
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, visible);
    QFETCH(QString, caption);
    Window w;
    QVERIFY(w.Start());
    // Start() identifies the chip too, so the count is taken here and only the increase is
    // checked.
    const size_t ids = w.CountOf(Command::ReadChipId);
    DoubleClickTitle(w, CtrlKey(first));
    // None as `second` means no second double-click at all. Calling the helper with it would still
    // double-click the title and identify the chip once more.
    if (second != int(CtrlKey::None)) DoubleClickTitle(w, CtrlKey(second));
    QCOMPARE(Visible(w), visible);
    QCOMPARE(w.Get<QGroupBox>("gbTest")->title(), caption);
    // Every double-click identifies the chip again.
    QCOMPARE(w.CountOf(Command::ReadChipId), ids + (second != int(CtrlKey::None) ? 2 : 1));
    QCOMPARE(w.Get("btnTestSRAM")->isEnabled(), true);
  }

  void panelDoubleClickHidesOnlyOnItsSurface() {
    Window w(0x800000, {}, {"/rom"});
    QVERIFY(w.Start());
    // Both panels are now shown in the same place. The clicks are sent straight to the widgets, at
    // points in each panel's own coordinates, and each one hides only the panel it hits.
    w.form->ShowAdvancedPanel();
    QTest::mouseDClick(w.Get<QLineEdit>("Edit1"), Qt::LeftButton);  // a control, not the surface
    QCOMPARE(Visible(w),
             QString("gbTest btnTestWrite btnTestSRAM btnTestFormat gbAdvance btnReadAll btnWriteAll"));
    QTest::mouseDClick(w.Get<QGroupBox>("gbAdvance"), Qt::LeftButton, {}, QPoint(300, 200));
    QCOMPARE(Visible(w), QString("gbTest btnTestWrite btnTestSRAM btnTestFormat"));
    QTest::mouseDClick(w.Get<QGroupBox>("gbTest"), Qt::LeftButton, {}, QPoint(440, 150));
    QCOMPARE(Visible(w), QString());
    QVERIFY(w.form->Mode().romTest);  // hiding keeps the mode
  }

  void rightCtrlTurnsTheThreeFormatButtonsIntoErase() {
    Window w(0x800000, {}, {"/rom"});
    QVERIFY(w.Start());
    w.form->ShowAdvancedPanel();
    const char* buttons[] = {"btnEraseChip", "btnAllFormat", "btnAdvTestFormat"};
    // Feed() takes a raw key event, so this part also covers the way from the key to the tracker;
    // Set(), used further down, puts the state in directly.
    KeyTracker::Instance().Feed(0xFFE4, 0, true);
    for (const char* name : buttons) {
      QCOMPARE(w.Get(name)->text(), QString("&Erase"));
      QVERIFY(w.Get(name)->font().bold());
      const QPalette palette = w.Get(name)->palette();
      // The text colour is judged against the button's own background, so a readable relative of
      // red passes where pure red would not read.
      QCOMPARE(ColourProblem(palette.color(QPalette::ButtonText), Qt::red, palette.color(QPalette::Button)),
               QString());
    }
    KeyTracker::Instance().Feed(0xFFE4, 0, false);
    for (const char* name : buttons) {
      QCOMPARE(w.Get(name)->text(), QString("&Format"));
      QVERIFY(!w.Get(name)->font().bold());
    }
    // Held while clicked, the panel's button erases the whole chip.
    KeyTracker::Instance().Set(CtrlKey::Right, true);
    // Answering No keeps the chip as it is; the wording of the question is enough to tell which
    // job was chosen, "erase" with the key held and "format" without. The key is still down at the
    // end, and cleanup() releases it.
    w.dialogs->answers = {kIdNo};
    w.Get("btnAllFormat")->click();
    w.WaitIdle();
    QCOMPARE(w.dialogs->Boxes().back().text, QString("Are you sure to erase chip?"));
  }

  // Each panel's own Format and Blank Check act on the whole chip, not on the
  // selected page; neither has a Stop, so a click while it runs is refused.
  void wholeChipButtonsOfBothPanels_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("format");  // else a blank check
    QTest::newRow("advanced Format") << "/alltest"
                                     << "btnAllFormat" << true;
    QTest::newRow("advanced Blank Check") << "/alltest"
                                          << "btnBlankCheck" << false;
    QTest::newRow("test panel's Format") << "/rom"
                                         << "btnAdvTestFormat" << true;
    QTest::newRow("test panel's Blank Check") << "/rom"
                                              << "BitBtn2" << false;
  }
  void wholeChipButtonsOfBothPanels() {
    QFETCH(QString, start);
    QFETCH(QString, button);
    QFETCH(bool, format);
    Window w(0x800000, {}, {start});
    QVERIFY(w.Start());
    auto* clicked = w.Get<QPushButton>(button.toLatin1());
    QVERIFY(clicked->isVisibleTo(w.form.get()));
    const QString caption = clicked->text();
    // Counted before the job, so that a box shown by anything earlier does not upset the check for
    // exactly one more.
    const size_t boxesBefore = w.dialogs->Boxes().size();
    QString captionDuring;
    // Set up before the starting click, because the callback has to act while the job runs.
    // Returning true at once limits it to a single extra click.
    w.During([&] {
      captionDuring = clicked->text();
      clicked->click();
      return true;
    });
    // Only the format rows use this answer; a blank check asks nothing and shows its result
    // instead.
    w.dialogs->answers = {kIdYes};
    w.Sim()->ClearFrames();
    clicked->click();
    QVERIFY(w.WaitIdle());
    // One box: the question or the result; the click during the job asked nothing.
    const std::vector<ShownDialog> boxes = w.dialogs->Boxes();
    QCOMPARE(boxes.size(), boxesBefore + 1);
    if (format) {
      QCOMPARE(boxes.back().text, QString("Are you sure to format chip?"));
      // One header cleared in every slot of both pages.
      const auto writes = w.FramesOf(Command::WriteFlash);
      QCOMPARE(writes.size(), size_t{0x800000 / 0x8000});
      QCOMPARE(writes.front().address, 0x130u);
      // The last of the 256 slots starts at 255 * 0x8000 = 0x7F8000, and its header byte lies
      // 0x130 further on.
      QCOMPARE(writes.back().address, 0x7F8130u);
    } else {
      QCOMPARE(boxes.back().caption, QString("Blank Check"));
      QCOMPARE(boxes.back().text, QString("OK!"));
      const auto reads = w.FramesOf(Command::ReadFlash);
      // The whole 8 MiB is read in steps of 4096 bytes, 2048 reads in all, the last one at
      // 0x800000 - 0x1000 = 0x7FF000.
      QCOMPARE(reads.size(), size_t{0x800000 / 4096});
      QCOMPARE(reads.front().address, 0u);
      QCOMPARE(reads.back().address, 0x7FF000u);
    }
    // An unchanged caption during the run shows that the button never turned into a Stop.
    QCOMPARE(captionDuring, caption);
    QCOMPARE(clicked->text(), caption);
  }

  void browseButtonsFillTheirEdits() {
    Window w(0x800000, {}, {"/alltest"});
    QVERIFY(w.Start());
    auto* edit1 = w.Get<QLineEdit>("Edit1");
    auto* edWriteAll = w.Get<QLineEdit>("edWriteAll");
    edit1->setText("/some/folder/old.gb");
    // One file is queued, for the first chooser only; the second finds none and so counts as
    // cancelled.
    w.dialogs->files = {Files({"/chosen/dump.gb"})};
    w.Get("btnReadB")->click();
    w.WaitIdle();
    const ShownDialog save = w.dialogs->shown.back();
    QCOMPARE(save.kind, QString("save"));
    QCOMPARE(save.request.filter, QString("GB Game Files (*.gb;*.gbc)|*.gb;*.gbc|All Files (*.*)|*.*"));
    QCOMPARE(save.request.fileName, QString("/some/folder/old.gb"));
    QCOMPARE(edit1->text(), QString("/chosen/dump.gb"));
    edWriteAll->setText("/x/in.gb");
    w.Get("btnWriteAllB")->click();  // cancelled: the edit keeps its text
    w.WaitIdle();
    QCOMPARE(w.dialogs->shown.back().kind, QString("open"));
    QCOMPARE(w.dialogs->shown.back().request.fileName, QString("/x/in.gb"));
    QCOMPARE(edWriteAll->text(), QString("/x/in.gb"));
  }

  void advancedReadAndWriteAddressTheChipFromZero() {
    Window w(0x800000, {{0, MakeRom("FIRST", 0x8000, 3)}}, {"/alltest"});
    QVERIFY(w.Start());
    auto* size = w.Get<QComboBox>("cbSize");
    QCOMPARE(size->currentText(), QString("8192K(8M)"));  // from the chip
    // Page 2 is selected on purpose: its base of 0x400000 would show in the addresses below if the
    // advanced buttons followed the page. They must leave the base itself alone too, which is
    // checked after the read and after the write.
    w.Get<QComboBox>("cbPart")->setCurrentIndex(1);
    w.form->cbPartChange();
    w.WaitIdle();
    size->setCurrentIndex(0);
    const std::string dump = w.dir / "dump.gb";
    w.Get<QLineEdit>("Edit1")->setText(QString::fromStdString(dump));
    w.Sim()->ClearFrames();
    w.Get("btnReadAll")->click();
    w.WaitIdle();
    QCOMPARE(ReadFile(dump), MakeRom("FIRST", 0x8000, 3));
    const auto reads = w.FramesOf(Command::ReadFlash);
    // The smallest entry of the size list stands for 32 KiB here: eight reads of 4096 bytes make
    // the 0x8000 bytes of the dump.
    QCOMPARE(reads.size(), size_t{8});
    QCOMPARE(reads.front().address, 0u);
    QCOMPARE(w.Get("btnReadAll")->text(), QString("&Read"));
    QCOMPARE(w.session().PageBase, 0x400000);

    const std::string source = w.Rom("next.gb", "NEXT", 0x8000, 4);
    w.Get<QLineEdit>("edWriteAll")->setText(QString::fromStdString(source));
    // "Full Write" on: the format of page 1, then every frame from address 0.
    w.Get<QCheckBox>("cbFull")->setChecked(true);
    w.Sim()->ClearFrames();
    w.Get("btnWriteAll")->click();
    w.WaitIdle();
    const auto writes = w.FramesOf(Command::WriteFlash);
    // 128 header clears for page 1 and 0x8000 / 32 = 1024 frames of the file, so index 128 is the
    // file's first frame.
    QCOMPARE(writes.size(), size_t{128 + 0x8000 / 32});
    QCOMPARE(writes[128].address, 0u);
    QCOMPARE(w.Get("btnWriteAll")->text(), QString("&Write"));
    QCOMPARE(w.session().PageBase, 0x400000);
    // Off, the same file again: the card is read from address 0 first, and of
    // the file's own bytes nothing is sent again (at most the headers of old
    // slots behind it are cleared).
    w.Get<QCheckBox>("cbFull")->setChecked(false);
    w.Sim()->ClearFrames();
    w.Get("btnWriteAll")->click();
    w.WaitIdle();
    // front() needs at least one read; a write that skipped the comparison with the card would
    // leave this list empty.
    QCOMPARE(w.FramesOf(Command::ReadFlash).front().address, 0u);
    for (const auto& f : w.FramesOf(Command::WriteFlash)) {
      // A permitted write lies behind the 32 KiB file and at a slot's header: 0x8130 passes, while
      // 0x130 belongs to the file and fails.
      QVERIFY2(f.address >= 0x8000 && f.address % 0x8000 == 0x130,
               qPrintable(QString::number(f.address, 16)));
    }
    // The file fills the first of the page's 128 slots, so at most 127 headers are left to clear.
    QVERIFY(w.CountOf(Command::WriteFlash) < 128);
  }
};

static RegisterSuite<HiddenPanels> registerHiddenPanels("HiddenPanels");

}  // namespace cartivo::testing

#include "hidden_panels_test.moc"
