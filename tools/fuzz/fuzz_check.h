// What every fuzz target asks of a message a loader gives: one short line of printable
// text, so no file can flood or steer the terminal through it.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bf::fuzz {

inline void Fault(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz fault: %s: %.300s\n", what, detail.c_str());
  std::abort();
}

inline void CheckMessage(const std::string& message, size_t longest = 1000) {
  if (message.empty()) Fault("an empty message", message);
  if (message.size() > longest) Fault("a message longer than allowed", message);
  for (unsigned char c : message)
    if (c < 0x20 || c == 0x7f) Fault("a control byte in a message", message);
}

}  // namespace bf::fuzz
