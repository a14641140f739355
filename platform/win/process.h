// Starting, watching and ending a child program, as the shims do with their
// user-interface program: started with its folder as working folder, without
// arguments, with the caller's environment (OpenMP workers told to sleep when idle
// unless the caller chose otherwise; for opening documents, a command found through
// PATH with its arguments and the caller's environment as it is) and with only the standard input, output
// and error of the caller's open descriptors; the alive check reaps a child that
// has ended (a dead child would otherwise look alive forever); ending a child
// never signals a process id that has already been reaped.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zvwin {

// Starts program in folder. False with *error set when it cannot be started. Each
// "NAME=VALUE" of extraEnvironment is added to the program's environment, in place of
// the caller's entry of that name.
bool launchProcess(const std::string& program, const std::string& folder, pid_t* pid, std::string* error,
                   const std::vector<std::string>& extraEnvironment = {});

// Starts argv[0] (searched through PATH when it has no slash) with the given
// arguments in the current folder. False with *error set when it cannot be started.
bool launchCommand(const std::vector<std::string>& argv, pid_t* pid, std::string* error);

// True while the process runs.
bool isProcessAlive(pid_t pid);

// Asks the process to end, forces it after graceMs milliseconds, and reaps it.
void terminateProcess(pid_t pid, int graceMs = 2000);

// Exit code of a reaped child, or -1 when unknown or killed by a signal.
int processExitCode(pid_t pid);

}  // namespace zvwin
