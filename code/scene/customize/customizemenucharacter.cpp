/*
 * Shows the menu characters on a ten-column grid where the player switches them on or off, buys
 * them with points and listens to their clips. ConfirmItem decides what a press does; a purchase
 * question leaves its item in pendingPurchase, and once the dialog closes Update passes the answer
 * to ApplyPurchaseAnswer. While a dialog runs the grid takes no input, but StepListView still
 * advances the tweens and animes. Owned and on states live in the system save data, not in the
 * page, and RecordChangedFlag is raised when one of them changes.
 */
#include "code/scene/customize/customizemenucharacter.h"

#include <cstdio>

#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/playerresult/announcechara.h"
#include "code/playerresult/pointwallet.h"
#include "code/playerresult/unlockavail.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/customize/colorpreview.h"
#include "code/scene/customize/customizemenuparts.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kMenuCharaMoveSe = 150, kMenuCharaDecideSe = 156, kMenuCharaCancelSe = 143;
// Valid slots are 0 to 63; a table row with slot 64 is shown but is neither owned nor on.
constexpr int32_t kMenuCharaSlots = 64;
constexpr int32_t kMenuCharaInputFrame = 60;
constexpr int32_t kMenuCharaVoices = 34;
constexpr uint8_t kRandomMenuVoice = 1;
constexpr uint32_t kMenuCharaTriangle = 1u << 1;
constexpr const char* kClipNames[2] = {"sys_010_s_0600", "sys_010_s_0900"};

bool SlotInRange(int32_t slot) { return slot >= 0 && slot < kMenuCharaSlots; }

// Counts over all the slots rather than the rows on the page, so a slot that is on without having
// a row counts as well.
int32_t SwitchedOnCount()
{
    int32_t on = 0;
    for (int32_t slot = 0; slot < kMenuCharaSlots; ++slot) on += IsMenuCharaOn(slot) ? 1 : 0;
    return on;
}

// Runs after each successful switch or purchase and replaces whatever voice choice was set before.
void UseRandomMenuVoice() { GetSystemSettingData().SetSystemVoiceChoice(kRandomMenuVoice); }

}  // namespace

// The range test must come before the cast, which would turn slot -1 into 4294967295.
bool IsMenuCharaOwned(int32_t slot)
{
    return SlotInRange(slot) && GetSystemSaveData().GetFlag(CSystemSaveData::FlagTable::C64a, uint32_t(slot)) == 1;
}

bool IsMenuCharaOn(int32_t slot)
{
    return SlotInRange(slot) && GetSystemSaveData().GetFlag(CSystemSaveData::FlagTable::C64b, uint32_t(slot)) == 1;
}

// Keeps two tables opposite to each other: on is 1 in C64b and 0 in CharaFlags, off is 0 and 1.
// Code that writes just one of them breaks that pairing.
void SetMenuCharaOn(int32_t slot, bool on)
{
    if (!SlotInRange(slot)) return;
    CSystemSaveData& save = GetSystemSaveData();
    // Compared before the write, as afterwards the two would be equal. Setting the same state
    // again leaves the record unmarked.
    if (IsMenuCharaOn(slot) != on) RecordChangedFlag() = 1;
    save.SetC64b(uint32_t(slot), on ? 1 : 0);
    save.SetFlag(CSystemSaveData::FlagTable::CharaFlags, uint32_t(slot), on ? 0 : 1);
}

// Ownership wins over everything else. Without it, a row of kind 1 has to be bought even when its
// voice is available, and other kinds need an available voice numbered 0 to 33.
bool IsMenuCharaUsable(const AnnounceCharaRow& row)
{
    if (IsMenuCharaOwned(row.slot)) return true;
    return row.kind != 1 && row.voice >= 0 && row.voice < kMenuCharaVoices && IsAnnouncerVoiceAvailable(uint32_t(row.voice));
}

// The tweens write into these members through the pointers, which is how StepListView and Draw can
// read the current positions directly.
CCustomizeMenuMenuCharacter::CCustomizeMenuMenuCharacter()
{
    cursorTween.SetTargets(&cursorX, &cursorY);
    scrollTween.SetTargets(&scrollX, &scrollY);
}

CCustomizeMenuMenuCharacter::~CCustomizeMenuMenuCharacter()
{
    for (auto& pair : clips)
        for (auto& clip : pair)
            if (clip != nullptr) clip->Release();
    clips.clear();
    pageAnimes.Finalize();
    cursorAnimes.Finalize();
    iconAnimes.Finalize();
    previewAnimes.Finalize();
    // The preview animes point into this data, so it goes only after they are finalized.
    previewData.clear();
    pageData.Free();
    cursorData.Free();
    iconData.Free();
    grid.Clear();
}

int32_t CCustomizeMenuMenuCharacter::Init()
{
    const AnnounceCharaTable& table = GetAnnounceCharaTable();
    items = {};
    itemCount = std::min(table.count, AnnounceCharaTable::kRowCapacity);
    for (int32_t i = 0; i < itemCount; ++i) {
        const AnnounceCharaRow& row = table.rows[size_t(i)];
        // The item keeps a pointer into the shared table, so the table must not be refilled while
        // the page is in use. The first field equals the item's index, which Draw and the clip
        // lookup rely on.
        items[size_t(i)] = Item{i, row.slot, &row, kPrice, row.voice, row.picture, row.kind};
    }
    grid.Resize(itemCount);
    // Ten cells to a row: item 23 goes to x 156, y 276. Adding in item order makes the grid
    // selection an index into items.
    for (int32_t i = 0; i < itemCount; ++i) grid.Add(52 * (i % 10), 138 * (i / 10), i);
    BuildListView();
    clips.resize(size_t(itemCount));
    for (int32_t i = 0; i < itemCount; ++i) {
        const AnnounceCharaRow& row = table.rows[size_t(i)];
        // A row without a folder has no clips to play.
        if (row.folder[0] == '\0') continue;
        for (size_t c = 0; c < 2; ++c) {
            char path[96];
            std::snprintf(path, sizeof path, "se/mainmenu_se/%s/%s", row.folder, kClipNames[c]);
            clips[size_t(i)][c] = std::make_unique<CSoundEffect_Element>();
            clips[size_t(i)][c]->LoadFile(path);
        }
    }
    clipToggle = 0;
    ready.store(1, std::memory_order_release);
    return 0;
}

void CCustomizeMenuMenuCharacter::BuildListView()
{
    pageData.Load("./grpdat/Customize/customize00.pat");
    cursorData.Load("./grpdat/System/cursor_ef00.pat");
    iconData.Load("./grpdat/Customize/customize_icon00.pat");
    AddCharaGridBackdrops(pageAnimes, &pageData, "CustomizeMenu_Help_4", "cus_info_2line", "cus_listbg500");
    AddCharaGridCursor(cursorAnimes, &cursorData, 124);
    for (int32_t n = 0; n < itemCount; ++n) {
        char path[96], name[32];
        std::snprintf(path, sizeof path, "./grpdat/MainMenuCS/menucha/menucha_chr%03d.pat", int(items[size_t(n)].picture));
        // Each data object has its own allocation, so the pointer handed to the anime stays valid
        // when the vector grows.
        previewData.push_back(std::make_unique<CPaniData>());
        previewData.back()->Load(path);
        std::snprintf(name, sizeof name, "CHARA_IMAGE_%03d", int(n));
        CPaniData_Anime* preview = AddNamedAnime(previewAnimes, previewData.back().get(), name, 0);
        preview->AddFrame("menu_preview000", 1.0f / 60.0f);
        preview->AddEnd(true);
        preview->SetPosition(640, 360);
        preview->SetPrio(20);
    }
    SELECT_ICON_LIST icons;
    icons.Load("./grpdat/Customize/CustomizeMainMenuCharaSelAnim.ini");
    iconList = icons.Entries();
    for (size_t n = 0; n < iconList.size(); ++n) {
        const SELECT_ICON& entry = iconList[n];
        constexpr const char* kPrefixes[3] = {"CharaIcon_", "CharaIconH_", "CharaIconC_"};
        constexpr const char* kForms[3] = {"%s_%03d", "%s_%03dl", "%s_%03dc"};
        // Three animes for each icon entry, one for each state Draw can show: CharaIconC_ for on,
        // CharaIcon_ for usable but off, CharaIconH_ for not yet usable. The number after the
        // prefix is the entry's index in the list.
        for (size_t form = 0; form < 3; ++form) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%d", kPrefixes[form], int(n));
            CPaniData_Anime* icon = AddNamedAnime(iconAnimes, &iconData, name, 0);
            for (int32_t f = 0; f < entry.icon_animation_allpattern; ++f) {
                char frame[64];
                std::snprintf(frame, sizeof frame, kForms[form], entry.icon, int(f));
                icon->AddFrame(frame, 5.0f / 60.0f);
            }
            icon->AddEnd(true);
            icon->SetPrio(121);
        }
    }
    frameCount = 0;
}

// Null when the page has no items or nothing valid is selected, so callers test it first.
const CCustomizeMenuMenuCharacter::Item* CCustomizeMenuMenuCharacter::CursorItem() const
{
    const int32_t i = grid.GetSelection();
    return itemCount > 0 && i >= 0 && i < itemCount ? &items[size_t(i)] : nullptr;
}

void CCustomizeMenuMenuCharacter::ShowNotEnoughPoints()
{
    // Update reports every closed dialog to ApplyPurchaseAnswer; with no pending item, closing
    // this notice cannot buy anything.
    pendingPurchase = nullptr;
    OpenCustomizeDialog(2, CustomizeTextOrEmpty(22), nullptr);
}

void CCustomizeMenuMenuCharacter::ConfirmItem(const Item& item)
{
    // A row whose slot lies outside the switch tables can be neither bought nor switched.
    if (!SlotInRange(item.slot)) {
        CSoundEffect_Manager::PlaySystemSe(kMenuCharaCancelSe);
        return;
    }
    // Asked before the kind, so a row of kind 2 that is already usable can still be switched.
    if (IsMenuCharaUsable(*item.entry)) {
        if (!IsMenuCharaOn(item.slot)) {
            SetMenuCharaOn(item.slot, true);
        } else {
            if (SwitchedOnCount() <= 1) return;  // the last one stays on, silently
            SetMenuCharaOn(item.slot, false);
        }
        UseRandomMenuVoice();
        CSoundEffect_Manager::PlaySystemSe(kMenuCharaDecideSe);
    } else if (item.kind == 2) {
        CSoundEffect_Manager::PlaySystemSe(kMenuCharaCancelSe);
    } else {
        // Having exactly the price is enough: 5,000 points open the question, 4,999 the notice.
        // Nothing is paid here.
        if (GetWalletPoints() < uint32_t(kPrice)) {
            ShowNotEnoughPoints();
        } else {
            // Points into the page's own items, which must therefore stay in place until the
            // question is answered.
            pendingPurchase = &item;
            char question[160];
            std::snprintf(question, sizeof question, "%s\n%s", item.entry->name, CustomizeTextOrEmpty(8));
            OpenCustomizeDialog(1, question, nullptr);
        }
        CSoundEffect_Manager::PlaySystemSe(kMenuCharaDecideSe);
    }
}

int32_t CCustomizeMenuMenuCharacter::HandleInput()
{
    // While the cursor glides, input is ignored and the frame count stands still too.
    if (cursorTween.active != 0) return -1;
    if (++frameCount < kMenuCharaInputFrame) return -1;
    CPadState pad;
    pad.ReadAll();
    int32_t result = -1;
    if (pad.IsConfirm(1)) {
        if (const Item* item = CursorItem()) ConfirmItem(*item);
    } else if (pad.IsCancelPressed()) {
        CSoundEffect_Manager::PlaySystemSe(kMenuCharaCancelSe);
        result = kCustomizeTop;
    } else {
        const int32_t move = CustomizeGridMove(pad);
        if (move != 0) {
            CSoundEffect_Manager::PlaySystemSe(kMenuCharaMoveSe);
            grid.MoveSelection(move);
            // A move ends the frame here, so the clip button is not tested for the newly selected
            // row.
            return -1;
        }
    }
    const Item* item = CursorItem();
    if (pad.Test(kMenuCharaTriangle, 1) && item != nullptr) {
        // Stops the clips of all rows, since one started on another row may still be playing.
        for (auto& pair : clips)
            for (auto& clip : pair)
                if (clip != nullptr) clip->StopNow();
        // The toggle is shared by all rows and flips before use: it starts at 0, so the first
        // press plays clip 1, the next clip 0.
        clipToggle ^= 1;
        lastClip = clipToggle;
        auto& clip = clips[size_t(item->row)][clipToggle];
        if (clip != nullptr) clip->Play();
    }
    return result;
}

void CCustomizeMenuMenuCharacter::StepListView()
{
    const CSelectEntry* entry = grid.GetSelected();
    // The tweens are started only when the selection changes; restarting them each frame would
    // keep them from arriving.
    if (entry != nullptr && grid.GetSelection() != lastSelection) {
        lastSelection = grid.GetSelection();
        cursorTween.SetNow(cursorX, cursorY);
        cursorTween.Start(entry->x, entry->y, 1);
        const int32_t relX = entry->x - scrollX, relY = entry->y - scrollY;
        if (relX < 0 || relX > 960 || relY < 48 || relY > 512) {
            // Scrolls by just the amount the entry lies outside the window. A fifth-row entry at y
            // 552 with scrollY -48 has relY 600, which is clamped to 512, so the target is 40. The
            // first row, at y 0, leads to -48.
            const int32_t targetX = scrollX + relX - std::clamp(relX, 0, 960);
            const int32_t targetY = scrollY + relY - std::clamp(relY, 48, 512);
            scrollTween.SetNow(scrollX, scrollY);
            scrollTween.Start(targetX, targetY, 4);
        }
    }
    cursorTween.Step();
    scrollTween.Step();
    pageAnimes.Update();
    cursorAnimes.Update();
    iconAnimes.Update();
    previewAnimes.Update();
}

void CCustomizeMenuMenuCharacter::ApplyPurchaseAnswer(bool yes)
{
    if (pendingPurchase == nullptr) return;
    const Item& item = *pendingPurchase;
    // Cleared before anything is paid, so a second answer finds no item and costs nothing.
    pendingPurchase = nullptr;
    if (!yes) return;
    // The subtraction is unsigned and relies on ConfirmItem having checked the balance before
    // asking: 7,000 points leave 2,000.
    SetWalletPoints(GetWalletPoints() - uint32_t(kPrice));
    // Must precede the write below, after which the slot counts as owned and the change would go
    // unmarked.
    if (!IsMenuCharaOwned(item.slot)) RecordChangedFlag() = 1;
    GetSystemSaveData().SetC64a(uint32_t(item.slot));
    SetMenuCharaOn(item.slot, true);
    UseRandomMenuVoice();
}

int32_t CCustomizeMenuMenuCharacter::Update()
{
    int32_t result = -1;
    if (CustomizeDialogRunning()) {
        CSceneMessageDlg& dialog = CustomizeMessageDlg();
        dialog.Update();
        // State 0 means the dialog has just closed, and result 2 is the yes answer. Grid input
        // resumes on the next frame, so the press that closed the dialog is not also taken by the
        // grid.
        if (dialog.state == 0) ApplyPurchaseAnswer(dialog.result == 2);
    } else {
        result = HandleInput();
    }
    StepListView();
    return result;
}

void CCustomizeMenuMenuCharacter::Draw(uint32_t colour, int32_t /*layer*/)
{
    D3DTEX_ST* sheet = GetKeyGuideButtonSheet();
    const Item* item = CursorItem();
    if (item != nullptr) {
        char line[160];
        std::snprintf(line, sizeof line, "%s - %s", CustomizeTextOrEmpty(100), item->entry->name);
        DrawFontText(190, 622, line, sheet, colour, 20, 0, 100, 100, -1);
        // The order matters: a row that is on is usually usable as well, and the price is left for
        // rows that are off, not usable and not of kind 2.
        if (IsMenuCharaOn(item->slot)) std::snprintf(line, sizeof line, "%s", CustomizeTextOrEmpty(52));
        else if (IsMenuCharaUsable(*item->entry)) std::snprintf(line, sizeof line, "%s", CustomizeTextOrEmpty(50));
        else if (item->kind == 2) std::snprintf(line, sizeof line, "%s", CustomizeTextOrEmpty(105));
        else std::snprintf(line, sizeof line, "%d %s", int(kPrice), CustomizeTextOrEmpty(47));
        DrawFontText(190, 650, line, sheet, 0xFFFFFF00u, 20, 0, 100, 100, -1);
    }
    DrawPointsText(1208, 47, GetWalletPoints(), colour, 20);
    pageAnimes.Render();
    if (PatternDataLoaded({&pageData, &cursorData, &iconData})) {
        const int32_t baseX = kGridOriginX - scrollX + 24, baseY = kGridOriginY - scrollY + 80;
        PlaceCharaGridCursor(FindCustomizeAnime(cursorAnimes, "charasel_cursor"), cursorX + baseX, cursorY + baseY, frameCount);
        cursorAnimes.Render();
        // Hides every form first, so a row that changed state does not keep showing its earlier
        // icon beside the new one.
        for (auto& icon : iconAnimes.animes) icon->SetView(0);
        for (int32_t i = 0; i < itemCount; ++i) {
            const Item& shown = items[size_t(i)];
            const char* prefix = IsMenuCharaOn(shown.slot) ? "CharaIconC_" : IsMenuCharaUsable(*shown.entry) ? "CharaIcon_" : "CharaIconH_";
            char name[32];
            // Icons are numbered from the voice, not the row: voice 3 in the on state looks up
            // CharaIconC_1.
            std::snprintf(name, sizeof name, "%s%d", prefix, int(shown.voice - 2));
            // A row whose icon number names no icon entry shows no icon.
            CPaniData_Anime* icon = FindCustomizeAnime(iconAnimes, name);
            const CSelectEntry* cell = grid.GetEntry(i);
            if (icon == nullptr || cell == nullptr) continue;
            icon->SetPosition(cell->x + baseX, cell->y + baseY);
            icon->SetView(1);
        }
        iconAnimes.Render();
    }
    if (item != nullptr) {
        char name[32];
        std::snprintf(name, sizeof name, "CHARA_IMAGE_%03d", int(item->row));
        // Renders this one anime instead of the whole manager, as every preview sits at the same
        // place on the screen.
        if (CPaniData_Anime* preview = FindCustomizeAnime(previewAnimes, name)) preview->Render();
    }
    if (CustomizeDialogRunning()) {
        CSceneMessageDlg& dialog = CustomizeMessageDlg();
        // The dialog takes the place of the key guide bar, and both use layer 123.
        dialog.layer = dialog.secondLayer = 123;
        dialog.Draw();
    } else {
        DrawKeyGuideBar(640, 688, 2, CustomizeTextOrEmpty(103), colour, 123, frameCount);
    }
}
