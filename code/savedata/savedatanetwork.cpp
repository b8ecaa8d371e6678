/*
 * Converts the network block to and from its fixed-size big-endian record and gives range-checked
 * access to the values in it. Save and Load both run the one field list in Fields, with a writer
 * or a reader passed in, so the two directions cannot drift apart. Load decodes into a temporary
 * object and takes it over only when the magic number and IsValid agree. The accessors work on the
 * memory copy alone: setters ignore an index out of range, and getters answer it with 0 or false.
 */
#include "code/savedata/savedatanetwork.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "code/savedata/systemsavedata.h"
#include "base/bytestream.h"

namespace {

// Big-endian field codec of the record: one field list drives both directions.
class NetWriter {
public:
    // The pointer carries no length, so the caller must supply kRecordSize writable bytes.
    explicit NetWriter(uint8_t* out) : out_(std::span<uint8_t>(out, CSaveDataNetwork::kRecordSize)) {}
    void u8(uint8_t v) { out_.u8(v); }
    void u32(uint32_t v) { out_.u32be(v); }
    void i32(int32_t v) { out_.i32be(v); }
    void u64(uint64_t v) { out_.u64be(v); }
    template <size_t N>
    void raw(const std::array<uint8_t, N>& bytes) { out_.bytes(bytes.data(), N); }
    void gap(size_t n) { out_.zeros(n); }

private:
    bytes::SpanWriter out_;
};

// Mirrors NetWriter's method names but takes references, which lets Fields compile against either.
// Its gap skips bytes without looking at them, so whatever stood there is lost at the next save.
class NetReader {
public:
    explicit NetReader(const uint8_t* in) : in_(in, CSaveDataNetwork::kRecordSize) {}
    void u8(uint8_t& v) { v = in_.u8(); }
    void u32(uint32_t& v) { v = in_.u32be(); }
    void i32(int32_t& v) { v = in_.i32be(); }
    void u64(uint64_t& v) { v = in_.u64be(); }
    template <size_t N>
    void raw(std::array<uint8_t, N>& bytes) { in_.bytes(bytes.data(), N); }
    void gap(size_t n) { in_.skip(n); }

private:
    bytes::ByteReader in_;
};

// Versions 2, 3 and 10..21 have the 4,749-byte zero area; every other version one byte more.
bool HasCurrentLayout(uint32_t version) { return version == 2 || version == 3 || (version >= 10 && version <= 21); }

// Clears the field first so that a shorter text leaves no tail of the old one; the source must
// therefore not lie in the same field. A null source just empties it. Of 200 bytes the first 128
// are kept, with no terminating zero.
void CopyText(std::array<uint8_t, CSaveDataNetwork::kTextSize>& field, const void* bytes, size_t size)
{
    field.fill(0);
    if (bytes != nullptr) std::memcpy(field.data(), bytes, std::min(size, field.size()));
}

}  // namespace

// The order of the calls is the stored format, so moving one breaks existing records. Self is
// const when saving and mutable when loading.
template <class Io, class Self>
void CSaveDataNetwork::Fields(Io& io, Self& r, uint32_t version)
{
    io.u32(r.reserved_);
    io.u32(r.leading_);
    for (List list : {kListA, kListB, kListC}) {
        for (auto& v : r.lists_[list].values) io.i32(v);
        for (auto& f : r.lists_[list].stored) io.u8(f);
    }
    // One language takes 385 bytes, with the flag between the second and third text. Language 0
    // lies before the zero area, the other eight after it.
    const auto language = [&io](auto& texts) {
        io.raw(texts.text1);
        io.raw(texts.text2);
        io.u8(texts.flag);
        io.raw(texts.text3);
    };
    language(r.languages_[0]);
    io.i32(r.listEValue_);
    io.u32(r.listEStored_);
    io.raw(r.keyword_);
    io.u8(r.byteFlag_);
    for (auto& v : r.lists_[kListD].values) io.i32(v);
    for (auto& f : r.lists_[kListD].stored) io.u8(f);
    io.u32(r.unread1_);
    io.u32(r.unread2_);
    io.u8(r.unreadFlag_);
    io.i32(r.roomValue_);
    io.i32(r.set1_.lastChara[0]);
    io.i32(r.set1_.lastChara[1]);
    for (int s = 0; s < 4; ++s) io.u8(r.switches_[size_t(s)]);
    const bool current = HasCurrentLayout(version);
    // The extra byte here makes up for the online mode byte that the other layout lacks. List A2
    // thus starts at offset 10,080 in both, counting the magic number, and the record ends at
    // 10,240.
    io.gap(current ? 4749 : 4750);
    for (int k = 1; k < kLanguageCount; ++k) language(r.languages_[size_t(k)]);
    io.u8(r.switches_[4]);
    io.u64(r.unread64_);
    for (int side = 0; side < 2; ++side) {
        for (int c = 0; c < 32; ++c) {
            io.i32(r.set1_.values[size_t(side)][size_t(c)]);
            io.u32(r.set1_.words[size_t(side)][size_t(c)]);
        }
    }
    io.i32(r.set1_.further);
    // Unlike set 1, whose last characters are stored before the zero area, set 2 keeps each side's
    // last character directly ahead of that side's pairs.
    for (int side = 0; side < 2; ++side) {
        io.i32(r.set2_.lastChara[size_t(side)]);
        for (int c = 0; c < 32; ++c) {
            io.i32(r.set2_.values[size_t(side)][size_t(c)]);
            io.u32(r.set2_.words[size_t(side)][size_t(c)]);
        }
    }
    io.i32(r.set2_.further);
    io.u8(r.set1_.stored);
    io.u8(r.set2_.stored);
    if (current) io.u8(r.onlineMode_);
    for (auto& v : r.lists_[kListA2].values) io.i32(v);
    for (auto& f : r.lists_[kListA2].stored) io.u8(f);
}

// Assigns a fresh object because the defaults are not all zero: the last characters and the room
// value start at -1.
void CSaveDataNetwork::Reset()
{
    *this = CSaveDataNetwork();
}

size_t CSaveDataNetwork::Save(uint8_t* destination) const
{
    NetWriter io(destination);
    io.u32(kMagic);
    // Version 21 selects the layout with the online mode byte, so the image around the record must
    // carry a version that Load reads the same way.
    Fields(io, *this, 21);
    return kRecordSize;
}

size_t CSaveDataNetwork::Load(uint32_t imageVersion, const uint8_t* source)
{
    NetReader io(source);
    uint32_t magic = 0;
    io.u32(magic);
    CSaveDataNetwork loaded;
    Fields(io, loaded, imageVersion);
    // Versions 2, 3 and 10 have the byte in their layout, but its value is taken only from version
    // 11 on.
    if (imageVersion < 11 || imageVersion > 21) loaded.onlineMode_ = 0;
    if (magic == kMagic && loaded.IsValid()) {
        *this = loaded;
    } else {
        Reset();
    }
    // The full size is returned even after a reset, so the caller can step past a refused record.
    return kRecordSize;
}

// Setters do not apply these rules. One refused value, such as -1 in list A, makes the next Load
// drop the whole record.
bool CSaveDataNetwork::IsValid() const
{
    const auto negative = [](const OptionList& list) {
        return std::any_of(list.values.begin(), list.values.end(), [](int32_t v) { return v < 0; });
    };
    const auto flagAbove1 = [](const OptionList& list) {
        return std::any_of(list.stored.begin(), list.stored.end(), [](uint8_t f) { return f > 1; });
    };
    if (reserved_ != 0 || int32_t(leading_) < 0) return false;
    for (List list : {kListA, kListA2, kListB}) {
        if (negative(lists_[list]) || flagAbove1(lists_[list])) return false;
    }
    // Only the values of list C are tested; its stored flags may hold any byte, and
    // IsListNotStored takes each nonzero one as stored.
    if (negative(lists_[kListC])) return false;
    if (languages_[0].flag > 1) return false;
    // List E may also hold -1 and -2, while -3 is refused.
    if ((listEValue_ < 0 && listEValue_ != -1 && listEValue_ != -2) || listEStored_ > 1) return false;
    if (byteFlag_ >= 2) return false;
    if (negative(lists_[kListD]) || flagAbove1(lists_[kListD])) return false;
    // Switches 3 and 4 are not tested; their getters read any nonzero byte as off.
    if (switches_[4] > 1 || unreadFlag_ > 1 || switches_[0] > 1 || switches_[1] > 1) return false;
    return true;
}

int32_t CSaveDataNetwork::GetListValue(List list, int index) const
{
    return list < kListCount && index >= 0 && index < kListSize ? lists_[list].values[size_t(index)] : 0;
}

void CSaveDataNetwork::SetListValue(List list, int index, int32_t value)
{
    if (list < kListCount && index >= 0 && index < kListSize) lists_[list].values[size_t(index)] = value;
}

// An index out of range gives false, the same answer as a stored entry. SetListValue does not
// touch the flag, so MarkListStored has to be called as well.
bool CSaveDataNetwork::IsListNotStored(List list, int index) const
{
    return list < kListCount && index >= 0 && index < kListSize && lists_[list].stored[size_t(index)] == 0;
}

void CSaveDataNetwork::MarkListStored(List list, int index)
{
    if (list < kListCount && index >= 0 && index < kListSize) lists_[list].stored[size_t(index)] = 1;
}

// Copies all 128 bytes and adds no terminator, so a text that fills the field has none. On false
// the output is left untouched.
bool CSaveDataNetwork::GetText(int which, int language, uint8_t (&out)[kTextSize]) const
{
    if (language < 0 || language >= kLanguageCount || which < 1 || which > 3) return false;
    const LanguageTexts& texts = languages_[size_t(language)];
    const auto& field = which == 1 ? texts.text1 : which == 2 ? texts.text2 : texts.text3;
    std::memcpy(out, field.data(), kTextSize);
    return true;
}

void CSaveDataNetwork::SetText(int which, int language, const void* bytes, size_t size)
{
    if (language < 0 || language >= kLanguageCount || which < 1 || which > 3) return;
    LanguageTexts& texts = languages_[size_t(language)];
    CopyText(which == 1 ? texts.text1 : which == 2 ? texts.text2 : texts.text3, bytes, size);
}

bool CSaveDataNetwork::GetCurrentText(int which, uint8_t (&out)[kTextSize]) const
{
    return GetText(which, GetCurrentLanguage(), out);
}

void CSaveDataNetwork::SetCurrentText(int which, const void* bytes, size_t size)
{
    SetText(which, GetCurrentLanguage(), bytes, size);
}

void CSaveDataNetwork::SetKeyword(const void* bytes, size_t size)
{
    CopyText(keyword_, bytes, size);
}

// An unknown set or side gives 0, whereas a valid one that was never set gives -1.
int32_t CSaveDataNetwork::GetLastChara(int set, int side) const
{
    const CharaSelectMemory* memory = Set(set);
    return memory && (side == 0 || side == 1) ? memory->lastChara[size_t(side)] : 0;
}

void CSaveDataNetwork::SetLastChara(int set, int side, int32_t chara)
{
    CharaSelectMemory* memory = Set(set);
    if (memory && (side == 0 || side == 1)) memory->lastChara[size_t(side)] = chara;
}

int32_t CSaveDataNetwork::GetCharaValue(int set, int side, int chara) const
{
    const CharaSelectMemory* memory = Set(set);
    if (!memory || (side != 0 && side != 1) || chara < 0 || chara >= 32) return 0;
    return memory->values[size_t(side)][size_t(chara)];
}

void CSaveDataNetwork::SetCharaValue(int set, int side, int chara, int32_t value)
{
    CharaSelectMemory* memory = Set(set);
    if (memory && (side == 0 || side == 1) && chara >= 0 && chara < 32) memory->values[size_t(side)][size_t(chara)] = value;
}

uint32_t CSaveDataNetwork::GetCharaWord(int set, int side, int chara) const
{
    const CharaSelectMemory* memory = Set(set);
    if (!memory || (side != 0 && side != 1) || chara < 0 || chara >= 32) return 0;
    return memory->words[size_t(side)][size_t(chara)];
}

// Stores the word whole; GetCharaWordUpper later drops the low four bits, so 0x35 reads there as
// 3.
void CSaveDataNetwork::SetCharaWord(int set, int side, int chara, uint32_t word)
{
    CharaSelectMemory* memory = Set(set);
    if (memory && (side == 0 || side == 1) && chara >= 0 && chara < 32) memory->words[size_t(side)][size_t(chara)] = word;
}

int32_t CSaveDataNetwork::GetFurtherValue(int set) const
{
    const CharaSelectMemory* memory = Set(set);
    return memory ? memory->further : 0;
}

void CSaveDataNetwork::SetFurtherValue(int set, int32_t value)
{
    if (CharaSelectMemory* memory = Set(set)) memory->further = value;
}

bool CSaveDataNetwork::IsSetNotStored(int set) const
{
    const CharaSelectMemory* memory = Set(set);
    return memory && memory->stored == 0;
}

void CSaveDataNetwork::MarkSetStored(int set)
{
    if (CharaSelectMemory* memory = Set(set)) memory->stored = 1;
}

// Starts with the defaults on first use. Its destructor writes nothing, so changes last only if
// Save is called.
CSaveDataNetwork& GetSaveDataNetwork()
{
    static CSaveDataNetwork network;
    return network;
}
