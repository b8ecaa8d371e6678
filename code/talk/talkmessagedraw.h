// The talk interpreter: walks a talk script a character at a time, collects the characters a page
// shows into its lines, consumes speaker lines, comments, labels and escapes, runs the commands it
// knows, and stops wherever the talk player must take over (a key wait, a timed or other wait, the
// end of the text, a load). The talk player then reveals the page and lets it run on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "code/talk/talkcharaname.h"

// Why the interpreter stopped reading, with up to two arguments.
enum TalkBreakCode : int32_t {
    TalkBreak_Running = -1,
    TalkBreak_End = 0,
    TalkBreak_KeyWait = 1,
    TalkBreak_KeyWaitKeep = 2,
    TalkBreak_ObjectWait = 3,
    TalkBreak_BgmWait = 4,
    TalkBreak_VoiceWait = 5,
    TalkBreak_SeWait = 6,
    TalkBreak_ScriptWait = 7,
    TalkBreak_TimedWait = 8,
    TalkBreak_Choice = 9,
    TalkBreak_Jump = 10,
    TalkBreak_Return = 11,
    TalkBreak_NpcLoad = 13,
    TalkBreak_StageLoad = 14,
};

// What the text asks of the talk player while it is read.
class ITalkMessageOwner {
public:
    virtual ~ITalkMessageOwner() = default;
    // A speaker line or a "[...]" name: the name plate shows the name.
    virtual void SetSpeakerName(const char* name, int32_t value1, int32_t value2) = 0;
    // "\l": the text fades out when the key wait after it ends.
    virtual void SetCloseAfterKey() = 0;
    // A command ("@NAME@" and its "<...>" arguments) at `text`; the position after it, or null
    // for a command the talk does not know (its text is then drawn).
    virtual const char* RunTalkCommand(const char* text, const char* end) = 0;
};

// Where a page line goes on in another font: from byte `start` of line `line` on, up to the next
// run; `firstChar` counts the page's characters before it.
struct TalkFontRun {
    size_t line = 0;
    size_t start = 0;
    int32_t firstChar = 0;
    bool large = false;

    bool operator==(const TalkFontRun&) const = default;
};

// The first byte of a two-byte character of the script's code page.
inline bool IsTalkLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

class CD3DXTalkMessageDraw {
public:
    // Longest argument text read in angle brackets; longer ones are cut.
    static constexpr size_t kMaxArgument = 255;
    // Longest speaker line looked up in the name table; longer lines are drawn as text.
    static constexpr size_t kMaxSpeakerLine = 2047;

    void ResetState();
    void Attach(ITalkMessageOwner* owner) { owner_ = owner; }
    bool LoadCharaNameTable(int32_t codePage) { return names_.Load(codePage); }
    CTalkCharaNameTable& NameTable() { return names_; }

    // The text to read (the script buffer, which outlives the reading) from `startOffset`.
    void SetupMessage(const char* text, uint32_t size, uint32_t startOffset);
    // A fresh page: no lines, nothing drawn.
    void BeginMessage();
    // Reads until a break; the break code and its arguments say why it stopped.
    void RunText();

    void SetBreak(TalkBreakCode kind, int32_t argument1, int32_t argument2, bool provisional);
    void BreakForKey();

    [[nodiscard]] TalkBreakCode GetBreakCode() const { return breakCode_; }
    [[nodiscard]] int32_t GetBreakArgument1() const { return argument1_; }
    [[nodiscard]] int32_t GetBreakArgument2() const { return argument2_; }
    [[nodiscard]] uint32_t GetOffset() const { return offset_; }
    // Where reading goes on in the script text, also while a substituted text is read.
    [[nodiscard]] uint32_t GetTextOffset() const { return pushed_ ? pushedOffset_ : offset_; }
    [[nodiscard]] const char* GetTextBase() const { return text_; }
    [[nodiscard]] bool IsTextPushed() const { return pushed_; }
    // The text being read from where reading was started, and its end.
    [[nodiscard]] const char* GetTextStart() const { return text_ + std::min(textStart_, size_); }
    [[nodiscard]] const char* GetTextEnd() const { return text_ + size_; }
    // Reads `size` bytes of `text` (owned by the caller, alive until read) in place of the script
    // text; when they end, reading goes on in the script text at `resumeOffset`.
    void PushText(const char* text, uint32_t size, uint32_t resumeOffset);
    // The bytes from `text` to the end of its message block: to the line breaks before a closing
    // key wait, or to the first of two line breaks in a row; 0 when the text ends first.
    [[nodiscard]] static uint32_t MeasureMessageBlock(const char* text, const char* end);
    void SetOffset(uint32_t offset) { offset_ = offset; }
    [[nodiscard]] bool GetNameTaken() const { return nameTaken_; }
    void SetNameTaken(bool taken) { nameTaken_ = taken; }

    // The page's lines as drawn (bytes of the script's text, with the colour tags the renderer
    // applies), and how many characters it holds (a two-byte character counts one).
    [[nodiscard]] const std::vector<std::string>& GetLines() const { return lines_; }
    [[nodiscard]] int32_t GetCharCount() const { return charCount_; }
    // The character widths of each finished segment: a segment ends at a line end or a break.
    [[nodiscard]] const std::vector<int32_t>& GetLineRecords() const { return lineRecords_; }
    // The page's font runs in reading order: every line starts one, and a font change within a
    // line starts another where it stands.
    [[nodiscard]] const std::vector<TalkFontRun>& GetFontRuns() const { return fontRuns_; }
    // The large font of "@FONT_SIZE_CHANGE@", from where the reading stands until it is switched
    // back; it holds over later pages.
    void SetLargeFont(bool large);
    [[nodiscard]] bool IsLargeFont() const { return largeFont_; }

private:
    void Step();
    // The advance of a speaker line consumed at the offset, 0 when the line is not one.
    uint32_t CheckSpeakerLine();
    // Each handles the character at the offset and moves the offset past what it consumed.
    void OnControlChar();
    void RunEscape();
    void RunCommandTag();
    void NewLine();
    void Draw(uint32_t length);
    void RecordLine();
    // Bytes of a line break at `position` (CR LF 2, CR or LF 1, else 0).
    [[nodiscard]] uint32_t LineBreakAt(uint32_t position) const;
    [[nodiscard]] bool IsLeadByte(uint32_t position) const;
    [[nodiscard]] bool Matches(uint32_t position, const char* word) const;
    // The integer in angle brackets at `position` (which holds "<"); the offset after the next ">"
    // (the end of the text when there is none).
    uint32_t ReadArgument(uint32_t position, int32_t& value) const;
    [[nodiscard]] uint32_t SkipPast(uint32_t position, const char* word) const;
    [[nodiscard]] char At(uint32_t position) const { return position < size_ ? text_[position] : '\0'; }

    ITalkMessageOwner* owner_ = nullptr;
    CTalkCharaNameTable names_;
    const char* text_ = nullptr;
    uint32_t size_ = 0;
    uint32_t offset_ = 0;
    uint32_t textStart_ = 0;
    // The script text saved while a substituted text is read.
    bool pushed_ = false;
    const char* pushedText_ = nullptr;
    uint32_t pushedSize_ = 0;
    uint32_t pushedOffset_ = 0;
    uint32_t pushedStart_ = 0;
    // End of a line found too long for a speaker line: it is not looked up again.
    uint32_t longLineEnd_ = 0;
    TalkBreakCode breakCode_ = TalkBreak_End;
    int32_t argument1_ = 0;
    int32_t argument2_ = 0;
    bool nameTaken_ = false;
    bool lineHasGlyph_ = false;
    bool provisionalLine_ = false;
    std::vector<std::string> lines_{std::string()};
    // The last colour tag of the page ("\\@COLOR@<...>"), carried to the start of each new line.
    std::string colourTag_;
    std::vector<int32_t> lineRecords_;
    std::vector<TalkFontRun> fontRuns_{TalkFontRun{}};
    bool largeFont_ = false;
    int32_t lineChars_ = 0;
    int32_t charCount_ = 0;
};
