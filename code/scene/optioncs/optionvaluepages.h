// The plain value pages: each is a list of value rows with their storage, framed by command rows
// (accept, reset, back). The rows copy the stored values in when built and back at the end of
// every frame, so a change takes effect at once and survives leaving by cancel.
#pragma once

#include <span>

#include "code/scene/optioncs/optionpage.h"

enum class OptionRowKind : uint8_t { Value, Reset, Back, Accept };
enum class OptionStore : uint8_t {
    None,
    SettingsByte,         // settings record byte `arg` = index
    SettingsBytePlusOne,  // settings record byte `arg` = index + 1
    NetworkFlag,          // the network settings block's flag byte
    ReplayOption,         // replay option byte `arg` of the system save data
    TalkWord,             // talk message option word `arg`
    SettingsFlag,         // settings record byte `arg` = 1 when the index is not 0
    SettingsWord,         // 32-bit settings word at byte `arg` = index (a stored value past the
                          // row's values loads as 0)
    StartupRequest,       // the start-up menu request byte
    Language,             // the language number (settings byte 4 and the configuration)
};

// Called when the language row chooses another language: the program writes it into its
// configuration file.
void SetOptionLanguageChangedHook(void (*hook)(int32_t language));

struct OptionRowSpec {
    OptionRowKind kind = OptionRowKind::Value;
    int32_t textRow = 0;     // caption: column 0; values: columns 1..valueCount
    int32_t valueCount = 0;
    int32_t help = 0;
    int32_t y = 0;
    OptionStore store = OptionStore::None;
    int32_t arg = 0;
    int32_t defaultIndex = 0;
};

struct OptionPageLayout {
    std::span<const OptionRowSpec> rows;
    int32_t height = 0;
    int32_t titleTextRow = -1;  // title and subtitle: columns 0 and 1; -1 for none
    int32_t titleSourceX = 0, titleSourceY = 0;
    int32_t keyGuideTextRow = 44;
    int32_t backHelpInputSource2 = -1;  // help of the back row when built with input source 2
};

// The stored value of a row's storage, as a value index (before clamping to the row's values).
[[nodiscard]] int32_t ReadOptionStore(OptionStore store, int32_t arg);
void WriteOptionStore(OptionStore store, int32_t arg, int32_t index);

class COptionValuePage : public COptionCSComponent {
public:
    explicit COptionValuePage(const OptionPageLayout& layout) : layout_(layout) {}

    void ResetToDefaults() override;
    void StoreToSettings() override;
    void LoadFromSettings() override;
    void Build() override;
    int32_t Update() override;
    void Draw() override;
    uint32_t GetRowColour(int32_t row, int32_t valueIndex, uint32_t colour) override;

protected:
    const OptionPageLayout& layout_;
};

// System page: saving switch, key-guide mode, button-icon style, second keyboard player, a row
// that saves the system data at once, two versus-screen switches, the start-up menu request and
// the language.
class COptionSystem : public COptionValuePage {
public:
    COptionSystem();
    void ResetToDefaults() override;
    int32_t Update() override;
    void Draw() override;
    uint32_t GetRowColour(int32_t row, int32_t valueIndex, uint32_t colour) override;
};

// Sound page: music, effect and voice volumes 0 to 100 percent. While the cursor rests on the
// effect row a sample effect repeats once a second, and on the voice row the menu voice sample
// plays, so the player hears the volume being set. The page makes the pads repeat faster for as
// long as it exists.
class COptionSound : public COptionValuePage {
public:
    explicit COptionSound(int32_t inputMode);
    ~COptionSound() override;
    COptionSound(const COptionSound&) = delete;
    COptionSound& operator=(const COptionSound&) = delete;
    void Build() override;
    int32_t Update() override;

private:
    int32_t effectFrames_ = 0;
    int32_t previousRow_ = -1;
    int32_t previousVoiceVolume_ = -1;
};

class COptionGame : public COptionValuePage {
public:
    COptionGame();
};
class COptionReplay : public COptionValuePage {
public:
    COptionReplay();
};
class COptionMessage : public COptionValuePage {
public:
    COptionMessage();
};
class COptionVersusPlayer : public COptionValuePage {
public:
    COptionVersusPlayer();
};
class COptionVersusCpu : public COptionValuePage {
public:
    COptionVersusCpu();
};
class COptionWatch : public COptionValuePage {
public:
    COptionWatch();
};
