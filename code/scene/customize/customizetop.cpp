/*
 * Runs the four-item menu and its sub-menus: Init loads the textures, the menu table and the
 * animations, and Update turns pad input into cursor moves or into the number of the page to open
 * next. A choice made right after an item move waits in pendingResult until a short hold has run
 * out. Draw places strips and animations from small counters (itemSlide, subFade, subCursorSlide)
 * that count up to 5 as it draws. The cursor positions live in g_topMenuCursors, which a new page
 * reads in Init.
 */
#include "code/scene/customize/customizetop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "code/padinput/padstate.h"
#include "code/playerresult/playerresult.h"
#include "code/scene/customize/customizemenuparts.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kTopMoveSe = 150, kTopDecideSe = 156, kTopCancelSe = 143;
// After an item move a choice waits until holdFrames reaches 5 - 1 = 4. Confirming in the update
// after the move gives its result three updates later.
constexpr int32_t kTopHoldFrames = 5;
constexpr int32_t kTopListLayer = 37;
// The page a sub-item's serial number opens: card plate menu, card info menu, default colour
// chooser, custom colour editor.
constexpr int32_t kTopSubItemKinds[4] = {1, 6, 9, 11};
constexpr int32_t kTopMenuCharacterKind = 12;

TopMenuCursorState g_topMenuCursors;

// The clamp keeps the alpha inside the top byte: without it -51 would wrap to 0xCD, a mostly
// opaque white, instead of 0.
uint32_t TopWhite(int32_t alpha)
{
    return (uint32_t(std::clamp(alpha, 0, 255)) << 24) | 0x00FFFFFFu;
}

void FreeTopTexture(D3DTEX_ST*& texture)
{
    if (texture != nullptr) ReleaseTexture(texture);
    texture = nullptr;
}

// The strips are 32 high and start at 96 + 40 x item, so 112 is the centre of the first row; item
// 2 gives 192.
int32_t TopLeftCursorY(int32_t item) { return 112 + 40 * item; }

}  // namespace

TopMenuCursorState& TopMenuCursors() { return g_topMenuCursors; }

CCustomizeMenuTop::CCustomizeMenuTop()
{
    // Row 0, serial 0 and code 0 are valid values, so unused entries need -1 to be told apart.
    itemRow.fill(-1);
    for (auto& serials : subItemSerial) serials.fill(-1);
    rowCode.fill(-1);
}

CCustomizeMenuTop::~CCustomizeMenuTop()
{
    previewCard.ReleasePartTextures(false);
    FreeTopTexture(listTexture);
    FreeTopTexture(arrowTexture);
    // The animations were built on menuData and cursorData, so they are finalized before that data
    // is freed.
    menuAnimes.Finalize();
    cursorAnimes.Finalize();
    menuData.Free();
    cursorData.Free();
}

// Sub-items are assigned by row order: codes 0, 100, 101, 1, 200 give item 0 the serials 0 and 1,
// and item 1 the serial 2. HelpLine searches by the code's value instead, so order and codes must
// agree for the help line to match.
void CCustomizeMenuTop::ReadMenuCsv()
{
    // Kept in a member because rowText goes on holding cell pointers after this function returns.
    csvBuffer = ReadWholeFile("System/str_jp/CustomizeMenuText.csv");
    if (!csvBuffer || csvBuffer->size == 0) return;
    CCsvRowList rows(reinterpret_cast<char*>(csvBuffer->data.get()), csvBuffer->size);
    int32_t items = 0;
    int32_t serial = 0;
    for (int32_t i = 0; i < kTopMenuRows; ++i) {
        const char* text = rows.GetCell(0, size_t(i));
        const char* code = rows.GetCell(1, size_t(i));
        if (text == nullptr || code == nullptr || rows.IsEmptyRow(size_t(i))) break;
        rowText[size_t(i)] = text;
        rowCode[size_t(i)] = std::atoi(code);
        if (rowCode[size_t(i)] < 100) {
            if (items < kTopMenuItems) {
                itemRow[size_t(items)] = i;
                subItemCount[size_t(items)] = 0;
            }
            // Counted past four as well, so sub-items below a fifth item get an owner out of range
            // and are dropped instead of joining the fourth.
            ++items;
            continue;
        }
        // A sub-item belongs to the last top-level item before it; ignored beyond six per item.
        const int32_t owner = items - 1;
        // The serial advances even for a sub-item that is then ignored, because it also picks the
        // caption strip and the target page; skipping it would shift the ones that follow.
        const int32_t mySerial = serial++;
        if (owner < 0 || owner >= kTopMenuItems || subItemCount[size_t(owner)] >= kTopMenuSubItems) continue;
        subItemSerial[size_t(owner)][size_t(subItemCount[size_t(owner)]++)] = mySerial;
    }
}

void CCustomizeMenuTop::BuildAnimations()
{
    menuData.Load("./grpdat/Customize/customize00.pat");
    AddCustomizeBackdrops(menuAnimes, &menuData, 0, 16);
    CPaniData_Anime* back = AddNamedAnime(menuAnimes, &menuData, "SUBMENU_BACK", 16);
    back->AddTag("NO_SELECT");
    AddNumberedFrames("submenu_listbg%03d", *back, 0, 1, 4);
    back->AddEnd(true);
    back->AddTag("START");
    AddNumberedFrames("submenu_listbg%03d", *back, 0, 3, 4);
    back->AddTag("WAIT");
    AddNumberedFrames("submenu_listbg%03d", *back, 2, 1, 45);
    back->AddTagJump("WAIT");
    back->AddTag("END");
    AddNumberedFrames("submenu_listbg%03d", *back, 100, 2, 4);
    back->AddEnd(true);
    back->SetPosition(640, 360);
    back->SetPrio(18);

    cursorData.Load("./grpdat/System/cursor_ef00.pat");
    // Each item has its own cursor animation, so the one left can play END while the new one plays
    // START.
    for (int32_t n = 0; n < kTopMenuItems; ++n) {
        char name[24];
        std::snprintf(name, sizeof name, "LEFT_CURSOR_%d", int(n));
        CPaniData_Anime* a = AddNamedAnime(cursorAnimes, &cursorData, name, 21);
        a->AddTag("NO_SELECT");
        AddNumberedFrames("Lcursor384_ac_%03d", *a, 0, 1, 4);
        a->AddEnd(true);
        a->AddTag("START");
        AddNumberedFrames("Lcursor384_ac_%03d", *a, 0, 4, 4);
        a->AddTag("WAIT");
        AddNumberedFrames("Lcursor384_ac_%03d", *a, 100, 4, 45);
        a->AddTagJump("WAIT");
        a->AddTag("END");
        AddNumberedFrames("Lcursor384_ac_%03d", *a, 200, 4, 4);
        a->AddEnd(true);
        // SUB_START stops at its own end while the sub-menu has the focus; SUB_END jumps to WAIT,
        // so closing the sub-menu returns this cursor to its selected loop.
        a->AddTag("SUB_START");
        AddNumberedFrames("Lcursor384_na_%03d", *a, 0, 4, 4);
        a->AddEnd(true);
        a->AddTag("SUB_END");
        AddNumberedFrames("Lcursor384_na_%03d", *a, 200, 4, 4);
        a->AddTagJump("WAIT");
        a->SetPosition(0, TopLeftCursorY(n));
        a->SetPrio(28);
    }
    for (int32_t k = 0; k < kTopMenuSubItems; ++k) {
        char name[24];
        std::snprintf(name, sizeof name, "RIGHT_SITAJI_%d", int(k));
        CPaniData_Anime* a = AddNamedAnime(cursorAnimes, &cursorData, name, 21);
        a->AddTag("NO_SELECT");
        AddNumberedFrames("Rcursor288_na_%03d", *a, 0, 1, 4);
        a->AddEnd(true);
        a->SetPrio(27);
    }
    CPaniData_Anime* right = AddNamedAnime(cursorAnimes, &cursorData, "RIGHT_CURSOR", 21);
    right->AddTag("NO_SELECT");
    AddNumberedFrames("Rcursor288_ac_%03d", *right, 0, 1, 4);
    right->AddEnd(true);
    right->AddTag("START");
    AddNumberedFrames("Rcursor288_ac_%03d", *right, 0, 4, 4);
    right->AddTag("WAIT");
    AddNumberedFrames("Rcursor288_ac_%03d", *right, 100, 4, 45);
    right->AddTagJump("WAIT");
    right->AddTag("END");
    AddNumberedFrames("Rcursor288_ac_%03d", *right, 200, 4, 4);
    right->AddEnd(true);
    right->SetPosition(404, 112);
    right->SetPrio(28);

    for (auto& a : menuAnimes.animes) a->SetView(1);
    for (auto& a : cursorAnimes.animes) a->SetView(1);
    for (int32_t n = 0; n < kTopMenuItems; ++n) {
        char name[24];
        std::snprintf(name, sizeof name, "LEFT_CURSOR_%d", int(n));
        Play(name, n == TopMenuCursors().item ? "START" : "NO_SELECT", 0, TopLeftCursorY(n));
    }
    Play("SUBMENU_BACK", "START", 640, 360);
    Play("RIGHT_CURSOR", "NO_SELECT", 404, 112);
}

int32_t CCustomizeMenuTop::Init()
{
    listTexture = LoadTextureFile("./grpdat/Customize/customize_list00");
    arrowTexture = LoadTextureFile("./grpdat/Customize/submenu_arrow");
    ReadMenuCsv();
    // A record without an account shows no name on the preview card.
    CPlayerResult& record = GetLocalPlayerResult();
    record.SetPlayerName("");
    previewCard.layout = PlayerCardLayout::kFullCardLabels;
    SetupPreviewCardFromRecord(previewCard);
    previewCard.LoadPartTextures(false);
    BuildAnimations();
    if (TopMenuCursors().subMenuState == 1) {
        // SetSubMenuOpen puts the sub-cursor back to 0, so the stored one is saved first and
        // restored after.
        const int32_t kept = TopMenuCursors().subItem;
        SetSubMenuOpen(1);
        TopMenuCursors().subItem = kept;
        for (int32_t tick = 0; tick < 12; ++tick) cursorAnimes.Update();
    } else if (TopMenuCursors().subMenuState == 0) {
        subMenuOpen = 0;
    }
    // Stored last with release order: a thread that reads ready with acquire and sees 1 also sees
    // all that Init loaded.
    ready.store(1, std::memory_order_release);
    return 0;
}

// Looks in the menu animations first and then in the cursor ones, so a name has to be unique
// across both. An unknown name is ignored.
void CCustomizeMenuTop::Play(const char* name, const char* label, int32_t x, int32_t y)
{
    CPaniData_Anime* a = FindCustomizeAnime(menuAnimes, name);
    if (a == nullptr) a = FindCustomizeAnime(cursorAnimes, name);
    if (a == nullptr) return;
    a->Reset();
    a->SetFrameIndex(std::max(0, a->FindTag(label)));
    a->SetPosition(x, y);
    if (std::string(name) == "SUBMENU_BACK") subMenuBackLabel = label;
}

void CCustomizeMenuTop::SetSitajiVisible(int32_t visible)
{
    for (int32_t k = 0; k < kTopMenuSubItems; ++k) {
        char name[24];
        std::snprintf(name, sizeof name, "RIGHT_SITAJI_%d", int(k));
        if (CPaniData_Anime* a = FindCustomizeAnime(cursorAnimes, name)) a->SetView(visible);
    }
}

void CCustomizeMenuTop::SetSubMenuOpen(int32_t open)
{
    subMenuOpen = open;
    char name[24];
    std::snprintf(name, sizeof name, "LEFT_CURSOR_%d", int(TopMenuCursors().item));
    if (open != 0) {
        TopMenuCursors().subItem = 0;
        prevSubItem = -1;
        Play(name, "SUB_START", 0, TopLeftCursorY(TopMenuCursors().item));
        if (CPaniData_Anime* right = FindCustomizeAnime(cursorAnimes, "RIGHT_CURSOR")) right->SetView(1);
        Play("RIGHT_CURSOR", "START", 404, 112);
    } else {
        Play(name, "SUB_END", 0, TopLeftCursorY(TopMenuCursors().item));
        Play("RIGHT_CURSOR", "END", 404, 112);
    }
}

// Adds the item count before the modulo because % keeps a negative sign: up from 0 gives (0 - 1 +
// 4) % 4 = 3. The counters reset here restart the slide and fade that DrawMenuList computes, and
// the hold that delays a choice in Update.
void CCustomizeMenuTop::MoveItem(int32_t step)
{
    const int32_t previous = TopMenuCursors().item;
    prevItem = previous;
    TopMenuCursors().item = (previous + step + kTopMenuItems) % kTopMenuItems;
    holdFrames = 0;
    holdLength = kTopHoldFrames;
    subFade = 1;
    TopMenuCursors().subItem = 0;
    prevSubItem = -1;
    if (CPaniData_Anime* right = FindCustomizeAnime(cursorAnimes, "RIGHT_CURSOR")) right->SetView(0);
    char name[24];
    std::snprintf(name, sizeof name, "LEFT_CURSOR_%d", int(previous));
    Play(name, "END", 0, TopLeftCursorY(previous));
    std::snprintf(name, sizeof name, "LEFT_CURSOR_%d", int(TopMenuCursors().item));
    Play(name, "START", 0, TopLeftCursorY(TopMenuCursors().item));
    // The back panel opens or closes when one side has sub-items and the other has none; between
    // two items with sub-items it stays as it is.
    const bool newHas = subItemCount[size_t(TopMenuCursors().item)] > 0;
    const bool oldHas = subItemCount[size_t(previous)] > 0;
    if (newHas && !oldHas) Play("SUBMENU_BACK", "START", 640, 360);
    else if (!newHas && oldHas) Play("SUBMENU_BACK", "END", 640, 360);
    else if (!newHas && !oldHas) SetSitajiVisible(0);
    // The slide of the item left drives both rows: DrawMenuList moves that item back from 128 to
    // 120 while the new one goes from 122 to 130.
    itemSlide[size_t(previous)] = 0;
}

void CCustomizeMenuTop::MoveSubItem(int32_t step)
{
    const int32_t count = subItemCount[size_t(TopMenuCursors().item)];
    // With this and a slide of 0 the cursor is first drawn at its old row and then travels to the
    // new one, across the whole list on a wrap.
    prevSubItem = TopMenuCursors().subItem;
    // An empty sub-menu keeps its cursor on 0.
    if (count > 0) TopMenuCursors().subItem = (TopMenuCursors().subItem + step + count) % count;
    subCursorSlide = 0;
}

int32_t CCustomizeMenuTop::Confirm()
{
    CSoundEffect_Manager::PlaySystemSe(kTopDecideSe);
    if (subMenuOpen == 0) {
        switch (TopMenuCursors().item) {
        case 0:
        case 1: SetSubMenuOpen(1); return -1;
        case 2: return kTopMenuCharacterKind;
        default: return kCustomizeLeave;
        }
    }
    const int32_t item = TopMenuCursors().item;
    if (TopMenuCursors().subItem >= subItemCount[size_t(item)]) return -1;
    const int32_t serial = subItemSerial[size_t(item)][size_t(TopMenuCursors().subItem)];
    return serial >= 0 && serial < 4 ? kTopSubItemKinds[serial] : -1;
}

// Returns -1 to stay or the page to open. While a result is pending no pad is read, so a second
// press cannot replace it.
int32_t CCustomizeMenuTop::Update()
{
    int32_t result = -1;
    if (pendingResult == -1) {
        CPadState pad;
        pad.ReadAll();
        const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
        int32_t chosen = -1;
        if (direction == 8 || direction == 2) {
            const int32_t step = direction == 8 ? -1 : 1;
            if (subMenuOpen == 0) MoveItem(step);
            else MoveSubItem(step);
            CSoundEffect_Manager::PlaySystemSe(kTopMoveSe);
        } else if (pad.IsConfirm(1)) {
            chosen = Confirm();
        } else if (pad.IsCancelPressed()) {
            CSoundEffect_Manager::PlaySystemSe(kTopCancelSe);
            if (subMenuOpen != 0) SetSubMenuOpen(0);
            else chosen = kCustomizeLeave;
        }
        if (chosen != -1) {
            // holdLength is 0 until the first item move, so a choice made before one is returned
            // at once; sub-item moves start no hold.
            if (holdFrames < holdLength - 1) pendingResult = chosen;
            else result = chosen;
        }
    } else if (holdFrames >= holdLength - 1) {
        result = pendingResult;
        pendingResult = -1;
    }
    if (holdFrames < holdLength - 1) ++holdFrames;
    // Saved on the way out, for Init of the next page; while this page stays, subMenuOpen holds
    // the current value.
    if (result != -1) TopMenuCursors().subMenuState = subMenuOpen;
    return result;
}

void CCustomizeMenuTop::StepAnimation()
{
    menuAnimes.Update();
    cursorAnimes.Update();
}

const char* CCustomizeMenuTop::HelpLine() const
{
    if (subMenuOpen != 0) {
        // Item 1 with sub-item 2 looks for code 202.
        const int32_t code = 100 * (TopMenuCursors().item + 1) + TopMenuCursors().subItem;
        for (int32_t i = 0; i < kTopMenuRows; ++i)
            if (rowText[size_t(i)] != nullptr && rowCode[size_t(i)] == code) return rowText[size_t(i)];
        return nullptr;
    }
    const int32_t row = itemRow[size_t(TopMenuCursors().item)];
    return row >= 0 ? rowText[size_t(row)] : nullptr;
}

void CCustomizeMenuTop::Draw(uint32_t colour, int32_t layer)
{
    (void)layer;  // the page draws on fixed layers
    previewCard.x = 744;
    previewCard.y = 144;
    previewCard.priority = 21;
    previewCard.alpha = 255;
    previewCard.Draw();

    DrawCustomizeGuideAndWallet(colour, frameCount);
    DrawCustomizeHelpLine(HelpLine(), false);
    // Has to run before the counters below and the Render calls: it reads the fade and slide as
    // the last move set them, and it places the animations that are then rendered.
    DrawMenuList();
    ++frameCount;
    subFade = std::min(subFade + 1, 5);
    subCursorSlide = std::min(subCursorSlide + 1, 5);
    menuAnimes.Render();
    cursorAnimes.Render();
}

void CCustomizeMenuTop::DrawMenuList()
{
    // The texture is a stack of 32-pixel rows: the top-level items are rows 0-3, and sub-item
    // captions start at row 4 + serial.
    const auto strip = [this](int32_t index, int32_t x, int32_t y, int32_t alpha) {
        if (listTexture == nullptr) return;
        DrawTextureRect(nullptr, listTexture, x, y, 512, 32, 0, 32 * index, 512, 32, TopWhite(alpha), 0, kTopListLayer, true);
    };
    const auto arrow = [this](int32_t x, int32_t y, int32_t alpha) {
        if (arrowTexture == nullptr) return;
        DrawTextureRect(nullptr, arrowTexture, x, y, 32, 32, 0, 0, 32, 32, TopWhite(alpha), 0, kTopListLayer, true);
    };
    for (int32_t& slide : itemSlide) slide = std::min(slide + 1, 5);
    const int32_t current = TopMenuCursors().item;
    for (int32_t i = 0; i < kTopMenuItems; ++i) {
        // The slides start at 0, so unselected rows are held at 120 for the first six draws;
        // otherwise they would appear to slide back from a selection that never happened.
        int32_t x = 120;
        if (i == current) x = 120 + 2 * itemSlide[size_t(prevItem >= 0 ? prevItem : i)];
        else if (frameCount > 5) x = 120 + 2 * (5 - itemSlide[size_t(i)]);
        strip(i, x, 96 + 40 * i, 255);
        if (subItemCount[size_t(i)] == 0) continue;
        if (i != current) {
            arrow(344 - 2 * itemSlide[size_t(i)], 96 + 40 * i, 51 * itemSlide[size_t(i)]);
            continue;
        }
        SetSitajiVisible(0);
        for (int32_t k = 0; k < subItemCount[size_t(i)]; ++k) {
            char name[24];
            std::snprintf(name, sizeof name, "RIGHT_SITAJI_%d", int(k));
            if (CPaniData_Anime* a = FindCustomizeAnime(cursorAnimes, name)) {
                a->SetView(1);
                // The sub-menu starts level with its item: item 1's third entry, k = 2, lies at
                // 112 + 40 x 3 = 232. Over the fade it moves right to 404, the right cursor's x.
                a->SetPosition(394 + 2 * subFade, 112 + 40 * (i + k));
                a->colour = TopWhite(51 * subFade);
            }
        }
        if (CPaniData_Anime* right = FindCustomizeAnime(cursorAnimes, "RIGHT_CURSOR")) {
            int32_t y = 112 + 40 * (i + TopMenuCursors().subItem);
            // From sub-item 0 to 1 under item 0, y goes 112, 120, 128 and so on to 152 as the
            // slide counts from 0 to 5. A prevSubItem of -1 means no slide.
            if (prevSubItem >= 0) y += (prevSubItem - TopMenuCursors().subItem) * 40 * (5 - subCursorSlide) / 5;
            right->SetPosition(404, y);
        }
        arrow(334 + 2 * subFade, 96 + 40 * i, 255 - 51 * subFade);
    }
    // The sub-item captions fade in beside the highlighted item, or out beside the one left.
    const bool fadingIn = subItemCount[size_t(current)] > 0;
    // prevItem is -1 until the first move, so a page opened on an item without sub-items has no
    // captions to fade out.
    const int32_t owner = fadingIn ? current : prevItem;
    if (owner >= 0 && subItemCount[size_t(owner)] > 0) {
        for (int32_t k = 0; k < subItemCount[size_t(owner)]; ++k) {
            const int32_t serial = subItemSerial[size_t(owner)][size_t(k)];
            const int32_t y = 96 + 40 * (owner + k);
            if (fadingIn) strip(4 + serial, 416 + 2 * subFade, y, 51 * subFade);
            else strip(4 + serial, 426 - 2 * subFade, y, 255 - 51 * subFade);
        }
    }
    if (!fadingIn) {
        for (int32_t k = 0; k < kTopMenuSubItems; ++k) {
            char name[24];
            std::snprintf(name, sizeof name, "RIGHT_SITAJI_%d", int(k));
            CPaniData_Anime* a = FindCustomizeAnime(cursorAnimes, name);
            if (a == nullptr) continue;
            // The y stays where the last item with sub-items put it, while x and alpha run out
            // over the fade; at subFade 5 the alpha is 0 and the entry is hidden.
            const int32_t alpha = 255 - 51 * subFade;
            a->SetPosition(404 - 2 * subFade, a->GetY());
            a->colour = TopWhite(alpha);
            if (alpha <= 0) a->SetView(0);
        }
    }
}
