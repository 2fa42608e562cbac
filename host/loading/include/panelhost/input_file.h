#pragma once

// Files the host reads whole (layouts, scenarios, probe scripts): only a regular file of a
// plausible size is read, so that a folder, a pipe, a device (/dev/zero) or a link that loops is
// refused with the system's reason before reading instead of read as empty, forever or without
// end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace panelhost {

// The most a layout or a scenario may hold; a probe script; a line of a probe script (read from
// standard input too, which may be a device without end).
inline constexpr std::uintmax_t kMaxLayoutBytes = 16u << 20;
inline constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;
inline constexpr std::size_t kMaxScriptLine = 64u << 10;

// Why the file cannot be read ("cannot read the file: Too many levels of symbolic links", "it is
// a directory, not a file", "it is larger than N bytes"), or empty when it can.
std::string unreadable_file(const std::string& path, std::uintmax_t max_bytes);

// Outside text as a message shows it: NUL, control bytes and DEL written as \xNN, so that a line
// of a file cannot clear a terminal, end a message early or forge the next one.
std::string escaped(std::string_view text);

}  // namespace panelhost
