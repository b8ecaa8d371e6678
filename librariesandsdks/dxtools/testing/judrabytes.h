// Test support: hit-box files built word by word from the layout, independent of the writer.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// Builds hit-box files word by word from the layout: tags as their four bytes, values as
// little-endian words.
class JudraBytes {
 public:
  JudraBytes& Sig(const char* text = "Judra6DataFile", const char* tail = "") {
    std::vector<uint8_t> field(32, 0);
    std::memcpy(field.data(), text, std::strlen(text));
    const size_t at = std::strlen(text) + 1;
    std::memcpy(field.data() + at, tail, std::min(std::strlen(tail), field.size() - at));
    b.insert(b.end(), field.begin(), field.end());
    return *this;
  }
  JudraBytes& T(const char* tag) {
    b.insert(b.end(), tag, tag + 4);
    return *this;
  }
  JudraBytes& W(std::initializer_list<int64_t> words) {
    for (int64_t w : words) {
      const auto u = static_cast<uint32_t>(w);
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    return *this;
  }
  JudraBytes& F(float f) { return W({std::bit_cast<uint32_t>(f)}); }
  JudraBytes& Raw(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // File head: signature, "_STR" with a pattern count.
  JudraBytes& Head() { return Sig().T("_STR").W({1}); }
  std::vector<uint8_t> b;
};

