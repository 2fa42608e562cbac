#pragma once

// Window backgrounds: BMP files read with the host's own bitmap decoder.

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

// The BMP file at `path` as an opaque picture, scaled to width x height (its own size when they
// are 0); throws std::runtime_error naming the file and the reason.
Canvas read_background(const std::string& path, int width, int height);

}  // namespace panelhost::panel
