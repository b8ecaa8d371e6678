// Lesson talk scripts: a text in which commands written as two backslashes and a tag put message
// pages, a narrator box, waits, voices, the gauge display switch and a highlight box in sequence.
// The parser turns a script into the ordered command list that the talk reader plays.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum TutorialTalkKind : int32_t {
    kTalkMessage = 1,
    kTalkVoicePlay = 2,
    kTalkWait = 3,
    kTalkMessageOut = 4,
    kTalkGaugeView = 5,
    kTalkTalk = 6,
    kTalkBoxView = 7,
};

class CTutorialTalk_Item {
public:
    explicit CTutorialTalk_Item(int32_t kind) : kind(kind) {}
    virtual ~CTutorialTalk_Item() = default;
    int32_t kind;
};

// MESSAGE and TALK: a text (resolved by the extended-string rule).
class CTutorialTalk_ItemText : public CTutorialTalk_Item {
public:
    CTutorialTalk_ItemText(int32_t kind, std::string text) : CTutorialTalk_Item(kind), text(std::move(text)) {}
    std::string text;
};

class CTutorialTalk_ItemVOICE_PLAY : public CTutorialTalk_Item {
public:
    explicit CTutorialTalk_ItemVOICE_PLAY(std::string name) : CTutorialTalk_Item(kTalkVoicePlay), name(std::move(name)) {}
    std::string name;
};

// WAIT (frames), MESSAGE_OUT (wait-for-close flag), GAUGEVIEW (show flag) and BOXVIEW (shown,
// style, x, y, width, height): their values in argument order; values not given are 0.
class CTutorialTalk_ItemValues : public CTutorialTalk_Item {
public:
    explicit CTutorialTalk_ItemValues(int32_t kind) : CTutorialTalk_Item(kind) {}
    std::array<int32_t, 6> values{};
};

class CTutorialTalk {
public:
    virtual ~CTutorialTalk() = default;
    std::vector<std::unique_ptr<CTutorialTalk_Item>> items;
};

// 0 (and no talk) for a missing text, else 1 with the parsed talk. Double-byte characters follow
// the lead-byte rule of `language`.
int ParseTutorialTalk(const char* text, std::unique_ptr<CTutorialTalk>& out, int language);
// The same with the current language.
int ParseTutorialTalk(const char* text, std::unique_ptr<CTutorialTalk>& out);
