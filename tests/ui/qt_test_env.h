// Shared pieces of the UI test program: the one QApplication (offscreen platform), the
// test engine libraries and access to what the test engine recorded.
#pragma once

#include <QString>

#include "test_engine.h"
#include "ui/zv_improc.h"

// Folder holding the test engine libraries (beside the test program).
QString testEngineFolder();
// The test engine with the exports of the adjustment product.
ZvEngineSpec testEngineSpec();
// The test engine's record of its calls; reset clears it and sets the run result.
const ZvTestEngineCall& testEngineState();
void resetTestEngine(int runResult = 1);
