// The battle cockpit: the head-up display of a battle. Two health bars with damage trails, two
// special-gauge panels, the two faces, the round-win marks, the round timer with the round label,
// the two player lines and the cockpit's effect animations. The battle feeds the parts every
// logic frame, Update runs in the logic step and Draw in the draw step. Drawing is one draw late:
// each Draw records the drawn fields and shows what the previous Draw recorded (HUD_DRAW_GUARD).
//
// The cockpit's values are battle state (every battle has one, also without graphics); textures
// and animations are its loaded side. Its state block travels in the whole-battle image.
//
// Each part has its own file: cockpithp.cpp (health bars), cockpitreactor.cpp (special-gauge
// panels), cockpitcharagrp.cpp (faces), cockpitwincount.cpp (round-win marks), cockpitinfo.cpp
// (timer and round label), cockpitplayerinfo.cpp (player lines); cockpitsink.cpp holds the drawing
// sink, the draw guard and the part base, cockpit.cpp the cockpit itself, and cockpitpart.h what
// the part files share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "code/btlfunc/rounds/btlroundwin.h"
#include "code/panimanager/pani_frame.h"
#include "base/bytestream.h"

struct D3DTEX_ST;
class CBattleCockpit;

// One queued rectangle of the HUD. `texture` is a cockpit texture slot (0-4), kCharaTexture + side
// for a face sheet, or kNoTexture for an untextured fill. Negative source widths read mirrored.
struct HUD_SPRITE {
    static constexpr int32_t kNoTexture = -1;
    static constexpr int32_t kCharaTexture = 100;
    static constexpr int32_t kGlyphTexture = 200;  // a glyph of the HUD's combo data
    int32_t texture = kNoTexture;
    int32_t x = 0, y = 0, w = 0, h = 0;
    int32_t srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    uint32_t diffuse = 0xFFFFFFFFu, additive = 0;
    int32_t layer = 0;
    int32_t blend = 1;   // 1 normal, 2 additive
    int32_t filter = 1;  // 1 point, 2 linear
    int32_t turns = 0;   // quarter turns clockwise of the source inside the destination
};
// One line of the grid font; `rightAlign` makes x the end of the text.
struct HUD_TEXT {
    int32_t x = 0, y = 0;
    std::string text;
    int32_t layer = 0;
    bool rightAlign = false;
};

// Where the HUD's rectangles and texts go. Unset, rectangles with a texture are queued on the
// default draw list (a null texture draws nothing) and texts through the system grid font; tests
// set recorders.
struct HUD_DRAW_SINK {
    std::function<void(const HUD_SPRITE&, D3DTEX_ST*)> sprite;
    std::function<void(const HUD_TEXT&)> text;
};
HUD_DRAW_SINK& HudDrawSink();
void QueueHudSprite(const HUD_SPRITE& s, D3DTEX_ST* texture);
void QueueHudText(const HUD_TEXT& t);
// The system strings the player lines show (by id); none without a source (tests set one).
std::function<const char*(int32_t)>& HudSystemStrings();

// The one-draw-late guard: record 0 of a 24-record area, the current area and the previous one.
struct HUD_DRAW_GUARD {
    static constexpr size_t kRecordSize = 256;
    static constexpr size_t kAreaSize = 24 * kRecordSize;
    std::array<uint8_t, kAreaSize> current{};
    uint8_t currentValid = 0;
    std::array<uint8_t, kAreaSize> backup{};
    uint8_t backupValid = 0;

    // The current area becomes the backup; the new record goes into record 0 (records 1-23 clear).
    void Push(std::span<const uint8_t> record);
    std::span<const uint8_t> Previous() const { return {backup.data(), kRecordSize}; }
    std::span<const uint8_t> Current() const { return {current.data(), kRecordSize}; }
};

class IBCockpit_Interface {
public:
    IBCockpit_Interface(CBattleCockpit* owner, int32_t side) : owner_(owner), side_(side) {}
    virtual ~IBCockpit_Interface() = default;
    virtual void Update() {}
    virtual void Draw() {}
    virtual void DrawSecond() {}
    virtual void DrawTexture(int32_t texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                             int32_t layerOffset);
    void DrawTextureFaded(int32_t texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                          uint32_t additive, int32_t layerOffset);
    int32_t GetSide() const { return side_; }
    CBattleCockpit* GetOwner() const { return owner_; }
    // The part's state record (its draw record as well); the length written or read, 0 when the
    // stream ran short.
    virtual size_t SaveState(bytes::ByteWriter& out) const = 0;
    virtual size_t LoadState(bytes::ByteReader& in) = 0;

protected:
    void Queue(HUD_SPRITE s) const;
    CBattleCockpit* owner_;
    int32_t side_;
};

class CBCockpit_HP : public IBCockpit_Interface {
public:
    using IBCockpit_Interface::IBCockpit_Interface;
    static constexpr size_t kStateSize = 36;
    void Update() override;
    void Draw() override;
    void DrawFrames();
    size_t SaveState(bytes::ByteWriter& out) const override;
    size_t LoadState(bytes::ByteReader& in) override;

    int32_t barColourFlag = 0;
    float health = 0.0f, shownHealth = 0.0f, secondHealth = 0.0f;
    float trailTarget = 0.0f, trail = 0.0f;
    float clock = 0.0f;
    uint8_t hitByte = 0, spare0 = 0, spare1 = 0, playerFlag = 0;
    HUD_DRAW_GUARD guard;
};

// The special gauge's digits: "%03d.%02d" of the value in hundredths.
class CNumFont_BCReactor {
public:
    static constexpr size_t kStateSize = 212;
    CNumFont_BCReactor();
    virtual ~CNumFont_BCReactor() = default;
    void Draw(const IBCockpit_Interface& part, int32_t x, int32_t y, int32_t layer) const;
    void Save(bytes::ByteWriter& out) const;
    void Load(bytes::ByteReader& in);

    std::array<int32_t, 12> largeX{}, smallX{}, largeY{}, smallY{};
    int32_t largeW = 24, largeH = 32, smallW = 24, smallH = 24;
    int32_t value = 0;
};

class CBCockpit_Reactor : public IBCockpit_Interface {
public:
    using IBCockpit_Interface::IBCockpit_Interface;
    static constexpr size_t kStateSize = 28 + CNumFont_BCReactor::kStateSize;
    void Update() override;
    void Draw() override;
    void DrawSecond() override;
    void DrawTexture(int32_t texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                     int32_t layerOffset) override;
    void PlayChargeEffect();
    void PlayMantleOffEffect();
    void Clear();
    size_t SaveState(bytes::ByteWriter& out) const override;
    size_t LoadState(bytes::ByteReader& in) override;

    int32_t state = 0, previousState = 0;
    int32_t value = 0, maximum = 0;
    float clock = 0.0f;
    int32_t flashFrames = 0;
    CNumFont_BCReactor font;

private:
    void PlayEffect(const char* name, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
};

class CBCockpit_CharaGrp : public IBCockpit_Interface {
public:
    using IBCockpit_Interface::IBCockpit_Interface;
    static constexpr size_t kStateSize = 32;
    ~CBCockpit_CharaGrp() override;
    void Update() override;
    void Draw() override;
    void SetShake(int32_t frames) { shakeFrames = frames; }
    // dx, dy the face moves by this frame.
    std::pair<int32_t, int32_t> GetShakeOffset() const;
    bool LoadCharaGraphic(int32_t chara);
    D3DTEX_ST* CharaTexture() const { return texture; }
    size_t SaveState(bytes::ByteWriter& out) const override;
    size_t LoadState(bytes::ByteReader& in) override;

    int32_t chara = -1, colour = 0;
    std::array<int32_t, 3> spare{};
    int32_t shakeFrames = 0, frameCounter = 0;
    HUD_DRAW_GUARD guard;

private:
    D3DTEX_ST* texture = nullptr;
};

class CBCockpit_WinCount : public IBCockpit_Interface {
public:
    using IBCockpit_Interface::IBCockpit_Interface;
    void Draw() override;
    // Takes the round-win records; with `animate`, each side whose shown mark count grew past the
    // copy's starts the mark animation of its newest shown mark first.
    void SetWinRecords(const ROUND_WIN_RECORDS& records, bool animate);
    size_t SaveState(bytes::ByteWriter& out) const override;
    size_t LoadState(bytes::ByteReader& in) override;

    ROUND_WIN_RECORDS records;
};

class CBCockpit_Info : public IBCockpit_Interface {
public:
    using IBCockpit_Interface::IBCockpit_Interface;
    static constexpr size_t kStateSize = 45;
    void Update() override;
    void Draw() override;
    void SetTime(float seconds);
    void SetRound(int32_t label);
    size_t SaveState(bytes::ByteWriter& out) const override;
    size_t LoadState(bytes::ByteReader& in) override;

    int32_t practice = 0;
    int32_t roundLabel = -1;
    float time = -1.0f;
    int32_t timeLimit = 0;
    int32_t flashOn = 0, flashLevel = 0, flashStep = 16;
    int32_t spare = 0;
    uint8_t noticeByte = 0;
    int32_t noticeFrames = 0, noticeState = 0;
    int32_t noticeExtra = -1;  // not in the record
};

class CBCockpit_PlayerInfo : public IBCockpit_Interface {
public:
    using IBCockpit_Interface::IBCockpit_Interface;
    static constexpr size_t kStateSize = 48;
    void Draw() override;
    // The score line's texts and positions (also what the draw queues).
    void DrawScoreLine();
    // In a ranked match, the side's wins with its character from its online profile.
    void DrawWinCountLine();
    size_t SaveState(bytes::ByteWriter& out) const override;
    size_t LoadState(bytes::ByteReader& in) override;

    int64_t score = -1;
    int32_t total = -1;
    int32_t streak = 0;
    int32_t recordCount = 0, recordTotal = -1;
    int32_t survival = -1;
    int32_t nameHidden = 0, online = 0;
    int32_t playKind = -1, battleMode = 0;
};

class CBattleCockpit {
public:
    static constexpr size_t kHeaderSize = 54;
    static constexpr int32_t kLayerBase = 320;
    static constexpr int32_t kLayerRaised = 706;
    static constexpr int32_t kTextureCount = 5;

    CBattleCockpit();
    virtual ~CBattleCockpit();
    CBattleCockpit(const CBattleCockpit&) = delete;
    CBattleCockpit& operator=(const CBattleCockpit&) = delete;

    // Textures, the effect animations and the round-state gauge's animations; active afterwards.
    void Load();
    void Release();
    void LoadTrainingInfo();
    void Update();
    void Draw();

    int32_t ScaleAlpha(int32_t a) const;
    int32_t GetSlideOffset() const;
    void ShowImmediately(bool force);
    void Hide(bool flag);
    // The round set-up's part: hidden, view shown, priority lowered, gauges cleared.
    void StartRound();
    void SetPrioUpper(bool flag);
    void SetTrainingInfoVisible(bool damage0, bool damage1, bool tutorialDamage, bool attackStatus);

    size_t SaveState(bytes::ByteWriter& out) const;
    // The bytes read; 0 for a block that does not read whole (the cockpit then stays as it was).
    size_t LoadState(bytes::ByteReader& in);

    D3DTEX_ST* Texture(int32_t slot) const;
    // Starts (rewinds and shows) an effect animation at a position; a missing one is skipped.
    void StartEffect(const char* name, int32_t x, int32_t y);
    CPaniData_Anime* FindEffect(const char* name);

    CBCockpit_HP& Hp(int side) { return *static_cast<CBCockpit_HP*>(parts[size_t(side & 1)].get()); }
    CBCockpit_Reactor& Reactor(int side) { return *static_cast<CBCockpit_Reactor*>(parts[2 + size_t(side & 1)].get()); }
    CBCockpit_CharaGrp& CharaGrp(int side)
    {
        return *static_cast<CBCockpit_CharaGrp*>(parts[4 + size_t(side & 1)].get());
    }
    CBCockpit_WinCount& WinCount() { return *static_cast<CBCockpit_WinCount*>(parts[6].get()); }
    CBCockpit_Info& Info() { return *static_cast<CBCockpit_Info*>(parts[7].get()); }
    CBCockpit_PlayerInfo& PlayerInfo(int side)
    {
        return *static_cast<CBCockpit_PlayerInfo*>(parts[8 + size_t(side & 1)].get());
    }

    int32_t viewMode = 0;
    int32_t fadeState = 0;
    float slideFactor = 0.0f;
    int32_t fadeLevel = 10000;
    int32_t secondLevel = 10000;
    int32_t fadeFrames = 0;
    uint8_t ready0 = 0, ready1 = 0;
    int32_t effectHoldFrames = 0;
    int32_t active = 0;
    std::array<D3DTEX_ST*, kTextureCount> textures{};
    int32_t cockpitMode = 0;
    CPaniData effectData;
    CPaniData_AnimeManager effects;
    int32_t prioRaised = 0;
    int32_t lastPrioRaised = -1;
    int32_t layerBase = kLayerBase;
    int32_t layerUpper = kLayerRaised;
    std::array<std::unique_ptr<IBCockpit_Interface>, 10> parts;
    HUD_DRAW_GUARD guard;

private:
    void StepFade();
    bool ReadBlock(bytes::ByteReader& in);
};

// The battle's cockpit: null outside a battle.
CBattleCockpit* GetBattleCockpit();
// The cockpit mode of a battle mode (5 gives 2, 4 gives 1, else 0).
int32_t CockpitModeFor(int32_t battleMode);
// The layer other HUD elements use: the cockpit's base while it is raised, else 320.
int32_t HudLayerBase();
