// Failures inside the user-interface programs travel as thrown texts that start-up
// catches and reports; ZvTextError carries such a text.
#pragma once

#include <stdexcept>
#include <string>

#include <QString>

class ZvTextError : public std::runtime_error {
public:
  explicit ZvTextError(const std::string& text) : std::runtime_error(text) {}
  explicit ZvTextError(const char* text) : std::runtime_error(text) {}
  QString text() const { return QString::fromUtf8(what()); }
};
