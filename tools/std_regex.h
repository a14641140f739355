// <regex>, read with one false alarm of GCC 12 silenced (clang has no such warning). Built at -O1 with the sanitizers
// (scripts/check.sh), GCC reports that the std::function inside a state of the compiled
// automaton "may be used uninitialized" where libstdc++ moves the state
// (regex_automaton.h): the function is moved from a state that holds it, and no build
// without the sanitizers sees it. The warning points into the library's own text, so it
// is silenced over that text alone: the headers are read here, between push and pop, and
// every file of ours that uses regular expressions includes this header for them.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <functional>
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
