#pragma once

// Window backgrounds: BMP files read with the host's own bitmap decoder.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "panelhost/image.h"
#include "panelhost/render.h"

namespace panelhost::panel {

// A BMP file's bytes (file header, then a device-independent bitmap: 8 bits with a palette, 24 or
// 32 bits, bottom-up or top-down), decoded; throws std::runtime_error with the reason.
Image read_bmp(const std::vector<unsigned char>& bytes);
// The same with its rows kept in `bytes` (which must outlive it), read when asked for.
Image bmp_rows(const std::vector<unsigned char>& bytes);

// The same from bytes in memory.
Image bmp_rows(const unsigned char* bytes, std::size_t size);

// A BMP file read and its headers checked (throws std::runtime_error naming the file and the
// reason), its rows decoded when asked for.
class BackgroundFile {
 public:
  explicit BackgroundFile(const std::string& path);
  // Checks the file as reading it would (its size and headers; throws the same), reading only
  // its first bytes: a background that may never be drawn is read when it is.
  static void check(const std::string& path);
  int width() const { return rows_.width; }
  int height() const { return rows_.height; }
  // As an opaque picture, scaled to width x height (its own size when they are 0).
  Canvas decode(int width, int height) const;

 private:
  std::unique_ptr<unsigned char[]> bytes_;  // not zeroed before the file is read into them
  std::size_t size_ = 0;
  Image rows_;
};

// The BMP file at `path` as an opaque picture, scaled to width x height (its own size when they
// are 0); throws std::runtime_error naming the file and the reason.
Canvas read_background(const std::string& path, int width, int height);

}  // namespace panelhost::panel
