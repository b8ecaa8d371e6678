/*
 * Reads lesson input recordings from a file image and plays or stores them. ParseTutorialRecording
 * builds a set, a RecordingCursor steps through the set's current recording, and RecordingSlots
 * holds copies that a lesson can overwrite. A cursor needs SetSet and Rewind before it plays,
 * since Rewind is what loads the length that Advance checks.
 */
#include "code/scene/tutorial/tutorecording.h"

#include <algorithm>

#include "code/btlfunc/world/btltables.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"

std::unique_ptr<TUTORIAL_RECORDING_SET> ParseTutorialRecording(std::span<const uint8_t> image, bool* cut)
{
    if (cut) *cut = false;
    bytes::ByteReader in(image);
    const uint32_t format = in.u32le();
    const int32_t n = in.i32le();
    if (!in.ok() || format != 1) return nullptr;
    auto set = std::make_unique<TUTORIAL_RECORDING_SET>();
    // A negative number of recordings reads none and still gives an empty set.
    for (int32_t i = 0; i < std::min(n, kTutorialRecordings); ++i) {
        if (!in.has(4)) {
            if (cut) *cut = true;
            break;
        }
        TUTORIAL_RECORDING& r = set->recordings[size_t(i)];
        r.count = in.i32le();
        // A count of zero or less is kept as stored and has no entries behind it, so the next
        // count follows at once.
        if (r.count <= 0) continue;
        const size_t available = in.remaining() / 2;
        const size_t wanted = size_t(r.count);
        // Entries take two bytes: a count of 5 with 7 bytes left is lowered to 3, and the odd byte
        // then fails the check for the next count.
        if (wanted > available) {
            r.count = int32_t(available);
            if (cut) *cut = true;
        }
        r.entries.resize(size_t(r.count));
        for (uint16_t& e : r.entries) e = in.u16le();
    }
    return set;
}

bool ReadTutorialRecording(const char* path, std::unique_ptr<TUTORIAL_RECORDING_SET>& out)
{
    out.reset();
    CDxFile file;
    if (!file.OpenRead(path)) return false;
    const uint32_t size = file.GetReadableSize();
    std::vector<uint8_t> image(size);
    // An empty file skips the read and is then refused by the parser for its short header.
    if (size != 0 && !file.Read(image.data(), size, size)) return false;
    bool cut = false;
    out = ParseTutorialRecording(image, &cut);
    if (cut) LogDataError(__func__, __LINE__, "recording file %s is shorter than its counts; cut at its end", path);
    return out != nullptr;
}

void RecordingCursor::Rewind(bool pickAtRandom, CRandomGenerator& random)
{
    if (set_) {
        if (pickAtRandom) {
            std::vector<int32_t> filled;
            for (int32_t i = 0; i < kTutorialRecordings; ++i) {
                if (set_->recordings[size_t(i)].count > 0) filled.push_back(i);
            }
            // Draws a position in the list of filled recordings, so empty ones cannot come up;
            // with none filled the current number stays.
            if (!filled.empty()) set_->current = filled[size_t(random.NextBelow(int32_t(filled.size())))];
        }
        position = 0;
        const bool valid = set_->current >= 0 && set_->current < kTutorialRecordings;
        // The stored count may be negative here; Advance treats that as already at the end.
        length = valid ? set_->recordings[size_t(set_->current)].count : 0;
    }
    finished = false;
}

uint16_t RecordingCursor::CurrentEntry() const
{
    if (!set_ || set_->current < 0 || set_->current >= kTutorialRecordings) return 0;
    const TUTORIAL_RECORDING& r = set_->recordings[size_t(set_->current)];
    // Count and entry list are separate fields, so the position is checked against both.
    if (position < 0 || position >= r.count || size_t(position) >= r.entries.size()) return 0;
    return r.entries[size_t(position)];
}

void RecordingCursor::Advance()
{
    ++position;
    if (length <= 0) {
        position = 0;
        finished = true;
    } else if (position >= length) {
        // Stays on the last entry instead of running past it: with length 3 the position goes 0,
        // 1, 2 and then stays at 2 with finished set.
        position = length - 1;
        finished = true;
    }
}

void RecordingSlots::Append(int32_t index, uint16_t entry)
{
    if (current < 0 || current >= kTutorialRecordings) return;
    TUTORIAL_RECORDING& slot = slots[size_t(current)];
    if (slot.count >= kTutorialSlotCapacity || index < 0 || index >= kTutorialSlotCapacity) return;
    if (slot.entries.size() < size_t(index) + 1) slot.entries.resize(size_t(index) + 1);
    slot.entries[size_t(index)] = entry;
    // The count rises on each store, even at an index written before, so it matches the entries
    // when a recorder passes 0, 1, 2 and so on into an empty slot.
    ++slot.count;
}

void RecordingSlots::ClearSlot(int32_t number)
{
    if (number < 0 || number >= kTutorialRecordings) return;
    slots[size_t(number)] = TUTORIAL_RECORDING{};
}

void RecordingSlots::ClearAll()
{
    for (TUTORIAL_RECORDING& s : slots) s = TUTORIAL_RECORDING{};
}

void RecordingSlots::LoadFromSet(const TUTORIAL_RECORDING_SET& set)
{
    ClearAll();
    current = set.current;
    // Entries are copied, so recording into a slot leaves the set unchanged.
    for (size_t i = 0; i < slots.size(); ++i) slots[i] = set.recordings[i];
}

RecordingSlots& TutorialRecordingSlots()
{
    static RecordingSlots slots;
    return slots;
}

std::string ResolveExStringText(const char* text)
{
    if (text == nullptr) return "";
    if (text[0] != '/') return text;
    return GetExStringText(text + 1);
}
