// ASCII letter-case folding, as the file layer and the profile files compare names.
#pragma once

#include <string_view>

namespace host {

char FoldAscii(char c);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace host
