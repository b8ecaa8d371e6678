// Hit-box data of a character: patterns (moves) made of frames, each frame with five sprite
// layers, timing and jump fields, a state record, an optional attack record, effect and IF
// records and two lists of hit-box rectangles. Read from "Judra6DataFile" files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

constexpr int kJudraPatternSlots = 1000;
constexpr int kJudraLayerCount = 5;

// Load modes of a data set and of a pattern while it is read.
constexpr int kJudraModeSeparate = 0;
constexpr int kJudraModePooled = 1;
constexpr int kJudraModeDiscard = 250;

// Slot capacities of a frame read in separate mode.
constexpr int kJudraSeparateIfSlots = 6;
constexpr int kJudraSeparateEffectSlots = 8;
constexpr int kJudraSeparateBodySlots = 30;
constexpr int kJudraSeparateAttackSlots = 8;

struct CJudraBox {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint8_t flag = 0;
};
bool IsJudraBoxValid(const CJudraBox& box);

struct CJudraMove {
  uint8_t flags = 0;
  int16_t pairA[2] = {0, 0};  // "ASVC"
  int16_t pairB[2] = {0, 0};  // "ASVA"
};

struct CJudraStateExtra {  // "AST0"
  uint8_t value = 0;
  int16_t words[4] = {0, 0, 0, 0};
  float floats[2] = {0.0f, 0.0f};
};

struct CJudraState {
  std::optional<CJudraMove> move;
  int16_t asmx = 0;
  std::optional<CJudraStateExtra> extra;
  uint8_t asss = 0, asys = 0, ascn = 0, ascs = 0, asaa = 0, asmv = 0, asct = 0;
  uint32_t asf0 = 0, asf1 = 0, ascf = 0, asat = 0, asde = 0;
  void Reset() { *this = CJudraState{}; }
};

struct CJudraAttackVector {
  int16_t a = 0, b = 0;  // "ATHV" pair
  int16_t c = 0, d = 0;  // "ATGV" pair
};

struct CJudraAttack {
  uint32_t atgd = 0;
  CJudraAttackVector vectors[3];
  int16_t athe[2] = {0, 0};
  int16_t atge[2] = {0, 0};
  int16_t atsn = 0, atsu = 0;
  uint8_t atkk = 0, atng = 0, atsp = 0, atsa = 0, aths = 0, atht = 0, atsh = 0, atrf = 0, athh = 0;
  int16_t atgn = 0, atbc = 0;
  uint32_t atf1 = 0;
  int16_t atat = 0, atam = 0, atca = 0, atab = 0, atvd = 0;
  uint8_t atbg = 0, c0 = 0, c1 = 0, c2 = 0;
  void Reset() { *this = CJudraAttack{}; }
};

struct CJudraEffect {
  int32_t type = 0;
  int32_t number = 0;
  int32_t params[12] = {};
};

struct CJudraIfRecord {
  int32_t type = 0;
  int32_t params[10] = {};
};

struct CJudraLayer {
  uint8_t kind = 0;       // 0 sprite-container image, 1 `.pat` pattern, other: not drawn
  int16_t sprite = -1;    // image or pattern number; -1 = empty layer
  int32_t offsetX = 0, offsetY = 0;
  uint8_t red = 255, green = 255, blue = 255;
  uint8_t blend = 0;      // 0 normal opaque, 2 add, 3 subtract, other normal with alpha
  uint8_t alpha = 0;
  float rotX = 0.0f, rotY = 0.0f, rotZ = 0.0f;  // turns
  uint8_t rotOrder = 0;   // 0 x,y,z; 1 z,x,y; other no rotation
  float zoomX = 1.0f, zoomY = 1.0f;
  uint8_t drawLayer = 0;  // 0..4: one of the draw request's five draw-list layers
};

// The graphics block of a frame: five layers and the timing and jump fields.
struct CJudraGraphics {
  CJudraLayer layers[kJudraLayerCount];
  uint8_t afhk = 0;
  uint16_t duration = 0;
  uint8_t endCode = 0;
  uint8_t endFlags = 0;
  int16_t afpr = 0, afid = 0;
  uint8_t afpa[4] = {0, 0, 0, 0};
  int16_t jumpFrame = 0, jumpPattern = 0, loopCount = 0, loopFrame = 0;
  uint8_t afjh = 0;
};

// Records with stable addresses: a pooled pattern's pools, or one separate-mode frame's own
// records. Frames refer into these stores; a store lives as long as its pattern.
struct CJudraRecordStore {
  std::deque<CJudraBox> boxes;
  std::deque<CJudraIfRecord> ifRecords;
  std::deque<CJudraEffect> effects;
  std::deque<CJudraAttack> attacks;
  std::deque<CJudraState> states;
};

struct CJudraFrame : CJudraGraphics {
  CJudraState* state = nullptr;    // separate mode: the frame's own, always present
  CJudraAttack* attack = nullptr;
  // Slot arrays; a slot may be empty (null). Their sizes are the frame's slot counts.
  std::vector<CJudraIfRecord*> ifSlots;
  std::vector<CJudraEffect*> effectSlots;
  std::vector<CJudraBox*> bodySlots;
  std::vector<CJudraBox*> attackSlots;
  std::unique_ptr<CJudraRecordStore> own;  // separate mode only

  int IfCount() const { return static_cast<int>(ifSlots.size()); }
  int EffectCount() const { return static_cast<int>(effectSlots.size()); }
  int BodyBoxCount() const { return static_cast<int>(bodySlots.size()); }
  int AttackBoxCount() const { return static_cast<int>(attackSlots.size()); }
};

struct CJudraPattern {
  char name[32] = {};
  std::optional<std::string> lookupName;  // "PTCN"
  uint32_t flags = 0;                      // bit 0: completed from an earlier data file
  int loadMode = kJudraModeSeparate;
  uint8_t defaultPalette = 0;              // "PUPS"
  std::vector<std::unique_ptr<CJudraFrame>> frames;
  // Pooled mode: the pools and the state records that frames point into.
  std::unique_ptr<CJudraRecordStore> pools;
  // Stores that frames of this pattern may still refer to after pools were replaced or a
  // later data file's pattern was merged in; kept until the pattern is freed.
  std::vector<std::unique_ptr<CJudraRecordStore>> retained;

  int FrameCount() const { return static_cast<int>(frames.size()); }
  int16_t StateCount() const { return pools ? static_cast<int16_t>(pools->states.size()) : 0; }
  // A negative index, taken as unsigned, is past any frame count: one test bounds both ends.
  const CJudraFrame* Frame(int index) const {
    const size_t i = static_cast<size_t>(index);
    return i < frames.size() ? frames[i].get() : nullptr;
  }
};

struct CJudraData {
  uint32_t id = 0;  // process-wide id given by NewJudraData; saved state refers to it, 0 = none
  int loadMode = kJudraModeSeparate;
  std::unique_ptr<CJudraPattern> patterns[kJudraPatternSlots];

  const CJudraPattern* Pattern(int number) const {
    return number >= 0 && number < kJudraPatternSlots ? patterns[number].get() : nullptr;
  }
  const CJudraFrame* Frame(int pattern, int frame) const {
    const CJudraPattern* p = Pattern(pattern);
    return p ? p->Frame(frame) : nullptr;
  }
};

CJudraData* NewJudraData();
void DeleteJudraData(CJudraData* data);
struct CJudraDataDeleter {
  void operator()(CJudraData* data) const { DeleteJudraData(data); }
};
using CJudraDataPtr = std::unique_ptr<CJudraData, CJudraDataDeleter>;

// Saved state names a data set by its id: 0 for none (or one not made by NewJudraData), and a
// lookup that answers null for an id no longer alive. The id is read inline: every object's saved
// state asks it.
inline uint32_t GetJudraDataId(const CJudraData* data) { return data ? data->id : 0; }
const CJudraData* FindJudraDataById(uint32_t id);
// Sets made on several loader threads get their ids in the order the threads ran. This hands the
// ids the listed sets hold back out in list order (the lowest to the first), so that the same
// loads number their sets the same way whatever the threads' timing. Nothing may refer to the
// sets' ids yet. Null entries and repeats are skipped.
void RenumberJudraData(std::span<CJudraData* const> sets);

// Reads a hit-box data file through the file layer and adds its patterns. True only when the
// closing "_END" was reached; patterns read before a failure stay in the data set.
bool LoadJudraFile(const char* path, CJudraData* data, int loadMode);
// The same from a file held in memory.
bool LoadJudraMemory(std::span<const uint8_t> file, CJudraData* data, int loadMode);

int FindJudraPattern(const CJudraData* data, const char* text, int hint);

// Completes `stored` (flag bit 0 set) from a later data file's pattern of the same number.
void MergeJudraPattern(CJudraPattern& stored, CJudraPattern& incoming);

// Whether slot n would accept a newly read pattern.
bool CanStoreJudraPattern(const CJudraData* data, int number);
const char* GetJudraPatternLookupName(const CJudraPattern* pattern);

// Big-endian snapshot forms used by the battle state.
constexpr int kJudraAttackBlockSize = 71;
int SaveJudraAttack(const CJudraAttack& attack, uint8_t* out);
int LoadJudraAttack(CJudraAttack& attack, const uint8_t* in);
int SaveJudraBox(const CJudraBox& box, uint8_t* out);
int LoadJudraBox(CJudraBox& box, const uint8_t* in);
