// Tests that run inside a program's own application object, with their own settings,
// registry and temporary folders and recorded message boxes (defined beside the adjustment
// program's tests, whose application object the others share).
#pragma once

#include <string>
#include <vector>

#include "ui/zv_dialogs.h"

class ZVApp;

ZVApp& testApp();
// Boxes shown since the last clearBoxes().
const std::vector<zvui::BoxRequest>& shownBoxes();
void clearBoxes();
// A fresh folder under the test's own temporary root.
std::string freshFolder(const char* tag);
