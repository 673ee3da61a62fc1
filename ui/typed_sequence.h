// The key sequence that opens the advanced panel: every character typed in the
// window counts, whichever of its controls has the focus, and the sequence is
// the setting "AdvancedKeySequence" (kDefaultAdvancedKeySequence when unset).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "support/key_sequence.h"

class QEvent;
class QWidget;

namespace cartivo {

class TypedSequence : public QObject {
  Q_OBJECT

 public:
  // Watches what is typed in `window`.
  explicit TypedSequence(QWidget& window);

  // Characters typed, in order; `typed` comes once the sequence is complete.
  void Feed(const QString& text);

 signals:
  void typed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  KeySequenceMatcher keys_;
  const QEvent* last_ = nullptr;
  QPointer<QWidget> lastReceiver_;
};

}  // namespace cartivo
