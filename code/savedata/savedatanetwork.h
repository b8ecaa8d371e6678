// The network save block: what the online menus and the online character select remember between
// sessions. It has no file of its own; it travels inside the system save image as a 10,240-byte
// big-endian record with its own magic number, read in the layout of the image version that holds
// it. A record that breaks one of the validation rules is replaced by the defaults in full.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CSaveDataNetwork {
public:
    static constexpr size_t kRecordSize = 10240;
    static constexpr uint32_t kMagic = 0xE03D21EA;
    static constexpr int kListSize = 32;
    static constexpr size_t kTextSize = 128;
    static constexpr int kLanguageCount = 9;
    enum List { kListA, kListA2, kListB, kListC, kListD, kListCount };

    struct OptionList {
        std::array<int32_t, kListSize> values{};
        std::array<uint8_t, kListSize> stored{};
        bool operator==(const OptionList&) const = default;
    };
    struct LanguageTexts {
        std::array<uint8_t, kTextSize> text1{};
        std::array<uint8_t, kTextSize> text2{};
        uint8_t flag = 0;
        std::array<uint8_t, kTextSize> text3{};
        bool operator==(const LanguageTexts&) const = default;
    };
    struct CharaSelectMemory {
        std::array<int32_t, 2> lastChara{-1, -1};
        std::array<std::array<int32_t, 32>, 2> values{};
        std::array<std::array<uint32_t, 32>, 2> words{};
        int32_t further = 0;
        uint8_t stored = 0;
        bool operator==(const CharaSelectMemory&) const = default;
    };

    CSaveDataNetwork() = default;
    virtual ~CSaveDataNetwork() = default;

    void Reset();
    // Writes the record (10,240 bytes) and returns 10240.
    size_t Save(uint8_t* destination) const;
    // Reads a record in the layout of the given image version, then validates it; returns the bytes
    // consumed (10,240).
    size_t Load(uint32_t imageVersion, const uint8_t* source);

    // Option lists A, A2, B, C, D: index 0..31.
    [[nodiscard]] int32_t GetListValue(List list, int index) const;
    void SetListValue(List list, int index, int32_t value);
    [[nodiscard]] bool IsListNotStored(List list, int index) const;
    void MarkListStored(List list, int index);
    // List E: index 0 only.
    [[nodiscard]] int32_t GetListEValue(int index) const { return index == 0 ? listEValue_ : 0; }
    void SetListEValue(int index, int32_t value) { if (index == 0) listEValue_ = value; }
    [[nodiscard]] bool IsListENotStored(int index) const { return index == 0 && listEStored_ == 0; }
    void MarkListEStored(int index) { if (index == 0) listEStored_ = 1; }
    // Texts 1..3 of a language 0..8; outside, nothing is read or written.
    bool GetText(int which, int language, uint8_t (&out)[kTextSize]) const;
    void SetText(int which, int language, const void* bytes, size_t size);
    bool GetCurrentText(int which, uint8_t (&out)[kTextSize]) const;
    void SetCurrentText(int which, const void* bytes, size_t size);
    void SetKeyword(const void* bytes, size_t size);
    // Set once the player typed a room name: the saved room name is then the default name.
    [[nodiscard]] bool IsRoomNameEntered() const { return byteFlag_ != 0; }
    void SetRoomNameEntered(bool entered) { byteFlag_ = entered ? 1 : 0; }
    // Character-select memory sets 0 and 1 (set 1 and set 2).
    [[nodiscard]] int32_t GetLastChara(int set, int side) const;
    void SetLastChara(int set, int side, int32_t chara);
    [[nodiscard]] int32_t GetCharaValue(int set, int side, int chara) const;
    void SetCharaValue(int set, int side, int chara, int32_t value);
    [[nodiscard]] uint32_t GetCharaWord(int set, int side, int chara) const;
    void SetCharaWord(int set, int side, int chara, uint32_t word);
    [[nodiscard]] uint32_t GetCharaWordUpper(int set, int side, int chara) const { return GetCharaWord(set, side, chara) >> 4; }
    [[nodiscard]] int32_t GetFurtherValue(int set) const;
    void SetFurtherValue(int set, int32_t value);
    [[nodiscard]] bool IsSetNotStored(int set) const;
    void MarkSetStored(int set);
    // Switches 3, 4 and 5 are stored inverted (0 = on).
    void SetSwitch3(bool on) { switches_[2] = on ? 0 : 1; }
    void SetSwitch4(bool on) { switches_[3] = on ? 0 : 1; }
    void SetSwitch5(bool on) { switches_[4] = on ? 0 : 1; }
    [[nodiscard]] int GetSwitch3() const { return switches_[2] == 0 ? 1 : 0; }
    [[nodiscard]] int GetSwitch4() const { return switches_[3] == 0 ? 1 : 0; }
    [[nodiscard]] int GetSwitch5() const { return switches_[4] == 0 ? 1 : 0; }
    [[nodiscard]] int32_t GetRoomValue() const { return roomValue_; }
    void SetRoomValue(int32_t value) { roomValue_ = value; }
    [[nodiscard]] uint8_t GetOnlineMode() const { return onlineMode_; }
    void SetOnlineMode(uint8_t mode) { onlineMode_ = mode; }

    bool operator==(const CSaveDataNetwork&) const = default;

private:
    template <class Io, class Self>
    static void Fields(Io& io, Self& r, uint32_t version);
    [[nodiscard]] bool IsValid() const;
    CharaSelectMemory* Set(int set) { return set == 0 ? &set1_ : set == 1 ? &set2_ : nullptr; }
    [[nodiscard]] const CharaSelectMemory* Set(int set) const { return set == 0 ? &set1_ : set == 1 ? &set2_ : nullptr; }

    uint32_t reserved_ = 0;
    uint32_t leading_ = 0;
    std::array<OptionList, kListCount> lists_{};
    int32_t listEValue_ = 0;
    uint32_t listEStored_ = 0;
    std::array<uint8_t, kTextSize> keyword_{};
    uint8_t byteFlag_ = 0;
    std::array<LanguageTexts, kLanguageCount> languages_{};
    uint32_t unread1_ = 0;
    uint32_t unread2_ = 0;
    uint8_t unreadFlag_ = 0;
    int32_t roomValue_ = -1;
    CharaSelectMemory set1_;
    CharaSelectMemory set2_;
    std::array<uint8_t, 5> switches_{};
    uint64_t unread64_ = 0;
    uint8_t onlineMode_ = 0;
};

CSaveDataNetwork& GetSaveDataNetwork();
