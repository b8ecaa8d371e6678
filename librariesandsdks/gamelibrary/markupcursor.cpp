// Character-level operations of the markup tag cursor.
#include "librariesandsdks/gamelibrary/fontmanageex.h"

#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"

int32_t CMarkupTagCursor::OffsetFrom(const char* base) const
{
    return static_cast<int32_t>(position_ - base);
}

char CMarkupTagCursor::PeekAt(int32_t offset) const
{
    return position_[offset];
}

int32_t CMarkupTagCursor::Advance(int32_t n)
{
    position_ += n;
    return n;
}

int CMarkupTagCursor::NewlineLength() const
{
    if (!position_) return 0;
    if (position_[0] == '\r') return position_[1] == '\n' ? 2 : 1;
    return position_[0] == '\n' ? 1 : 0;
}

int CMarkupTagCursor::CharClass(uint8_t ch) const
{
    if (ch == '\n' || ch == '\r') return 1;
    if (language_ >= 0 && language_ <= 8 && IsLeadByte(ch, language_)) return 3;
    return 2;
}

int CMarkupTagCursor::ReadUntilDash(char* buffer, std::size_t capacity)
{
    std::size_t length = 0;
    // The whole parameter is stepped over even when the buffer is full: the text beyond the
    // buffer's room is dropped, the position still ends on the dash or the parameter end.
    while (position_ && *position_ && !IsAtParamEnd()) {
        const char c = *position_;
        if (c == '-') break;
        if (c != ' ' && length + 1 < capacity) buffer[length++] = c;
        ++position_;
    }
    if (capacity > 0) buffer[length] = '\0';
    return 1;
}
