/*
 * Drives the option pages from constant row tables that tie each row to its texts, its place in
 * the save data and its default. Build makes the rows and loads the stored values into them; from
 * then on Update steps the rows and writes all of them back every frame, so the rows and not the
 * settings are the authority while a page is open. Code that changes the settings behind an open
 * page must call LoadFromSettings before the next store, or the old values return. The system and
 * sound pages add save dialogs and sample playback around this cycle.
 */
#include "code/scene/optioncs/optionvaluepages.h"

#include <array>
#include <string>

#include "code/savedata/saveloadflow.h"
#include "code/savedata/systemsavedata.h"
#include "code/sceneproc/system/startupwords.h"
#include "code/sceneproc/sound/menusample.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/scene_sub/sysmessage.h"
#include "code/sceneproc/framework/screentables.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "code/scene/optioncs/optionsavewords.h"
#include "code/scene/optioncs/optiontexts.h"

namespace {

using OptionValuePageK = OptionRowKind;
using OptionValuePageS = OptionStore;

constexpr OptionRowSpec OptionValuePageValue(int32_t textRow, int32_t count, int32_t help, int32_t y, OptionValuePageS store, int32_t arg,
                              int32_t defaultIndex)
{
    return {OptionValuePageK::Value, textRow, count, help, y, store, arg, defaultIndex};
}
// Command rows have no values and no storage, so loading, storing and resetting pass over them. A
// kind other than Reset or Back gets the accept caption.
constexpr OptionRowSpec Command(OptionValuePageK kind, int32_t help, int32_t y)
{
    const int32_t textRow = kind == OptionValuePageK::Reset ? kOptionResetTextRow : kind == OptionValuePageK::Back ? kOptionBackTextRow : kOptionAcceptTextRow;
    return {kind, textRow, 0, help, y, OptionValuePageS::None, 0, 0};
}

// The game options the game page and the versus pages share.
constexpr OptionRowSpec OptionA(int32_t y) { return OptionValuePageValue(12, 5, 21, y, OptionValuePageS::SettingsBytePlusOne, 6, 2); }
constexpr OptionRowSpec OptionB(int32_t y) { return OptionValuePageValue(14, 3, 23, y, OptionValuePageS::SettingsBytePlusOne, 8, 1); }
constexpr OptionRowSpec OptionC(int32_t y) { return OptionValuePageValue(16, 5, 25, y, OptionValuePageS::SettingsByte, 10, 2); }
constexpr OptionRowSpec OptionD(int32_t y) { return OptionValuePageValue(17, 2, 26, y, OptionValuePageS::SettingsByte, 11, 0); }
constexpr OptionRowSpec OptionE(int32_t y) { return OptionValuePageValue(20, 11, 29, y, OptionValuePageS::SettingsByte, 12, 0); }

// A row's place in the table is its index for the cursor, labels and values, while y only sets
// where it is drawn. Rows are 32 apart, with one empty step before the commands: 224, then 288.
constexpr OptionRowSpec kGameRows[] = {
    OptionA(0),
    OptionValuePageValue(13, 3, 22, 32, OptionValuePageS::SettingsBytePlusOne, 7, 1),
    OptionB(64),
    OptionValuePageValue(15, 5, 24, 96, OptionValuePageS::SettingsByte, 9, 2),
    OptionC(128),
    OptionD(160),
    OptionValuePageValue(18, 5, 27, 192, OptionValuePageS::SettingsByte, 13, 2),
    OptionValuePageValue(19, 2, 28, 224, OptionValuePageS::NetworkFlag, 0, 0),
    Command(OptionValuePageK::Reset, 30, 288),
    Command(OptionValuePageK::Back, 31, 320),
};
constexpr OptionRowSpec kReplayRows[] = {
    OptionValuePageValue(51, 2, 33, 0, OptionValuePageS::ReplayOption, 0, 0),   OptionValuePageValue(52, 2, 34, 32, OptionValuePageS::ReplayOption, 1, 0),
    OptionValuePageValue(53, 2, 35, 64, OptionValuePageS::ReplayOption, 2, 0),  OptionValuePageValue(54, 2, 36, 96, OptionValuePageS::ReplayOption, 3, 0),
    OptionValuePageValue(55, 2, 37, 128, OptionValuePageS::ReplayOption, 4, 0), Command(OptionValuePageK::Reset, 16, 192),
    Command(OptionValuePageK::Back, 17, 224),
};
constexpr OptionRowSpec kMessageRows[] = {
    OptionValuePageValue(29, 2, 42, 0, OptionValuePageS::TalkWord, 0, 1),
    OptionValuePageValue(30, 2, 43, 32, OptionValuePageS::TalkWord, 1, 0),
    Command(OptionValuePageK::Reset, 44, 96),
    Command(OptionValuePageK::Back, 45, 128),
};
// The versus and watch pages reuse the game page's option rows with the same storage bytes, so a
// change made here also shows on the game page. Each page leaves out the options it does not
// offer: the versus-player page has no OptionA and the watch page no OptionE.
constexpr OptionRowSpec kVersusCpuRows[] = {
    Command(OptionValuePageK::Accept, 32, 0), OptionA(32), OptionB(64), OptionC(96), OptionD(128), OptionE(160),
    Command(OptionValuePageK::Reset, 30, 224), Command(OptionValuePageK::Back, 31, 256),
};
constexpr OptionRowSpec kVersusPlayerRows[] = {
    Command(OptionValuePageK::Accept, 32, 0), OptionB(32), OptionC(64), OptionD(96), OptionE(128),
    Command(OptionValuePageK::Reset, 30, 192), Command(OptionValuePageK::Back, 31, 224),
};
constexpr OptionRowSpec kWatchRows[] = {
    Command(OptionValuePageK::Accept, 32, 0), OptionA(32), OptionB(64), OptionC(96), OptionD(128),
    Command(OptionValuePageK::Reset, 30, 192), Command(OptionValuePageK::Back, 31, 224),
};

// Positions in kSystemRows below: the fifth and the ninth entry. Inserting or moving a row above
// them means changing these too, since saving, reset and colouring find their rows by these
// numbers.
constexpr int32_t kSystemSaveRow = 4, kSystemLanguageRow = 8;
constexpr OptionRowSpec kSystemRows[] = {
    OptionValuePageValue(5, 2, 2, 0, OptionValuePageS::SettingsFlag, 1, 1),
    OptionValuePageValue(57, 3, 54, 32, OptionValuePageS::SettingsWord, 127, 0),
    OptionValuePageValue(69, 2, 66, 64, OptionValuePageS::SettingsWord, 131, 0),
    OptionValuePageValue(65, 2, 62, 96, OptionValuePageS::SettingsWord, 135, 0),
    {OptionValuePageK::Value, 6, 0, 3, 128, OptionValuePageS::None, 0, 0},  // saves the system data at once
    OptionValuePageValue(10, 2, 6, 160, OptionValuePageS::SettingsFlag, 2, 0),
    OptionValuePageValue(11, 2, 7, 192, OptionValuePageS::SettingsFlag, 3, 0),
    OptionValuePageValue(56, 4, 46, 224, OptionValuePageS::StartupRequest, 0, 0),
    OptionValuePageValue(49, 9, 9, 256, OptionValuePageS::Language, 0, 0),
    Command(OptionValuePageK::Reset, 10, 320),
    Command(OptionValuePageK::Back, 11, 352),
};

// The volume rows get their 101 "N%" values from the page itself.
constexpr OptionRowSpec kSoundRows[] = {
    OptionValuePageValue(21, 0, 12, 0, OptionValuePageS::SettingsByte, 14, 25), OptionValuePageValue(22, 0, 13, 32, OptionValuePageS::SettingsByte, 15, 25),
    OptionValuePageValue(23, 0, 14, 64, OptionValuePageS::SettingsByte, 16, 25), Command(OptionValuePageK::Reset, 16, 128),
    Command(OptionValuePageK::Back, 17, 160),
};

// Pages keep a reference to their layout, and the layout only views its row table, so both have to
// outlive every page. Each height is the y of the last row plus 192, for example 320 + 192 = 512
// for the game page; a table that grows needs a new height.
const OptionPageLayout kSoundLayout{kSoundRows, 352, -1, 0, 0, 44, 45};
const OptionPageLayout kSystemLayout{kSystemRows, 544, 31, 0, 96, 44, -1};
const OptionPageLayout kGameLayout{kGameRows, 512, 32, 0, 192, 44, 45};
const OptionPageLayout kReplayLayout{kReplayRows, 416, 33, 0, 192, 44, -1};
const OptionPageLayout kMessageLayout{kMessageRows, 320, -1, 0, 64, 44, -1};
const OptionPageLayout kVersusCpuLayout{kVersusCpuRows, 448, 36, 0, 192, 46, -1};
const OptionPageLayout kVersusPlayerLayout{kVersusPlayerRows, 416, 35, 0, 192, 46, -1};
const OptionPageLayout kWatchLayout{kWatchRows, 416, 37, 0, 192, 46, -1};

// While this is null a language change is still stored in the settings, but nobody is told of it.
void (*g_languageChanged)(int32_t) = nullptr;

// Gives a pointer into the live settings record, so a write through it changes the setting at
// once. An offset outside the record gives null, which the store functions turn into a read of 0
// or a write that does nothing.
uint8_t* SettingsByte(int32_t offset)
{
    auto bytes = GetSystemSettingData().MutableBytes();
    return offset >= 0 && size_t(offset) < bytes.size() ? &bytes[size_t(offset)] : nullptr;
}

}  // namespace

// The result can lie outside the row's values, for a byte holds up to 255 whatever the row offers.
// LoadFromSettings deals with that, so other callers must check the range themselves.
int32_t ReadOptionStore(OptionStore store, int32_t arg)
{
    switch (store) {
    case OptionValuePageS::SettingsByte: {
        const uint8_t* b = SettingsByte(arg);
        return b != nullptr ? *b : 0;
    }
    // Index 2, the default of OptionA, is stored as 3. A stored 0 comes back as -1 and is left for
    // the caller to bring into range.
    case OptionValuePageS::SettingsBytePlusOne: {
        const uint8_t* b = SettingsByte(arg);
        return b != nullptr ? int32_t(*b) - 1 : 0;
    }
    case OptionValuePageS::NetworkFlag: return NetworkSettingsFlagByte();
    case OptionValuePageS::ReplayOption: return GetSystemSaveData().GetReplayOption(arg);
    case OptionValuePageS::TalkWord: return TalkMessageOptionWord(arg);
    // Any non-zero byte counts as on. A stored 5 reads as 1, and the page's next store writes it
    // back as 1.
    case OptionValuePageS::SettingsFlag: {
        const uint8_t* b = SettingsByte(arg);
        return b != nullptr && *b != 0 ? 1 : 0;
    }
    case OptionValuePageS::SettingsWord: {
        const uint8_t* b = SettingsByte(arg);
        // SettingsByte has checked only the first byte, so the other three need this test. The
        // word is put together byte by byte, low byte first, which works at offsets such as 127
        // that are not multiples of four.
        if (b == nullptr || size_t(arg) + 4 > kSystemSettingSize) return 0;
        return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    case OptionValuePageS::StartupRequest: return GetStartupMenuRequest();
    case OptionValuePageS::Language: return GetSystemSettingData().GetLanguage();
    case OptionValuePageS::None: break;
    }
    return 0;
}

void WriteOptionStore(OptionStore store, int32_t arg, int32_t index)
{
    switch (store) {
    case OptionValuePageS::SettingsByte:
        if (uint8_t* b = SettingsByte(arg)) *b = uint8_t(index);
        break;
    case OptionValuePageS::SettingsBytePlusOne:
        if (uint8_t* b = SettingsByte(arg)) *b = uint8_t(index + 1);
        break;
    case OptionValuePageS::NetworkFlag: NetworkSettingsFlagByte() = uint8_t(index); break;
    case OptionValuePageS::ReplayOption: GetSystemSaveData().SetReplayOption(arg, uint8_t(index)); break;
    case OptionValuePageS::TalkWord: TalkMessageOptionWord(arg) = index; break;
    case OptionValuePageS::SettingsFlag:
        if (uint8_t* b = SettingsByte(arg)) *b = index != 0 ? 1 : 0;
        break;
    case OptionValuePageS::SettingsWord:
        // Mirrors the read: index 2 at offset 127 writes 2, 0, 0, 0 to bytes 127 to 130. The next
        // word starts at 131, so neighbouring words do not overlap.
        if (uint8_t* b = SettingsByte(arg); b != nullptr && size_t(arg) + 4 <= kSystemSettingSize)
            for (int i = 0; i < 4; ++i) b[i] = uint8_t(uint32_t(index) >> (8 * i));
        break;
    case OptionValuePageS::StartupRequest: SetStartupMenuRequest(index); break;
    case OptionValuePageS::Language: {
        CSystemSettingData& settings = GetSystemSettingData();
        // The configuration file is written only when the language really changes, not on every
        // frame the page stores its rows.
        if (settings.GetLanguage() == uint32_t(index)) break;
        settings.SetLanguage(uint32_t(index));
        if (g_languageChanged != nullptr) g_languageChanged(settings.GetLanguage());
        break;
    }
    case OptionValuePageS::None: break;
    }
}

void COptionValuePage::ResetToDefaults()
{
    for (size_t i = 0; i < layout_.rows.size(); ++i)
        if (layout_.rows[i].kind == OptionValuePageK::Value) SetRowValueIndex(int32_t(i), layout_.rows[i].defaultIndex);
    // The store takes its values from the rows, so it must follow the loop; before it, the old
    // values would be written again.
    StoreToSettings();
}

void COptionValuePage::StoreToSettings()
{
    for (size_t i = 0; i < layout_.rows.size(); ++i) {
        const OptionRowSpec& spec = layout_.rows[i];
        if (spec.kind == OptionValuePageK::Value && spec.store != OptionValuePageS::None) WriteOptionStore(spec.store, spec.arg, GetRowValueIndex(int32_t(i)));
    }
}

void COptionValuePage::LoadFromSettings()
{
    // SetRowValueIndex clamps a value that a damaged save put outside the row's values.
    for (size_t i = 0; i < layout_.rows.size(); ++i) {
        const OptionRowSpec& spec = layout_.rows[i];
        if (spec.kind != OptionValuePageK::Value || spec.store == OptionValuePageS::None) continue;
        int32_t value = ReadOptionStore(spec.store, spec.arg);
        // A word out of range falls back to the first value instead of being clamped to the
        // nearest one. With three values, a stored 7 loads as 0, where clamping would give 2.
        if (spec.store == OptionValuePageS::SettingsWord && (value < 0 || value >= spec.valueCount)) value = 0;
        SetRowValueIndex(int32_t(i), value);
    }
}

void COptionValuePage::Build()
{
    const int32_t count = int32_t(layout_.rows.size());
    SetRowCount(count);
    for (int32_t i = 0; i < count; ++i) {
        const OptionRowSpec& spec = layout_.rows[size_t(i)];
        SetRowLabel(i, GetOptionText(spec.textRow, 0));
        int32_t help = spec.help;
        // The input source is looked at only here, so it must be set before Build; a later change
        // does not alter the help text.
        if (spec.kind == OptionValuePageK::Back && layout_.backHelpInputSource2 >= 0 && GetInputSource() == 2)
            help = layout_.backHelpInputSource2;
        SetRowHelp(i, GetOptionHelpText(help));
        SetRowPosition(i, 0, spec.y);
        // Column 0 is the caption, so the value in column v gets index v - 1. Rows with a
        // valueCount of 0 get no values here.
        for (int32_t v = 1; v <= spec.valueCount; ++v) AddRowValue(i, GetOptionText(spec.textRow, v));
    }
    if (layout_.titleTextRow >= 0) {
        CopyOptionText(title_, sizeof title_, GetOptionText(layout_.titleTextRow, 0));
        CopyOptionText(subtitle_, sizeof subtitle_, GetOptionText(layout_.titleTextRow, 1));
    }
    SetTitleSource(layout_.titleSourceX, layout_.titleSourceY);
    SetWindow(640, 360, 1280, layout_.height);
    // Comes last because an index can be clamped to the row's values only once those values have
    // been added.
    LoadFromSettings();
}

int32_t COptionValuePage::Update()
{
    // The frame that ends the page is not stored, but earlier frames already were, so leaving
    // rolls nothing back.
    if (UpdateRows() == -1) return -1;
    StoreToSettings();
    return 0;
}

void COptionValuePage::Draw()
{
    DrawRows();
    DrawKeyGuide(layout_.keyGuideTextRow);
}

uint32_t COptionValuePage::GetRowColour(int32_t row, int32_t valueIndex, uint32_t colour)
{
    if (row < 0 || size_t(row) >= layout_.rows.size()) return colour;
    const OptionRowSpec& spec = layout_.rows[size_t(row)];
    return spec.kind == OptionValuePageK::Value && valueIndex != spec.defaultIndex ? kOptionRowChanged : colour;
}

// There is one slot: a new hook replaces the previous one, and null switches the notice off.
void SetOptionLanguageChangedHook(void (*hook)(int32_t language))
{
    g_languageChanged = hook;
}

COptionSystem::COptionSystem() : COptionValuePage(kSystemLayout) {}

// Unlike the base version this leaves locked rows as they are, and takes the language from the
// storefront instead of the table's 0. The store at the end goes through WriteOptionStore, so a
// reset that changes the language also calls the hook.
void COptionSystem::ResetToDefaults()
{
    for (size_t i = 0; i < layout_.rows.size(); ++i) {
        const OptionRowSpec& spec = layout_.rows[i];
        if (spec.kind != OptionValuePageK::Value || spec.store == OptionValuePageS::None) continue;
        if (Row(int32_t(i))->locked != 0) continue;
        SetRowValueIndex(int32_t(i), int32_t(i) == kSystemLanguageRow ? LanguageIndexFromStorefront() : spec.defaultIndex);
    }
    StoreToSettings();
}

// A running save or load comes first, then a system message, then the rows. The first two return
// before UpdateRows and StoreToSettings, so the rows neither take input nor write over settings
// that a load is replacing.
int32_t COptionSystem::Update()
{
    if (IsSaveLoadBusy()) {
        UpdateSaveLoadDialog();
        LoadFromSettings();  // a load may have replaced the settings
        ScreenInterruptibleFlag() = 0;
        return 0;
    }
    // A system message shown over the page (a notice of the save flow) holds the rows until it is
    // answered.
    if (IsSystemMessageBusy() != 0) {
        UpdateSystemMessageQueue();
        ScreenInterruptibleFlag() = 0;
        return 0;
    }
    if (UpdateRows() == -1) return -1;
    // Stored before the confirm check below, so a save begun on this frame already finds the
    // newest values in the settings.
    StoreToSettings();
    CPadState pad;
    pad.ReadAll();
    const COptionRow* row = Row(GetCursorRow());
    if (pad.IsConfirm(1) && row != nullptr) {
        // The lock is tested first, so a locked save row plays the sound for locked rows and
        // starts no save.
        if (row->locked != 0) {
            CSoundEffect_Manager::PlaySystemSe(150);
        } else if (GetCursorRow() == kSystemSaveRow) {
            BeginSystemSave();
            CSoundEffect_Manager::PlaySystemSe(156);
        }
    }
    return 0;
}

void COptionSystem::Draw()
{
    DrawRows();
    // Same order as in Update, so what is drawn is what currently takes the input. The key guide
    // appears only when the rows do.
    if (IsSaveLoadBusy()) DrawSaveLoadDialog();
    else if (IsSystemMessageBusy() != 0) DrawSystemMessage();
    else DrawKeyGuide(layout_.keyGuideTextRow);
}

// The language row counts as changed when it differs from the storefront's language, not from the
// table's 0: if the storefront gives 3, value 3 keeps its normal colour. The save row and the
// command rows below the language have no value to compare.
uint32_t COptionSystem::GetRowColour(int32_t row, int32_t valueIndex, uint32_t colour)
{
    if (row == kSystemLanguageRow) return valueIndex != LanguageIndexFromStorefront() ? kOptionRowChanged : colour;
    if (row == kSystemSaveRow || row > kSystemLanguageRow) return colour;
    return COptionValuePage::GetRowColour(row, valueIndex, colour);
}

namespace {
constexpr int32_t kSoundEffectRow = 1;
constexpr int32_t kSoundVoiceRow = 2;
// Has to match the storage byte of the voice row in kSoundRows, because Update reads the volume
// straight from the settings.
constexpr int32_t kSoundVoiceByte = 16;
constexpr int32_t kSoundEffectPeriod = 60;
}  // namespace

// The input source is set here so that it is in place when Build picks the back row's help, which
// is 45 instead of 17 for source 2. The repeat settings last beyond the page unless the destructor
// puts them back.
COptionSound::COptionSound(int32_t inputMode) : COptionValuePage(kSoundLayout)
{
    SetInputSource(inputMode);
    SetKeyRepeat(0, 20, 1);
    SetKeyRepeat(1, 60, 4);
    SetKeyRepeat(2, 0, 2);
}

COptionSound::~COptionSound()
{
    ResetKeyRepeatDefaults();
    // The sample is stopped before it is released so that it is not freed while still playing.
    if (HasMenuSample()) {
        StopSoundPageSamples();
        ReleaseMenuSample();
    }
}

int32_t COptionSound::Update()
{
    if (COptionValuePage::Update() == -1) return -1;
    const int32_t row = GetCursorRow();
    if (row == kSoundEffectRow) {
        // Plays on frames 0, 60, 120 and so on after the cursor arrives. Leaving the row sets the
        // counter back to 0, so coming back plays the effect at once.
        if (effectFrames_ == 0) PlaySoundPageEffect();
        effectFrames_ = (effectFrames_ + 1) % kSoundEffectPeriod;
    } else {
        StopSoundPageEffect();
        effectFrames_ = 0;
    }
    // The base Update has just stored the rows, so this is the volume chosen on this frame.
    const int32_t voiceVolume = *SettingsByte(kSoundVoiceByte);
    if (row == kSoundVoiceRow) {
        // A change while the line plays reaches it through the volume; the next change after it
        // ends plays it again.
        ApplyMenuSampleVolume();
        if (!IsMenuSamplePlaying() && (previousRow_ != kSoundVoiceRow || voiceVolume != previousVoiceVolume_))
            PlayMenuSample();
    } else {
        StopMenuSample();
    }
    // Both are recorded on every frame, even while the line plays. A volume change made during
    // playback is therefore used up and does not start the line again when it ends.
    previousRow_ = row;
    previousVoiceVolume_ = voiceVolume;
    return 0;
}

void COptionSound::Build()
{
    // Built once and kept, so the text pointers handed to the rows stay valid. A value's index
    // equals its percentage, which is why the default of 25 in kSoundRows means 25%.
    static const std::array<std::string, 101> percents = [] {
        std::array<std::string, 101> texts;
        for (int v = 0; v <= 100; ++v) texts[size_t(v)] = std::to_string(v) + "%";
        return texts;
    }();
    COptionValuePage::Build();
    for (int32_t row = 0; row < 3; ++row)
        for (const std::string& text : percents) AddRowValue(row, text.c_str());
    // The load inside the base Build ran while the volume rows had no values to select. Loading
    // again after the 101 values are added gives them their stored volumes.
    LoadFromSettings();
    LoadMenuVoiceSample();
}

// These pages differ only in their layout; all their behaviour comes from COptionValuePage.
COptionGame::COptionGame() : COptionValuePage(kGameLayout) {}
COptionReplay::COptionReplay() : COptionValuePage(kReplayLayout) {}
COptionMessage::COptionMessage() : COptionValuePage(kMessageLayout) {}
COptionVersusPlayer::COptionVersusPlayer() : COptionValuePage(kVersusPlayerLayout) {}
COptionVersusCpu::COptionVersusCpu() : COptionValuePage(kVersusCpuLayout) {}
COptionWatch::COptionWatch() : COptionValuePage(kWatchLayout) {}
