// The main window: the burn list and Write at the top, the card listing with
// Read, Format and the save RAM buttons below, a progress bar and a status bar.
// It holds no card logic: Session, the card functions and the flows do the
// work; the window shows their state and feeds them the user's answers.
//
// The window is split by job: main_form.cpp (start-up, states, the operation
// pattern, device changes, closing, keys), main_form_layout.cpp (the controls),
// main_form_actions.cpp (the buttons' and lists' handlers). Further panels go
// into files of their own.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "burn/burn_list.h"
#include "install/udev_rule.h"
#include "install/usb_setup.h"
#include "link/session.h"
#include "ops/write_engine.h"
#include "support/key_sequence.h"
#include "support/start_mode.h"
#include "ui/card_view.h"
#include "ui/dat_setting.h"
#include "ui/dialogs.h"
#include "ui/format_captions.h"
#include "ui/operation_look.h"
#include "ui/part_context.h"
#include "ui/read_report.h"
#include "ui/window_controller.h"
#include "ui/write_choices.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace cartivo {

class DeviceAdvice;
class DeviceWatchTimer;
class FocusReturn;
class TAdvancePanel;
class TTestPanel;
class StatusLabel;

// The start switches of a command line (the parameters after the program name).
StartMode StartModeOf(const QStringList& arguments);

// Dialog filters, in the program's "Text|pattern|..." form.
inline constexpr const char* kGamesFilter = "GB Game Files (*.gb;*.gbc)|*.gb;*.gbc|All Files (*.*)|*.*";
inline constexpr const char* kSaveFileFilter = "Game Boy Save File (*.sav)|*.sav|All Files (*.*)|*.*";

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 504;
  static constexpr int kClientHeight = 449;

  // `adapterAddress`: an address of a form in adapters/adapter_table.h. `dialogs`: null for the real dialogs.
  // `arguments`: the command line after the program name (its start switch).
  explicit TMainForm(const std::string& adapterAddress, std::unique_ptr<DialogSeam> dialogs = nullptr,
                     QWidget* parent = nullptr, const QStringList& arguments = {});
  ~TMainForm() override;

  WindowController& Controller() { return controller_; }
  Session& GetSession() { return controller_.GetSession(); }
  const BurnList& GetBurnList() const { return burnList_; }
  DialogSeam& Dialogs() { return *dialogs_; }
  DeviceWatchTimer& WatchTimer() { return *watchTimer_; }
  WindowHost& Host() { return controller_.Host(); }
  // True once FirstIdle has run.
  bool Started() const { return started_; }
  QString StatusText(int panel) const;
  // Shows `text` in status panel `panel`.
  void SetStatusText(int panel, const QString& text);
  const QString& CaptionText() const { return captionText_; }

  // States and the operation pattern.
  WindowState State() const { return controller_.State(); }
  // No job runs on the adapter and nothing waits for one (the port test window
  // works on this thread and counts as idle).
  bool Idle() const { return controller_.Idle(); }
  void UpdateListButtons();
  // The format buttons read "&Erase" while the right Ctrl key is down.
  void CheckRControl() { formatCaptions_.Check(); }
  void UpdateFreeCaption();

  // Handlers, named after their control and event.
  void FirstIdle();
  void DeviceChange();
  void btnWriteClick();
  void btnReadClick();
  void btnEraseChipClick();
  void btnReadSRAMClick();
  void btnWriteSRAMClick();
  void btnRefreshClick();
  void cbPartChange();
  void AddMenuExecute();
  void RemoveMenuExecute();
  void RemoveAllMenuExecute();
  void lvROMsChange();
  void lvROMsDblClick();
  void lvCardRomChange();
  void lvCardRomDblClick();
  void AALabel1DblClick();
  // AddFile of the burn list for each path, in order (the Add dialog, dropped files).
  void AddFiles(const QStringList& paths);
  // A format button's click (ui/format_action.h); `wholeChip` for the chip-wide ones.
  void FormatClick(QPushButton* sender, bool wholeChip);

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

  // The window's context menu, reached by the right mouse button or the menu key
  // anywhere outside the burn list, and the card list's (main_form_menu.cpp).
  void OpenLogFolder();
  void ChooseDatFile();
  void ForgetDatFile();
  void CopyChecksums();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Controls, with the names the window's users and tests know them by.
  QLabel* AALabel1 = nullptr;
  QLabel* imgConnect = nullptr;
  QWidget* pMain = nullptr;
  QGroupBox* gbWrite = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* cbPart = nullptr;
  QCheckBox* cbCheck = nullptr;
  QCheckBox* cbFull = nullptr;
  QTreeWidget* lvROMs = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QPushButton* BitBtn4 = nullptr;
  QCheckBox* cbColor = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QGroupBox* gbCardInfo = nullptr;
  QTreeWidget* lvCardRom = nullptr;
  QLabel* pFindGame = nullptr;
  QPushButton* btnRefresh = nullptr;
  QPushButton* btnWrite = nullptr;
  QPushButton* btnWriteSRAM = nullptr;
  QPushButton* btnRead = nullptr;
  QPushButton* btnReadSRAM = nullptr;
  QPushButton* btnEraseChip = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* statusPanels_[2] = {nullptr, nullptr};
  StatusLabel* operationStatus_ = nullptr;  // statusPanels_[kPanelOperation]
  QMenu* PopupMenu1 = nullptr;
  QMenu* CardListMenu = nullptr;  // the window's commands, from the card list
  QAction* LogFolderMenu = nullptr;
  QAction* DatFileMenu = nullptr;
  QAction* NoDatFileMenu = nullptr;
  QAction* CopySumsMenu = nullptr;
  QAction* AddMenu = nullptr;
  QAction* RemoveMenu = nullptr;
  QAction* RemoveAllMenu = nullptr;

 private:
  void FormCreate();
  void BuildControls();
  void BuildBurnGroup();
  void BuildCardGroup();
  void BuildActionButtons();
  void BuildStatusBar();
  void BuildPanels();
  // Every control as wide as its texts need in the user's font (main_form_layout.cpp).
  void FitToTexts();
  // Keys for what the mouse reaches (main_form_keys.cpp).
  void BuildKeys();
  void InstallRuleAtStart();
  void BuildWindowMenu();

  void TellNotices(const std::vector<Notice>& notices) { look_.TellNotices(notices); }
  bool AskFirst(const Question& question) { return look_.AskFirst(question); }
  // After a write that kept games where the page held them: which stayed and
  // which were placed, in the operation panel's tool tip.
  void ShowPlacement();

  // The window closed after the job it waited for: the program ends with it,
  // unless another window of its own is still open.
  void EndProgramWithWindow();

  // The adapter is in use: a job runs on it, or the port test window holds it.
  bool Busy() const { return controller_.Busy(); }
  // Every signal of the controller to the widget that shows it.
  void ListenToController();
  bool ClickTaken(QPushButton* button) { return look_.ClickTaken(button); }
  // Session state mirrored in the widgets, from a copy made where it changed.
  void DeviceStateChanged(const CardView& view);
  void RefreshCardList(const CardView& view);
  void RefreshPages();
  void RefreshBurnList(int insertedAt = -1);
  std::vector<size_t> SelectedCardRows() const;
  std::vector<size_t> SelectedBurnItems() const;

  WindowController controller_;
  BurnList burnList_;
  std::unique_ptr<DialogSeam> dialogs_;
  WriteChoices writeChoices_;
  FormatCaptions formatCaptions_;
  ReadReport readReport_;
  OperationLook look_;
  PartContext context_;
  DeviceWatchTimer* watchTimer_ = nullptr;
  DeviceAdvice* advice_ = nullptr;  // why there is no link, in the device panel
  QString captionText_;
  bool firstIdleArmed_ = false;
  bool started_ = false;
  // What the shared file dialogs remember between openings.
  QString saveFileName_;
  QString saveDefaultExt_;
  QString openDefaultExt_;
  // The start switches; from then on the test panel keeps which test it is for.
  StartMode startMode_;
  TAdvancePanel* advancePanel_ = nullptr;
  TTestPanel* testPanel_ = nullptr;
  KeySequenceMatcher keys_;
  RuleFolders ruleFolders_ = RuleFoldersHere();
};

}  // namespace cartivo
