// artgen: draws a deliverable's bitmaps at build time and writes them as 24-bit BMP files, a
// resource script for the Windows build and a C++ source that embeds the same device-independent
// bitmaps for the panel host.
//
//   artgen DELIVERABLE OUTDIR [--png]     draw one deliverable (--png also writes previews)
//   artgen --list                         list the recipes

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "art.h"

namespace {

void put16(std::vector<unsigned char>& v, uint32_t x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
void put32(std::vector<unsigned char>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// A device-independent bitmap: BITMAPINFOHEADER and bottom-up rows of 24-bit BGR.
std::vector<unsigned char> dib_of(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  int w = cairo_image_surface_get_width(surface);
  int h = cairo_image_surface_get_height(surface);
  int src_stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  uint32_t stride = static_cast<uint32_t>((w * 3 + 3) & ~3);
  std::vector<unsigned char> dib;
  put32(dib, 40);
  put32(dib, static_cast<uint32_t>(w));
  put32(dib, static_cast<uint32_t>(h));
  put16(dib, 1);
  put16(dib, 24);
  put32(dib, 0);
  put32(dib, stride * static_cast<uint32_t>(h));
  put32(dib, 2835);
  put32(dib, 2835);
  put32(dib, 0);
  put32(dib, 0);
  for (int y = h - 1; y >= 0; --y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * src_stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      dib.push_back(p & 0xFF);
      dib.push_back((p >> 8) & 0xFF);
      dib.push_back((p >> 16) & 0xFF);
    }
    for (uint32_t pad = static_cast<uint32_t>(w) * 3; pad < stride; ++pad) dib.push_back(0);
  }
  return dib;
}

bool write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out << content;
    if (!out) return false;
  }
  std::filesystem::rename(tmp, path);
  return true;
}

int draw(const std::string& deliverable, const std::filesystem::path& outdir, bool png) {
  auto it = art::recipes().find(deliverable);
  if (it == art::recipes().end()) {
    std::cerr << "artgen: no artwork recipe for '" << deliverable << "'\n";
    return 2;
  }
  art::Artwork artwork;
  it->second(artwork);
  std::filesystem::create_directories(outdir);

  std::ostringstream rc, cpp;
  rc << "// Drawn by artgen for " << deliverable << "\n";
  cpp << "// Drawn by artgen for " << deliverable << ": the module's bitmaps.\n"
      << "#include \"zt84/callconv.h\"\n#include \"zt84/resources.h\"\n\nnamespace {\n";
  for (const auto& [id, e] : artwork.entries()) {
    std::vector<unsigned char> dib = dib_of(e.surface);
    std::string file_header;
    {
      std::vector<unsigned char> fh{'B', 'M'};
      put32(fh, static_cast<uint32_t>(14 + dib.size()));
      put32(fh, 0);
      put32(fh, 14 + 40);
      file_header.assign(fh.begin(), fh.end());
    }
    auto bmp = outdir / ("bmp_" + std::to_string(id) + ".bmp");
    if (!write_file(bmp, file_header + std::string(dib.begin(), dib.end()))) {
      std::cerr << "artgen: cannot write " << bmp << "\n";
      return 2;
    }
    if (png) cairo_surface_write_to_png(e.surface, (outdir / ("bmp_" + std::to_string(id) + ".png")).c_str());
    rc << id << " BITMAP \"" << std::filesystem::absolute(bmp).generic_string() << "\"\n";
    cpp << "const unsigned char bitmap_" << id << "[] = \n\"";
    int col = 0;
    for (unsigned char c : dib) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%o", c);
      cpp << buf;
      if (++col == 64) {
        cpp << "\"\n\"";
        col = 0;
      }
    }
    cpp << "\";\n";
  }
  cpp << "const zt::BitmapResource entries[] = {\n";
  for (const auto& [id, e] : artwork.entries())
    cpp << "    {" << id << "u, sizeof bitmap_" << id << " - 1, bitmap_" << id << "},\n";
  cpp << "};\n}  // namespace\n\n"
      << "extern \"C\" ZT84_EXPORT const zt::ResourceDirectory zt84_bitmaps = {" << artwork.entries().size()
      << "u, entries};\n";
  if (!write_file(outdir / "bitmaps.rc", rc.str()) || !write_file(outdir / "bitmaps.cpp", cpp.str())) {
    std::cerr << "artgen: cannot write into " << outdir << "\n";
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
      for (const auto& [name, recipe] : art::recipes()) std::cout << name << "\n";
      return 0;
    }
    if (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--png") == 0)) return draw(argv[1], argv[2], argc == 4);
    std::cerr << "usage: artgen DELIVERABLE OUTDIR [--png] | artgen --list\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "artgen: " << e.what() << "\n";
    return 2;
  }
}
