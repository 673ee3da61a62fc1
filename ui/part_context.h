// What every part of the main window is given: the window it stands in (the
// owner of its boxes), the controller whose actions it calls and whose signals
// it listens to, the dialogs it asks through, the look every operation takes,
// and the few things parts share without sharing widgets: how writes are made,
// the format buttons' captions and the report of a read. No part holds another
// part's widgets.
#pragma once

class QWidget;

namespace cartivo {

class DialogSeam;
class FormatCaptions;
class OperationLook;
class ReadReport;
class WindowController;
class WriteChoices;

struct PartContext {
  QWidget& window;
  WindowController& controller;
  DialogSeam& dialogs;
  OperationLook& look;
  WriteChoices& writeChoices;
  FormatCaptions& formatCaptions;
  ReadReport& readReport;
};

}  // namespace cartivo
