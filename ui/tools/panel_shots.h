// Pictures of the hidden panels and the port test window, for the docs and reviews.
#pragma once

#include <QString>

namespace cartivo {

class TMainForm;

// Lets the window's work on the adapter (a job, and what waits for it) end,
// running the event loop meanwhile: a picture shows how an operation ended.
void WaitIdle(TMainForm& form);

// Renders advanced-panel.png, test-panel-ok.png, test-panel-failed.png and
// io-test.png (each name ending in `suffix` before ".png") into `outDir`, over
// the chip image `card` (which it changes) with `testFile` as the factory
// test's file. False when a picture is missing.
bool PanelShots(const QString& outDir, const QString& card, const QString& testFile,
                const QString& suffix = {});

}  // namespace cartivo
