/*
 * Lets a list of option rows run another option page on top of itself. A table parallel to the
 * rows gives each row a page kind, 0 for none; a confirm press either builds and opens that page
 * or goes to OnRowConfirmed. While the sub-page lives, Update drives it instead of the list, and
 * once it has closed, its accepted state is passed up and the list resumes. Build must run first:
 * until then the mode is kUnbuilt and Update does nothing.
 */
#include "code/scene/optioncs/optionhostpages.h"

#include "code/savedata/systemsavedata.h"
#include "code/scene/optioncs/optioncontroller.h"
#include "code/scene/optioncs/optionkeyboard.h"
#include "code/scene/optioncs/optiontexts.h"
#include "code/scene_sub/syswindow.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

using K = OptionRowKind;
using S = OptionStore;

constexpr int32_t kOptionHostPageDecideSe = 156;
constexpr int32_t kPadPage = 1, kKeyboardPage = 2, kSoundPage = 3, kMessagePage = 4;

// A row that only opens something: a caption and a help text.
constexpr OptionRowSpec Opener(int32_t textRow, int32_t help, int32_t y)
{
    return {K::Value, textRow, 0, help, y, S::None, 0, 0};
}

constexpr OptionRowSpec kArcadeRows[] = {
    {K::Accept, kOptionAcceptTextRow, 0, 32, 0, S::None, 0, 0},
    {K::Value, 12, 5, 21, 32, S::SettingsBytePlusOne, 6, 2},
    {K::Value, 13, 3, 22, 64, S::SettingsBytePlusOne, 7, 1},
    {K::Value, 15, 5, 24, 96, S::SettingsByte, 9, 2},
    Opener(40, 39, 144),
    Opener(60, 70, 176),
    Opener(38, 38, 208),
    Opener(41, 40, 240),
    Opener(42, 41, 288),
    {K::Reset, kOptionResetTextRow, 0, 30, 320, S::None, 0, 0},
    {K::Back, kOptionBackTextRow, 0, 31, 352, S::None, 0, 0},
};
// Parallel to kArcadeRows, so a row added there needs an entry here at the same place. The episode
// row, 8, has kind 0 and is therefore handled by OnRowConfirmed.
constexpr int32_t kArcadeRowKinds[] = {0, 0, 0, 0, kPadPage, kKeyboardPage, kSoundPage, kMessagePage, 0, 0, 0};

constexpr OptionRowSpec kSingleRows[] = {
    {K::Accept, kOptionAcceptTextRow, 0, 32, 0, S::None, 0, 0},
    Opener(40, 39, 48),
    Opener(60, 70, 80),
    Opener(38, 38, 112),
    {K::Back, kOptionBackTextRow, 0, 31, 144, S::None, 0, 0},
};
constexpr int32_t kSingleRowKinds[] = {0, kPadPage, kKeyboardPage, kSoundPage, 0};

const OptionPageLayout kArcadeLayout{kArcadeRows, 544, -1, 0, 192, 46, -1};
const OptionPageLayout kSingleLayout{kSingleRows, 352, -1, 0, 192, 46, -1};

uint8_t g_memoryEpisodeRequest = 0;

}  // namespace

uint8_t& MemoryEpisodeRequestFlag()
{
    return g_memoryEpisodeRequest;
}

// Reads the pads one by one, since a merged state would not tell which of them was pressed. The
// lowest number wins when several confirm at once.
int32_t FindConfirmingPad(int32_t lastPad)
{
    for (int32_t pad = 0; pad <= lastPad && pad < 4; ++pad) {
        CPadState state;
        state.ReadPad(pad, 0);
        if (state.IsConfirm(1)) return pad;
    }
    return -1;
}

std::unique_ptr<COptionCSComponent> CreateSingleSubPage(int32_t kind)
{
    switch (kind) {
    case kPadPage: return std::make_unique<COptionController>();
    case kKeyboardPage: return std::make_unique<COptionKeyboard>();
    case kSoundPage: return std::make_unique<COptionSound>(2);
    case kMessagePage: return std::make_unique<COptionMessage>();
    default: return nullptr;
    }
}

COptionSubPageHost::COptionSubPageHost(const OptionPageLayout& layout, const int32_t* rowKinds, int32_t rowKindCount)
    : COptionValuePage(layout), rowKinds_(rowKinds), rowKindCount_(rowKindCount)
{
}

COptionSubPageHost::~COptionSubPageHost() = default;

void COptionSubPageHost::Build()
{
    COptionValuePage::Build();
    SetCursorRow(0);
    mode_ = kList;
    subPage_.reset();
    subPageRow_ = -1;
}

void COptionSubPageHost::OpenSubPage(int32_t row)
{
    // A row outside the table counts as kind 0, which yields no page, and the list then stays in
    // its mode.
    const int32_t kind = row >= 0 && row < rowKindCount_ ? rowKinds_[row] : 0;
    subPage_ = CreateSingleSubPage(kind);
    if (subPage_ == nullptr) return;
    const bool alternativeIcons = kind == kPadPage && GetSystemSettingData().GetWord131() != 0;
    D3DTEX_ST* icons = alternativeIcons ? GetSystemSheet(kSheetButtonType2) : GetKeyGuideButtonSheet();
    if (kind == kPadPage) {
        // The casts in this branch and the next hold because CreateSingleSubPage makes exactly
        // these classes for these two kinds.
        static_cast<COptionController&>(*subPage_).SetPlayerPad(0, FindConfirmingPad());
    } else if (kind == kKeyboardPage && FindConfirmingPad() >= 0) {
        static_cast<COptionKeyboard&>(*subPage_).SetPanelPlayers();
    }
    // The message page takes its banner from title sheet 1, the others from sheet 0.
    subPage_->SetResources(GetSystemSheet(kSheetWindowA), icons, GetTitleSheet(kind == kMessagePage ? 1 : 0));
    subPage_->Build();
    subPage_->Open(4, 1);
    subPageRow_ = row;
    mode_ = kSubPage;
    CSoundEffect_Manager::PlaySystemSe(kOptionHostPageDecideSe);
}

int32_t COptionSubPageHost::Update()
{
    if (mode_ == kList) {
        const int32_t result = UpdateRows();
        if (result == -1) return -1;
        // Values are stored before a sub-page can open, so it starts from settings that include
        // this frame's change.
        StoreToSettings();
        CPadState pad;
        pad.ReadAll();
        const COptionRow* row = Row(GetCursorRow());
        if (!IsAnimating() && pad.IsConfirm(1) && row != nullptr && row->locked == 0) {
            const int32_t cursor = GetCursorRow();
            if (cursor < rowKindCount_ && rowKinds_[cursor] != 0) OpenSubPage(cursor);
            else OnRowConfirmed(cursor);
        }
        return result;
    }
    if (mode_ == kSubPage && subPage_ != nullptr) {
        // A result of -1 only starts the closing. The page is still updated and drawn until it
        // reports closed, and only then is it destroyed.
        if (subPage_->Update() == -1) subPage_->StartClose();
        if (subPage_->IsClosed()) {
            // This must be read before the reset below destroys the page. It makes an accept
            // inside the sub-page count as one for the whole list.
            if (subPage_->IsAccepted()) SetAccepted(true);
            subPage_.reset();
            subPageRow_ = -1;
            mode_ = kList;
        }
    }
    return 0;
}

void COptionSubPageHost::Draw()
{
    DrawRows();
    if (subPage_ == nullptr && !HidesKeyGuide()) DrawKeyGuide(layout_.keyGuideTextRow);
    if (subPage_ != nullptr) {
        const int32_t own = GetLayer();
        subPage_->SetLayer(own + 10);
        subPage_->Draw();
    }
}

COptionArcade::COptionArcade()
    : COptionSubPageHost(kArcadeLayout, kArcadeRowKinds, int32_t(std::size(kArcadeRowKinds)))
{
}

// Rows 1 to 3 are the game options, and the numbers repeat their default indices from kArcadeRows:
// 2, 1 and 2. Index 2 in row 2 is thus drawn as changed, while in row 1 it keeps its colour. A new
// default must be entered in both places.
uint32_t COptionArcade::GetRowColour(int32_t row, int32_t valueIndex, uint32_t colour)
{
    if (row < 1 || row > 3) return colour;
    return valueIndex != (row == 2 ? 1 : 2) ? kOptionRowChanged : colour;
}

// The accept, reset and back rows arrive here too, as they have no page kind, and are ignored. The
// flag also hides the list's key guide until the host clears it.
void COptionArcade::OnRowConfirmed(int32_t row)
{
    if (row != kEpisodeRow) return;
    MemoryEpisodeRequestFlag() = 1;
    CSoundEffect_Manager::PlaySystemSe(kOptionHostPageDecideSe);
}

COptionSingle::COptionSingle()
    : COptionSubPageHost(kSingleLayout, kSingleRowKinds, int32_t(std::size(kSingleRowKinds)))
{
}
