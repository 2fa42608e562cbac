// artgen: draws a deliverable's bitmaps at build time and writes them as BMP files (24 bits per
// pixel, or 8-bit palette images where the recipe declares them so), a resource script for the
// Windows build and a C++ source that embeds the same device-independent bitmaps for the panel
// host.
//
//   artgen DELIVERABLE OUTDIR [--png] [--rgb24]   draw one deliverable (--png also writes previews;
//                                                 --rgb24 writes every bitmap at 24 bits, as drawn)
//   artgen --declared DELIVERABLE                 each bitmap as the recipe declares it: "ID WxH BITS"
//   artgen --report DELIVERABLE                   each palette image's colours and its difference
//                                                 from the picture drawn: the mean of a channel over
//                                                 every pixel and over those drawn (not black), and
//                                                 the largest (channel values 0 to 255)
//   artgen --list                                 list the recipes

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "art.h"
#include "quantise.h"

namespace {

void put16(std::vector<unsigned char>& v, uint32_t x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
void put32(std::vector<unsigned char>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// A surface's pixels as 0x00RRGGBB words, a row `stride` words apart.
struct Pixels {
  const uint32_t* data;
  int width, height;
  std::size_t stride;
};

Pixels pixels_of(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  return {reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface)), cairo_image_surface_get_width(surface),
          cairo_image_surface_get_height(surface), static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) / 4};
}

// BITMAPINFOHEADER of a width x height bitmap, `bits` per pixel, rows `stride` bytes apart and
// `colours` palette entries.
std::vector<unsigned char> info_header(int width, int height, int bits, uint32_t stride, uint32_t colours) {
  std::vector<unsigned char> dib;
  put32(dib, 40);
  put32(dib, static_cast<uint32_t>(width));
  put32(dib, static_cast<uint32_t>(height));
  put16(dib, 1);
  put16(dib, static_cast<uint32_t>(bits));
  put32(dib, 0);  // uncompressed
  put32(dib, stride * static_cast<uint32_t>(height));
  put32(dib, 2835);
  put32(dib, 2835);
  put32(dib, colours);
  put32(dib, 0);
  return dib;
}

// A device-independent bitmap: its header, palette and rows.
struct Dib {
  std::vector<unsigned char> bytes;
  uint32_t rows_at = 40;  // where the rows start: after the header and the palette
};

// A device-independent bitmap of 24-bit BGR rows, bottom-up.
Dib dib24(const Pixels& p) {
  const uint32_t stride = static_cast<uint32_t>((p.width * 3 + 3) & ~3);
  Dib out{info_header(p.width, p.height, 24, stride, 0)};
  std::vector<unsigned char>& dib = out.bytes;
  for (int y = p.height - 1; y >= 0; --y) {
    const uint32_t* row = p.data + static_cast<std::size_t>(y) * p.stride;
    for (int x = 0; x < p.width; ++x) dib.insert(dib.end(), {static_cast<unsigned char>(row[x]), static_cast<unsigned char>(row[x] >> 8),
                                                             static_cast<unsigned char>(row[x] >> 16)});
    for (uint32_t pad = static_cast<uint32_t>(p.width) * 3; pad < stride; ++pad) dib.push_back(0);
  }
  return out;
}

// A device-independent bitmap of 8-bit palette indexes, bottom-up, with its palette (only the
// entries it uses: biClrUsed says how many).
Dib dib8(const Pixels& p, const art::PaletteImage& image) {
  const uint32_t stride = static_cast<uint32_t>((p.width + 3) & ~3);
  const auto entries = static_cast<uint32_t>(image.palette.size());
  Dib out{info_header(p.width, p.height, 8, stride, entries), 40 + 4 * entries};
  std::vector<unsigned char>& dib = out.bytes;
  for (uint32_t c : image.palette)
    dib.insert(dib.end(), {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c >> 16), 0});
  for (int y = p.height - 1; y >= 0; --y) {
    const auto row = image.indexes.begin() + static_cast<std::ptrdiff_t>(y) * p.width;
    dib.insert(dib.end(), row, row + p.width);
    for (uint32_t pad = static_cast<uint32_t>(p.width); pad < stride; ++pad) dib.push_back(0);
  }
  return out;
}

Dib dib_of(const art::Artwork::Entry& e, bool rgb24) {
  const Pixels p = pixels_of(e.surface);
  if (rgb24 || e.depth == art::Depth::rgb24) return dib24(p);
  return dib8(p, art::quantise(p.data, p.width, p.height, p.stride));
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

// Runs a deliverable's recipe; null (and a message) when there is none.
std::unique_ptr<art::Artwork> drawn(const std::string& deliverable) {
  auto it = art::recipes().find(deliverable);
  if (it == art::recipes().end()) {
    std::cerr << "artgen: no artwork recipe for '" << deliverable << "'\n";
    return nullptr;
  }
  auto artwork = std::make_unique<art::Artwork>();
  it->second(*artwork);
  return artwork;
}

int draw(const std::string& deliverable, const std::filesystem::path& outdir, bool png, bool rgb24) {
  std::unique_ptr<art::Artwork> artwork = drawn(deliverable);
  if (!artwork) return 2;
  std::filesystem::create_directories(outdir);

  std::ostringstream rc, cpp;
  rc << "// Drawn by artgen for " << deliverable << "\n";
  cpp << "// Drawn by artgen for " << deliverable << ": the module's bitmaps.\n"
      << "#include \"zt84/callconv.h\"\n#include \"zt84/resources.h\"\n\nnamespace {\n";
  for (const auto& [id, e] : artwork->entries()) {
    const Dib made = dib_of(e, rgb24);
    const std::vector<unsigned char>& dib = made.bytes;
    std::string file_header;
    {
      std::vector<unsigned char> fh{'B', 'M'};
      put32(fh, static_cast<uint32_t>(14 + dib.size()));
      put32(fh, 0);
      put32(fh, 14 + made.rows_at);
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
  for (const auto& [id, e] : artwork->entries())
    cpp << "    {" << id << "u, sizeof bitmap_" << id << " - 1, bitmap_" << id << "},\n";
  cpp << "};\n}  // namespace\n\n"
      << "extern \"C\" ZT84_EXPORT const zt::ResourceDirectory zt84_bitmaps = {" << artwork->entries().size()
      << "u, entries};\n";
  if (!write_file(outdir / "bitmaps.rc", rc.str()) || !write_file(outdir / "bitmaps.cpp", cpp.str())) {
    std::cerr << "artgen: cannot write into " << outdir << "\n";
    return 2;
  }
  return 0;
}

int declared(const std::string& deliverable) {
  std::unique_ptr<art::Artwork> artwork = drawn(deliverable);
  if (!artwork) return 2;
  for (const auto& [id, e] : artwork->entries())
    std::cout << id << " " << cairo_image_surface_get_width(e.surface) << "x" << cairo_image_surface_get_height(e.surface) << " "
              << static_cast<int>(e.depth) << "\n";
  return 0;
}

int report(const std::string& deliverable) {
  std::unique_ptr<art::Artwork> artwork = drawn(deliverable);
  if (!artwork) return 2;
  for (const auto& [id, e] : artwork->entries()) {
    if (e.depth != art::Depth::palette8) continue;
    const Pixels p = pixels_of(e.surface);
    const art::PaletteImage image = art::quantise(p.data, p.width, p.height, p.stride);
    const art::Difference d = art::difference(p.data, p.width, p.height, p.stride, image);
    std::cout << id << " " << p.width << "x" << p.height << " colours " << image.palette.size() << " mean " << std::fixed
              << std::setprecision(3) << d.mean << " drawn " << d.mean_drawn << " largest " << d.largest << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--list") {
      for (const auto& [name, recipe] : art::recipes()) std::cout << name << "\n";
      return 0;
    }
    if (args.size() == 2 && args[0] == "--declared") return declared(args[1]);
    if (args.size() == 2 && args[0] == "--report") return report(args[1]);
    if (args.size() >= 2 && args[0].rfind("--", 0) != 0 && args[1].rfind("--", 0) != 0) {
      bool png = false, rgb24 = false, known = true;
      for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--png") png = true;
        else if (args[i] == "--rgb24") rgb24 = true;
        else known = false;
      }
      if (known) return draw(args[0], args[1], png, rgb24);
    }
    std::cerr << "usage: artgen DELIVERABLE OUTDIR [--png] [--rgb24] | artgen --declared DELIVERABLE |\n"
                 "       artgen --report DELIVERABLE | artgen --list\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "artgen: " << e.what() << "\n";
    return 2;
  }
}
