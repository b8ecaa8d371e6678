// Test support: collects what scripts print.
#pragma once

#include <cstdarg>
#include <cstdio>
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

}  // namespace sqtest
