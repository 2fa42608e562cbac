// Window backgrounds: the BMP files a panel.cfg names (file=, file_1024=, and their night forms),
// read with the host's own bitmap decoder and scaled once to the window's size.

#include "background.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "panelhost/image.h"
#include "panelhost/panel.h"

namespace panelhost::panel {
namespace {

// A background larger than this is not a panel picture (a 4096 x 4096 picture at 24 bits is 48 MB).
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
constexpr std::size_t kFileHeader = 14;

uint32_t u32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// The size of a background file that may be read: a regular file of at most kMaxFileBytes.
std::uintmax_t readable_size(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) throw std::runtime_error("no such file");
  if (!std::filesystem::is_regular_file(status)) throw std::runtime_error("not a regular file");
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) throw std::runtime_error(ec.message());
  if (size > kMaxFileBytes) throw std::runtime_error("larger than 64 MB");
  return size;
}

std::unique_ptr<unsigned char[]> read_file(const std::string& path, std::size_t& read) {
  const std::uintmax_t size = readable_size(path);
  std::ifstream in(path, std::ios::binary);
  // Left unset until read: every byte is written by the read or the file is refused.
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[std::max<std::uintmax_t>(size, 1)]);
  if (!in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(size)))
    throw std::runtime_error(std::strerror(errno));
  read = static_cast<std::size_t>(size);
  return bytes;
}

}  // namespace

Image bmp_rows(const std::vector<unsigned char>& bytes) { return bmp_rows(bytes.data(), bytes.size()); }

Image bmp_rows(const unsigned char* bytes, std::size_t size) {
  if (size < kFileHeader || bytes[0] != 'B' || bytes[1] != 'M') throw std::runtime_error("not a BMP file");
  const unsigned char* dib = bytes + kFileHeader;
  const std::size_t dib_size = size - kFileHeader;
  Image image = read_dib(dib, dib_size);
  // The file header says where the rows start; writers may leave a gap after the palette.
  const uint32_t rows_at = u32(bytes + 10);
  if (rows_at != 0) {
    if (rows_at < kFileHeader + image.dib.offset) throw std::runtime_error("the rows start inside the header");
    const std::size_t offset = rows_at - kFileHeader;
    if (offset > dib_size || image.dib.stride * static_cast<std::size_t>(image.height) > dib_size - offset)
      throw std::runtime_error("bitmap is truncated");
    image.dib.offset = offset;
  }
  return image;
}

Image read_bmp(const std::vector<unsigned char>& bytes) {
  const Image rows = bmp_rows(bytes);
  return Image(rows.width, rows.height, rows.all_pixels());
}

BackgroundFile::BackgroundFile(const std::string& path) {
  try {
    bytes_ = read_file(path, size_);
    rows_ = bmp_rows(bytes_.get(), size_);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
  if (rows_.width <= 0 || rows_.height <= 0) throw std::runtime_error(path + ": the bitmap is empty");
}

void BackgroundFile::check(const std::string& path) {
  try {
    const std::uintmax_t size = readable_size(path);
    // The headers are all that the check reads of the bytes (read_dib takes the fields of the
    // headers and measures the rest by the size); the rows are read when the picture is.
    constexpr std::size_t kHead = 256;
    unsigned char head[kHead] = {};
    std::ifstream in(path, std::ios::binary);
    const std::size_t want = static_cast<std::size_t>(std::min<std::uintmax_t>(size, kHead));
    if (!in.read(reinterpret_cast<char*>(head), static_cast<std::streamsize>(want))) throw std::runtime_error(std::strerror(errno));
    if (want < kFileHeader + 40) throw std::runtime_error(want < kFileHeader ? "not a BMP file" : "bitmap shorter than its header");
    const Image rows = bmp_rows(head, static_cast<std::size_t>(size));
    if (rows.width <= 0 || rows.height <= 0) throw std::runtime_error("the bitmap is empty");
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

Canvas read_background(const std::string& path, int width, int height) {
  return BackgroundFile(path).decode(width, height);
}

Canvas BackgroundFile::decode(int width, int height) const {
  const Image& image = rows_;
  // The rows decoded straight into the picture, opaque.
  Canvas own;
  own.reset(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    uint32_t* row = own.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    image.read_row(y, row);
    for (uint32_t* p = row; p != row + image.width; ++p) *p |= 0xFF000000u;
  }
  if (width <= 0 || height <= 0 || (width == own.width && height == own.height)) return own;
  Canvas scaled;
  scaled.reset(width, height);
  BoxScaler().draw(scaled, own, 0, 0, width, height, 0, 0, width, height);
  return scaled;
}

}  // namespace panelhost::panel
