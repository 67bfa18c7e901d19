// Reporting a broken guarantee.

#include "fuzz/fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace brenlo::fuzz {

// Renders a fuzz input as escaped, quoted text and ends the process with it on stderr. Both Fail
// overloads get the input from ShowInput, which passes each settings field and then the program
// text through Show. They flush and abort afterwards, so control does not return to the check that
// called them.
std::string Show(const Text& text) {
  std::string out = "\"";
  for (WCHAR c : text) {
    switch (c) {
      case u'\r': out += "\\r"; break;
      case u'\n': out += "\\n"; break;
      case u'\t': out += "\\t"; break;
      case u'\\': out += "\\\\"; break;
      case u'"': out += "\\\""; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
          out += hex;
        }
    }
  }
  return out + "\"";
}

std::string ShowInput(const FuzzInput& input) {
  std::string out = "settings:";
  for (const Text& field : input.fields) out += " " + Show(field);
  return out + "\ntext:     " + Show(input.text);
}

void Fail(const std::string& what, const FuzzInput& input) {
  std::fprintf(stderr, "\n=== broken guarantee: %s\n%s\n", what.c_str(), ShowInput(input).c_str());
  std::fflush(stderr);
  std::abort();
}

void Fail(const std::string& what, const FuzzInput& input, const Text& expected, const Text& got) {
  std::fprintf(stderr, "\n=== broken guarantee: %s\n%s\nexpected: %s\ngot:      %s\n", what.c_str(),
               ShowInput(input).c_str(), Show(expected).c_str(), Show(got).c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace brenlo::fuzz
