// Module files: their names, a check of the file before the dynamic loader maps it, and private
// copies for modules this process has loaded already.

#if !defined(_WIN32)
#include <elf.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "panelhost/loading.h"
#include "zt84/platform.h"

namespace panelhost {
namespace {

#if !defined(_WIN32)
// The machine whose shared libraries this host can load.
#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#else
#error "the module file check knows no ELF machine for this processor"
#endif

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw HostError(path + ": not a gauge module: " + why);
}

// Whether [offset, offset + size) lies inside a file of file_size bytes.
bool inside(uint64_t offset, uint64_t size, uint64_t file_size) {
  return offset <= file_size && size <= file_size - offset;
}
#endif

// The path that the system's loader takes for a module file: a file name alone would be looked for
// along the library search path, so it is given as a path; Windows is given the whole path.
std::string loader_path(const std::string& path) {
#if defined(_WIN32)
  std::error_code ec;
  std::filesystem::path whole = std::filesystem::absolute(path, ec);
  return ec ? path : whole.make_preferred().string();
#else
  return path.find('/') == std::string::npos ? "./" + path : path;
#endif
}

// A new folder of the system's temporary folder, for this host's private copies.
std::string make_scratch_dir(const std::string& path) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("panelhost-" + std::to_string(random()));
    std::error_code ec;
    if (std::filesystem::create_directory(dir, ec)) return dir.string();
  }
  throw HostError(path + ": cannot make a private copy of the module");
}

}  // namespace

std::string module_name(const std::string& path) {
  std::string file = std::filesystem::path(path).filename().string();
  if (file.size() > 4 && file.compare(file.size() - 4, 4, ".gau") == 0) file.resize(file.size() - 4);
  return file;
}

void check_module_file(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
      throw HostError(path + ": " + ec.message());
    throw HostError(path + ": no such module file");
  }
  const uint64_t file_size = std::filesystem::file_size(path, ec);
  if (ec) throw HostError(path + ": " + ec.message());
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HostError(path + ": cannot be read");
#if defined(_WIN32)
  // Windows' loader checks its own images and says why it refuses one.
  (void)file_size;
#else

  Elf64_Ehdr header{};
  if (file_size < sizeof header || !in.read(reinterpret_cast<char*>(&header), sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    refuse(path, "it is not a shared library (no ELF header)");
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_machine != kMachine)
    refuse(path, "it is a library for another kind of machine");
  if (header.e_type != ET_DYN) refuse(path, "it is not a shared library");
  if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0)
    refuse(path, "its ELF header lists no usable program headers");
  const uint64_t table = static_cast<uint64_t>(header.e_phnum) * sizeof(Elf64_Phdr);
  if (!inside(header.e_phoff, table, file_size))
    refuse(path, "it is cut short: its program headers end past the end of the " + std::to_string(file_size) + "-byte file");

  std::vector<Elf64_Phdr> segments(header.e_phnum);
  in.seekg(static_cast<std::streamoff>(header.e_phoff));
  if (!in.read(reinterpret_cast<char*>(segments.data()), static_cast<std::streamsize>(table)))
    refuse(path, "its program headers cannot be read");
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Elf64_Phdr& s = segments[i];
    if (s.p_type != PT_LOAD && s.p_type != PT_DYNAMIC) continue;
    if (!inside(s.p_offset, s.p_filesz, file_size))
      refuse(path, "it is cut short: its " + std::string(s.p_type == PT_LOAD ? "loadable" : "dynamic") + " segment " +
                       std::to_string(i) + " ends at byte " + std::to_string(s.p_offset + s.p_filesz) + " of a " +
                       std::to_string(file_size) + "-byte file");
    if (s.p_type == PT_LOAD && s.p_filesz > s.p_memsz) refuse(path, "its segment " + std::to_string(i) + " is malformed");
  }
#endif
}

OpenPath path_to_open(const std::string& path, const std::string& name, std::string& scratch_dir) {
  OpenPath open{loader_path(path), false};
  void* existing = zt::platform::loaded_library(open.path.c_str());
  if (existing == nullptr) return open;
  zt::platform::forget_loaded_library(existing);
  if (scratch_dir.empty()) scratch_dir = make_scratch_dir(path);
  static unsigned copies = 0;
  std::string copy = (std::filesystem::path(scratch_dir) / (std::to_string(++copies) + "-" + name + ".gau")).string();
  std::error_code ec;
  std::filesystem::copy_file(path, copy, ec);
  if (ec) throw HostError(path + ": cannot make a private copy of the module: " + ec.message());
  return {copy, true};
}

void remove_private_copy(const OpenPath& open) {
  if (!open.private_copy) return;
  // Windows keeps a loaded library's file open: its copy goes with the scratch folder instead.
  std::error_code ec;
  std::filesystem::remove(open.path, ec);
}

}  // namespace panelhost
