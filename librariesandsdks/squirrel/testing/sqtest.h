// Test support: collects what scripts print, and reads the script test data.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "librariesandsdks/squirrel/squirrel.h"

namespace sqtest {

inline std::string& Printed() {
  static std::string out;
  return out;
}

inline void CapturePrint(HSQUIRRELVM, const SQChar* fmt, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  Printed() += buf;
}

// A whole file as text (empty when it cannot be read).
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A file of the script test data folder, under the source tree named by ZV_SOURCE_DIR.
inline std::string DataPath(const std::string& name) {
  const char* root = getenv("ZV_SOURCE_DIR");
  return std::string(root ? root : ".") + "/librariesandsdks/squirrel/testdata/" + name;
}

}  // namespace sqtest
