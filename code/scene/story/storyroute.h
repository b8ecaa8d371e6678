// Story mode's routes: one script file ("./BattleRes/talk/script/99story/_table.txt") lists the
// routes, each an ordered list of elements: talks, battles, save points and an ending. Talks are
// grouped into chapters: a chapter begins at the route's first talk and at the first talk after each
// save point. The progress block records which chapters are unlocked, started and completed and
// which story flags are set.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "librariesandsdks/sqrat/sqrat.h"

constexpr const char* kStoryRouteTablePath = "./BattleRes/talk/script/99story/_table.txt";
constexpr int32_t kStoryElementBattle = 0, kStoryElementTalk = 1, kStoryElementSavePoint = 100,
                  kStoryElementEnding = 101;
constexpr int32_t kStoryRouteCapacity = 128;

class CCsStoryRouteElement_base {
public:
    explicit CCsStoryRouteElement_base(int32_t typeNumber) : type(typeNumber) {}
    virtual ~CCsStoryRouteElement_base() = default;
    // A copy when the element's type number is its class's own; null otherwise.
    [[nodiscard]] virtual std::unique_ptr<CCsStoryRouteElement_base> Clone() const { return nullptr; }

    int32_t type = 0;
};

class CCsStoryEle_Battle : public CCsStoryRouteElement_base {
public:
    CCsStoryEle_Battle() : CCsStoryRouteElement_base(kStoryElementBattle) {}
    [[nodiscard]] std::unique_ptr<CCsStoryRouteElement_base> Clone() const override;
    int32_t playerChara = 0;
    int32_t opponentChara = 0;
    int32_t words[2] = {-1, -1};
};

class CCsStoryEle_Script : public CCsStoryRouteElement_base {
public:
    CCsStoryEle_Script() : CCsStoryRouteElement_base(kStoryElementTalk) {}
    [[nodiscard]] std::unique_ptr<CCsStoryRouteElement_base> Clone() const override;
    // At most 127 characters.
    std::string script;
    uint32_t requiredFlags = 0;
};

class CCsStoryEle_Restart : public CCsStoryRouteElement_base {
public:
    CCsStoryEle_Restart() : CCsStoryRouteElement_base(kStoryElementSavePoint) {}
    [[nodiscard]] std::unique_ptr<CCsStoryRouteElement_base> Clone() const override;
    int32_t battleMark = 0;
    int32_t talkMark = 0;
    uint32_t flags = 0;
};

class CCsStoryEle_Ending : public CCsStoryRouteElement_base {
public:
    CCsStoryEle_Ending() : CCsStoryRouteElement_base(kStoryElementEnding) {}
    [[nodiscard]] std::unique_ptr<CCsStoryRouteElement_base> Clone() const override;
};

class CCsStoryRoute {
public:
    CCsStoryRoute() { Clear(); }
    // Reads the route's StageTable; a route whose entry is not a table stays empty. Save points,
    // talks and chapters past 128 are not recorded (logged).
    void Read(const Sqrat::Object& entry);
    void Clear();
    // The chapter of a talk element; -1 when it is not a talk or opens no chapter.
    [[nodiscard]] int32_t ChapterOfTalk(int32_t element) const;
    // The talk's index among the talks of its chapter; -1 when none.
    [[nodiscard]] int32_t PositionInChapter(int32_t element) const;
    [[nodiscard]] const CCsStoryRouteElement_base* Element(int32_t index) const;
    [[nodiscard]] int32_t ElementCount() const { return int32_t(elements.size()); }

    std::vector<std::unique_ptr<CCsStoryRouteElement_base>> elements;
    int32_t battleCount = 0;
    int32_t savePointCount = 0;
    std::array<int32_t, kStoryRouteCapacity> savePoints{};
    int32_t talkCount = 0;
    std::array<int32_t, kStoryRouteCapacity> talks{};
    int32_t chapterCount = 0;
    std::array<int32_t, kStoryRouteCapacity> chapterFirstTalk{};
    std::array<int32_t, kStoryRouteCapacity> talksPerChapter{};
};

class CCsStoryRouteTable {
public:
    // Reads the whole table file; false (nothing kept) when nothing could be read.
    bool ReadFile();
    // Runs the bytes as the script "route_table" in a fresh script machine and reads "Route_Table";
    // a script that fails or lacks the table leaves zero routes. Returns 1.
    int Parse(const std::vector<uint8_t>& bytes);
    void ReadList(const Sqrat::Object& routeTable);

    std::vector<std::unique_ptr<CCsStoryRoute>> routes;
    std::string scriptPath;
    std::vector<uint8_t> raw;
};

// The 32-bit flag set of a letter array: "A"-"Z" and "a"-"z" are flags 0-25; other entries skipped.
uint32_t ReadStoryFlagLetters(const Sqrat::Object& array);

// The 256-byte story progress block.
struct CsStoryProgress {
    static constexpr size_t kFlags = 16, kChapterStates = 66, kChapterReach = 116, kChapters = 50;
    std::array<uint8_t, 256> bytes{};

    // Signature 0..15, chapter 0 unlocked and seen, all else 0.
    void Reset();
    [[nodiscard]] bool HasSignature() const;
    [[nodiscard]] uint8_t Flag(int32_t n) const { return n >= 0 && n < 32 ? bytes[kFlags + size_t(n)] : 0; }
    void SetFlag(int32_t n, uint8_t value) { if (n >= 0 && n < 32) bytes[kFlags + size_t(n)] = value; }
    // Chapters 0-49; others read 0 and store nothing (logged).
    [[nodiscard]] uint8_t ChapterState(int32_t chapter) const;
    [[nodiscard]] uint8_t ChapterReach(int32_t chapter) const;
    bool SetChapterState(int32_t chapter, uint8_t value);
    bool SetChapterReach(int32_t chapter, uint8_t value);
};
CsStoryProgress& GetStoryProgressBlock();

// Chapter states.
constexpr uint8_t kChapterLocked = 0, kChapterNew = 1, kChapterAnnounced = 2, kChapterSeen = 5, kChapterStarted = 9,
                  kChapterCompleted = 10;

// The chapter locks of a route from the story flags: a chapter whose first talk's required flags
// are all set turns from locked to newly unlocked; one with a flag missing is locked again.
// Returns true when a chapter state or reach byte changed.
bool UpdateStoryChapterLocks(const CCsStoryRoute& route, CsStoryProgress& progress);
