/*
 * Reports, from stat alone and before any read, why a path cannot be taken in as a whole input
 * file, and escapes outside text for messages.
 */
#include "panelhost/input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace panelhost {

std::string unreadable_file(const std::string& path, std::uintmax_t max_bytes) {
  struct stat st {};
  // stat follows links, so a link that loops fails here with the system's own reason.
  if (stat(path.c_str(), &st) != 0) return std::string("cannot read the file: ") + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "it is a directory, not a file";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file (a device, a pipe or a socket)";
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes)
    return "it is larger than " + std::to_string(max_bytes) + " bytes";
  return {};
}

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above are kept as they are. Only those below 0x20, and 0x7F, are written
    // as \xNN; for example, ESC (0x1B) becomes \x1B.
    if (b >= 0x20 && b != 0x7F) {
      out.push_back(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

}  // namespace panelhost
