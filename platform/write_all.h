// Writing a whole buffer to a file descriptor: the one loop behind the terminal's frames, the
// teletype's lines and a saved file's contents.
#pragma once

#include <string_view>

namespace vexa::platform {

// Writes all of bytes to fd, going on after interruptions and partial writes and waiting (up
// to a second each time) while a non-blocking descriptor is full. False when the descriptor
// takes no more: a write of nothing, or any other error. Async-signal-safe: only write() and
// poll() are called.
bool writeAll(int fd, std::string_view bytes);

}  // namespace vexa::platform
