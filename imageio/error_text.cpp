// Error texts set out of line (see error_text.h).
#include "imageio/error_text.h"

namespace zvhost {

void setErrorText(std::string* error, const char* text) { *error = text; }

void setErrorText(std::string* error, const char* prefix, const char* detail) {
  std::string text = std::string(prefix) + detail;
  *error = std::move(text);
}

void addWarningText(std::vector<std::string>* warnings, const char* text) { warnings->push_back(text); }

}  // namespace zvhost
