// Error texts for the readers and writers whose library reports failure by longjmp. A
// function that calls setjmp sets its texts through these out-of-line calls, so that no
// string is built inline in it: a string's locals live across the setjmp might be
// clobbered by the longjmp (-Wclobbered).
#pragma once

#include <string>
#include <vector>

namespace zvhost {

void setErrorText(std::string* error, const char* text);
// prefix followed by detail (which may be error's own text).
void setErrorText(std::string* error, const char* prefix, const char* detail);
void addWarningText(std::vector<std::string>* warnings, const char* text);

}  // namespace zvhost
