/*
 * Runs the two player card menus, one for the card's plate parts and one for its info lines, on a
 * common base. The base reads captions from a CSV file, moves a highlight over the rows and
 * reports the chosen page; the derived menus supply the file, the page codes, the value texts and
 * the row drawing. Their constructors must place the highlight before Init builds the animations,
 * because the animation starts at that position. After Init, Update handles input, StepAnimation
 * advances the animations and Draw shows the result. The last cursor item lives in file-level
 * variables, so it outlasts the menu objects.
 */
#include "code/scene/customize/customizecardmenus.h"

#include <cstdio>

#include "code/padinput/padstate.h"
#include "code/playerresult/playerresult.h"
#include "code/scene/customize/customizemenuparts.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/playercard/customizeitems.h"
#include "code/scene_sub/playercard/infoitems.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kCardMenuMoveSe = 150, kCardMenuDecideSe = 156, kCardMenuCancelSe = 143;
// Counts the landing frame: the highlight makes four steps and is set on its target in the fifth
// update.
constexpr int32_t kCardMenuHold = 5;
constexpr int32_t kCardMenuTextLayer = 30;

int32_t g_plateMenuCursor = 0;
int32_t g_infoMenuCursor = 0;

// Rows are 40 pixels apart, so item 0 is at 124 and item 3 at 244.
int32_t CardMenuItemY(int32_t item) { return 124 + 40 * item; }

// Takes the pointer by reference and clears it, so a second call does nothing.
void FreeCardMenuTexture(D3DTEX_ST*& texture)
{
    if (texture != nullptr) ReleaseTexture(texture);
    texture = nullptr;
}

}  // namespace

int32_t& CardPlateMenuCursor() { return g_plateMenuCursor; }
int32_t& CardInfoMenuCursor() { return g_infoMenuCursor; }

CCustomizeCardMenu::CCustomizeCardMenu(const Design& design) : design_(design) {}

CCustomizeCardMenu::~CCustomizeCardMenu()
{
    previewCard.ReleasePartTextures(false);
    FreeCardMenuTexture(listTexture);
    FreeCardMenuTexture(arrowTexture);
    // The animations were built with pointers to the pattern data, so they are finalised before
    // that data is freed.
    menuAnimes.Finalize();
    cursorAnimes.Finalize();
    menuData.Free();
    cursorData.Free();
}

void CCustomizeCardMenu::ReadItems()
{
    // Cleared first, so a missing or empty file leaves null captions, which the row drawing skips.
    itemLabel.fill(nullptr);
    itemHelp.fill(nullptr);
    csvBuffer = ReadWholeFile(design_.csvPath);
    if (!csvBuffer || csvBuffer->size == 0) return;
    CCsvRowList rows(reinterpret_cast<char*>(csvBuffer->data.get()), csvBuffer->size);
    for (size_t row = 0; row < itemLabel.size(); ++row) {
        const char* label = rows.GetCell(0, row);
        // The first missing or empty row ends the list, and the items after it keep null texts.
        // Column 0 is the caption and column 1 the help line.
        if (label == nullptr || rows.IsEmptyRow(row)) break;
        itemLabel[row] = label;
        itemHelp[row] = rows.GetCell(1, row);
    }
}

void CCustomizeCardMenu::BuildAnimations()
{
    menuData.Load("./grpdat/Customize/customize00.pat");
    AddCustomizeBackdrops(menuAnimes, &menuData, design_.headerFirst, 20);
    cursorData.Load("./grpdat/System/cursor_ef00.pat");
    // One still bar per row on layer 28; the moving highlight uses 29 and the captions 30.
    for (int32_t n = 0; n < kCardMenuItems; ++n) {
        char name[24];
        std::snprintf(name, sizeof name, "LEFT_CURSOR_%d", int(n));
        CPaniData_Anime* a = AddNamedAnime(cursorAnimes, &cursorData, name, 0);
        AddNumberedFrames("Rcursor656_na_%03d", *a, 0, 1, 1);
        a->AddEnd(true);
        a->SetPosition(48, CardMenuItemY(n));
        a->SetPrio(28);
    }
    CPaniData_Anime* highlight = AddNamedAnime(cursorAnimes, &cursorData, "LEFT_CURSOR", 0);
    AddNumberedFrames("Rcursor656_ac_%03d", *highlight, 100, 4, 45);
    highlight->AddJump(0);
    // Uses the position the derived constructor has set, so a menu reopened on a later item shows
    // its highlight there from the start.
    highlight->SetPosition(cursorX, cursorY);
    highlight->SetPrio(29);
}

int32_t CCustomizeCardMenu::Init()
{
    listTexture = LoadTextureFile("./grpdat/Customize/customize_list00");
    arrowTexture = LoadTextureFile("./grpdat/Customize/submenu_arrow");
    ReadItems();
    previewCard.layout = PlayerCardLayout::kFullCardLabels;
    // The card must be filled from the record before its textures are loaded and before
    // FillValues, since the plate menu looks up its names from the card's part ids.
    SetupPreviewCardFromRecord(previewCard);
    previewCard.LoadPartTextures(false);
    BuildAnimations();
    FillValues();
    // Stored last with release order: a thread that reads 1 with acquire order also sees
    // everything set up above.
    ready.store(1, std::memory_order_release);
    return 0;
}

int32_t CCustomizeCardMenu::Update()
{
    CPadState pad;
    pad.ReadAll();
    // The direction is compared for equality with 8 and 2, so only those exact values move the
    // cursor.
    const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
    int32_t& cursor = Cursor();
    if (direction == 8 || direction == 2) {
        // Moving up adds one less than the item count instead of subtracting 1, which keeps the
        // remainder from going negative: from item 0 it gives the last item.
        cursor = (cursor + (direction == 8 ? kCardMenuItems - 1 : 1)) % kCardMenuItems;
        targetX = 48;
        targetY = CardMenuItemY(cursor);
        // The glide starts from where the highlight is now, so a press in mid-glide simply bends
        // it to the new row. From 124 to 164 the step is 8: four updates reach 156, and the fifth
        // sets 164, which also absorbs any remainder of the division.
        stepX = (targetX - cursorX) / 5;
        stepY = (targetY - cursorY) / 5;
        holdFrames = 0;
        holdLength = kCardMenuHold;
        CSoundEffect_Manager::PlaySystemSe(kCardMenuMoveSe);
    }
    int32_t chosen = -1;
    // The cursor has already moved by now, so a move and a confirm in the same frame choose the
    // new item. Confirm wins over cancel when both are pressed.
    if (pad.IsConfirm(1)) {
        chosen = design_.kinds[size_t(cursor)];
        // Called at once, even when the result itself has to wait for the highlight to land.
        Confirmed(cursor);
        CSoundEffect_Manager::PlaySystemSe(kCardMenuDecideSe);
    } else if (pad.IsCancelPressed()) {
        chosen = kCustomizeTop;
        CSoundEffect_Manager::PlaySystemSe(kCardMenuCancelSe);
    }
    // A choice made while the highlight glides waits until it lands; input stays open meanwhile.
    const bool gliding = holdFrames < holdLength - 1;
    // The value -1 means that the menu stays open. A confirm in the same update as a move is held
    // in pendingResult and returned four updates later; another choice during the glide replaces
    // it.
    int32_t result = -1;
    if (chosen != -1) {
        if (gliding) pendingResult = chosen;
        else result = chosen;
    } else if (pendingResult != -1 && !gliding) {
        result = pendingResult;
        pendingResult = -1;
    }
    if (gliding) {
        cursorX += stepX;
        cursorY += stepY;
        ++holdFrames;
    } else {
        cursorX = targetX;
        cursorY = targetY;
    }
    if (CPaniData_Anime* highlight = FindCustomizeAnime(cursorAnimes, "LEFT_CURSOR")) highlight->SetPosition(cursorX, cursorY);
    return result;
}

void CCustomizeCardMenu::StepAnimation()
{
    menuAnimes.Update();
    cursorAnimes.Update();
}

void CCustomizeCardMenu::Draw(uint32_t colour, int32_t layer)
{
    (void)layer;  // the page draws on fixed layers
    DrawItems(colour);
    previewCard.x = 744;
    previewCard.y = 144;
    previewCard.priority = 21;
    previewCard.alpha = 255;
    previewCard.Draw();
    // The frame counter advances here, so it counts draws, not updates.
    DrawCustomizeGuideAndWallet(colour, frameCount++);
    DrawCustomizeHelpLine(itemHelp[size_t(Cursor() % kCardMenuItems)], ScaledHelpLine());
    menuAnimes.Render();
    cursorAnimes.Render();
}

CCustomizePlayerCardPlateMenu::CCustomizePlayerCardPlateMenu()
    : CCustomizeCardMenu({"System/str_jp/CustomizePlayerCardMenuText.csv", 100, {2, 3, 4, 5, kCustomizeTop}})
{
    // The remembered item is taken and reset in one go. Confirming item 2 stores 2 again for the
    // next visit, while cancelling or choosing the last item leaves 0, so the menu then opens at
    // the top.
    cursor = CardPlateMenuCursor();
    CardPlateMenuCursor() = 0;
    if (cursor < 0 || cursor >= kCardMenuItems) cursor = 0;
    // The base's constructor cannot reach the cursor: place the highlight here.
    cursorX = targetX = 48;
    cursorY = targetY = CardMenuItemY(cursor);
}

void CCustomizePlayerCardPlateMenu::Confirmed(int32_t item)
{
    // The page reopens on a part page's item; leaving stores nothing.
    if (item < 4) CardPlateMenuCursor() = item;
}

void CCustomizePlayerCardPlateMenu::FillValues()
{
    // The order must match the layers that PlayerBoardLayer gives for 0 to 3, because each id is
    // looked up in the list of its own layer.
    const int32_t ids[4] = {previewCard.frameId, previewCard.panelId, previewCard.charaId, previewCard.baseId};
    for (int32_t k = 0; k < 4; ++k) valueText[size_t(k)] = FindCustomizeItemName(PlayerBoardLayer(k), ids[k]);
}

void CCustomizePlayerCardPlateMenu::DrawItems(uint32_t colour)
{
    for (int32_t k = 0; k < kCardMenuItems; ++k)
        if (itemLabel[size_t(k)] != nullptr)
            DrawFontText(75, 114 + 40 * k, itemLabel[size_t(k)], GetKeyGuideButtonSheet(), colour, kCardMenuTextLayer, 0, 100, 100, 0);
    // Captions are drawn from the button sheet and need no bitmap font, so without one just the
    // values are left out. The values ignore the passed colour.
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    if (font == nullptr) return;
    for (int32_t k = 0; k < 4; ++k)
        if (valueText[size_t(k)] != nullptr)
            font->DrawText(static_cast<CDrawList*>(nullptr), 330, 115 + 40 * k, valueText[size_t(k)], 0xFFFFE800u, kCardMenuTextLayer);
}

CCustomizePlayerCardInfoMenu::CCustomizePlayerCardInfoMenu()
    : CCustomizeCardMenu({"System/str_jp/CustomizePlayerInfoMenuText.csv", 200, {7, 7, 7, 8, kCustomizeTop}})
{
    // This menu corrects the remembered cursor in place and does not reset it, so it reopens on
    // the last item even after a cancel.
    if (CardInfoMenuCursor() < 0 || CardInfoMenuCursor() >= kCardMenuItems) CardInfoMenuCursor() = 0;
    cursorX = targetX = 48;
    cursorY = targetY = CardMenuItemY(CardInfoMenuCursor());
    for (int32_t line = 0; line < 3; ++line) {
        const PlayerInfoItem* item = GetPlayerInfoItem(GetInfoLineChoice(line));
        // The text is copied through "%s", so percent signs in it stay plain characters, and one
        // longer than the buffer is cut.
        if (item != nullptr) std::snprintf(valueText[size_t(line)].data(), valueText[size_t(line)].size(), "%s", item->listText);
    }
}

void CCustomizePlayerCardInfoMenu::DrawItems(uint32_t colour)
{
    (void)colour;  // the info menu's captions are white, the title's cyan
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    if (font == nullptr) return;
    // The font is shared through the current slot, so its scale is set here rather than taken from
    // whoever drew last.
    font->scaleA = font->scaleC = 100;
    for (int32_t k = 0; k < kCardMenuItems; ++k)
        if (itemLabel[size_t(k)] != nullptr)
            font->DrawText(static_cast<CDrawList*>(nullptr), 75, 115 + 40 * k, itemLabel[size_t(k)], k == 3 ? 0xFF80FFFFu : 0xFFFFFFFFu,
                           kCardMenuTextLayer);
    // Only the three info lines have a value; an empty one draws nothing.
    for (int32_t k = 0; k < 3; ++k)
        if (valueText[size_t(k)][0] != '\0')
            font->DrawText(static_cast<CDrawList*>(nullptr), 336, 115 + 40 * k, valueText[size_t(k)].data(), 0xFFFFE850u, kCardMenuTextLayer);
}
