// While a hidden panel lies over the window, the controls it covers are out of
// reach of the keyboard: out of the focus chain (their focus policy is kept
// aside and given back when they are uncovered), their mnemonics do nothing,
// and a covered control that has the focus gives it to the panel. So Tab never
// lands on an invisible control and Space never presses one. Their enabled
// state, which the window's states decide, is left as it is. A screen reader
// finds them neither showing nor focusable.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QWidget;

namespace cartivo {

class PanelCover : public QObject {
  Q_OBJECT

 public:
  // The window's cover, made on first use; `panel` is one of its panels.
  static void Watch(QWidget& window, QWidget& panel);

  // The controls a shown panel covers now.
  QList<QWidget*> Covered() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit PanelCover(QWidget& window);
  void Update();
  void Cover(QWidget* widget);
  void Uncover(QWidget* widget);
  bool IsCovered(const QWidget* widget) const;
  // The shown panel nearest the top of the window, or null.
  QWidget* TopPanel() const;

  struct Kept {
    QPointer<QWidget> widget;
    Qt::FocusPolicy policy = Qt::NoFocus;
    QKeySequence shortcut;  // a button's mnemonic, released while covered
  };
  QWidget& window_;
  QList<QPointer<QWidget>> panels_;
  QHash<const QWidget*, Kept> covered_;
  bool updating_ = false;
};

}  // namespace cartivo
