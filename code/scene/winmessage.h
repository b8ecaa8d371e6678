// The line pictures of a win quote: "@LINE_CG@<index,line,x,y,w,h,sx,sy,sw,sh>" tags in the quote's
// text place a picture beside one of its lines. Ten records, filled while the quote is rendered.
#pragma once

#include <array>
#include <cstdint>

struct LINE_CG_RECORD {
    int32_t line = -1;  // -1: no picture
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
};
using LineCgRecords = std::array<LINE_CG_RECORD, 10>;

// The font manager's tag hook: 0 when the text at the cursor is no "@LINE_CG@" tag (the cursor
// unchanged); otherwise the record named by the tag is filled (indexes outside 0-9 store nothing; a
// tag without "<" resets record 0), the cursor moves past the tag's ">" (or to the end of the text
// when there is none) and the answer is 1.
int ParseLineCgTag(LineCgRecords& records, const char*& cursor);
