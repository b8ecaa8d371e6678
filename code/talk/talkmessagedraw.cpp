/*
 * Reads talk script text and builds the lines of a page from it. RunText steps from the current
 * offset until something sets a break code; the caller acts on the break and calls RunText again
 * to go on. Step tries a speaker line first, then a double-byte character, an escape and at last
 * the control characters. Drawn text collects in lines_, while lineRecords_ and fontRuns_ hold the
 * character counts and font changes that belong to it. Commands and speaker names go to the owner,
 * which may also push a substitute text that is read before the script continues.
 */
#include "code/talk/talkmessagedraw.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "librariesandsdks/dxtools/files/eventlog.h"

void CD3DXTalkMessageDraw::ResetState()
{
    breakCode_ = TalkBreak_End;
    argument1_ = argument2_ = 0;
    // The owner is dropped too, so it has to be attached again before commands or names can reach
    // it.
    owner_ = nullptr;
    nameTaken_ = false;
    lineHasGlyph_ = false;
    provisionalLine_ = false;
    names_ = CTalkCharaNameTable{};
    text_ = nullptr;
    size_ = offset_ = 0;
    // Cleared before BeginMessage, whose first font run copies this value.
    largeFont_ = false;
    BeginMessage();
}

// The text is not copied, so it must stay in place for as long as it is read. A null text gets
// size 0, and RunText then ends at once.
void CD3DXTalkMessageDraw::SetupMessage(const char* text, uint32_t size, uint32_t startOffset)
{
    text_ = text;
    size_ = text != nullptr ? size : 0;
    offset_ = startOffset;
    textStart_ = startOffset;
    pushed_ = false;
    longLineEnd_ = 0;
    BeginMessage();
}

// Empties the page but leaves the reading position alone, so the next page goes on in the same
// text. One empty line and one font run are put in because the code that draws and changes fonts
// uses the last element of both without asking whether there is one.
void CD3DXTalkMessageDraw::BeginMessage()
{
    lines_.assign(1, std::string());
    colourTag_.clear();
    lineRecords_.clear();
    lineHasGlyph_ = false;
    provisionalLine_ = false;
    lineChars_ = 0;
    charCount_ = 0;
    fontRuns_.assign(1, TalkFontRun{0, 0, 0, largeFont_});
}

void CD3DXTalkMessageDraw::SetLargeFont(bool large)
{
    largeFont_ = large;
    const TalkFontRun here{lines_.size() - 1, lines_.back().size(), charCount_, large};
    // A run with nothing in it yet only changes its font.
    if (fontRuns_.back().line == here.line && fontRuns_.back().start == here.start) fontRuns_.back().large = large;
    else if (fontRuns_.back().large != large) fontRuns_.push_back(here);
}

void CD3DXTalkMessageDraw::RunText()
{
    // Cleared on every run, so each run can take one speaker line.
    nameTaken_ = false;
    breakCode_ = TalkBreak_Running;
    while (breakCode_ == TalkBreak_Running) {
        // A zero byte ends the text just as its size does.
        if (offset_ < size_ && text_[offset_] != '\0') {
            Step();
            continue;
        }
        if (pushed_) {
            // The substituted text is over: the script text goes on after the block it replaced.
            pushed_ = false;
            text_ = pushedText_;
            size_ = pushedSize_;
            offset_ = pushedOffset_;
            textStart_ = pushedStart_;
            continue;
        }
        breakCode_ = TalkBreak_End;
        argument1_ = argument2_ = 0;
        if (lineHasGlyph_) RecordLine();
        // Marks the count just recorded as open, so that a further run on this line replaces it
        // instead of adding a second.
        provisionalLine_ = true;
    }
}

// Reads another text before the rest of the current one. Only one text is saved: a push made
// during a substituted text keeps the saved script and merely moves its resume offset, and what
// remained of the first substitute is dropped.
void CD3DXTalkMessageDraw::PushText(const char* text, uint32_t size, uint32_t resumeOffset)
{
    if (!pushed_) {
        pushedText_ = text_;
        pushedSize_ = size_;
        pushedStart_ = textStart_;
    }
    pushedOffset_ = std::min(resumeOffset, pushedSize_);
    pushed_ = true;
    text_ = text;
    size_ = size;
    offset_ = 0;
    textStart_ = 0;
}

// Finds where the message block at the start of the text ends, at a key wait or a blank line; 0
// means that neither was found. For "ab\r\n\r\ncd" the first break moves i from 2 to 4 with
// breakBytes 2, the second makes breaks 2, and 4 - 2 gives 2, the length of "ab".
uint32_t CD3DXTalkMessageDraw::MeasureMessageBlock(const char* text, const char* end)
{
    const uint32_t size = uint32_t(end - text);
    const auto at = [&](uint32_t i) { return i < size ? text[i] : '\0'; };
    uint32_t breaks = 0, breakBytes = 0;
    uint32_t i = 0;
    while (i < size && text[i] != '\0') {
        const char c = text[i];
        if (c == '\\') {
            if (at(i + 1) == 'k' || at(i + 1) == 'l') return i >= 1 + breakBytes ? i - 1 - breakBytes : 0;
            // Only the backslash is passed, so in a doubled one the second can still begin a key
            // wait, as in RunEscape.
            ++i;
            continue;
        }
        const uint32_t lineBreak = c == '\r' ? (at(i + 1) == '\n' ? 2 : 1) : c == '\n' ? 1 : 0;
        if (lineBreak != 0) {
            if (++breaks == 2) return i - breakBytes;
            breakBytes += lineBreak;
            i += lineBreak;
            continue;
        }
        breaks = breakBytes = 0;
        // A double-byte character is passed whole, as its second byte may be 0x5C, the code of the
        // backslash.
        i += IsTalkLeadByte(uint8_t(c)) && i + 1 < size ? 2 : 1;
    }
    return 0;
}

void CD3DXTalkMessageDraw::SetBreak(TalkBreakCode kind, int32_t argument1, int32_t argument2, bool provisional)
{
    breakCode_ = kind;
    argument1_ = argument1;
    argument2_ = argument2;
    // Done before provisionalLine_ takes its new value, because RecordLine needs to know how the
    // previous break left the line.
    if (lineHasGlyph_) RecordLine();
    provisionalLine_ = provisional;
}

void CD3DXTalkMessageDraw::BreakForKey()
{
    SetBreak(TalkBreak_KeyWait, 0, 0, false);
    // With the mark cleared, a line feed straight after the key wait is passed over instead of
    // making an empty row.
    lineHasGlyph_ = false;
    lineChars_ = 0;
}

void CD3DXTalkMessageDraw::Step()
{
    // Until a name is taken this runs at every step, so the rest of a line is tested again after
    // each character: "abc" is looked up as "abc", "bc" and "c".
    if (!nameTaken_) {
        const uint32_t advance = CheckSpeakerLine();
        if (advance != 0) {
            offset_ += advance;
            return;
        }
    }
    // Tested before the backslash, so the second byte of a character is never read as an escape.
    if (IsLeadByte(offset_)) {
        Draw(2);
        return;
    }
    if (text_[offset_] == '\\') {
        RunEscape();
        return;
    }
    OnControlChar();
}

// Looks up the text from the offset to the end of its line in the name table. A match is passed to
// the owner and its length returned, so the name is not drawn; the line break is left for
// OnControlChar. 0 means that the text is to be read as usual.
uint32_t CD3DXTalkMessageDraw::CheckSpeakerLine()
{
    if (names_.GetCount() == 0 || offset_ < longLineEnd_) return 0;
    uint32_t end = offset_;
    uint32_t at = UINT32_MAX;
    while (end < size_) {
        if (IsLeadByte(end)) {
            end += 2;
            continue;
        }
        const char c = text_[end];
        if (c == '\0' || c == 0x1A || c == '\r' || c == '\n') break;
        if (c == '@' && at == UINT32_MAX) at = end;
        ++end;
    }
    const uint32_t length = end - offset_;
    if (length == 0) return 0;
    if (length > kMaxSpeakerLine) {
        // The whole line is drawn as text, none of its tails taken for a speaker line.
        LogDataError(__func__, __LINE__, "talk: a line of %u bytes is too long for a speaker line; drawn as text",
                     length);
        longLineEnd_ = end;
        return 0;
    }
    const std::string_view line(text_ + offset_, length);
    // "Foo@Bar" looks up "Bar" and shows "Foo"; plain "Bar" looks up itself and shows the name in
    // the row found. Only the first '@' of the line counts.
    const std::string key(at == UINT32_MAX ? line : line.substr(at - offset_ + 1));
    const int32_t row = names_.Find(key.c_str());
    if (row < 0) return 0;
    const TalkCharaNameRow& found = names_.GetRow(row);
    const std::string shown = at == UINT32_MAX ? std::string(found.name) : std::string(line.substr(0, at - offset_));
    if (owner_ != nullptr) owner_->SetSpeakerName(shown.c_str(), found.value1, found.value2);
    // A name alone before a blank line still ends the page there.
    const uint32_t first = LineBreakAt(end);
    // The glyph mark keeps OnControlChar from passing over the line feed, so that it goes on to
    // look for the blank line.
    if (first != 0 && LineBreakAt(end + first) != 0) lineHasGlyph_ = true;
    nameTaken_ = true;
    return length;
}

void CD3DXTalkMessageDraw::OnControlChar()
{
    const char c = text_[offset_];
    switch (c) {
    case '\n': {
        // A line feed on a line without a glyph makes no row, so neither blank lines nor a speaker
        // line leave gaps on the page.
        if (!lineHasGlyph_) {
            ++offset_;
            return;
        }
        // A key wait right after the line ends the line itself: no empty row first.
        if (At(offset_ + 1) == '\\' && (At(offset_ + 2) == 'k' || At(offset_ + 2) == 'l')) {
            ++offset_;
            return;
        }
        // A blank line ends the page: the first break begins one byte before this line feed, so
        // line feeds alone never make one.
        const uint32_t start = offset_ > 0 ? offset_ - 1 : offset_;
        const uint32_t first = offset_ > 0 ? LineBreakAt(start) : 0;
        const uint32_t second = first != 0 ? LineBreakAt(start + first) : 0;
        if (first != 0 && second != 0) {
            // In "a\r\n\r\nb" the first line feed is at 2, so start is 1 and both breaks measure
            // 2: reading goes on at 5, the "b".
            offset_ = start + first + second;
            BreakForKey();
            return;
        }
        NewLine();
        ++offset_;
        return;
    }
    case '\t':
    case '\r':
        ++offset_;
        return;
    case '/':
        if (At(offset_ + 1) == '*') {
            int32_t depth = 0;
            while (offset_ < size_) {
                if (Matches(offset_, "/*")) {
                    ++depth;
                    offset_ += 2;
                } else if (Matches(offset_, "*/")) {
                    offset_ += 2;
                    if (--depth == 0) return;
                } else {
                    offset_ += IsLeadByte(offset_) ? 2 : 1;
                }
            }
            offset_ = size_;
            return;
        }
        if (At(offset_ + 1) == '/') {
            while (offset_ < size_ && text_[offset_] != '\r' && text_[offset_] != '\n') ++offset_;
            // Passes one byte of the line break. After "\r\n" the line feed is still to come, and
            // it ends the line if something was drawn before the comment.
            if (offset_ < size_) ++offset_;
            return;
        }
        Draw(1);
        return;
    case ':': {
        // A label line: the quoted name is passed over.
        const uint32_t open = SkipPast(offset_ + 1, "\"");
        offset_ = SkipPast(open, "\"");
        return;
    }
    case '[': {
        const uint32_t open = SkipPast(offset_ + 1, "\"");
        uint32_t close = open;
        while (close < size_ && text_[close] != '"') ++close;
        const std::string name(text_ + std::min(open, size_), close - std::min(open, size_));
        // A name in brackets goes to the owner without a table lookup, with both values 0.
        if (owner_ != nullptr) owner_->SetSpeakerName(name.c_str(), 0, 0);
        offset_ = SkipPast(close, "]");
        const uint32_t first = LineBreakAt(offset_);
        if (first != 0 && LineBreakAt(offset_ + first) != 0) lineHasGlyph_ = true;
        return;
    }
    case '$':
        // The next byte is drawn as it stands ("$/", "$:", "$[", "$$").
        if (offset_ + 1 >= size_) {
            ++offset_;
            return;
        }
        ++offset_;
        Draw(1);
        return;
    default:
        Draw(1);
        return;
    }
}

// Handles what follows a backslash; q is the byte after it. Words sharing a beginning are tested
// longest first: with "aw" before "awx", the "x" and its digit would be drawn as text. Each branch
// moves offset_ beyond what it used, so that the next RunText starts after the wait.
void CD3DXTalkMessageDraw::RunEscape()
{
    const uint32_t q = offset_ + 1;
    const auto digit = [&](uint32_t position) { return int32_t(uint8_t(At(position))) - '0'; };
    int32_t value = 0;
    if (At(q) == '\'') {
        if (Matches(q, "'-'")) {
            // The long dash of the text's code page, drawn where the "-" stood.
            lines_.back() += "\x81\x5c";
            lineHasGlyph_ = true;
            ++lineChars_;
            ++charCount_;
            offset_ = q + 3;
        } else {
            offset_ = q;
        }
        return;
    }
    if (At(q) == '@') {
        if (Matches(q, "@COLOR@")) {
            // The colour tag stays in the line for the page's renderer, which colours the text
            // after it; it is no character of the page. Later lines of the page start with it.
            const uint32_t end = At(q + 7) == '<' ? SkipPast(q + 7, ">") : q + 7;
            colourTag_.assign(text_ + offset_, end - offset_);
            lines_.back() += colourTag_;
            offset_ = end;
            return;
        }
        RunCommandTag();
        return;
    }
    if (At(q) == 'n') {
        NewLine();
        offset_ = q + 1;
        return;
    }
    if (Matches(q, "awx")) {
        // The argument is a single digit: "awx3" waits with 3 and resumes four bytes after q.
        SetBreak(TalkBreak_ObjectWait, digit(q + 3), 0, true);
        offset_ = std::min(q + 4, size_);
    } else if (Matches(q, "aw")) {
        SetBreak(TalkBreak_ObjectWait, 0, 0, true);
        offset_ = q + 2;
    } else if (Matches(q, "bgmw")) {
        SetBreak(TalkBreak_BgmWait, digit(q + 4), 0, true);
        offset_ = std::min(q + 5, size_);
    } else if (Matches(q, "vpw") || Matches(q, "spw")) {
        SetBreak(At(q) == 'v' ? TalkBreak_VoiceWait : TalkBreak_SeWait, digit(q + 3), 0, true);
        offset_ = std::min(q + 4, size_);
    } else if (Matches(q, "sqw")) {
        offset_ = At(q + 3) == '<' ? ReadArgument(q + 3, value) : SkipPast(q + 3, ">");
        SetBreak(TalkBreak_ScriptWait, value, 0, true);
    } else if (Matches(q, "wk") || At(q) == 'w') {
        const uint32_t open = q + (At(q + 1) == 'k' ? 2 : 1);
        if (At(open) != '<') {
            // Without an argument list there is no wait; the text is passed over up to the next
            // ">".
            offset_ = SkipPast(open, ">");
            return;
        }
        offset_ = ReadArgument(open, value);
        // "\w<30>" sets the arguments 0 and 30, "\wk<30>" sets 1 and 30.
        SetBreak(TalkBreak_TimedWait, open == q + 2 ? 1 : 0, value, true);
    } else if (At(q) == 'k' || At(q) == 'l') {
        BreakForKey();
        if (At(q) == 'l' && owner_ != nullptr) owner_->SetCloseAfterKey();
        offset_ = q + 1;
    } else if (At(q) == 'p') {
        // Unlike "\k", this break is provisional and keeps the line's counts, so the text after it
        // continues the same line.
        SetBreak(TalkBreak_KeyWaitKeep, 0, 0, true);
        offset_ = q + 1;
    } else if (At(q) == 'e') {
        SetBreak(TalkBreak_End, 0, 0, true);
        // Moving to the end keeps whatever follows the escape in this text from being read.
        offset_ = size_;
    } else if (At(q) == '{') {
        // A skipped block: nothing in it is drawn or run.
        offset_ = SkipPast(q + 1, "\\}");
    } else if (At(q) == '}') {
        offset_ = q + 1;
    } else if (Matches(q, "sf")) {
        // An inline picture glyph: the escape and its three-digit number stay in the line for the
        // page's renderer, which draws the picture at the font height; it is one character of the
        // page.
        const uint32_t end = std::min(q + 5, size_);
        lines_.back().append(text_ + offset_, end - offset_);
        lineHasGlyph_ = true;
        ++lineChars_;
        ++charCount_;
        offset_ = end;
    } else {
        // A second backslash starts its own escape; any other escape loses its backslash and the
        // text after it is drawn.
        offset_ = q;
    }
}

void CD3DXTalkMessageDraw::RunCommandTag()
{
    const uint32_t at = offset_ + 1;
    const char* after = owner_ != nullptr ? owner_->RunTalkCommand(text_ + at, text_ + size_) : nullptr;
    // An unknown command loses its backslash and is drawn as text.
    offset_ = after != nullptr ? uint32_t(after - text_) : at;
}

// Closes the current line's record and opens a line with a font run of its own. The new line
// starts with the current colour tag, which adds bytes but counts as no character.
void CD3DXTalkMessageDraw::NewLine()
{
    RecordLine();
    lines_.emplace_back(colourTag_);
    fontRuns_.push_back(TalkFontRun{lines_.size() - 1, 0, charCount_, largeFont_});
    provisionalLine_ = false;
    lineHasGlyph_ = false;
    lineChars_ = 0;
}

// One call is one character of the page, whether it takes one byte or two; the length is capped so
// that it cannot pass the end of the text.
void CD3DXTalkMessageDraw::Draw(uint32_t length)
{
    length = std::min(length, size_ - offset_);
    lines_.back().append(text_ + offset_, length);
    lineHasGlyph_ = true;
    ++lineChars_;
    ++charCount_;
    offset_ += length;
}

// Stores the line's character count. In "ab\pcd" the break records 2 and leaves the line
// provisional; the end of the text then replaces the 2 with 4, so the line has one record and not
// two.
void CD3DXTalkMessageDraw::RecordLine()
{
    if (provisionalLine_ && !lineRecords_.empty()) lineRecords_.back() = lineChars_;
    else lineRecords_.push_back(lineChars_);
}

// Gives the byte length of the line break at a position: 2 for "\r\n", 1 for a lone "\r" or "\n",
// 0 for none.
uint32_t CD3DXTalkMessageDraw::LineBreakAt(uint32_t position) const
{
    if (At(position) == '\r') return At(position + 1) == '\n' ? 2 : 1;
    return At(position) == '\n' ? 1 : 0;
}

bool CD3DXTalkMessageDraw::IsLeadByte(uint32_t position) const
{
    const uint8_t byte = uint8_t(At(position));
    // The last byte of the text never counts as a lead byte, so callers that step by two stay
    // inside the text.
    return position + 1 < size_ && IsTalkLeadByte(byte);
}

bool CD3DXTalkMessageDraw::Matches(uint32_t position, const char* word) const
{
    const size_t length = std::strlen(word);
    // The position is compared first because the unsigned subtraction would wrap beyond the end.
    return position <= size_ && size_ - position >= length && std::memcmp(text_ + position, word, length) == 0;
}

// Reads the first number of a list whose "<" is at position, then moves past the closing ">".
// Blanks are dropped and a comma ends the number: "< 30,5>" gives 30 and passes over the 5. An
// empty list gives 0.
uint32_t CD3DXTalkMessageDraw::ReadArgument(uint32_t position, int32_t& value) const
{
    std::string digits;
    uint32_t p = position + 1;
    for (; p < size_ && text_[p] != ',' && text_[p] != '>'; ++p) {
        if (text_[p] == ' ' || text_[p] == '\t') continue;
        if (digits.size() < kMaxArgument) digits += text_[p];
    }
    if (p - position - 1 > kMaxArgument) {
        LogDataError(__func__, __LINE__, "talk: an argument of %u bytes is cut to %zu", p - position - 1,
                     kMaxArgument);
    }
    value = int32_t(std::strtol(digits.c_str(), nullptr, 10));
    return SkipPast(p, ">");
}

uint32_t CD3DXTalkMessageDraw::SkipPast(uint32_t position, const char* word) const
{
    const size_t length = std::strlen(word);
    for (uint32_t p = position; p < size_; ++p) {
        if (Matches(p, word)) return uint32_t(p + length);
    }
    // A word that is not found gives the end of the text, so an unclosed tag or block swallows
    // what is left.
    return size_;
}
