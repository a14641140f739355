// Running the user-interface program for one filter run: the wait dialog's
// procedure, the liveness check of the launched program and the error report.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "plugin/shim/shim_products.h"
#include "plugin/shim/wait_dialog.h"

class CZVIPCBase;

namespace zvshim {

// The wait dialog's procedure: positions the dialog and starts a 150 ms timer;
// ends the dialog on OK/Cancel/Escape, or at a tick where the status byte is no
// longer pending or the program is gone.
std::intptr_t DissolveProc(HWND dialog, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// True while the launched program runs (an ended program is reaped here).
bool IsUiProcessAlive();

// Sets the host result to user-cancelled; with a text shows it in a
// "Cannot Proceed" warning box first.
void ReportError(const char* text);

// Reports the text and stops the run by raising 1 for the run's handler.
[[noreturn]] void failRun(const char* text);

// The program's folder and full path from its App Paths entry; reports and
// stops the run when the key is missing or the path would not fit.
void findProgram(const ShimProduct& product, std::string* folder, std::string* program);
// Starts the program in its folder without arguments, telling it the run's block
// names (plugin/ipc/run_names.h) through its environment.
bool launchProgram(const std::string& program, const std::string& folder, const std::string& runTag, pid_t* pid);
// Runs the wait dialog until the status byte changes or the program is gone.
void waitForAnswer(pid_t pid, const volatile std::uint8_t* statusByte);
// The status byte as the program left it.
std::uint8_t answerStatus(const volatile std::uint8_t* statusByte);
// The program writes its answer before it releases its locks, so a lock may
// still be held for a moment after the status changed: wait for it while the
// program lives; once it is gone reading without the lock is safe. True when
// the lock was taken (and must be released).
bool takeAfterAnswer(CZVIPCBase& block, pid_t pid);
// The first block that is no longer intact, its guard bytes included (null when all
// are): another process cut it short or put another file in its place while the program
// worked on it, and what it holds is not the program's answer.
const CZVIPCBase* brokenBlock(std::initializer_list<const CZVIPCBase*> blocks);
// Reports that block and stops the run (failRun).
[[noreturn]] void failBrokenBlock(const CZVIPCBase& block);
// Stops the run as failBrokenBlock does unless every block is intact.
void requireIntactBlocks(std::initializer_list<const CZVIPCBase*> blocks);
// Gives an answered program a moment to end so that it is reaped, not left behind.
void letProgramEnd(pid_t pid);
// Ends the program (never a process already reaped); true when it was running.
bool TerminateUiProcess(pid_t pid);

// The screen size the wait dialog is placed on (no display: a common desktop).
void setScreenSize(int width, int height);

}  // namespace zvshim
