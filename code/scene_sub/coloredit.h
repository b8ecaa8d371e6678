// Colour-edit information and the player's custom colours. A custom colour names, for each of up
// to eight body parts of a character, the standard palette (0-41) that part takes its colours
// from; slots 42-49 of a character are its eight custom colours. The information file
// "./grpdat/coloredit/coloreditinfo.txt" describes per character its parts (palette-index lists,
// swatch indices, guide-line points) and the defaults of its eight custom slots.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CPlayerResult;
class CustomColorRecords;
class ITableSource;

constexpr int32_t kColorEditCharaCount = 64;
constexpr int32_t kColorEditPartCount = 8;
constexpr int32_t kCustomColorSlotCount = 8;
// A default part colour outside 0..kMaxDefaultColor reads as 0.
constexpr int32_t kMaxDefaultColor = 21;
// Colour numbers 0-41 are standard palettes, 42-49 the eight custom slots.
constexpr int32_t kFirstCustomColor = 42;

// Eight colour numbers, one per part; part 0 is the base the whole palette starts from.
using ColorRecord = std::array<int32_t, kColorEditPartCount>;
// The eight custom slots of one character.
using CharaColorSlots = std::array<ColorRecord, kCustomColorSlotCount>;

// What the information file says of one part of a character.
struct ColorEditPartRecord {
    std::array<int32_t, 4> listStart{};   // start of palette-index list p in the shared pool
    std::array<int32_t, 4> listLength{};
    int32_t viewCount = 0;                // swatch indices, 0-5
    std::array<int32_t, 5> views{};
    int32_t positionCount = 0;            // guide-line point sets, 0-5
    std::array<int32_t, 5> pointCount{};  // points of set q, 0-4
    std::array<std::array<std::array<int32_t, 2>, 4>, 5> points{};  // (x, y) from the preview origin
};

// The information table: part records of 64 characters, the shared index pool and the default
// custom colours. A character number above 63 uses the records of character 63.
class CColorEditInfo {
public:
    // Frees a held file, then reads the information file whole when it exists. True when the file
    // exists, even when it could not be read.
    bool LoadFile();
    void FreeFile();
    [[nodiscard]] bool HasFile() const { return !file_.empty(); }

    // Runs the held file in a temporary script VM and reads its table; nothing without a file.
    // A file that does not compile or run leaves the table as it was.
    void Load();
    // Clears the table, then reads the script table `coloreditinfo` from the source's root table.
    int32_t Read(ITableSource& source);
    // Part records emptied, index pool emptied (the defaults stay).
    void Clear();

    // Element k of character c: 0 is the base part, 1-7 parts 1-7.
    [[nodiscard]] const ColorEditPartRecord& GetRecord(int32_t chara, int32_t element) const;
    // Index i of list p of part element k; 0 outside the list.
    [[nodiscard]] int32_t GetListItem(int32_t chara, int32_t element, int32_t i, int32_t list) const;
    [[nodiscard]] const CharaColorSlots& GetDefaults(int32_t chara) const;
    [[nodiscard]] int32_t GetPoolSize() const { return static_cast<int32_t>(indexPool_.size()); }

    // The setters the reader uses. Views: the count given, capped at 5. Points: the position count
    // is n (capped at 5) and sets 0 .. n - 1 keep min(values / 2, 4) pairs each. A list: its start
    // is the pool's length, its length the number of values, which are appended to the pool.
    void StoreViews(ColorEditPartRecord& record, const int32_t* views, int32_t count);
    void StorePoints(ColorEditPartRecord& record, const std::vector<int32_t>* sets, int32_t n);
    void AppendList(ColorEditPartRecord& record, const std::vector<int32_t>& values, int32_t list);
    ColorEditPartRecord& EditRecord(int32_t chara, int32_t element);

private:
    void ReadPart(const class CTableValue& part, ColorEditPartRecord& record);

    std::vector<char> file_;
    std::array<std::array<ColorEditPartRecord, kColorEditPartCount>, kColorEditCharaCount> parts_{};
    std::vector<int32_t> indexPool_;
    std::array<CharaColorSlots, kColorEditCharaCount> defaults_{};
};
CColorEditInfo& GetColorEditInfo();

// Reads one "chara%02d_default" table into the eight default slots (zeroed first): array
// "color%02d" of slot s gives at most eight part colours. 0 when the value is not a table.
int32_t ReadDefaultColors(const class CTableValue& table, CharaColorSlots& out);

// Point i of set q of a part record; (0, 0) outside the set.
std::array<int32_t, 2> GetColorEditPoint(const ColorEditPartRecord& record, int32_t q, int32_t i);
int32_t GetColorEditPointCount(const ColorEditPartRecord& record, int32_t q);
// View i of a part record; 0 outside 0 .. view count - 1.
int32_t GetColorEditView(const ColorEditPartRecord& record, int32_t i);
// The colour a customise menu shows for part record k of character c: view i of the record read
// from a 256-entry palette of red, green, blue, alpha bytes, as A8R8G8B8. 0xFFFFFFFF when c is
// negative, i lies outside the views or the view is 0.
uint32_t GetColorEditSwatch(int32_t chara, const uint8_t* palette, int32_t part, int32_t i);

bool LoadColorEditInfoFile();
void LoadColorEditInfo();
void FreeColorEditInfoFile();

// The working table of the player's custom colours is the colour editor's records
// (CustomColorRecords: 64 characters x 8 slots x one colour record), which the customise menus
// edit and the system player record packs.

// The packed form of the custom colour table: one byte per value, character-major; slot s of
// character c lies at byte (c x 8 + s) x 8.
constexpr std::size_t kPackedColorTableSize = 4096;
using PackedColorTable = std::array<uint8_t, kPackedColorTableSize>;
// A player record keeps its packed custom colours inside its block: the record's table read out
// and written back.
PackedColorTable RecordPackedColors(const CPlayerResult& record);
void SetRecordPackedColors(CPlayerResult& record, const PackedColorTable& table);

// Packing keeps the low byte of each value.
void PackCustomColorTable(PackedColorTable& destination, const CustomColorRecords& source);
// The working table from another packed table, each byte widened.
void UnpackCustomColorTable(const PackedColorTable& source);
// The working table into the system player record's packed table, and back.
void PackCustomColors();
void UnpackCustomColors();
void CopyPackedColors(const PackedColorTable& from, PackedColorTable& to);
// The eight bytes of slot s of character c, widened; 0 and an all-zero record when c or s lies
// outside 0-63 / 0-7.
int32_t GetColorSlotData(const PackedColorTable& table, int32_t chara, int32_t slot, ColorRecord& out);
// One custom colour of another player: colour n (42-49) of character c written into a zeroed
// table image, which replaces the owner's packed table. Nothing without a table or for n < 42.
void StoreColorSlotData(int32_t chara, int32_t number, const ColorRecord& values, PackedColorTable* owner);
// The reading twin: slot n - 42 of the owner's packed table; out unchanged and 0 without a table
// or for n < 42.
int32_t LoadColorSlotData(int32_t chara, int32_t number, ColorRecord& out, const PackedColorTable* owner);
// LoadColorSlotData with the player's own table: the system player record's packed colours, which
// the colour editor stores and the saved data brings back.
int32_t LoadPlayerColorSlotData(int32_t chara, int32_t number, ColorRecord& out);
// A standard colour as a record: n eight times; 0 and an all-zero record when c >= 64 or n > 41.
int32_t FillColorSlotRecord(int32_t chara, int32_t number, ColorRecord& out);

void ResetCustomColors();
void ResetCustomColorsOfChara(int32_t chara);
void ResetCustomColorSlot(int32_t chara, int32_t slot);
