/*
 * Turns a bounded run of arbitrary bytes into one line of printable ASCII.
 */
#include "engine/platform/short_text.h"

#include <cstdio>

namespace bf {

std::string ShortEscaped(std::string_view s, size_t max) {
  std::string out;
  // The limit counts input bytes; with each one escaped, the result reaches 4 * max characters
  // plus the dots.
  const size_t n = s.size() > max ? max : s.size();
  out.reserve(n + 8);
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  if (s.size() > max) out += "...";
  return out;
}

}  // namespace bf
