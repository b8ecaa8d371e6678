/*
 * Copies a file's bytes into the caller's vector, which stays empty when the path is null, empty
 * or unreadable.
 */
#include "librariesandsdks/dxtools/files/jud6files_io.h"

#include "librariesandsdks/dxtools/files/dxfile.h"

bool ReadJudraWholeFile(const char* path, std::vector<uint8_t>& out) {
  out.clear();
  if (!path || !*path) return false;
  std::optional<WholeFile> file = ReadWholeFile(path);
  if (!file) return false;
  const auto bytes = file->bytes();
  out.assign(bytes.begin(), bytes.end());
  return true;
}
