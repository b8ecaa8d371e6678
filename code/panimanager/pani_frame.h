// The animation runtime: a loaded ".pat" file that draws its patterns (CPaniData), one playing
// animation built from frame tags (CPaniData_Anime), and the named group of animations a screen
// updates and draws once per frame (CPaniData_AnimeManager). Time runs at 60 updates a second.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/gl_d3dtypes.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"

class CDrawList;
class CPaniFileData;

// Ease curves of a frame: 0 linear, 1 quadratic in, 2 quadratic out, 3 quartic in, 4 quartic out,
// 5 quadratic in-out, 6 quadratic out-in; t is not clamped.
float PaniEase(int32_t type, float t);

// Jump conditions on the anime's mode.
enum : int32_t { kPaniJumpAlways = 0, kPaniJumpEqual = 1, kPaniJumpGreater = 2, kPaniJumpLess = 3 };

// ---------------------------------------------------------------------------------------------
// Frame tags. Every state block of a tag ends with its type.

class CPaniData_AniFrameTag {
 public:
  enum Type : int32_t { kFrame = 0, kJump = 1, kLabel = 2, kTranslation = 3, kMode = 4, kSe = 5, kEnd = 6 };
  explicit CPaniData_AniFrameTag(int32_t type) : type(type) {}
  virtual ~CPaniData_AniFrameTag() = default;

  virtual int32_t GetSeNumber() const { return -1; }
  virtual int32_t GetMode() const { return -1; }
  virtual const char* GetPatternName() const { return nullptr; }
  virtual int32_t GetPatternIndex() const { return -1; }
  virtual void SetPatternIndex(int32_t) {}
  virtual float GetDuration() const { return 0.0f; }
  virtual int32_t GetEaseType() const { return 0; }
  virtual int32_t GetJumpIndex() const { return 0; }
  virtual int32_t GetJumpCondition() const { return 0; }
  virtual int32_t GetJumpValue() const { return 0; }
  virtual const std::string& GetJumpLabel() const;
  virtual const std::string& GetLabelName() const;
  virtual float GetX() const { return 0.0f; }
  virtual float GetY() const { return 0.0f; }
  virtual float GetZ() const { return 0.0f; }
  virtual bool IsEndVisible() const { return true; }
  virtual void Touch() {}
  // The tag's block; the base writes only the type. Load answers the bytes it consumed.
  virtual size_t SaveState(bytes::ByteWriter& out) const;
  virtual size_t LoadState(bytes::ByteReader& in);

  int32_t type;

 protected:
  // The type that ends every block; a block whose type does not match fails the reader.
  size_t SaveType(bytes::ByteWriter& out, size_t start) const;
  size_t LoadType(bytes::ByteReader& in, size_t start);
};

class CPaniData_AniFrame : public CPaniData_AniFrameTag {
 public:
  CPaniData_AniFrame(float duration, std::string patternName, int32_t easeType)
      : CPaniData_AniFrameTag(kFrame), patternName(std::move(patternName)), duration(duration),
        easeType(easeType) {}
  const char* GetPatternName() const override { return patternName.c_str(); }
  int32_t GetPatternIndex() const override { return patternIndex; }
  void SetPatternIndex(int32_t index) override { patternIndex = index; }
  float GetDuration() const override { return duration; }
  int32_t GetEaseType() const override { return easeType; }
  size_t SaveState(bytes::ByteWriter& out) const override;
  size_t LoadState(bytes::ByteReader& in) override;

  std::string patternName;
  int32_t patternIndex = -100;  // -100 not looked up yet, -1 not found
  float duration;
  int32_t easeType;
};

class CPaniData_AniFrame_JumpTag : public CPaniData_AniFrameTag {
 public:
  CPaniData_AniFrame_JumpTag(int32_t target, int32_t condition, int32_t value)
      : CPaniData_AniFrameTag(kJump), target(target), condition(condition), value(value) {}
  CPaniData_AniFrame_JumpTag(std::string label, int32_t condition, int32_t value)
      : CPaniData_AniFrameTag(kJump), target(-1), label(std::move(label)), condition(condition),
        value(value) {}
  int32_t GetJumpIndex() const override { return target; }
  int32_t GetJumpCondition() const override { return condition; }
  int32_t GetJumpValue() const override { return value; }
  const std::string& GetJumpLabel() const override { return label; }
  size_t SaveState(bytes::ByteWriter& out) const override;
  size_t LoadState(bytes::ByteReader& in) override;

  int32_t target;  // -1 = go to the label
  std::string label;
  int32_t condition;
  int32_t value;
};

class CPaniData_AniFrame_StringTag : public CPaniData_AniFrameTag {
 public:
  explicit CPaniData_AniFrame_StringTag(std::string name)
      : CPaniData_AniFrameTag(kLabel), name(std::move(name)) {}
  const std::string& GetLabelName() const override { return name; }
  size_t SaveState(bytes::ByteWriter& out) const override;
  size_t LoadState(bytes::ByteReader& in) override;

  std::string name;
};

class CPaniData_AniFrame_TranslationTag : public CPaniData_AniFrameTag {
 public:
  CPaniData_AniFrame_TranslationTag(float x, float y, float z)
      : CPaniData_AniFrameTag(kTranslation), x(x), y(y), z(z) {}
  float GetX() const override { return x; }
  float GetY() const override { return y; }
  float GetZ() const override { return z; }
  size_t SaveState(bytes::ByteWriter& out) const override;
  size_t LoadState(bytes::ByteReader& in) override;

  float x, y, z;
};

class CPaniData_AniFrame_ModeTag : public CPaniData_AniFrameTag {
 public:
  explicit CPaniData_AniFrame_ModeTag(int32_t mode) : CPaniData_AniFrameTag(kMode), mode(mode) {}
  int32_t GetMode() const override { return mode; }
  size_t SaveState(bytes::ByteWriter& out) const override;
  size_t LoadState(bytes::ByteReader& in) override;

  int32_t mode;
};

class CPaniData_AniFrame_SeTag : public CPaniData_AniFrameTag {
 public:
  explicit CPaniData_AniFrame_SeTag(int32_t se) : CPaniData_AniFrameTag(kSe), se(se) {}
  int32_t GetSeNumber() const override { return se; }
  size_t SaveState(bytes::ByteWriter& out) const override;
  size_t LoadState(bytes::ByteReader& in) override;

  int32_t se;
};

class CPaniData_AniFrame_EndTag : public CPaniData_AniFrameTag {
 public:
  explicit CPaniData_AniFrame_EndTag(int32_t visible)
      : CPaniData_AniFrameTag(kEnd), visible(visible != 0) {}
  bool IsEndVisible() const override { return visible; }
  size_t SaveState(bytes::ByteWriter& out) const override;
  size_t LoadState(bytes::ByteReader& in) override;

  bool visible;
};

// A tag of the given type with its construction values; none for a type outside 0..6.
std::unique_ptr<CPaniData_AniFrameTag> MakePaniTag(int32_t type);

// ---------------------------------------------------------------------------------------------

class CPaniData {
 public:
  CPaniData();
  explicit CPaniData(const char* path);
  virtual ~CPaniData();
  CPaniData(const CPaniData&) = delete;
  CPaniData& operator=(const CPaniData&) = delete;

  void ResetMembers();
  void Free();
  bool Load(const char* path);
  // Takes over file data read elsewhere (the same as a successful Load).
  void Attach(std::unique_ptr<CPaniFileData> data);

  void SetPosition(int32_t x, int32_t y);
  void SetLocalPosition(float x, float y);
  void TranslateLocal(float x, float y);
  void ScaleLocal(float sx, float sy);
  void SetLocalMatrix(const D3DXMATRIX& m) { localMatrix = m; }

  int32_t FindPattern(const char* name) const;
  bool ResolveFrame(CPaniData_AniFrameTag* tag) const;
  void DrawPattern(int32_t pattern);
  void DrawFrames(CPaniData_AniFrameTag* a, CPaniData_AniFrameTag* b, float ratio);

  // The 32-bit id by which saved animation state refers to this data (never 0).
  uint32_t GetId() const { return id_; }
  static CPaniData* FindById(uint32_t id);

  int32_t priority = 0;
  std::unique_ptr<CPaniFileData> fileData;
  D3DXMATRIX placementMatrix;
  D3DXMATRIX localMatrix;
  uint32_t colour = 0xFFFFFFFF;
  uint32_t addColour = 0;
  CDrawList* drawList = nullptr;
  int32_t flagWord = 0;
  int32_t spareWord = 0;

 private:
  uint32_t id_;
};

void DrawPaniPattern(CPaniData& data, float ratio, int32_t pattern, int32_t next);

class CPaniData_Anime {
 public:
  explicit CPaniData_Anime(CPaniData* data = nullptr);
  virtual ~CPaniData_Anime();
  CPaniData_Anime(const CPaniData_Anime&) = delete;
  CPaniData_Anime& operator=(const CPaniData_Anime&) = delete;

  void Reset();
  void ClearFrame();

  void AddFrame(const char* pattern, float duration);
  void AddFrameEx(const char* pattern, float duration, int32_t easeType);
  void AddNumberedFrames(const char* baseName, int32_t first, int32_t count, int32_t step,
                         int32_t ignored, float duration);
  void AddJump(int32_t index);
  void AddModeJump(int32_t index, int32_t condition, int32_t value);
  void AddTagJump(const char* label);
  void AddModeTagJump(const char* label, int32_t condition, int32_t value);
  void AddTag(const char* label);
  void AddTranslation(float x, float y, float z);
  void AddModeTag(int32_t mode);
  void AddSe(int32_t se);
  void AddEnd(bool visible);
  void ReserveTags(size_t count) { tags.reserve(count); }

  int32_t FindTag(const char* label) const;
  bool IsFrameTag(int32_t index) const;
  int32_t SetFrameIndex(int32_t index);
  int32_t SetFrameByTag(const char* label);
  int32_t SkipToFrameTag();

  void SetPrio(int32_t p) { priority = p; }
  void SetStartWait(float seconds) { startWait = seconds; }
  void SetView(int32_t v) { visible = v; }
  int32_t GetView() const { return visible; }
  void SetMode(int32_t m) { mode = m; }
  int32_t GetMode() const { return mode; }
  void AddMode(int32_t delta) { mode = AddWrap32(mode, delta); }
  bool IsNull() const { return data == nullptr; }
  void SetCDat(CPaniData* d) { data = d; }
  void SetPosition(int32_t px, int32_t py) { x = px; y = py; }
  int32_t GetX() const { return x; }
  int32_t GetY() const { return y; }
  void SetScale(int32_t thousandths) { scale = thousandths; }

  void Update();
  void Render();
  int32_t Advance(int32_t index, bool apply);

  size_t SaveState(bytes::ByteWriter& out) const;
  // Answers the bytes consumed; 0 (and the anime unchanged) for a block that does not load.
  size_t LoadState(bytes::ByteReader& in);

  CPaniData* data;
  int32_t priority = 0;
  int32_t overridePriority = 0;
  bool overrideFlag = false;
  int32_t basePriority = -1;
  float priorityFactor = 1.0f;
  float totalTime = 0;
  float startWait = 0;
  float frameTime = 0;
  float eased = 0;
  float progress = 0;
  float speed = 1.0f;
  int32_t index = 0;
  std::vector<std::unique_ptr<CPaniData_AniFrameTag>> tags;
  int32_t x = 0, y = 0;
  int32_t scale = 1000;
  D3DXMATRIX localMatrix;
  uint32_t colour = 0xFFFFFFFF;
  uint32_t addColour = 0;
  int32_t visible = 1;
  int32_t mode = 0;
  int32_t stopped = 0;
  int32_t flags = 0;  // bit 0: left out by the sorted drawing

 private:
  CPaniData_AniFrameTag* TagAt(int32_t i) const;
  void AddTagRecord(std::unique_ptr<CPaniData_AniFrameTag> tag);
  void UpdateEased(const CPaniData_AniFrameTag* cur);
};

class CPaniData_AnimeManager {
 public:
  CPaniData_AnimeManager() = default;
  virtual ~CPaniData_AnimeManager();
  CPaniData_AnimeManager(const CPaniData_AnimeManager&) = delete;
  CPaniData_AnimeManager& operator=(const CPaniData_AnimeManager&) = delete;

  CPaniData_Anime* Add(CPaniData* data, const char* name);
  int32_t FindAnimeIndex(const char* name) const;
  CPaniData_Anime* GetCAnime(const char* name);
  int Update();
  int Render();
  int RenderSorted(float factor, int32_t basePriority);
  int Reset();
  void SetMode(int32_t mode);
  void SetAllColour();
  void ClearDrawLists();
  void Reserve(size_t count);
  void Finalize();

  size_t SaveState(bytes::ByteWriter& out) const;
  // Answers the bytes consumed; 0 (and the manager unchanged) for a block that does not load.
  size_t LoadState(bytes::ByteReader& in);

  std::vector<std::unique_ptr<CPaniData_Anime>> animes;
  std::vector<std::string> names;
  int32_t updateCount = 0;
  int32_t dimThreshold = 0;
  int32_t dimLevel = 0;
  bool overrideFlag = false;
};

// The program-wide colour that CPaniData_AnimeManager::SetAllColour gives every anime.
uint32_t& PaniSharedAnimeColour();

// The sound-effect list whose element numbers the sound tags of animations play.
inline constexpr const char* kAnimeSeList = "normal_se";
