#pragma once

// Files that the host writes (pictures, dumps, reports) are written whole or not at all: the bytes
// go to a temporary file in the same folder, which is flushed to the disk and renamed over the
// file only when complete. A full disk, a quota or a folder that vanished leaves the earlier file
// as it was, and the error names the file and the system's reason. A link is followed to the file
// it leads to; a device or a pipe (/dev/stdout) is written directly, never replaced.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace panelhost {

class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OutputFile {
 public:
  // Makes the temporary file beside `path`. Throws OutputError.
  explicit OutputFile(std::string path);
  // Removes the temporary file unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends bytes. Throws OutputError.
  void write(const void* data, std::size_t size);
  void write(std::string_view text) { write(text.data(), text.size()); }
  // Flushes the bytes to the disk and puts the file in place. Throws OutputError.
  void commit();

  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void fail(int error);
  std::string path_;
  std::string target_;     // the file replaced: path_, its links followed
  std::string temporary_;  // empty when writing a device or a pipe directly
  int fd_ = -1;
};

// Writes a whole file. Throws OutputError.
void write_file(const std::string& path, std::string_view contents);

// Refuses, before any work is done, a file that could not be written: its folder is missing, is no
// folder or takes no new files (a temporary file is made there and removed). Throws OutputError.
void check_writable(const std::string& path);

}  // namespace panelhost
