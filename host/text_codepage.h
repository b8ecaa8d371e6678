// Conversion of single Unicode characters into the Windows code pages of the game's languages
// (932 Shift-JIS, 950 Big5, 936 GBK, 949 UHC, 28591 Latin-1, 28605 Latin-9), through glibc iconv.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// The bytes of one UTF-16 unit in the code page (at most 2); empty when it has no mapping or the
// code page is unknown.
std::string UnicodeUnitToCodePage(std::uint32_t unit, int codePage);

}  // namespace host

namespace host {

// A UTF-8 text in the code page, character by character; characters without a mapping become "?".
std::string Utf8ToCodePage(std::string_view utf8, int codePage);

}  // namespace host
