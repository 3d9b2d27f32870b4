// Outside text echoed back in a message: shortened and with every byte that could move the
// cursor, ring a bell or start an escape sequence written as \xNN, so a hostile value can
// neither flood nor steer the terminal.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace bf {

// At most max bytes of s (then "..."), printable ASCII kept, '\\' doubled, the rest as \xNN.
std::string ShortEscaped(std::string_view s, size_t max = 60);

}  // namespace bf
