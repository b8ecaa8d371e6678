// Test helper: ".pat" bytes laid out by hand from the file format, independent of the writer in
// tools/, so that a reader and a writer cannot share one misreading.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

struct PatBytes {
  std::vector<uint8_t> b;
  PatBytes& Raw(std::initializer_list<uint8_t> v) {
    b.insert(b.end(), v);
    return *this;
  }
  // A text in a field of n bytes, NUL-padded.
  PatBytes& Str(const char* s, size_t n) {
    size_t len = std::strlen(s);
    for (size_t i = 0; i < n; ++i) b.push_back(i < len ? uint8_t(s[i]) : 0);
    return *this;
  }
  PatBytes& Tag(const char* t) { return Str(t, 4); }
  PatBytes& I(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return *this;
  }
  PatBytes& F(float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    return I(v);
  }
  // Signature field, the 16 bytes not read, and "_STR".
  PatBytes& Header() { return Str("PAniDataFile", 16).Str("", 16).Tag("_STR"); }
};
