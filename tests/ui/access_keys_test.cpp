// Access keys as a screen reader and a keyboard user meet them: every control
// with a worded caption (and every field named by a label) has a key, no two
// controls seen together share one, and a button gets back the key it had
// after it was Stop or Erase. What is seen is what the accessibility tree
// shows: a control under a panel is not seen.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTimer>
#include <QTreeView>

#include "suites.h"
#include "ui/io_test_form.h"
#include "ui/key_tracker.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace {

// Reads the keys off a window by walking its accessibility tree, filing each lettered caption
// either under its key or in a list of captions without one. Two tests judge that result, one for
// the main form in several panel states and one for a modal window that is read from a timer while
// it is open. A third test leaves the tree alone and compares one button's caption and shortcut
// before, during and after an operation. Each test builds and starts its own Window, while the
// held-key state sits in the shared KeyTracker instance and is cleared between tests.
bool Worded(const QString& caption) {
  return std::any_of(caption.begin(), caption.end(), [](QChar c) { return c.isLetter(); });
}

// The keys of the controls the accessibility tree shows under `root`, as
// "Alt+W" -> the object names that use it, and the shown controls that lack one.
struct Keys {
  // A name is appended for each control met, so a list longer than one means a clash; the map's
  // sorted order keeps failure messages stable.
  QMap<QString, QStringList> users;
  QStringList missing;

  QStringList Shared() const {
    QStringList shared;
    for (auto it = users.begin(); it != users.end(); ++it) {
      if (it.value().size() > 1) shared << it.key() + ": " + it.value().join(", ");
    }
    return shared;
  }
};

void Collect(QAccessibleInterface* node, Keys& keys) {
  // Returning here drops the whole subtree, so children of an invisible node are not visited.
  if (node == nullptr || node->state().invisible) return;
  QObject* object = node->object();
  QString caption;
  // A node need not have a QObject behind it; then both casts below give null, the caption stays
  // empty, and only the children are walked.
  QString owner = object != nullptr ? object->objectName() : QString();
  if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    caption = button->text();
  } else if (auto* label = qobject_cast<QLabel*>(object); label != nullptr && label->buddy() != nullptr) {
    caption = label->text();
    // A label's key moves the focus to its buddy, so the field is recorded as the user of the key,
    // not the label.
    owner = label->buddy()->objectName();
  }
  // A caption such as "..." has no letter and counts neither as keyed nor as missing; an empty one
  // drops out here too.
  if (Worded(caption)) {
    // "&Stop" becomes "Alt+S"; a caption without a marked letter gives an empty sequence and so an
    // empty string.
    const QString key = QKeySequence::mnemonic(caption).toString();
    if (key.isEmpty()) {
      keys.missing << owner + " \"" + caption + "\"";
    } else {
      keys.users[key] << owner;
    }
  }
  for (int i = 0; i < node->childCount(); ++i) Collect(node->child(i), keys);
}

// The result holds only strings, so it can still be read after the window has closed.
Keys KeysOf(QWidget* window) {
  Keys keys;
  Collect(QAccessible::queryAccessibleInterface(window), keys);
  return keys;
}

}  // namespace

class AccessKeys : public QObject {
  Q_OBJECT

 private slots:
  // QTest runs this after each data row too, even one that failed, so a held Ctrl cannot leak into
  // the next.
  void cleanup() { KeyTracker::Instance().Reset(); }

  void everyShownControlHasAKeyOfItsOwn_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("among");  // controls that must be among the keyed ones
    QTest::newRow("main window") << QStringList{} << ""
                                 << QStringList{"cbPart", "btnWriteSRAM", "btnReadSRAM", "BitBtn3",
                                                "btnRead"};
    QTest::newRow("main window, right Ctrl held: Erase")
        << QStringList{} << "right ctrl" << QStringList{"btnEraseChip", "cbCheck"};
    QTest::newRow("advanced panel") << QStringList{"/alltest"} << ""
                                    << QStringList{"cbSize", "Edit1", "btnReadAll", "btnAllFormat"};
    QTest::newRow("test panel, flash")
        << QStringList{"/rom"} << "" << QStringList{"edTestSRAM", "btnTestSRAM", "btnTestFormat", "BitBtn2"};
    QTest::newRow("test panel over the advanced one")
        << QStringList{"/sram"} << "advanced then test" << QStringList{"btnTestSRAM", "btnAdvTestFormat"};
  }
  void everyShownControlHasAKeyOfItsOwn() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, view);
    QFETCH(QStringList, among);
    Window w(0x800000, {{0x0, MakeRom("ON CARD", 0x8000, 3)}}, arguments);
    QVERIFY(w.Start());
    if (view == "right ctrl") {
      // No key event is sent: the state goes into the tracker and the form's check is called
      // directly, before the tree is read.
      KeyTracker::Instance().Set(CtrlKey::Right, true);
      w.form->CheckRControl();
    }
    if (view == "advanced then test") {
      w.form->FormKeyPress("qumvap");
      w.form->ShowTestPanel();
    }
    const Keys keys = KeysOf(w.form.get());
    QVERIFY2(keys.missing.isEmpty(), qPrintable("no key: " + keys.missing.join("; ")));
    QVERIFY2(keys.Shared().isEmpty(), qPrintable("shared: " + keys.Shared().join("; ")));
    // A walk that found nothing would pass both checks above, so the controls named in the row
    // must turn up among the keyed ones.
    QStringList keyed;
    for (const QStringList& names : keys.users) keyed << names;
    for (const QString& name : among)
      QVERIFY2(keyed.contains(name), qPrintable(name + " is not seen with a key"));
    if (view == "right ctrl") QVERIFY(keys.users.value("Alt+E") == QStringList{"btnEraseChip"});
  }

  void thePortTestWindowsControlsHaveKeysOfTheirOwn() {
    Window w;
    QVERIFY(w.Start());
    Keys keys;
    bool opened = false;
    // Queued before the click, because the click is expected to stay inside the modal window's
    // event loop, and the timer fires from there.
    QTimer::singleShot(0, w.form.get(), [&] {
      auto* form = qobject_cast<TIOTestForm*>(QApplication::activeModalWidget());
      // With another window or none active the cast gives null, and `opened` stays false for the
      // check after the click.
      if (form == nullptr) return;
      opened = true;
      keys = KeysOf(form);
      form->reject();
    });
    KeyTracker::Instance().Set(CtrlKey::Right, true);
    QTest::mouseClick(w.Get<QLabel>("imgConnect"), Qt::LeftButton);
    QVERIFY(opened);
    QVERIFY2(keys.missing.isEmpty(), qPrintable("no key: " + keys.missing.join("; ")));
    QVERIFY2(keys.Shared().isEmpty(), qPrintable("shared: " + keys.Shared().join("; ")));
    QStringList keyed;
    for (const QStringList& names : keys.users) keyed << names;
    for (const char* name : {"btnWrite", "btnRead", "cbAuto", "edP0IO", "edP0", "edP3"}) {
      QVERIFY2(keyed.contains(name), name);
    }
  }

  // The caption during the operation is Stop; afterwards the one it had, key and all.
  void aButtonGetsBackItsKeyAfterStop_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("button");
    QTest::newRow("Read SRAM") << QStringList{} << "btnReadSRAM";
    QTest::newRow("Write SRAM") << QStringList{} << "btnWriteSRAM";
    QTest::newRow("Read") << QStringList{} << "btnRead";
    QTest::newRow("Test") << QStringList{"/sram"} << "btnTestSRAM";
  }
  void aButtonGetsBackItsKeyAfterStop() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, button);
    Window w(0x800000, {{0x0, MakeRom("ON CARD", 0x8000, 3)}}, arguments);
    QVERIFY(w.Start());
    auto* pressed = w.Get<QAbstractButton>(button.toLatin1().constData());
    const QString before = pressed->text();
    const QKeySequence key = QKeySequence::mnemonic(before);
    // Without this, a button that never had a key would pass the last comparison, empty against
    // empty.
    QVERIFY2(!key.isEmpty(), qPrintable(before));
    const std::string file = w.dir / "file.bin";
    WriteFile(file, std::vector<uint8_t>(0x2000, 0x5A));
    w.dialogs->files = {Files({file})};
    w.dialogs->answers = {kIdYes};
    if (button == "btnRead") SelectRow(w.Get<QTreeView>("lvCardRom"), 0);
    if (button == "btnTestSRAM") w.Get<QLineEdit>("edTestSRAM")->setText(QString::fromStdString(file));
    QString during;
    // Set before the click so that it samples the caption mid-operation; if it never ran, `during`
    // would stay empty and fail against "&Stop".
    w.During([&] {
      during = pressed->text();
      return true;
    });
    pressed->click();
    w.WaitIdle();
    QCOMPARE(during, QString("&Stop"));
    QCOMPARE(pressed->text(), before);
    // The caption only shows the key; the shortcut is what the button reacts to, so it is compared
    // as well.
    QCOMPARE(pressed->shortcut(), key);
  }
};

// A static object, so its constructor runs at program start without a call from elsewhere in this
// file.
static RegisterSuite<AccessKeys> registered("AccessKeys");

}  // namespace cartivo::testing

#include "access_keys_test.moc"
