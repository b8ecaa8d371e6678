/*
 * Parses a tagged binary pattern file into a data set, and keeps a registry that finds data sets
 * by id. LoadJudraMemory checks the signature and passes each PSTR chunk to one
 * JudraPatternReader, whose nested readers consume words up to their own end tag. A breach throws
 * JudraCorrupt, which LoadJudraMemory turns into false; patterns stored before it stay in the set.
 * In pooled mode frames point into record pools sized by a header, otherwise each frame owns its
 * records. A finished pattern fills its slot or is merged into the stored one. The last functions
 * convert attacks and boxes to and from big-endian bytes.
 */
#include "librariesandsdks/dxtools/formats/jud6files.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/jud6files_io.h"

namespace {

// Packs the first character into the lowest byte, so a tag equals the little-endian word read from
// the file: "PEND" is 0x444E4550. It is constexpr because the tags serve as case labels.
constexpr uint32_t Tag(const char (&t)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24;
}

// The data file is outside input: every read is bounds-checked, and any breach of the data
// model's limits (slot indexes, pool sizes, box and state indexes) ends the read as a failure.
struct JudraCorrupt {};

// Each scalar takes a full four-byte word in the file, Byte and Short included; they keep the low
// bits, so the word 0x0001FFFF read as a Short is -1. Replacing one by a narrower read would shift
// everything after it.
class JudraReader {
 public:
  explicit JudraReader(std::span<const uint8_t> bytes) : in_(bytes) {}

  size_t Remaining() const { return in_.remaining(); }
  uint32_t Word() { return Checked(in_.u32le()); }
  int32_t Int() { return static_cast<int32_t>(Word()); }
  int16_t Short() { return static_cast<int16_t>(Word() & 0xFFFF); }
  uint8_t Byte() { return static_cast<uint8_t>(Word() & 0xFF); }
  float Float() { return std::bit_cast<float>(Word()); }
  // The result is a view and not a copy, so callers copy what they want to keep.
  std::span<const uint8_t> Bytes(size_t count) { return Checked(in_.span(count)); }
  // A count of records that each take at least `minBytes` bytes of what is left.
  uint32_t Count(uint32_t count, size_t minBytes) const {
    // Dividing what is left avoids the overflow that count * minBytes could have. With 40 bytes
    // left and 8 per record, 5 passes and 6 throws. minBytes must not be 0.
    if (count > Remaining() / minBytes) throw JudraCorrupt{};
    return count;
  }

 private:
  template <typename T>
  T Checked(T value) {
    // The read has already run when ok() is asked, so a value from a failed read is not handed on.
    if (!in_.ok()) throw JudraCorrupt{};
    return value;
  }
  bytes::ByteReader in_;
};

template <typename T>
T* NextPooled(std::deque<T>& pool, size_t& used) {
  // The header fixed the pool's size, so a record beyond the announced number is corrupt data. The
  // pool must not grow here.
  if (used >= pool.size()) throw JudraCorrupt{};
  return &pool[used++];
}

template <typename T>
T*& Slot(std::vector<T*>& slots, uint32_t index) {
  // Returns a reference to the slot itself so that the caller can repoint it; the slot array must
  // not be resized while that reference is in use.
  if (index >= slots.size()) throw JudraCorrupt{};
  return slots[index];
}

// Reads the patterns of one file into a data set.
class JudraPatternReader {
 public:
  JudraPatternReader(JudraReader& in, CJudraData& data) : in_(in), data_(data) {
    // One file word is four bytes, so the budget is the number of words left. Each record kind
    // gets its own budget, and it is not refilled between patterns.
    for (uint64_t& budget : poolBudget_) budget = in.Remaining() / 4;
  }

  void ReadPattern(int32_t number) {
    // Acceptance is settled before parsing. A refused pattern is still read in full, because only
    // its tags tell where the next chunk starts; the result is dropped at the end.
    const bool accepted = number >= 0 && number < kJudraPatternSlots && CanStoreJudraPattern(&data_, number);
    auto pattern = std::make_unique<CJudraPattern>();
    pattern->loadMode = accepted ? data_.loadMode : kJudraModeDiscard;
    pattern_ = pattern.get();
    // The counters index this pattern's pools, and the two lists hold pointers into this pattern's
    // records, so none of them may carry over from the pattern before.
    usedBoxes_ = usedIfs_ = usedEffects_ = usedAttacks_ = usedStates_ = 0;
    definedBoxes_.clear();
    readStates_.clear();

    for (;;) {
      const uint32_t tag = in_.Word();
      if (tag == Tag("PEND")) break;
      switch (tag) {
        case Tag("PTIT"): {
          const auto name = in_.Bytes(32);
          std::memcpy(pattern->name, name.data(), 32);
          break;
        }
        case Tag("PTT2"): {
          const uint32_t n = in_.Word();
          const auto name = in_.Bytes(n);
          // Clearing first keeps the tail of an earlier, longer title out of a shorter one. A
          // title longer than the field is cut, yet its n bytes have all been consumed.
          std::memset(pattern->name, 0, sizeof pattern->name);
          std::memcpy(pattern->name, name.data(), std::min<size_t>(n, sizeof pattern->name));
          break;
        }
        case Tag("PTCN"): {
          const uint32_t n = in_.Word();
          if (n > 0) {
            const auto text = in_.Bytes(n);
            // The text ends at its first zero byte or after n bytes, so 'a', 'b', 0, 'c' gives
            // "ab". A length of 0 leaves lookupName as it was.
            const auto end = std::find(text.begin(), text.end(), uint8_t{0});
            pattern->lookupName = std::string(text.begin(), end);
          }
          break;
        }
        case Tag("PFLG"): pattern->flags = in_.Word(); break;
        case Tag("PUPS"): pattern->defaultPalette = in_.Byte(); break;
        case Tag("PLVL"):
        // The payload word is dropped but has to be consumed, or it would be taken for the next
        // tag.
        case Tag("PSTS"): in_.Word(); break;
        case Tag("PDS2"): ReadPooledFrames(number); break;
        case Tag("PDST"): {
          // This chunk switches the pattern to separate mode even when the data set is loaded as
          // pooled; a refused pattern stays in discard mode.
          pattern->loadMode = accepted ? kJudraModeSeparate : kJudraModeDiscard;
          // The smallest frame is its leading word plus "FEND", which makes eight bytes.
          const uint32_t count = in_.Count(in_.Word(), 8);
          ReadFrames(count);
          break;
        }
        default: break;  // unknown chunk words carry no payload
      }
    }
    pattern_ = nullptr;

    // A pooled pattern without frames leaves the slot as it is, whereas an empty pattern in
    // separate mode is stored.
    const bool pooledEmpty = pattern->loadMode == kJudraModePooled && pattern->frames.empty();
    if (!accepted || pooledEmpty) return;
    std::unique_ptr<CJudraPattern>& slot = data_.patterns[number];
    // Bit 0 of the stored flags asks for a merge. On the other path CanStoreJudraPattern has made
    // sure that the slot is free or holds a pattern without frames, so no frames are lost by
    // replacing it.
    if (slot && (slot->flags & 1u)) {
      MergeJudraPattern(*slot, *pattern);
    } else {
      slot = std::move(pattern);
    }
  }

 private:
  void ReadPooledFrames(int32_t number) {
    const uint32_t size = in_.Word();
    // The size is tested against 0 and otherwise unused; the end of the chunk follows from the
    // frame count and the tags.
    if (size == 0) return;
    uint32_t h[8];
    // The words used are h[0] frames, h[1] boxes, h[2] effects, h[3] IF records, h[4] attacks and
    // h[6] states. h[5] and h[7] are read just to pass over them.
    for (uint32_t& w : h) w = in_.Word();
    const uint32_t frameCount = in_.Count(h[0], 8);
    if (pattern_->loadMode == kJudraModePooled && number >= 0) {
      // Every pooled record needs at least its tag in the file.
      auto pools = std::make_unique<CJudraRecordStore>();
      // The pools get their final size here, before any frame is read, so pointers to their
      // entries stay valid while the frames fill up.
      pools->boxes.resize(ClaimPooled(h[1], poolBudget_[0]));
      pools->effects.resize(ClaimPooled(h[2], poolBudget_[1]));
      pools->ifRecords.resize(ClaimPooled(h[3], poolBudget_[2]));
      pools->attacks.resize(ClaimPooled(h[4], poolBudget_[3]));
      // A state count of 0 means one state per frame: 12 frames with h[6] at 0 get 12 states.
      pools->states.resize(ClaimPooled(h[6] != 0 ? h[6] : h[0], poolBudget_[4]));
      if (pools->states.size() > 0x7FFF) throw JudraCorrupt{};
      // A second pool header must not strand the frames already read from the first.
      if (pattern_->pools) pattern_->retained.push_back(std::move(pattern_->pools));
      pattern_->pools = std::move(pools);
      // The counters refer to the current pools, so new pools start again at entry 0.
      usedBoxes_ = usedIfs_ = usedEffects_ = usedAttacks_ = usedStates_ = 0;
    }
    ReadFrames(frameCount);
  }

  // Records of one kind announced by all pool headers of the file: no word of the file can be
  // the tag of two records, so together they may not outnumber the file's words. Without this,
  // header after header (or pattern after pattern) could each size pools from the same bytes.
  uint32_t ClaimPooled(uint32_t count, uint64_t& budget) {
    // With 400 bytes left at the start the budget is 100 records. A header asking for 60 boxes
    // leaves 40, so a later one asking for 50 throws even if that many words are still unread.
    in_.Count(count, 4);
    if (count > budget) throw JudraCorrupt{};
    budget -= count;
    return count;
  }

  // Both tests are needed: after a "PDST" chunk the mode is separate while pools of an earlier
  // "PDS2" may still be held.
  bool Pooled() const { return pattern_->loadMode == kJudraModePooled && pattern_->pools; }

  void ReadFrames(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      in_.Word();  // leading word of every frame, not used
      auto frame = std::make_unique<CJudraFrame>();
      ReadFrame(*frame);
      // The frame joins the pattern once it has been read to its end tag, so its index is its
      // place in the file.
      pattern_->frames.push_back(std::move(frame));
    }
  }

  // Pooled-mode slot arrays appear with the declared count when their first record arrives.
  template <typename T>
  std::vector<T*>& PooledSlots(std::vector<T*>& slots, bool& created, uint8_t declared) {
    // The count is taken at the first record. If no count chunk came before it, the array is empty
    // and Slot refuses whatever index follows.
    if (!created) {
      slots.assign(declared, nullptr);
      created = true;
    }
    return slots;
  }

  // Reads chunks up to "FEND" and hangs each record into the slot that the file names. The made
  // flags tell whether a slot array exists already; the lambdas hide whether a record comes from
  // the pattern's pools or from the frame's own store.
  void ReadFrame(CJudraFrame& frame) {
    const bool pooled = Pooled();
    uint8_t declaredBody = 0, declaredAttack = 0, declaredEffect = 0, declaredIf = 0;
    bool bodyMade = false, attackMade = false, effectMade = false, ifMade = false;
    // Separate mode has slot arrays of fixed size and a state from the start, so the made flags
    // are set and PooledSlots returns the arrays unchanged.
    if (!pooled) {
      frame.own = std::make_unique<CJudraRecordStore>();
      frame.state = &frame.own->states.emplace_back();
      frame.bodySlots.assign(kJudraSeparateBodySlots, nullptr);
      frame.attackSlots.assign(kJudraSeparateAttackSlots, nullptr);
      frame.effectSlots.assign(kJudraSeparateEffectSlots, nullptr);
      frame.ifSlots.assign(kJudraSeparateIfSlots, nullptr);
      bodyMade = attackMade = effectMade = ifMade = true;
    }
    auto setCount = [&](uint8_t& declared, bool made) {
      // The value is read before the mode test, since its word is in the file in both modes.
      const uint8_t value = in_.Byte();
      if (!pooled) return;
      // A count that arrives after its slot array exists would leave records outside it.
      if (made && value != declared) throw JudraCorrupt{};
      declared = value;
    };
    auto newBox = [&]() -> CJudraBox* {
      // Adding to the store's deque leaves earlier elements where they are, so pointers in the
      // slots and in definedBoxes_ stay valid.
      CJudraBox* box = pooled ? NextPooled(pattern_->pools->boxes, usedBoxes_) : &frame.own->boxes.emplace_back();
      box->x1 = in_.Short();
      box->y1 = in_.Short();
      box->x2 = in_.Short();
      box->y2 = in_.Short();
      definedBoxes_.push_back(box);
      return box;
    };
    auto sharedBox = [&](uint32_t j) -> CJudraBox* {
      if (pooled) {
        // In pooled mode box j is pool entry j of the current pools.
        if (j >= pattern_->pools->boxes.size()) throw JudraCorrupt{};
        // The entry is shared, not copied, so a flag set later through "HRFF" shows in each frame
        // that refers to it. The bound is the pool's size, so an entry that a later box chunk
        // fills is accepted.
        return &pattern_->pools->boxes[j];
      }
      if (j >= definedBoxes_.size()) throw JudraCorrupt{};
      // Here j counts the boxes defined so far in the whole pattern. The frame gets a copy of its
      // own, and copies do not join that count.
      return &frame.own->boxes.emplace_back(*definedBoxes_[j]);
    };

    for (;;) {
      const uint32_t tag = in_.Word();
      if (tag == Tag("FEND")) break;
      switch (tag) {
        case Tag("FSNH"): setCount(declaredBody, bodyMade); break;
        case Tag("FSNA"): setCount(declaredAttack, attackMade); break;
        case Tag("FSNE"): setCount(declaredEffect, effectMade); break;
        case Tag("FSNI"): setCount(declaredIf, ifMade); break;
        case Tag("HRNM"): {
          auto& slots = PooledSlots(frame.bodySlots, bodyMade, declaredBody);
          const uint32_t slot = in_.Word();
          CJudraBox*& target = Slot(slots, slot);
          // The slot index precedes the box in the file and is checked before a box is taken.
          // Naming a slot twice repoints it; the first box stays in its store and keeps its
          // number.
          target = newBox();
          break;
        }
        case Tag("HRAT"): {
          auto& slots = PooledSlots(frame.attackSlots, attackMade, declaredAttack);
          const uint32_t slot = in_.Word();
          CJudraBox*& target = Slot(slots, slot);
          target = newBox();
          break;
        }
        case Tag("HRNS"): {
          auto& slots = PooledSlots(frame.bodySlots, bodyMade, declaredBody);
          const uint32_t slot = in_.Word();
          CJudraBox*& target = Slot(slots, slot);
          target = sharedBox(in_.Word());
          break;
        }
        case Tag("HRAS"): {
          auto& slots = PooledSlots(frame.attackSlots, attackMade, declaredAttack);
          const uint32_t slot = in_.Word();
          CJudraBox*& target = Slot(slots, slot);
          target = sharedBox(in_.Word());
          break;
        }
        case Tag("HRFF"): {
          const uint32_t ref = in_.Word();
          const uint8_t value = in_.Byte();
          // The top bit picks the attack slots and the low 24 bits are the index: 0x80000002 is
          // attack slot 2. Bits 24 to 30 are ignored, and a slot that is missing or empty is
          // passed over without failing the read.
          const auto& slots = (ref & 0x80000000u) ? frame.attackSlots : frame.bodySlots;
          const uint32_t slot = ref & 0xFFFFFFu;
          if (slot < slots.size() && slots[slot]) slots[slot]->flag = value;
          break;
        }
        case Tag("AFST"): ReadGraphics(frame); break;
        case Tag("ASST"): {
          if (pooled) {
            CJudraState* state = NextPooled(pattern_->pools->states, usedStates_);
            state->Reset();
            ReadState(*state);
            frame.state = state;
          } else {
            ReadState(*frame.state);
            // "ASSM" names states by this order in separate mode, so the state is listed after it
            // has been read.
            readStates_.push_back(frame.state);
          }
          break;
        }
        case Tag("ASSM"): {
          const uint32_t i = in_.Word();
          if (pooled) {
            if (i >= pattern_->pools->states.size()) throw JudraCorrupt{};
            // Pooled frames share one state entry, while the separate branch copies the values, so
            // each frame there keeps a state of its own.
            frame.state = &pattern_->pools->states[i];
          } else {
            if (i >= readStates_.size()) throw JudraCorrupt{};
            *frame.state = *readStates_[i];
          }
          break;
        }
        case Tag("ATST"): {
          CJudraAttack* attack =
              pooled ? NextPooled(pattern_->pools->attacks, usedAttacks_) : &frame.own->attacks.emplace_back();
          attack->Reset();
          ReadAttack(*attack);
          frame.attack = attack;
          break;
        }
        case Tag("EFST"): {
          auto& slots = PooledSlots(frame.effectSlots, effectMade, declaredEffect);
          const uint32_t slot = in_.Word();
          CJudraEffect*& target = Slot(slots, slot);
          CJudraEffect* effect =
              pooled ? NextPooled(pattern_->pools->effects, usedEffects_) : &frame.own->effects.emplace_back();
          ReadEffect(*effect);
          target = effect;
          break;
        }
        case Tag("IFST"): {
          auto& slots = PooledSlots(frame.ifSlots, ifMade, declaredIf);
          const uint32_t slot = in_.Word();
          CJudraIfRecord*& target = Slot(slots, slot);
          CJudraIfRecord* record =
              pooled ? NextPooled(pattern_->pools->ifRecords, usedIfs_) : &frame.own->ifRecords.emplace_back();
          ReadIfRecord(*record);
          target = record;
          break;
        }
        default: break;
      }
    }
  }

  void ReadGraphics(CJudraGraphics& g) {
    // Resets just the graphics part of the frame, so a second "AFST" starts from defaults without
    // touching the slots.
    g = CJudraGraphics{};
    CJudraLayer scratch;
    // Layer tags act on the layer selected last, and on layer 0 until a selection comes.
    CJudraLayer* layer = &g.layers[0];
    for (;;) {
      const uint32_t tag = in_.Word();
      if (tag == Tag("AFED")) return;
      switch (tag) {
        case Tag("AFGP"):
          layer = &g.layers[0];
          layer->kind = in_.Byte();
          layer->sprite = in_.Short();
          break;
        case Tag("AFGX"): {
          const uint32_t e = in_.Word();
          scratch = CJudraLayer{};
          // An index beyond the layers is not an error: the tags that follow write into the
          // scratch layer, which is cleared for each selection and then dropped.
          layer = e < kJudraLayerCount ? &g.layers[e] : &scratch;
          layer->kind = in_.Byte();
          layer->sprite = in_.Short();
          break;
        }
        case Tag("AFOF"):
          layer->offsetX = in_.Int();
          layer->offsetY = in_.Int();
          break;
        // Short forms of "AFOF" that also clear offsetX. Digits 7 to 9 stand for themselves, X for
        // 10, and 1 to 3 for 11 to 13.
        case Tag("AFY1"): layer->offsetX = 0; layer->offsetY = 11; break;
        case Tag("AFY2"): layer->offsetX = 0; layer->offsetY = 12; break;
        case Tag("AFY3"): layer->offsetX = 0; layer->offsetY = 13; break;
        case Tag("AFY7"): layer->offsetX = 0; layer->offsetY = 7; break;
        case Tag("AFY8"): layer->offsetX = 0; layer->offsetY = 8; break;
        case Tag("AFY9"): layer->offsetX = 0; layer->offsetY = 9; break;
        case Tag("AFYX"): layer->offsetX = 0; layer->offsetY = 10; break;
        case Tag("AFRG"):
          layer->red = in_.Byte();
          layer->green = in_.Byte();
          layer->blue = in_.Byte();
          break;
        case Tag("AFAL"):
          layer->blend = in_.Byte();
          layer->alpha = in_.Byte();
          break;
        case Tag("AFAX"): layer->rotX = in_.Float(); break;
        case Tag("AFAY"): layer->rotY = in_.Float(); break;
        case Tag("AFAZ"):
        case Tag("AFAN"): layer->rotZ = in_.Float(); break;
        case Tag("AFTN"): {
          const uint32_t h = in_.Word();
          const uint32_t v = in_.Word();
          // The words cross over: the first sets rotY and the second rotX. Both angles are
          // overwritten, so a zero word clears an earlier "AFAX" or "AFAY".
          layer->rotY = h != 0 ? 0.5f : 0.0f;
          layer->rotX = v != 0 ? 0.5f : 0.0f;
          break;
        }
        case Tag("AFRT"): layer->rotOrder = in_.Byte(); break;
        case Tag("AFZM"):
          layer->zoomX = in_.Float();
          layer->zoomY = in_.Float();
          break;
        case Tag("AFPL"): layer->drawLayer = in_.Byte(); break;
        case Tag("AFHK"): g.afhk = in_.Byte(); break;
        case Tag("AFD1"): case Tag("AFD2"): case Tag("AFD3"): case Tag("AFD4"): case Tag("AFD5"):
        case Tag("AFD6"): case Tag("AFD7"): case Tag("AFD8"): case Tag("AFD9"):
          // The fourth character sits in the tag's top byte, so "AFD7" gives a duration of 7 and
          // no payload word follows.
          g.duration = static_cast<uint16_t>(((tag >> 24) & 0xFF) - '0');
          break;
        case Tag("AFDL"): g.duration = static_cast<uint16_t>(in_.Word() & 0xFFFF); break;
        case Tag("AFF1"): g.endCode = 1; break;
        case Tag("AFF2"): g.endCode = 2; break;
        case Tag("AFFL"): g.endCode = in_.Byte(); break;
        case Tag("AFFE"): g.endFlags = in_.Byte(); break;
        case Tag("AFPR"): g.afpr = in_.Short(); break;
        case Tag("AFID"): g.afid = in_.Short(); break;
        case Tag("AFJP"): g.jumpFrame = in_.Short(); break;
        case Tag("AFJC"): g.jumpPattern = in_.Short(); break;
        case Tag("AFCT"): g.loopCount = in_.Short(); break;
        case Tag("AFLP"): g.loopFrame = in_.Short(); break;
        case Tag("AFPA"): {
          const uint32_t w = in_.Word();
          // The lowest byte goes first: 0x04030201 gives 1, 2, 3, 4.
          for (int i = 0; i < 4; ++i) g.afpa[i] = static_cast<uint8_t>(w >> (8 * i));
          break;
        }
        case Tag("AFJH"): g.afjh = in_.Byte(); break;
        default: break;
      }
    }
  }

  CJudraMove& Move(CJudraState& s) {
    // The move record is created on first need, so a state without movement chunks keeps it unset.
    // Existing values survive a second call.
    if (!s.move) s.move.emplace();
    return *s.move;
  }

  void ReadState(CJudraState& s) {
    for (;;) {
      const uint32_t tag = in_.Word();
      if (tag == Tag("ASED")) return;
      switch (tag) {
        case Tag("ASV0"): {
          CJudraMove& m = Move(s);
          m.flags = in_.Byte();
          m.pairA[0] = in_.Short();
          m.pairA[1] = in_.Short();
          m.pairB[0] = in_.Short();
          m.pairB[1] = in_.Short();
          break;
        }
        case Tag("ASVC"): {
          CJudraMove& m = Move(s);
          m.pairA[0] = in_.Short();
          m.pairA[1] = in_.Short();
          break;
        }
        case Tag("ASVA"): {
          CJudraMove& m = Move(s);
          m.pairB[0] = in_.Short();
          m.pairB[1] = in_.Short();
          break;
        }
        // Replaces the whole move record, including pairs set by earlier chunks.
        case Tag("ASVX"): s.move = CJudraMove{0x11, {0, 0}, {0, 0}}; break;
        case Tag("ASSE"): {
          const uint32_t w1 = in_.Word();
          const uint32_t w2 = in_.Word();
          uint8_t f = s.move ? s.move->flags : 0;
          // Each word fills its half of the flags only where that half is still empty. With flags
          // 0x01 and both words non-zero the result is 0x21: the upper half gets 2, the lower
          // keeps 1.
          if (w1 != 0 && (f & 0xF0) == 0) f |= 0x20;
          if (w2 != 0 && (f & 0x0F) == 0) f |= 0x02;
          if (f != 0) Move(s).flags = f;
          break;
        }
        case Tag("ASCL"): {
          const uint32_t w1 = in_.Word();
          const uint32_t w2 = in_.Word();
          const uint8_t f = static_cast<uint8_t>((w1 ? 0x10 : 0) | (w2 ? 0x01 : 0));
          // Unlike "ASSE" this overwrites both halves; words 1 and 0 give 0x10. Two zero words
          // change nothing and create no move record.
          if (f != 0) Move(s).flags = f;
          break;
        }
        case Tag("AST0"): {
          if (!s.extra) s.extra.emplace();
          s.extra->value = in_.Byte();
          for (int16_t& w : s.extra->words) w = in_.Short();
          for (float& f : s.extra->floats) f = in_.Float();
          break;
        }
        case Tag("ASMX"): s.asmx = in_.Short(); break;
        case Tag("ASS1"): s.asss = 1; break;
        case Tag("ASS2"): s.asss = 2; break;
        case Tag("ASSS"): s.asss = in_.Byte(); break;
        case Tag("ASYS"): s.asys = in_.Byte(); break;
        case Tag("ASCN"): s.ascn = in_.Byte(); break;
        case Tag("ASCS"): s.ascs = in_.Byte(); break;
        case Tag("ASAA"): s.asaa = in_.Byte(); break;
        case Tag("ASMV"): s.asmv = in_.Byte(); break;
        case Tag("ASCT"): s.asct = in_.Byte(); break;
        case Tag("ASF0"): s.asf0 = in_.Word(); break;
        case Tag("ASF1"): s.asf1 = in_.Word(); break;
        case Tag("ASCF"): s.ascf = in_.Word(); break;
        case Tag("ASAT"): s.asat = in_.Word(); break;
        case Tag("ASDE"): s.asde = in_.Word(); break;
        // Five payload words are consumed and dropped to stay in step with the tags.
        case Tag("ASV1"): for (int i = 0; i < 5; ++i) in_.Word(); break;
        case Tag("ASF2"): case Tag("ASF3"): case Tag("ASDF"): case Tag("ASKV"): in_.Word(); break;
        default: break;
      }
    }
  }

  void ReadAttack(CJudraAttack& a) {
    for (;;) {
      const uint32_t tag = in_.Word();
      if (tag == Tag("ATED")) return;
      switch (tag) {
        case Tag("ATGD"): a.atgd = in_.Word(); break;
        case Tag("ATHV"):
        case Tag("ATGV"): {
          const uint32_t n = in_.Count(in_.Word(), 4);
          for (uint32_t i = 0; i < n; ++i) {
            const uint32_t w = in_.Word();
            if (i >= 3) continue;  // at most three vector entries
            // One word packs two values as unsigned bytes, so 0x0503 gives 5 and 3, and the range
            // is 0 to 255. "ATV2" stores signed 16-bit values in the same fields.
            const int16_t hi = static_cast<int16_t>((w >> 8) & 0xFF);
            const int16_t lo = static_cast<int16_t>(w & 0xFF);
            if (tag == Tag("ATHV")) {
              a.vectors[i].a = hi;
              a.vectors[i].b = lo;
            } else {
              a.vectors[i].c = hi;
              a.vectors[i].d = lo;
            }
          }
          break;
        }
        case Tag("ATV2"): {
          const uint32_t w = in_.Word();
          const uint32_t n = in_.Word();
          if (w != 0 && n != 0) {
            // A pair takes two words, eight bytes. The product is formed in 64 bits because two
            // 32-bit factors could wrap to a small number and pass the test.
            if (static_cast<uint64_t>(w) * n > in_.Remaining() / 8) throw JudraCorrupt{};
            for (uint32_t e = 0; e < w; ++e) {
              for (uint32_t p = 0; p < n; ++p) {
                const int16_t first = in_.Short();
                const int16_t second = in_.Short();
                // Surplus pairs are skipped after their words have been read, so the next tag is
                // found in its place.
                if (e >= 3 || p >= 2) continue;  // three entries of two pairs at most
                if (p == 0) {
                  a.vectors[e].a = first;
                  a.vectors[e].b = second;
                } else {
                  a.vectors[e].c = first;
                  a.vectors[e].d = second;
                }
              }
            }
          }
          break;
        }
        case Tag("ATHE"): a.athe[0] = in_.Short(); a.athe[1] = in_.Short(); break;
        case Tag("ATGE"): a.atge[0] = in_.Short(); a.atge[1] = in_.Short(); break;
        case Tag("ATSN"): a.atsn = in_.Short(); break;
        case Tag("ATSU"): a.atsu = in_.Short(); break;
        case Tag("ATGN"): a.atgn = in_.Short(); break;
        case Tag("ATBC"): a.atbc = in_.Short(); break;
        case Tag("ATAT"): a.atat = in_.Short(); break;
        case Tag("ATAM"): a.atam = in_.Short(); break;
        case Tag("ATCA"): a.atca = in_.Short(); break;
        case Tag("ATAB"): a.atab = in_.Short(); break;
        case Tag("ATVD"): a.atvd = in_.Short(); break;
        case Tag("ATKK"): a.atkk = in_.Byte(); break;
        case Tag("ATNG"): a.atng = in_.Byte(); break;
        case Tag("ATSP"): a.atsp = in_.Byte(); break;
        case Tag("ATSA"): a.atsa = in_.Byte(); break;
        case Tag("ATHS"): a.aths = in_.Byte(); break;
        case Tag("ATHT"): a.atht = in_.Byte(); break;
        case Tag("ATSH"): a.atsh = in_.Byte(); break;
        case Tag("ATRF"): a.atrf = in_.Byte(); break;
        case Tag("ATHH"): a.athh = in_.Byte(); break;
        case Tag("ATBG"): a.atbg = in_.Byte(); break;
        case Tag("ATS1"): case Tag("ATS2"): case Tag("ATS3"):
        case Tag("ATS4"): case Tag("ATS5"): case Tag("ATS6"):
          a.atsp = static_cast<uint8_t>(((tag >> 24) & 0xFF) - '0');
          break;
        case Tag("ATF1"): a.atf1 = in_.Word(); break;
        case Tag("ATC0"):
          a.c0 = in_.Byte();
          // The file holds c2 before c1, unlike the order in VisitJudraAttack.
          a.c2 = in_.Byte();
          a.c1 = in_.Byte();
          break;
        case Tag("ATVV"):
          // The value is in the upper half of the word: 0x00640000 gives 100.
          a.atat = static_cast<int16_t>(in_.Word() >> 16);
          a.atca = static_cast<int16_t>(in_.Word() >> 16);
          break;
        case Tag("ATF2"): case Tag("ATUH"): case Tag("ATGS"): case Tag("ATKZ"): in_.Word(); break;
        default: break;
      }
    }
  }

  // "EFPR" and "IFPR": n words, of which the first `keep` are kept.
  void ReadParams(int32_t* params, uint32_t keep) {
    const uint32_t n = in_.Count(in_.Word(), 4);
    for (uint32_t i = 0; i < n; ++i) {
      const int32_t value = in_.Int();
      // Words beyond `keep` are consumed but not stored, and entries the file does not supply keep
      // their value. `keep` must not exceed the length of the array passed in.
      if (i < keep) params[i] = value;
    }
  }

  void ReadEffect(CJudraEffect& e) {
    for (;;) {
      // A tag not handled below counts as a single word without payload, so the loop goes on with
      // the word after it.
      const uint32_t tag = in_.Word();
      if (tag == Tag("EFED")) return;
      if (tag == Tag("EFTP")) e.type = in_.Int();
      else if (tag == Tag("EFNO")) e.number = in_.Int();
      else if (tag == Tag("EFPR")) ReadParams(e.params, 12);
    }
  }

  void ReadIfRecord(CJudraIfRecord& r) {
    for (;;) {
      const uint32_t tag = in_.Word();
      if (tag == Tag("IFED")) return;
      if (tag == Tag("IFTP")) r.type = in_.Int();
      else if (tag == Tag("IFPR")) ReadParams(r.params, 10);
    }
  }

  JudraReader& in_;
  CJudraData& data_;
  CJudraPattern* pattern_ = nullptr;
  // Index of the next free entry in each of the current pools.
  size_t usedBoxes_ = 0, usedIfs_ = 0, usedEffects_ = 0, usedAttacks_ = 0, usedStates_ = 0;
  std::vector<CJudraBox*> definedBoxes_;   // boxes of "HRNM"/"HRAT" in file order
  std::vector<CJudraState*> readStates_;   // separate mode: state blocks in file order
  uint64_t poolBudget_[5] = {};            // boxes, effects, IF records, attacks, states
};

constexpr char kJudraSignature[] = "Judra6DataFile";

}  // namespace

// The corners may come in either order: x from 10 to 5 is valid, and just zero width or zero
// height is not.
bool IsJudraBoxValid(const CJudraBox& box) { return box.x1 != box.x2 && box.y1 != box.y2; }

namespace {

// Data sets are made on loader threads and looked up on the game thread.
std::mutex& JudraRegistryLock() {
  // A function-local static is set up on first use, even with several threads arriving at once, so
  // the order of start-up between files does not matter.
  static std::mutex lock;
  return lock;
}
// Maps an id to its data set without owning it. Callers must hold JudraRegistryLock for as long as
// they use the map or an iterator into it.
std::unordered_map<uint32_t, CJudraData*>& JudraRegistry() {
  static std::unordered_map<uint32_t, CJudraData*> registry;
  return registry;
}
// The id handed out last, guarded by the same lock as the registry.
uint32_t JudraLastId = 0;

}  // namespace

CJudraData* NewJudraData() {
  auto* data = new (std::nothrow) CJudraData();
  if (!data) return nullptr;
  std::lock_guard<std::mutex> guard(JudraRegistryLock());
  do {
    // Id 0 means unregistered, so it is skipped when the counter wraps past 0xFFFFFFFF. Ids still
    // in use by older sets are passed over too.
    ++JudraLastId;
  } while (JudraLastId == 0 || JudraRegistry().count(JudraLastId));
  data->id = JudraLastId;
  JudraRegistry()[data->id] = data;
  return data;
}

void DeleteJudraData(CJudraData* data) {
  if (!data) return;
  if (data->id != 0) {
    std::lock_guard<std::mutex> guard(JudraRegistryLock());
    // The entry is removed before the object is deleted, so a later lookup of this id cannot
    // return a dangling pointer.
    JudraRegistry().erase(data->id);
  }
  delete data;
}

// Gives the listed sets their own ids back in ascending order along the list: sets with ids 7, 3,
// 5 become 3, 5, 7. No new id comes into use, so sets outside the list are not affected.
void RenumberJudraData(std::span<CJudraData* const> sets) {
  std::vector<CJudraData*> order;
  for (CJudraData* data : sets) {
    // Null entries, unregistered sets and repeats are left out; a repeat would put its id into the
    // list twice and give one set two places.
    if (data && data->id != 0 && std::find(order.begin(), order.end(), data) == order.end()) order.push_back(data);
  }
  std::vector<uint32_t> ids;
  for (const CJudraData* data : order) ids.push_back(data->id);
  std::sort(ids.begin(), ids.end());
  std::lock_guard<std::mutex> guard(JudraRegistryLock());
  for (size_t i = 0; i < order.size(); ++i) {
    order[i]->id = ids[i];
    JudraRegistry()[ids[i]] = order[i];
  }
}

const CJudraData* FindJudraDataById(uint32_t id) {
  if (id == 0) return nullptr;
  std::lock_guard<std::mutex> guard(JudraRegistryLock());
  const auto it = JudraRegistry().find(id);
  // The lock covers just the lookup, so the caller must make sure the set is not deleted while the
  // pointer is in use.
  return it == JudraRegistry().end() ? nullptr : it->second;
}

bool CanStoreJudraPattern(const CJudraData* data, int number) {
  if (!data || number < 0 || number >= kJudraPatternSlots) return false;
  const CJudraPattern* stored = data->patterns[number].get();
  // A slot can take a pattern when it is free, holds no frames, or has bit 0 set, which makes
  // ReadPattern merge instead of replace.
  return !stored || stored->frames.empty() || (stored->flags & 1u) != 0;
}

bool LoadJudraMemory(std::span<const uint8_t> file, CJudraData* data, int loadMode) {
  if (!data) return false;
  data->loadMode = loadMode;
  JudraReader in(file);
  try {
    // The signature is a C string within a 32-byte field.
    const auto field = in.Bytes(32);
    // The comparison covers 15 bytes, the terminator included, so a longer name with the same
    // beginning is refused. The rest of the field is not looked at.
    if (std::memcmp(field.data(), kJudraSignature, sizeof kJudraSignature) != 0) return false;
    if (in.Word() != Tag("_STR")) return false;
    in.Word();  // pattern count, not used
    // One reader serves the whole file, so its pool budgets span all patterns.
    JudraPatternReader patterns(in, *data);
    for (;;) {
      const uint32_t tag = in.Word();
      // Success needs the end tag; a file that just runs out throws in Word and gives false. Bytes
      // after the tag are not read.
      if (tag == Tag("_END")) return true;
      if (tag == Tag("PSTR")) patterns.ReadPattern(in.Int());
    }
  } catch (const JudraCorrupt&) {
    return false;
  }
}

bool LoadJudraFile(const char* path, CJudraData* data, int loadMode) {
  if (!data || !path) return false;
  // Set before the file is opened, so the data set has the new mode even when reading fails.
  data->loadMode = loadMode;
  std::vector<uint8_t> bytes;
  if (!ReadJudraWholeFile(path, bytes)) return false;
  return LoadJudraMemory(bytes, data, loadMode);
}

int FindJudraPattern(const CJudraData* data, const char* text, int hint) {
  if (!data || !text || !*text) return -1;
  auto matches = [&](int n) {
    const CJudraPattern* p = data->patterns[n].get();
    return p && p->lookupName && *p->lookupName == text;
  };
  // The hint saves the scan and also decides between patterns of the same name; without a matching
  // hint the lowest number wins.
  if (hint >= 0 && hint < kJudraPatternSlots && matches(hint)) return hint;
  for (int n = 0; n < kJudraPatternSlots; ++n) {
    if (matches(n)) return n;
  }
  return -1;
}

void MergeJudraPattern(CJudraPattern& stored, CJudraPattern& incoming) {
  // With 5 stored and 3 incoming frames the first three are updated and the last two stay as they
  // are. Incoming frames beyond the stored count are not added.
  const size_t shared = std::min(stored.frames.size(), incoming.frames.size());
  const bool pooled = stored.loadMode == kJudraModePooled;
  for (size_t i = 0; i < shared; ++i) {
    CJudraFrame& to = *stored.frames[i];
    const CJudraFrame& from = *incoming.frames[i];
    for (int l = 0; l < kJudraLayerCount; ++l) {
      // Just these four fields are taken over; the layer's other values stay those of the stored
      // pattern.
      to.layers[l].kind = from.layers[l].kind;
      to.layers[l].sprite = from.layers[l].sprite;
      to.layers[l].offsetX = from.layers[l].offsetX;
      to.layers[l].offsetY = from.layers[l].offsetY;
    }
    // Slots are copied in pooled mode alone, since the lines after the loop then keep the incoming
    // records alive. In other modes those records go away with the incoming pattern.
    if (pooled) {
      to.bodySlots = from.bodySlots;
      // Attack boxes are kept just for frames that have an attack record of their own.
      if (to.attack) {
        to.attackSlots = from.attackSlots;
      } else {
        to.attackSlots.clear();
      }
    }
  }
  // The copied references point into the incoming pattern's stores (its pools, or its frames'
  // own records), so the stored pattern keeps them. Its own pools stay too: frames beyond the
  // shorter frame count still refer to them.
  if (pooled) {
    if (incoming.pools) stored.retained.push_back(std::move(incoming.pools));
    for (auto& store : incoming.retained) stored.retained.push_back(std::move(store));
    incoming.retained.clear();
    for (auto& frame : incoming.frames) {
      if (frame->own) stored.retained.push_back(std::move(frame->own));
    }
  }
  // The incoming flags also decide about the next load: without bit 0 in them, this pattern
  // refuses further merges while it has frames.
  stored.flags = incoming.flags;
}

const char* GetJudraPatternLookupName(const CJudraPattern* pattern) {
  // The text belongs to the pattern and is valid only while the pattern and its name stay
  // unchanged.
  return pattern && pattern->lookupName ? pattern->lookupName->c_str() : nullptr;
}

namespace {

uint8_t* PutBE16(uint8_t* out, int16_t v) {
  // Two bytes of room are required; the returned pointer is the place for the next field, so calls
  // can be chained.
  bytes::StoreU16BE(out, static_cast<uint16_t>(v));
  return out + 2;
}
const uint8_t* GetBE16(const uint8_t* in, int16_t& v) {
  v = static_cast<int16_t>(bytes::LoadU16BE(in));
  return in + 2;
}

// The attack block's field order, listed once for both directions.
template <typename Attack, typename Visitor>
void VisitJudraAttack(Attack& a, Visitor&& v) {
  // This order is the stored format, so moving a line makes existing blocks unreadable. The
  // scalars take 47 bytes, and each vector entry adds 8.
  v.Word(a.atgd);
  v.Short(a.athe[0]); v.Short(a.athe[1]);
  v.Short(a.atge[0]); v.Short(a.atge[1]);
  v.Short(a.atsn); v.Short(a.atsu);
  v.Byte(a.atkk); v.Byte(a.atng); v.Byte(a.atsp); v.Byte(a.atsa); v.Byte(a.aths);
  v.Byte(a.atht); v.Byte(a.atsh); v.Byte(a.atrf); v.Byte(a.athh);
  v.Short(a.atgn); v.Short(a.atbc);
  v.Word(a.atf1);
  v.Short(a.atat); v.Short(a.atam); v.Short(a.atca); v.Short(a.atab); v.Short(a.atvd);
  v.Byte(a.atbg); v.Byte(a.c0); v.Byte(a.c1); v.Byte(a.c2);
  for (auto& e : a.vectors) {
    v.Short(e.a); v.Short(e.b); v.Short(e.c); v.Short(e.d);
  }
}

// A write cursor whose method names match those of BEReader, so VisitJudraAttack works with
// either. It does not check for room.
struct BEWriter {
  uint8_t* p;
  void Word(uint32_t w) {
    bytes::StoreU32BE(p, w);
    p += 4;
  }
  void Short(int16_t s) { p = PutBE16(p, s); }
  void Byte(uint8_t b) { *p++ = b; }
};
struct BEReader {
  const uint8_t* p;
  void Word(uint32_t& w) {
    w = bytes::LoadU32BE(p);
    p += 4;
  }
  void Short(int16_t& s) { p = GetBE16(p, s); }
  void Byte(uint8_t& b) { b = *p++; }
};

}  // namespace

int SaveJudraAttack(const CJudraAttack& attack, uint8_t* out) {
  BEWriter w{out};
  // The visitor is passed by reference, so w.p has moved past the last byte afterwards and the
  // difference is the length written.
  VisitJudraAttack(attack, w);
  return static_cast<int>(w.p - out);
}

int LoadJudraAttack(CJudraAttack& attack, const uint8_t* in) {
  BEReader r{in};
  // The input must hold a complete block, since no length is passed in to check against.
  VisitJudraAttack(attack, r);
  return static_cast<int>(r.p - in);
}

int SaveJudraBox(const CJudraBox& box, uint8_t* out) {
  // Writes the four corners, eight bytes in all; the box's flag is not part of the block.
  uint8_t* p = PutBE16(out, box.x1);
  p = PutBE16(p, box.y1);
  p = PutBE16(p, box.x2);
  p = PutBE16(p, box.y2);
  return static_cast<int>(p - out);
}

int LoadJudraBox(CJudraBox& box, const uint8_t* in) {
  // Must read in the order SaveJudraBox writes. The flag keeps the value it had.
  const uint8_t* p = GetBE16(in, box.x1);
  p = GetBE16(p, box.y1);
  p = GetBE16(p, box.x2);
  p = GetBE16(p, box.y2);
  return static_cast<int>(p - in);
}
