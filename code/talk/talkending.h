// An arcade ending talk ends in up to two shows: the staff roll, in which the credit pictures scroll
// up the right side of the screen while an event picture stands turned on the left and finally
// folds away, and the last pictures, full-screen pictures that cross-fade one into the next. Two
// data files drive them: the ending table chooses per ending its music, the roll's length and the
// picture set; each picture set lists its credit pictures and the timing of its last pictures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "code/talk/talktween.h"

struct D3DTEX_ST;
class CTalkInput;

// ---- the ending table ----------------------------------------------------------------------------

struct TalkEndingDefaults {
    int32_t music = 1;
    int32_t lengthFactor = 94;
    int32_t setIndex = 0;
    int32_t speedDivisor = 8192;
    int32_t subPixelUnit = 256;
    int32_t baseSpeed = -1310;
};
// An ending: its name, music, roll length factor and picture set.
struct TalkEndingInfoRow {
    std::string name;
    int32_t music = 1;
    int32_t lengthFactor = 94;
    int32_t setIndex = 0;
};
// Which ending a character of a play kind takes (kind 0 "normal", 6 "boss_rush"); flag 1 only with
// the character's second picture variant.
struct TalkEndingListRow {
    int32_t kind = -1;
    std::string key;
    int32_t flag = 0;
    std::string endingName;
};
struct TalkEndingInfo {
    static constexpr size_t kMaxInfoRows = 10, kMaxListRows = 32;
    TalkEndingDefaults defaults;
    std::vector<TalkEndingInfoRow> infos;
    std::vector<TalkEndingListRow> list;
};
TalkEndingInfo& GetTalkEndingInfo();
// Reads "talk_ending_info.csv"; false (and the defaults) when it is missing or malformed.
bool LoadTalkEndingInfo();
struct TalkEndingChoice {
    int32_t music = 1;
    int32_t lengthFactor = 94;
    int32_t setIndex = 0;
};
// The ending of the kind and character key; false with the defaults when there is none.
// `pictureVariant` is the character's picture variant (the chapter sub-folder).
bool FindTalkEndingInfo(int32_t kind, const std::string& key, int32_t pictureVariant, TalkEndingChoice& out);

// ---- the picture sets -------------------------------------------------------------------------------

struct TalkEndingCgSet {
    static constexpr int32_t kMaxLastPictures = 10, kMaxCredits = 64;
    int32_t lastPictureCount = 0;
    int32_t skipDelay = 60;
    int32_t crossFadeFrames = 30;
    int32_t holdFrames = 240;
    std::vector<std::string> creditNames;
};
// Set 0 from "ed_cg_info.csv", set 1 from "ed_cg_info_0001.csv"; true when set 0 was read.
bool LoadEndingCgInfo();
bool LoadEndingCgSet(int32_t n);
TalkEndingCgSet& GetEndingCgSet(int32_t n);
// The set the selected ending uses (0 or 1).
int32_t& CurrentEndingCgSetIndex();
const TalkEndingCgSet& GetCurrentEndingCgSet();

// ---- the last pictures --------------------------------------------------------------------------

class CTalkEndingLastCG {
public:
    enum State : int32_t { Idle = 0, Holding = 1, FadingOut = 2, FadingIn = 3, Finished = 4 };
    static constexpr int32_t kPriority = 400;

    CTalkEndingLastCG() { Init(); }
    ~CTalkEndingLastCG() { Release(); }
    CTalkEndingLastCG(const CTalkEndingLastCG&) = delete;
    CTalkEndingLastCG& operator=(const CTalkEndingLastCG&) = delete;

    // 1 when cancelled; -1 when a picture of the current set is missing; else 0.
    int32_t Load(bool cancel);
    void Release();
    void Init();
    void Start();
    void Update();
    void Draw() const;
    // After the set's skip delay a confirm press (consumed) finishes the show.
    bool CheckSkip(CTalkInput& input);
    void Stop() { state = Idle; }
    // Every picture of the current set is loaded.
    [[nodiscard]] bool IsComplete() const;
    [[nodiscard]] int32_t Alpha(int32_t index) const;

    struct Picture {
        bool active = false;
        int32_t alphaStart = 0, alphaChange = 0;
        int32_t frameCount = 1, frame = 1;
    };
    int32_t state = Idle;
    bool skipAllowed = false;
    int32_t timer = 0;
    int32_t hold = 0;
    int32_t index = 0;
    std::array<D3DTEX_ST*, TalkEndingCgSet::kMaxLastPictures> textures{};
    std::array<Picture, TalkEndingCgSet::kMaxLastPictures> pictures{};

private:
    void StartFade(int32_t picture, int32_t from, int32_t change);
    [[nodiscard]] bool FadeDone(int32_t picture) const;
};

// ---- the staff roll -------------------------------------------------------------------------------

// The roll's show around its scrolling credits: the cover picture fading, a wait, the turn to
// the credits, the credits scrolling up, the fold at their end, and done.
enum class StaffRollPhase : int32_t { Idle = 0, CoverFade = 1, Wait = 2, Turn = 3, Credits = 4, Fold = 5, Done = 6 };
// The ending music as the roll asks for it.
enum class EndingMusicRequest : int32_t { None = 0, Requested = 1, Started = 2 };

class CTalkStaffRoll {
public:
    enum State : int32_t { Idle = 0, Running = 1, Finished = 2 };
    enum Scroll : int32_t { ScrollIdle = 0, Scrolling = 2, FinalPause = 3, ScrollDone = 4 };
    static constexpr int32_t kPriority = 775;

    CTalkStaffRoll() = default;
    ~CTalkStaffRoll() { Release(); }
    CTalkStaffRoll(const CTalkStaffRoll&) = delete;
    CTalkStaffRoll& operator=(const CTalkStaffRoll&) = delete;

    // The credit pictures of the current set and the event picture; the speed from the length
    // factor. 1 when cancelled, -1 when a picture is missing, else 0.
    int32_t Load(int32_t lengthFactor, bool cancel);
    // Takes the cover picture over (null: none).
    void Start(D3DTEX_ST* cover, int32_t extraWait);
    // One frame; true once finished.
    bool Update(bool confirmHeld, bool fastForward, bool allowFastForward);
    void Draw() const;
    void SetPictureName(const std::string& name) { eventPictureName = name; }
    // The value the roll's set-up was chosen with and the character whose "_ed001" picture stands
    // on the left.
    void SetCharacter(int32_t value, int32_t character, const std::string& characterName);
    void Release();
    void Reset();
    void Stop() { state = Idle, scrollState = ScrollIdle, phase = StaffRollPhase::Idle; }
    // The top of credit picture i.
    [[nodiscard]] int32_t CreditTop(int32_t i) const;

    int32_t state = Idle;
    int32_t scrollState = ScrollIdle;
    int32_t totalHeight = 0;
    int32_t creditsX = 0;
    int32_t scrollPosition = 0;
    int32_t accumulator = 0;
    CTalkStepCounter finalPause;
    int32_t speed = 0;
    int32_t value = 0;
    int32_t character = -1;
    StaffRollPhase phase = StaffRollPhase::Idle;
    D3DTEX_ST* cover = nullptr;
    CTalkStepCounter coverFade;
    D3DTEX_ST* eventPicture = nullptr;
    std::string characterPictureName;
    CTalkStepCounter fold;
    CTalkStepCounter wait;
    struct Turn {
        int32_t easing = 2;
        int32_t frame = 0;
        int32_t count = 180;
        float eased = 0.0f;
    } turn;
    // Requested once the roll wants the ending music; the talk player marks it started.
    EndingMusicRequest musicRequest = EndingMusicRequest::None;
    std::vector<D3DTEX_ST*> credits;
    int32_t fastForwardDelay = 60;
    std::string eventPictureName;

private:
    void StepScroll();
    void StepPhase();
    void DrawEventPicture() const;
};
