#include "engine/platform/json_read.h"

namespace bf::json_read {

std::string LibraryReason(const std::string& what) {
  std::string reason = what;
  // "[json.exception.parse_error.101] parse error at line 1, column 3: syntax error ..."
  if (auto colon = reason.find(": "); reason.rfind("[json.exception", 0) == 0 && colon != std::string::npos)
    reason = reason.substr(colon + 2);
  // The library quotes what it read last; that could be anything, a secret included.
  if (auto last = reason.find("; last read"); last != std::string::npos) reason.resize(last);
  return reason;
}

std::pair<size_t, size_t> LineAndColumn(std::string_view text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

}  // namespace bf::json_read
