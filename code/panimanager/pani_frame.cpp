/*
 * Plays animations stored as lists of tags: frame tags show a pattern for some time, and the other
 * tags jump, shift, play a sound, set a mode or end the run. Update moves the time on and walks
 * the list through Advance; Render blends the current frame with the one to follow. An anime does
 * not own its CPaniData but writes priority, matrix and colours into it just before drawing, so
 * several animes can share one. The manager keeps animes and names in parallel lists. Saved animes
 * name their data by registry id, so the data object must be alive before a load.
 */
#include "code/panimanager/pani_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "librariesandsdks/dxtools/formats/int32wrap.h"
#include "librariesandsdks/dxtools/formats/panifile.h"
#include "librariesandsdks/dxtools/graphics/panilayer.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"
#include "librariesandsdks/gamelibrary/sound.h"

namespace {

constexpr float kTick = 0.016666668f;  // 1/60 s as a single-precision float
// Longest string a state block may carry; a longer count marks the block corrupt.
constexpr uint32_t kMaxStateString = 1u << 16;

const std::string& EmptyString() {
  static const std::string empty;
  return empty;
}

// The length goes first, without a terminator. Strings have to stay within kMaxStateString,
// because GetString refuses longer ones.
void PutString(bytes::ByteWriter& out, const std::string& s) {
  out.u32be(uint32_t(s.size()));
  out.bytes(s.data(), s.size());
}

std::string GetString(bytes::ByteReader& in) {
  uint32_t n = in.u32be();
  // The count is checked before anything is taken, so a corrupt length cannot cause a huge
  // allocation. An empty result may be a valid empty string; the reader's ok() tells the two
  // apart.
  if (n > kMaxStateString || !in.has(n)) {
    in.fail();
    return {};
  }
  auto s = in.span(n);
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

// Floats are written little-endian, unlike the big-endian integers around them; GetMatrix reads
// the 16 values back in the same row order.
void PutMatrix(bytes::ByteWriter& out, const D3DXMATRIX& m) {
  for (auto& row : m.m)
    for (float f : row) out.f32le(f);
}

D3DXMATRIX GetMatrix(bytes::ByteReader& in) {
  D3DXMATRIX m;
  for (auto& row : m.m)
    for (float& f : row) f = in.f32le();
  return m;
}

// Ids by which saved state names the data objects.
struct PaniDataRegistry {
  // Guards the map and the counter, not the objects: whoever uses a pointer from Find must keep
  // that object alive.
  std::mutex lock;
  std::unordered_map<uint32_t, CPaniData*> byId;
  uint32_t next = 1;

  // Id 0 is never given out, since in saved state it means no data. The loop also steps over ids
  // still in use once the counter has wrapped round.
  uint32_t Register(CPaniData* d) {
    std::lock_guard<std::mutex> g(lock);
    while (next == 0 || byId.count(next)) ++next;
    uint32_t id = next++;
    byId[id] = d;
    return id;
  }
  void Unregister(uint32_t id) {
    std::lock_guard<std::mutex> g(lock);
    byId.erase(id);
  }
  CPaniData* Find(uint32_t id) {
    std::lock_guard<std::mutex> g(lock);
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
  }
};

// The registry is built inside the first CPaniData constructor. It is therefore destroyed after
// any static CPaniData, whose destructor still has to unregister.
PaniDataRegistry& Registry() {
  static PaniDataRegistry r;
  return r;
}

// Float to int32 as the processor truncates it: values out of range (and NaN) give INT32_MIN.
int32_t Truncate(float f) {
  // A cast of an out-of-range float is undefined in C++, hence the test first. Floats are 256
  // apart just below -2147483648, so the lower limit is the next one down and -2147483648 itself
  // passes. The test is negated so that NaN, which fails every comparison, also ends up here.
  if (!(f > -2147483904.0f && f < 2147483648.0f)) return INT32_MIN;
  return int32_t(f);
}

}  // namespace

// Maps progress t from 0..1 to a blend ratio, with 0 giving 0 and 1 giving 1 for types 0 to 6. At
// t = 0.5, type 1 gives 0.25, type 2 gives 0.75, type 3 gives 0.0625 and type 4 gives 0.9375. An
// unknown type gives 1, the end of the blend.
float PaniEase(int32_t type, float t) {
  switch (type) {
    case 0:
      return t;
    case 1:
      return t * t;
    case 2:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case 3:
      return t * t * t * t;
    case 4: {
      float u = 1.0f - t;
      return 1.0f - u * u * u * u;
    }
    case 5:
      // Slow at both ends: t = 0.25 gives 0.5 * 0.5 * 0.5 = 0.125, and t = 0.75 gives u = 0.5 and
      // 0.5 + 0.5 * 0.75 = 0.875.
      if (t <= 0.5f) return (2 * t) * (2 * t) * 0.5f;
      {
        float u = (t - 0.5f) * 2;
        return 0.5f + 0.5f * (1.0f - (1.0f - u) * (1.0f - u));
      }
    case 6:
      // The reverse, slow in the middle: t = 0.25 gives 0.75 * 0.5 = 0.375 and t = 0.75 gives 0.5
      // + 0.5 * 0.25 = 0.625.
      if (t <= 0.5f) return (1.0f - (1.0f - 2 * t) * (1.0f - 2 * t)) * 0.5f;
      {
        float u = (t - 0.5f) * 2;
        return 0.5f + 0.5f * u * u;
      }
    default:
      return 1.0f;
  }
}

// One colour for the whole program, returned by reference so that callers can set it; SetAllColour
// copies it into the animes of a manager.
uint32_t& PaniSharedAnimeColour() {
  static uint32_t colour = 0xFFFFFFFF;
  return colour;
}


// ---------------------------------------------------------------------------------------------
// Tags

const std::string& CPaniData_AniFrameTag::GetJumpLabel() const { return EmptyString(); }
const std::string& CPaniData_AniFrameTag::GetLabelName() const { return EmptyString(); }

// The type word closes each tag block, after the fields of the derived class. The result is the
// size of the whole block counted from start.
size_t CPaniData_AniFrameTag::SaveType(bytes::ByteWriter& out, size_t start) const {
  out.i32be(type);
  return out.size() - start;
}

// A wrong closing word means that the fields were read out of step, so the reader is failed. 0
// stands for failure and cannot be a real size, as the type word alone takes 4 bytes.
size_t CPaniData_AniFrameTag::LoadType(bytes::ByteReader& in, size_t start) {
  if (in.i32be() != type) in.fail();
  return in.ok() ? in.position() - start : 0;
}

size_t CPaniData_AniFrameTag::SaveState(bytes::ByteWriter& out) const {
  return SaveType(out, out.size());
}

size_t CPaniData_AniFrameTag::LoadState(bytes::ByteReader& in) {
  return LoadType(in, in.position());
}

// The pattern index is saved along with the name, so a frame that was already looked up does not
// need a new search after loading.
size_t CPaniData_AniFrame::SaveState(bytes::ByteWriter& out) const {
  size_t start = out.size();
  out.i32be(patternIndex);
  out.f32le(duration);
  out.i32be(easeType);
  PutString(out, patternName);
  return SaveType(out, start);
}

size_t CPaniData_AniFrame::LoadState(bytes::ByteReader& in) {
  size_t start = in.position();
  patternIndex = in.i32be();
  duration = in.f32le();
  easeType = in.i32be();
  patternName = GetString(in);
  return LoadType(in, start);
}

size_t CPaniData_AniFrame_JumpTag::SaveState(bytes::ByteWriter& out) const {
  size_t start = out.size();
  out.i32be(target);
  out.i32be(condition);
  out.i32be(value);
  PutString(out, label);
  return SaveType(out, start);
}

size_t CPaniData_AniFrame_JumpTag::LoadState(bytes::ByteReader& in) {
  size_t start = in.position();
  target = in.i32be();
  condition = in.i32be();
  value = in.i32be();
  label = GetString(in);
  return LoadType(in, start);
}

size_t CPaniData_AniFrame_StringTag::SaveState(bytes::ByteWriter& out) const {
  size_t start = out.size();
  PutString(out, name);
  return SaveType(out, start);
}

size_t CPaniData_AniFrame_StringTag::LoadState(bytes::ByteReader& in) {
  size_t start = in.position();
  name = GetString(in);
  return LoadType(in, start);
}

size_t CPaniData_AniFrame_TranslationTag::SaveState(bytes::ByteWriter& out) const {
  size_t start = out.size();
  out.f32le(x);
  out.f32le(y);
  out.f32le(z);
  return SaveType(out, start);
}

size_t CPaniData_AniFrame_TranslationTag::LoadState(bytes::ByteReader& in) {
  size_t start = in.position();
  x = in.f32le();
  y = in.f32le();
  z = in.f32le();
  return LoadType(in, start);
}

size_t CPaniData_AniFrame_ModeTag::SaveState(bytes::ByteWriter& out) const {
  size_t start = out.size();
  out.i32be(mode);
  return SaveType(out, start);
}

size_t CPaniData_AniFrame_ModeTag::LoadState(bytes::ByteReader& in) {
  size_t start = in.position();
  mode = in.i32be();
  return LoadType(in, start);
}

size_t CPaniData_AniFrame_SeTag::SaveState(bytes::ByteWriter& out) const {
  size_t start = out.size();
  out.i32be(se);
  return SaveType(out, start);
}

size_t CPaniData_AniFrame_SeTag::LoadState(bytes::ByteReader& in) {
  size_t start = in.position();
  se = in.i32be();
  return LoadType(in, start);
}

size_t CPaniData_AniFrame_EndTag::SaveState(bytes::ByteWriter& out) const {
  size_t start = out.size();
  out.u8(visible ? 1 : 0);
  return SaveType(out, start);
}

size_t CPaniData_AniFrame_EndTag::LoadState(bytes::ByteReader& in) {
  size_t start = in.position();
  uint8_t v = in.u8();
  // The writer puts only 0 or 1 here, so any other value marks a corrupt block.
  if (v > 1) in.fail();
  visible = v != 0;
  return LoadType(in, start);
}

// The values passed here are placeholders that LoadState overwrites. An unknown type gives null,
// which the anime's LoadState takes as a tag without a block.
std::unique_ptr<CPaniData_AniFrameTag> MakePaniTag(int32_t type) {
  switch (type) {
    case CPaniData_AniFrameTag::kFrame:
      return std::make_unique<CPaniData_AniFrame>(0.0f, std::string(), 0);
    case CPaniData_AniFrameTag::kJump:
      return std::make_unique<CPaniData_AniFrame_JumpTag>(0, 0, 0);
    case CPaniData_AniFrameTag::kLabel:
      return std::make_unique<CPaniData_AniFrame_StringTag>(std::string());
    case CPaniData_AniFrameTag::kTranslation:
      return std::make_unique<CPaniData_AniFrame_TranslationTag>(0.0f, 0.0f, 0.0f);
    case CPaniData_AniFrameTag::kMode:
      return std::make_unique<CPaniData_AniFrame_ModeTag>(0);
    case CPaniData_AniFrameTag::kSe:
      return std::make_unique<CPaniData_AniFrame_SeTag>(0);
    case CPaniData_AniFrameTag::kEnd:
      return std::make_unique<CPaniData_AniFrame_EndTag>(0);
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// CPaniData

CPaniData::CPaniData() : id_(Registry().Register(this)) { ResetMembers(); }

CPaniData::CPaniData(const char* path) : CPaniData() { Load(path); }

CPaniData::~CPaniData() {
  Free();
  Registry().Unregister(id_);
}

CPaniData* CPaniData::FindById(uint32_t id) { return id ? Registry().Find(id) : nullptr; }

void CPaniData::ResetMembers() {
  priority = 0;
  fileData.reset();
  placementMatrix = pani::Identity();
  localMatrix = pani::Identity();
  colour = 0xFFFFFFFF;
  addColour = 0;
  drawList = nullptr;
  flagWord = 0;
  spareWord = 0;
}

void CPaniData::Free() {
  if (fileData) FreePaniFileData(fileData.get());
  fileData.reset();
}

// The old data is gone even if the new file cannot be loaded. Both matrices go back to identity,
// while priority, colours, draw list and flagWord are kept.
bool CPaniData::Load(const char* path) {
  Free();
  fileData = LoadPaniFile(path, true);
  placementMatrix = pani::Identity();
  localMatrix = pani::Identity();
  return fileData != nullptr;
}

void CPaniData::Attach(std::unique_ptr<CPaniFileData> data) {
  Free();
  fileData = std::move(data);
  placementMatrix = pani::Identity();
  localMatrix = pani::Identity();
}

// Replaces the placement, as SetLocalPosition does for the local matrix; TranslateLocal and
// ScaleLocal instead multiply onto the local matrix, so repeated calls add up.
void CPaniData::SetPosition(int32_t x, int32_t y) {
  placementMatrix = pani::Translation(float(x), float(y), 0);
}

void CPaniData::SetLocalPosition(float x, float y) { localMatrix = pani::Translation(x, y, 0); }

void CPaniData::TranslateLocal(float x, float y) {
  localMatrix = pani::Mul(pani::Translation(x, y, 0), localMatrix);
}

void CPaniData::ScaleLocal(float sx, float sy) {
  localMatrix = pani::Mul(pani::Scaling(sx, sy, 1), localMatrix);
}

// The first pattern with the name wins. Empty slots in the pattern list are stepped over, and an
// empty name matches nothing.
int32_t CPaniData::FindPattern(const char* name) const {
  if (!fileData || !name || !*name) return -1;
  for (size_t i = 0; i < fileData->patterns.size(); ++i) {
    const CPaniPattern* p = fileData->patterns[i].get();
    if (p && p->name == name) return int32_t(i);
  }
  return -1;
}

// An index of -100 means that the name has not been looked up yet. The result is stored in the
// tag, and that includes -1 for a missing name, so the search is done once and not at every draw.
bool CPaniData::ResolveFrame(CPaniData_AniFrameTag* tag) const {
  if (!tag) return false;
  int32_t index = tag->GetPatternIndex();
  if (index >= 0) return true;
  if (index != -100) return false;
  index = FindPattern(tag->GetPatternName());
  tag->SetPatternIndex(index);
  return index >= 0;
}

void CPaniData::DrawPattern(int32_t pattern) {
  if (pattern == -1) return;
  DrawPaniPattern(*this, 1.0f, pattern, -1);
}

// Without a usable second frame the first is drawn alone. Without a usable first frame nothing is
// drawn.
void CPaniData::DrawFrames(CPaniData_AniFrameTag* a, CPaniData_AniFrameTag* b, float ratio) {
  if (!ResolveFrame(a)) return;
  if (ResolveFrame(b))
    DrawPaniPattern(*this, ratio, a->GetPatternIndex(), b->GetPatternIndex());
  else if (a->GetPatternIndex() != -1)
    DrawPaniPattern(*this, 1.0f, a->GetPatternIndex(), -1);
}

void DrawPaniPattern(CPaniData& data, float ratio, int32_t pattern, int32_t next) {
  CPaniDrawRequest request;
  request.drawList = data.drawList;
  request.priority = data.priority;
  request.colour = data.colour;
  request.addColour = data.addColour;
  request.patternIndex = pattern;
  // At ratio 0 the next pattern would add nothing, so it is left out. At ratio 0.25 the request
  // carries an inverseRatio of 0.75 as the weight of the current pattern.
  request.nextPatternIndex = ratio == 0.0f ? -1 : next;
  D3DXMATRIX base = pani::Mul(data.localMatrix, data.placementMatrix);
  // The request points to a local matrix, so it must not be kept after this function returns.
  request.baseMatrix = &base;
  request.inverseRatio = 1.0f - ratio;
  request.fileData = data.fileData.get();
  request.flagWord = data.flagWord;
  DrawPaniLayerScreen(request);
}

// ---------------------------------------------------------------------------------------------
// CPaniData_Anime

CPaniData_Anime::CPaniData_Anime(CPaniData* data) : data(data) { Reset(); }

CPaniData_Anime::~CPaniData_Anime() = default;

// Restarts the playback but leaves the tags, data, speed, startWait, visible, flags and the
// priorities alone. An anime that an end tag has hidden therefore stays hidden until visible is
// set.
void CPaniData_Anime::Reset() {
  totalTime = frameTime = eased = progress = 0;
  index = 0;
  colour = 0xFFFFFFFF;
  addColour = 0;
  stopped = 0;
  mode = 0;
  x = y = 0;
  scale = 1000;
  localMatrix = pani::Identity();
}

void CPaniData_Anime::ClearFrame() {
  tags.clear();
  Reset();
}

void CPaniData_Anime::AddTagRecord(std::unique_ptr<CPaniData_AniFrameTag> tag) {
  tags.push_back(std::move(tag));
}

void CPaniData_Anime::AddFrame(const char* pattern, float duration) {
  AddFrameEx(pattern, duration, 0);
}

void CPaniData_Anime::AddFrameEx(const char* pattern, float duration, int32_t easeType) {
  AddTagRecord(std::make_unique<CPaniData_AniFrame>(duration, pattern ? pattern : "", easeType));
}

void CPaniData_Anime::AddNumberedFrames(const char* baseName, int32_t first, int32_t count,
                                        int32_t step, int32_t, float duration) {
  int32_t number = first;
  for (int32_t i = 0; i < count; ++i) {
    char name[64];
    // The number is padded to three digits: base "walk", first 9, count 3 and step 1 give walk009,
    // walk010 and walk011. Names are cut at 63 characters by the buffer.
    std::snprintf(name, sizeof name, "%s%0*d", baseName ? baseName : "", 3, number);
    AddFrameEx(name, duration, 0);
    number = AddWrap32(number, step);
  }
}

void CPaniData_Anime::AddJump(int32_t target) { AddModeJump(target, 0, 0); }

void CPaniData_Anime::AddModeJump(int32_t target, int32_t condition, int32_t value) {
  // A negative target is the tag last in the list now: the one just before the jump.
  if (target < 0) target = tags.empty() ? 0 : int32_t(tags.size()) - 1;
  AddTagRecord(std::make_unique<CPaniData_AniFrame_JumpTag>(target, condition, value));
}

void CPaniData_Anime::AddTagJump(const char* label) { AddModeTagJump(label, 0, 0); }

// The label is looked up when the walk reaches the jump, not here, so its tag may be added later.
void CPaniData_Anime::AddModeTagJump(const char* label, int32_t condition, int32_t value) {
  AddTagRecord(
      std::make_unique<CPaniData_AniFrame_JumpTag>(std::string(label ? label : ""), condition, value));
}

void CPaniData_Anime::AddTag(const char* label) {
  AddTagRecord(std::make_unique<CPaniData_AniFrame_StringTag>(label ? label : ""));
}

void CPaniData_Anime::AddTranslation(float tx, float ty, float tz) {
  AddTagRecord(std::make_unique<CPaniData_AniFrame_TranslationTag>(tx, ty, tz));
}

void CPaniData_Anime::AddModeTag(int32_t m) {
  AddTagRecord(std::make_unique<CPaniData_AniFrame_ModeTag>(m));
}

void CPaniData_Anime::AddSe(int32_t se) {
  AddTagRecord(std::make_unique<CPaniData_AniFrame_SeTag>(se));
}

void CPaniData_Anime::AddEnd(bool v) {
  AddTagRecord(std::make_unique<CPaniData_AniFrame_EndTag>(v ? 1 : 0));
}

// Returns null outside the list. Callers use that to put a stale index back to 0, which is valid
// only after they have checked that the list is not empty.
CPaniData_AniFrameTag* CPaniData_Anime::TagAt(int32_t i) const {
  if (i < 0 || size_t(i) >= tags.size()) return nullptr;
  return tags[size_t(i)].get();
}

int32_t CPaniData_Anime::FindTag(const char* label) const {
  if (!label) return -1;
  for (size_t i = 0; i < tags.size(); ++i)
    if (tags[i]->type == CPaniData_AniFrameTag::kLabel && tags[i]->GetLabelName() == label)
      return int32_t(i);
  return -1;
}

bool CPaniData_Anime::IsFrameTag(int32_t i) const {
  const CPaniData_AniFrameTag* tag = TagAt(i);
  return tag && !(tag->type >= 1 && tag->type <= 6);
}

// Walks from the tag at start, that tag included, to the next frame tag and returns its index; a
// start outside the list means 0. With apply, translation, mode and sound tags on the way take
// effect. Update passes true, while Render passes false to learn which frame to blend towards.
int32_t CPaniData_Anime::Advance(int32_t start, bool apply) {
  const int32_t count = int32_t(tags.size());
  if (count == 0) return start;
  int32_t i = (start >= 0 && start < count) ? start : 0;
  // Without a frame tag on its way the walk would circle for ever: (tag, mode) pairs repeat
  // after count x (mode tags + 1) steps, so more steps than that means no frame is reachable.
  int64_t modeTags = 0;
  for (auto& t : tags) modeTags += t->type == CPaniData_AniFrameTag::kMode;
  // For example, 4 tags with one mode tag among them give 4 * 2 + 1 = 9 steps.
  int64_t stepsLeft = int64_t(count) * (modeTags + 1) + 1;
  for (;;) {
    CPaniData_AniFrameTag* tag = tags[size_t(i)].get();
    int32_t next = i + 1;
    switch (tag->type) {
      case CPaniData_AniFrameTag::kJump: {
        int32_t cond = tag->GetJumpCondition(), value = tag->GetJumpValue();
        // The tag's value stands on the left: with kPaniJumpGreater and value 3 the jump is taken
        // in mode 2 but not in mode 3. An unknown condition always jumps.
        bool taken = cond == kPaniJumpEqual     ? value == mode
                     : cond == kPaniJumpGreater ? value > mode
                     : cond == kPaniJumpLess    ? value < mode
                                                : true;
        int32_t target = tag->GetJumpIndex();
        // A target of -1 marks a jump by label. A label that is not in the list sends the walk to
        // the first tag.
        if (target == -1) {
          target = FindTag(tag->GetJumpLabel().c_str());
          if (target < 0) target = 0;
        }
        if (taken) next = target;
        // Past the last tag the walk goes to the jump's target even when it was not taken.
        if (next >= count) next = target;
        // The target itself may lie outside the list, and next is used as an index below.
        if (next < 0 || next >= count) next = 0;
        break;
      }
      case CPaniData_AniFrameTag::kTranslation:
        if (apply)
          localMatrix = pani::Mul(localMatrix, pani::Translation(tag->GetX(), tag->GetY(), tag->GetZ()));
        break;
      case CPaniData_AniFrameTag::kMode:
        if (apply) mode = tag->GetMode();
        break;
      case CPaniData_AniFrameTag::kSe:
        if (apply) CSoundEffect_Manager::Play(kAnimeSeList, tag->GetSeNumber());
        break;
      case CPaniData_AniFrameTag::kEnd: {
        stopped = 1;
        if (!tag->IsEndVisible()) visible = 0;
        // The anime rests on the last frame before the end tag, so a visible one goes on showing
        // it. With a frame at 0, a label at 1 and the end at 2, the search passes 1 and returns 0.
        int32_t back = i - 1;
        while (back >= 0 && tags[size_t(back)]->type != CPaniData_AniFrameTag::kFrame) --back;
        return back >= 0 ? back : 0;
      }
      default:
        break;
    }
    if (next >= count) next = 0;
    // A jump to itself, or a list of one tag, can never get further, so the walk stops at once.
    bool moved = next != i;
    i = next;
    if (tags[size_t(i)]->type == CPaniData_AniFrameTag::kFrame || !moved || --stepsLeft <= 0)
      return i;
  }
}

void CPaniData_Anime::UpdateEased(const CPaniData_AniFrameTag* cur) {
  float duration = cur ? cur->GetDuration() : 0.0f;
  // A duration close to 0 would make the division blow up, so such a frame stays at progress 0.
  progress = std::fabs(duration) < 0.00001f ? 0.0f : frameTime / duration;
  int32_t ease = cur ? cur->GetEaseType() : 0;
  eased = (ease >= 0 && ease <= 6) ? PaniEase(ease, progress) : 1.0f;
}

void CPaniData_Anime::Update() {
  const float dt = speed * kTick;
  if (stopped) return;
  // The wait does not run while the anime is stopped. The tick that ends it shows no progress yet,
  // and what it had left over is dropped by the clamp to 0.
  if (startWait > 0) {
    startWait -= dt;
    if (startWait < 0) startWait = 0;
    return;
  }
  frameTime += dt;
  if (!tags.empty()) {
    if (!TagAt(index)) index = 0;
    CPaniData_AniFrameTag* cur = TagAt(index);
    if (frameTime >= cur->GetDuration()) {
      // Time left over passes on to the next frame, so one tick may cross several. With frames of
      // 0.01 s and speed 2, dt is about 0.0333: three frames go by and 0.0033 stays in frameTime.
      do {
        float before = frameTime;
        frameTime -= cur->GetDuration();
        index = Advance(index, true);
        cur = TagAt(index);
        if (!(frameTime < before)) break;  // a frame of duration 0 or less: one per tick
      } while (frameTime >= cur->GetDuration());
    }
    UpdateEased(cur);
  }
  totalTime += dt;
}

void CPaniData_Anime::Render() {
  if (!visible || !data || startWait > 0 || tags.empty()) return;
  if (!TagAt(index)) index = 0;
  CPaniData_AniFrameTag* cur = TagAt(index);
  CPaniData_AniFrameTag* next = TagAt(Advance(index, false));

  // A basePriority of 0 or more takes the place of both the anime's own priority and the override.
  // With base 100 and factor 0.5 the result is 100 + 50 = 150; a factor of 0 or less leaves the
  // base as it is.
  int32_t p = priority;
  if (overrideFlag && overridePriority > 0) p = overridePriority;
  if (basePriority >= 0) {
    // 32-bit sums wrap, as they did on the original machines.
    p = priorityFactor > 0
            ? AddWrap32(basePriority, Truncate(float(basePriority) * priorityFactor))
            : basePriority;
    // A wrapped sum can be negative: base 2000000000 with factor 1 gives -294967296, which becomes
    // 0.
    if (p < 0) p = 0;
  }
  data->priority = p;

  D3DXMATRIX local = pani::Mul(pani::Translation(float(x), float(y), 0), localMatrix);
  // The scale is in thousandths and acts on the width only: 500 draws at half width.
  if (scale != 1000) local = pani::Mul(pani::Scaling(float(scale) / 1000.0f, 1, 1), local);
  data->localMatrix = local;
  data->colour = colour;
  data->addColour = addColour;
  data->DrawFrames(cur, next, eased);
}

// Leaves index on a frame tag when one can be reached. Returns 0 for an empty list, -1 if the
// index was on a frame already, and otherwise the type of the tag it started from less 1, so type
// 3 gives 2.
int32_t CPaniData_Anime::SkipToFrameTag() {
  if (tags.empty()) return 0;
  if (!TagAt(index)) index = 0;
  const CPaniData_AniFrameTag* tag = TagAt(index);
  if (tag->type < 1 || tag->type > 6) return -1;
  // One walk reaches the next frame tag, or gives up where none can be reached.
  int32_t lastType = tag->type;
  index = Advance(index, true);
  return lastType - 1;
}

// An index outside the list means the first tag. Tags between there and the next frame are
// applied, so jumping into the list can change the mode or play a sound. frameTime is left as it
// was.
int32_t CPaniData_Anime::SetFrameIndex(int32_t i) {
  index = TagAt(i) ? i : 0;
  UpdateEased(TagAt(index));
  return SkipToFrameTag();
}

int32_t CPaniData_Anime::SetFrameByTag(const char* label) {
  int32_t i = FindTag(label);
  return SetFrameIndex(i < 0 ? 0 : i);
}

size_t CPaniData_Anime::SaveState(bytes::ByteWriter& out) const {
  size_t start = out.size();
  out.i32be(priority);
  out.i32be(overridePriority);
  out.i32be(overrideFlag ? 1 : 0);
  out.i32be(basePriority);
  out.f32le(priorityFactor);
  out.f32le(totalTime);
  out.f32le(startWait);
  out.f32le(frameTime);
  out.f32le(eased);
  out.f32le(progress);
  out.f32le(speed);
  out.i32be(index);
  out.i32be(x);
  out.i32be(y);
  out.i32be(scale);
  out.u32be(colour);
  out.u32be(addColour);
  out.i32be(visible);
  out.i32be(mode);
  out.i32be(stopped);
  out.i32be(flags);
  out.u32be(data ? data->GetId() : 0);
  out.u32be(uint32_t(tags.size()));
  // All types are listed first, so that the loader can create the tags before it reads their
  // blocks. The blocks follow the matrix in the same order.
  for (auto& t : tags) out.i32be(t->type);
  // Before this come 23 words of 4 bytes, 92 in all, and the matrix adds 64. That gives the 156
  // bytes which the manager's LoadState takes as the least size of an anime.
  PutMatrix(out, localMatrix);
  for (auto& t : tags)
    if (t->type >= 0 && t->type <= 6) t->SaveState(out);
  return out.size() - start;
}

size_t CPaniData_Anime::LoadState(bytes::ByteReader& in) {
  size_t start = in.position();
  // Everything is read into a temporary and copied over only after the last check, so a failed
  // load leaves this anime unchanged. A new saved field has to be added to the copy at the end as
  // well.
  CPaniData_Anime a(nullptr);
  a.priority = in.i32be();
  a.overridePriority = in.i32be();
  a.overrideFlag = in.i32be() != 0;
  a.basePriority = in.i32be();
  a.priorityFactor = in.f32le();
  a.totalTime = in.f32le();
  a.startWait = in.f32le();
  a.frameTime = in.f32le();
  a.eased = in.f32le();
  a.progress = in.f32le();
  a.speed = in.f32le();
  a.index = in.i32be();
  a.x = in.i32be();
  a.y = in.i32be();
  a.scale = in.i32be();
  a.colour = in.u32be();
  a.addColour = in.u32be();
  a.visible = in.i32be();
  a.mode = in.i32be();
  a.stopped = in.i32be();
  a.flags = in.i32be();
  uint32_t dataId = in.u32be();
  uint32_t count = in.u32be();
  // The list of types must fit into what is left before memory is taken for it: a count of 1000
  // needs 4000 bytes.
  if (!in.ok() || !in.has(size_t(count) * 4)) return 0;
  std::vector<int32_t> types(count);
  for (auto& t : types) t = in.i32be();
  a.localMatrix = GetMatrix(in);
  for (int32_t type : types) {
    auto tag = MakePaniTag(type);
    if (!tag) continue;  // listed, but it has no block
    if (!tag->LoadState(in)) return 0;
    a.tags.push_back(std::move(tag));
  }
  CPaniData* d = CPaniData::FindById(dataId);
  // Checked against the tags really loaded, as those without a block were left out above. An empty
  // list allows only index 0.
  bool indexOk = a.tags.empty() ? a.index == 0 : (a.index >= 0 && size_t(a.index) < a.tags.size());
  if (!in.ok() || (dataId != 0 && !d) || !indexOk) {
    in.fail();
    return 0;
  }
  priority = a.priority;
  overridePriority = a.overridePriority;
  overrideFlag = a.overrideFlag;
  basePriority = a.basePriority;
  priorityFactor = a.priorityFactor;
  totalTime = a.totalTime;
  startWait = a.startWait;
  frameTime = a.frameTime;
  eased = a.eased;
  progress = a.progress;
  speed = a.speed;
  index = a.index;
  x = a.x;
  y = a.y;
  scale = a.scale;
  colour = a.colour;
  addColour = a.addColour;
  visible = a.visible;
  mode = a.mode;
  stopped = a.stopped;
  flags = a.flags;
  data = d;
  tags = std::move(a.tags);
  localMatrix = a.localMatrix;
  return in.position() - start;
}

// ---------------------------------------------------------------------------------------------
// CPaniData_AnimeManager

namespace {

// Handed out for unknown names so callers never get none. It is put back to its first state
// every time it is handed out, so what one caller does to it reaches no other caller.
CPaniData_Anime* SharedEmptyAnime() {
  static CPaniData_Anime empty(nullptr);
  empty.ClearFrame();
  // ClearFrame empties the tags and resets the playback, but Reset does not touch these fields, so
  // they are set one by one. A new field that Reset leaves out belongs here too.
  empty.data = nullptr;
  empty.priority = empty.overridePriority = 0;
  empty.overrideFlag = false;
  empty.basePriority = -1;
  empty.priorityFactor = 1.0f;
  empty.startWait = 0;
  empty.speed = 1.0f;
  empty.visible = 1;
  empty.flags = 0;
  return &empty;
}

}  // namespace

CPaniData_AnimeManager::~CPaniData_AnimeManager() { Finalize(); }

// The two lists must grow together, because a name's position is used as the position of its
// anime. The returned pointer stays valid when the list grows, since each anime has its own
// allocation; the manager owns it.
CPaniData_Anime* CPaniData_AnimeManager::Add(CPaniData* data, const char* name) {
  animes.push_back(std::make_unique<CPaniData_Anime>(data));
  names.emplace_back(name ? name : "");
  return animes.back().get();
}

// With duplicate names the first one added is found.
int32_t CPaniData_AnimeManager::FindAnimeIndex(const char* name) const {
  if (!name) return -1;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return int32_t(i);
  return -1;
}

CPaniData_Anime* CPaniData_AnimeManager::GetCAnime(const char* name) {
  int32_t i = FindAnimeIndex(name);
  if (i >= 0 && size_t(i) < animes.size() && animes[size_t(i)]) return animes[size_t(i)].get();
  return SharedEmptyAnime();
}

int CPaniData_AnimeManager::Update() {
  for (auto& a : animes)
    if (a) a->Update();
  ++updateCount;
  return 1;
}

int CPaniData_AnimeManager::Render() {
  for (auto& a : animes)
    if (a) a->Render();
  return 1;
}

int CPaniData_AnimeManager::RenderSorted(float factor, int32_t basePriority) {
  std::vector<std::pair<size_t, int32_t>> order;
  order.reserve(animes.size());
  for (size_t i = 0; i < animes.size(); ++i)
    order.emplace_back(i, animes[i] ? animes[i]->priority : 0);
  // Highest priority first; equal priorities keep their list order.
  if (basePriority != -1 && factor < 0)
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
  for (auto& [i, prio] : order) {
    CPaniData_Anime* a = animes[i].get();
    if (!a || !a->data || (a->flags & 1)) continue;
    if (dimThreshold != 0 && a->priority > dimThreshold) {
      uint32_t c = a->colour;
      uint32_t r = ((c >> 16) & 0xFF) * uint32_t(dimLevel) / 255;
      uint32_t g = ((c >> 8) & 0xFF) * uint32_t(dimLevel) / 255;
      uint32_t b = (c & 0xFF) * uint32_t(dimLevel) / 255;
      a->colour = (c & 0xFF000000u) | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
    }
    a->overrideFlag = overrideFlag;
    a->basePriority = basePriority;
    a->priorityFactor = factor;
    a->Render();
    a->data->flagWord = 0;
  }
  return 1;
}

int CPaniData_AnimeManager::Reset() {
  for (auto& a : animes)
    if (a) a->Reset();
  return 1;
}

void CPaniData_AnimeManager::SetMode(int32_t m) {
  for (auto& a : animes)
    if (a) a->SetMode(m);
}

void CPaniData_AnimeManager::SetAllColour() {
  for (auto& a : animes)
    if (a) a->colour = PaniSharedAnimeColour();
}

void CPaniData_AnimeManager::ClearDrawLists() {
  for (auto& a : animes)
    if (a && a->data) a->data->drawList = nullptr;
}

void CPaniData_AnimeManager::Reserve(size_t count) {
  animes.reserve(count);
  names.reserve(count);
}

void CPaniData_AnimeManager::Finalize() {
  animes.clear();
  animes.shrink_to_fit();
  names.clear();
  names.shrink_to_fit();
  updateCount = 0;
}

size_t CPaniData_AnimeManager::SaveState(bytes::ByteWriter& out) const {
  size_t start = out.size();
  out.i32be(updateCount);
  out.i32be(dimThreshold);
  out.i32be(dimLevel);
  out.i32be(overrideFlag ? 1 : 0);
  out.u32be(uint32_t(animes.size()));
  out.u32be(uint32_t(names.size()));
  for (auto& a : animes) {
    if (a) {
      a->SaveState(out);
    } else {
      CPaniData_Anime empty(nullptr);
      empty.SaveState(out);
    }
  }
  for (auto& n : names) PutString(out, n);
  return out.size() - start;
}

size_t CPaniData_AnimeManager::LoadState(bytes::ByteReader& in) {
  size_t start = in.position();
  int32_t count = in.i32be(), threshold = in.i32be(), level = in.i32be();
  bool flag = in.i32be() == 1;  // only 1 reads as true
  uint32_t animeCount = in.u32be(), nameCount = in.u32be();
  // Each anime block takes at least 156 bytes and each name 4.
  if (!in.ok() || uint64_t(animeCount) * 156 + uint64_t(nameCount) * 4 > in.remaining()) {
    in.fail();
    return 0;
  }
  std::vector<std::unique_ptr<CPaniData_Anime>> loaded;
  for (uint32_t i = 0; i < animeCount; ++i) {
    auto a = std::make_unique<CPaniData_Anime>(nullptr);
    if (!a->LoadState(in)) return 0;
    loaded.push_back(std::move(a));
  }
  std::vector<std::string> loadedNames;
  for (uint32_t i = 0; i < nameCount; ++i) loadedNames.push_back(GetString(in));
  if (!in.ok()) return 0;
  animes = std::move(loaded);
  names = std::move(loadedNames);
  updateCount = count;
  dimThreshold = threshold;
  dimLevel = level;
  overrideFlag = flag;
  return in.position() - start;
}
