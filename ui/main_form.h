// The main window places its parts and wires them (docs/architecture.md, "The
// window"): the burn list at the top, the card below, the bar and the status at
// the foot, the context menu and the two hidden panels; the work is the
// controller's. Its own are the title, the connection indicator, start-up,
// closing and the window's keys: main_form.cpp, main_form_layout.cpp (where the
// parts stand), main_form_keys.cpp, main_form_panels.cpp (the hidden panels).
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>

#include "install/udev_rule.h"
#include "install/usb_setup.h"
#include "support/start_mode.h"
#include "ui/dialogs.h"
#include "ui/format_captions.h"
#include "ui/operation_look.h"
#include "ui/part_context.h"
#include "ui/read_report.h"
#include "ui/window_controller.h"
#include "ui/window_size.h"
#include "ui/write_choices.h"

class QLabel;
class QPushButton;

namespace cartivo {

class BurnPart;
class CardPart;
class DeviceWatchTimer;
class StatusPart;
class TAdvancePanel;
class TTestPanel;
class TypedSequence;
class WindowMenu;

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = cartivo::kClientWidth;
  static constexpr int kClientHeight = cartivo::kClientHeight;

  // `adapterAddress`: an address of a form in adapters/adapter_table.h. `dialogs`: null for the real dialogs.
  // `arguments`: the command line after the program name (its start switch).
  explicit TMainForm(const std::string& adapterAddress, std::unique_ptr<DialogSeam> dialogs = nullptr,
                     QWidget* parent = nullptr, const QStringList& arguments = {});
  ~TMainForm() override;

  Session& GetSession() { return controller_.GetSession(); }
  DeviceWatchTimer& WatchTimer() { return *watchTimer_; }
  WindowHost& Host() { return controller_.Host(); }
  // True once FirstIdle has run.
  bool Started() const { return started_; }
  QString StatusText(int panel) const;
  WindowState State() const { return controller_.State(); }
  // No job runs on the adapter and nothing waits for one (the port test window
  // works on this thread and counts as idle).
  bool Idle() const { return controller_.Idle(); }
  // The format buttons read "&Erase" while the right Ctrl key is down.
  void CheckRControl() { formatCaptions_.Check(); }

  // What a user does, as the window's parts take it.
  void FirstIdle();
  void DeviceChange() { controller_.DeviceSetChanged(); }
  void btnWriteClick();
  void cbPartChange();
  // AddFile of the burn list for each path, in order (the Add dialog, dropped files).
  void AddFiles(const QStringList& paths);
  void AALabel1DblClick();

  // Hidden panels, start modes, keys, the port test window (main_form_panels.cpp).
  // The start switches, with the test the test panel is for now.
  StartMode Mode() const;
  // Where the access rule is looked for and written at start-up.
  void SetRuleFolders(const RuleFolders& folders) { ruleFolders_ = folders; }
  // The panels are parts of their own (ui/advance_panel.h, ui/test_panel.h).
  void ShowTestPanel();
  void ShowAdvancedPanel();
  void gbAdvanceDblClick();
  void FormKeyPress(const QString& text);
  void imgConnectClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The window's own controls, with the names its users and tests know them by.
  QLabel* AALabel1 = nullptr;
  QLabel* imgConnect = nullptr;
  QWidget* pMain = nullptr;

 private:
  void FormCreate();
  // The title, the indicator, the main panel and the parts in it (main_form_layout.cpp).
  void BuildControls();
  void BuildPanels();
  // Every control as wide as its texts need in the user's font (main_form_layout.cpp).
  void FitToTexts();
  // Keys for what the mouse reaches (main_form_keys.cpp).
  void BuildKeys();
  void InstallRuleAtStart();

  WindowController controller_;
  std::unique_ptr<DialogSeam> dialogs_;
  WriteChoices writeChoices_;
  FormatCaptions formatCaptions_;
  ReadReport readReport_;
  OperationLook look_;
  PartContext context_;
  BurnPart* burn_ = nullptr;
  CardPart* card_ = nullptr;
  StatusPart* status_ = nullptr;
  WindowMenu* menu_ = nullptr;
  DeviceWatchTimer* watchTimer_ = nullptr;
  bool firstIdleArmed_ = false;
  bool started_ = false;
  // The start switches; from then on the test panel keeps which test it is for.
  StartMode startMode_;
  TAdvancePanel* advancePanel_ = nullptr;
  TTestPanel* testPanel_ = nullptr;
  TypedSequence* typed_ = nullptr;  // the advanced panel's key sequence
  RuleFolders ruleFolders_ = RuleFoldersHere();
};

}  // namespace cartivo
