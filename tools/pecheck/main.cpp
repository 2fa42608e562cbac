// pecheck: reads a 32-bit Windows DLL and prints what the simulator's loader will see of it:
// its machine, its exported names, the DLLs it imports and its BITMAP resources.
//
//   pecheck FILE [--extract DIR]
//
// Output, one item per line: "machine i386", "dll", "export NAME", "import DLL", and
// "bitmap ID WIDTHxHEIGHT BITS" (the id in decimal, the size and bits per pixel from the bitmap's
// header). --extract also writes each bitmap's bytes, as the loader hands them over, to
// DIR/ID.dib. Exit status 2 when the file is not a PE32 image or a bitmap lies outside it.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Image {
  std::vector<unsigned char> bytes;
  struct Section {
    uint32_t va, vsize, raw, rawsize;
  };
  std::vector<Section> sections;

  uint32_t u32(size_t off) const {
    if (off + 4 > bytes.size()) throw std::runtime_error("truncated file");
    return bytes[off] | (bytes[off + 1] << 8) | (bytes[off + 2] << 16) | (uint32_t{bytes[off + 3]} << 24);
  }
  uint16_t u16(size_t off) const {
    if (off + 2 > bytes.size()) throw std::runtime_error("truncated file");
    return static_cast<uint16_t>(bytes[off] | (bytes[off + 1] << 8));
  }
  size_t at(uint32_t rva) const {
    for (const Section& s : sections)
      if (rva >= s.va && rva < s.va + std::max(s.vsize, s.rawsize)) return s.raw + (rva - s.va);
    throw std::runtime_error("address outside every section");
  }
  std::string str(uint32_t rva) const {
    size_t off = at(rva);
    std::string s;
    while (off < bytes.size() && bytes[off] != 0 && s.size() < 256) s.push_back(static_cast<char>(bytes[off++]));
    return s;
  }
};

// Writes a file whole or not at all: into a temporary file beside it, renamed into place.
void write_file(const std::filesystem::path& path, const unsigned char* data, size_t size) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("cannot write " + tmp.string() + ": " + std::strerror(errno));
  }
  std::filesystem::rename(tmp, path);
}

// The BITMAP resources: type directory, then one directory per id, then one per language, whose
// entry leads to the data.
void resources(const Image& img, uint32_t rsrc_rva, const std::string& extract_dir) {
  size_t base = img.at(rsrc_rva);
  auto entries = [&](size_t dir, auto&& visit) {
    uint16_t named = img.u16(dir + 12), ids = img.u16(dir + 14);
    for (uint32_t i = 0; i < uint32_t{named} + ids; ++i) {
      size_t e = dir + 16 + 8 * i;
      visit(img.u32(e), img.u32(e + 4));
    }
  };
  entries(base, [&](uint32_t type, uint32_t target) {
    if (type != 2 || (target & 0x80000000u) == 0) return;  // RT_BITMAP
    entries(base + (target & 0x7FFFFFFF), [&](uint32_t id, uint32_t languages) {
      if ((id & 0x80000000u) != 0 || (languages & 0x80000000u) == 0) return;
      bool first = true;
      entries(base + (languages & 0x7FFFFFFF), [&](uint32_t, uint32_t data_entry) {
        if (!first || (data_entry & 0x80000000u) != 0) return;
        first = false;
        size_t entry = base + data_entry;
        uint32_t size = img.u32(entry + 4);
        size_t dib = img.at(img.u32(entry));
        if (size < 40 || dib + size > img.bytes.size()) throw std::runtime_error("bitmap " + std::to_string(id) + " lies outside the file");
        std::cout << "bitmap " << id << " " << static_cast<int32_t>(img.u32(dib + 4)) << "x"
                  << static_cast<int32_t>(img.u32(dib + 8)) << " " << img.u16(dib + 14) << "\n";
        if (!extract_dir.empty())
          write_file(std::filesystem::path(extract_dir) / (std::to_string(id) + ".dib"), img.bytes.data() + dib, size);
      });
    });
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::string extract_dir;
  if (argc == 4 && std::strcmp(argv[2], "--extract") == 0) extract_dir = argv[3];
  if (argc != 2 && extract_dir.empty()) {
    std::cerr << "usage: pecheck FILE [--extract DIR]\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the file");
    Image img;
    img.bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (img.u16(0) != 0x5A4D) throw std::runtime_error("not an MZ executable");
    size_t pe = img.u32(0x3C);
    if (img.u32(pe) != 0x00004550) throw std::runtime_error("no PE signature");
    uint16_t machine = img.u16(pe + 4);
    uint16_t nsections = img.u16(pe + 6);
    uint16_t optsize = img.u16(pe + 20);
    uint16_t characteristics = img.u16(pe + 22);
    size_t opt = pe + 24;
    if (img.u16(opt) != 0x10B) throw std::runtime_error("not a PE32 (32-bit) image");
    std::cout << "machine " << (machine == 0x14C ? "i386" : std::to_string(machine)) << "\n";
    if (characteristics & 0x2000) std::cout << "dll\n";
    size_t sec = opt + optsize;
    for (uint16_t i = 0; i < nsections; ++i) {
      size_t s = sec + 40 * i;
      img.sections.push_back({img.u32(s + 12), img.u32(s + 8), img.u32(s + 20), img.u32(s + 16)});
    }
    size_t dirs = opt + 96;
    uint32_t export_rva = img.u32(dirs), import_rva = img.u32(dirs + 8), rsrc_rva = img.u32(dirs + 16);
    if (export_rva != 0) {
      size_t ex = img.at(export_rva);
      uint32_t count = img.u32(ex + 24), names = img.u32(ex + 32);
      for (uint32_t i = 0; i < count && i < 4096; ++i) std::cout << "export " << img.str(img.u32(img.at(names) + 4 * i)) << "\n";
    }
    if (import_rva != 0) {
      for (size_t d = img.at(import_rva);; d += 20) {
        uint32_t name = img.u32(d + 12);
        if (name == 0) break;
        std::cout << "import " << img.str(name) << "\n";
      }
    }
    if (rsrc_rva != 0) resources(img, rsrc_rva, extract_dir);
  } catch (const std::exception& e) {
    std::cerr << "pecheck: " << argv[1] << ": " << e.what() << "\n";
    return 2;
  }
  return 0;
}
