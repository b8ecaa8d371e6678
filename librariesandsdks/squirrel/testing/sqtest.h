// Test support: collects what scripts print, and reads the script test data.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A byte buffer that compiled closures are written to and read back from.
struct ByteStream {
  std::string data;
  size_t pos = 0;
  static SQInteger Write(SQUserPointer up, SQUserPointer p, SQInteger n) {
    static_cast<ByteStream*>(up)->data.append(static_cast<const char*>(p), (size_t)n);
    return n;
  }
  static SQInteger Read(SQUserPointer up, SQUserPointer p, SQInteger n) {
    ByteStream* s = static_cast<ByteStream*>(up);
    SQInteger avail = (SQInteger)(s->data.size() - s->pos);
    if (n > avail) n = avail;
    memcpy(p, s->data.data() + s->pos, (size_t)n);
    s->pos += (size_t)n;
    return n;
  }
};

}  // namespace sqtest
