/*
 * Runs the gallery as a state machine: GallerySceneProc calls Update and then Draw each frame, and
 * drops the scene when Update returns -1 or an interrupt comes. States 5 and 6 load it, 8 fades
 * in, 0 is the category column, 1 the grid, 7 and 3 load and show a picture, 2 plays a movie, 4 is
 * the sound test, 10 and 11 are purchase windows, 9 fades out. A loader thread reads the files;
 * textures are made only after it is joined. List entries hold slot numbers into items, which link
 * cursor, viewer and flags.
 */
#include "code/scene/gallery/galleryscene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "code/playerresult/playerunlocks.h"
#include "code/playerresult/pointwallet.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/system/appmovie.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/loading/sceneloader.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/toolfunc/csvrowlist.h"
#include "host/image_decode.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr const char* kTextPath = "./System/str_jp/GalleryText.csv";
// The last bar of the column: confirm there leaves the gallery instead of opening a grid.
constexpr int32_t kExitCategory = 11;
// Cells are drawn 128 by 256, so these steps leave gaps of 2 and 4 pixels.
constexpr int32_t kGridX = 400, kGridY = 80, kColumnStep = 130, kRowStep = 260, kColumns = 6;
constexpr int32_t kGalleryFadeFrames = 12;
// These must match the positions of the category keys in the catalogue.
constexpr int32_t kCategoryMovie = 1, kCategoryVoice = 8, kCategoryBgm = 9, kCategoryWinDemo = 10;
constexpr uint32_t kGalleryWhite = 0xFFFFFFFFu;

std::unique_ptr<CGalleryScene> g_galleryScene;

// The bytes of an image file (its extension found by the texture layer's rules); empty when it
// cannot be read whole.
std::vector<uint8_t> ReadImageBytes(const char* name)
{
    CDxFile* file = nullptr;
    if (!OpenImageFile(name, &file) || file == nullptr) return {};
    std::vector<uint8_t> bytes;
    // A partly read file gives no bytes at all, so the decoder never gets a cut-off image. The
    // file object is deleted either way.
    if (file->GetBytesDone() == file->GetSize() && file->GetBytesDone() != 0)
        bytes.assign(file->GetBuffer(), file->GetBuffer() + file->GetBytesDone());
    delete file;
    return bytes;
}

D3DTEX_ST* MakeTexture(std::vector<uint8_t>& bytes)
{
    D3DTEX_ST* texture = bytes.empty() ? nullptr : CreateTextureFromFileInMemory(bytes.data(), bytes.size());
    // The buffer is emptied and its memory given back whether or not a texture was made, so one
    // load's bytes cannot be taken for the next one's.
    bytes.clear();
    bytes.shrink_to_fit();
    return texture;
}

void GalleryFreeTexture(D3DTEX_ST*& texture)
{
    if (texture != nullptr) ReleaseTexture(texture);
    texture = nullptr;
}

void GalleryPlaySe(int32_t n) { CSoundEffect_Manager::PlaySystemSe(n); }

bool IsSoundCategory(int32_t category)
{
    return category == kCategoryVoice || category == kCategoryBgm || category == kCategoryWinDemo;
}

class CGalleryLoader : public CSceneResourceThread {
public:
    CGalleryLoader(CGalleryScene& owner, bool picture) : owner_(owner), picture_(picture) {}
    // Joins here because Run belongs to this class and writes into the owner: the thread must end
    // before either is torn down.
    ~CGalleryLoader() override { Join(); }

protected:
    int Run() override
    {
        if (picture_) owner_.LoadPicture();
        else owner_.LoadScene();
        SetResult(1);
        return 1;
    }

private:
    CGalleryScene& owner_;
    bool picture_;
};

// The stick value after the dead zone: below 40 in size counts as 0; the rest within -128..128.
int32_t DeadZone(int32_t value, bool clamp)
{
    if (std::abs(value) < 40) return 0;
    return clamp ? std::clamp(value, -128, 128) : value;
}

}  // namespace

// Left and right stay in the row and wrap to its far end. Up and down go to the nearest row that
// has an entry at or left of the current column, and wrap to the farthest one. Disabled entries
// are skipped, and the selection stays when nothing fits.
void MoveGalleryGrid(CSelectTable& table, int32_t direction)
{
    const CSelectEntry* current = table.GetSelected();
    if (current == nullptr) return;
    const int32_t here = table.GetSelection();
    const int32_t cx = current->x, cy = current->y;
    int32_t best = -1;
    if (direction == CSelectTable::kLeft || direction == CSelectTable::kRight) {
        const bool right = direction == CSelectTable::kRight;
        int32_t wrap = -1;
        for (int32_t i = 0; i < table.GetCount(); ++i) {
            const CSelectEntry* e = table.GetEntry(i);
            if (i == here || e->enabled == 0 || e->y != cy) continue;
            const bool ahead = right ? e->x > cx : e->x < cx;
            if (ahead && (best < 0 || (right ? e->x < table.GetEntry(best)->x : e->x > table.GetEntry(best)->x))) best = i;
            // Keeps the entry at the far end of the row, the leftmost when moving right; it is
            // used only if nothing lies ahead.
            if (wrap < 0 || (right ? e->x < table.GetEntry(wrap)->x : e->x > table.GetEntry(wrap)->x)) wrap = i;
        }
        if (best < 0) best = wrap;
    } else if (direction == CSelectTable::kUp || direction == CSelectTable::kDown) {
        const bool down = direction == CSelectTable::kDown;
        // Rows with an entry at or left of the current column: the nearest one ahead, else the far one.
        int32_t aheadRow = 0, wrapRow = 0;
        bool haveAhead = false, haveWrap = false;
        for (int32_t i = 0; i < table.GetCount(); ++i) {
            const CSelectEntry* e = table.GetEntry(i);
            if (i == here || e->enabled == 0 || e->x > cx || e->y == cy) continue;
            const bool ahead = down ? e->y > cy : e->y < cy;
            if (ahead && (!haveAhead || (down ? e->y < aheadRow : e->y > aheadRow))) {
                aheadRow = e->y;
                haveAhead = true;
            }
            // Among the rows behind, the farthest one is kept, so moving down from the last row
            // comes back to the top.
            if (!ahead && (!haveWrap || (down ? e->y < wrapRow : e->y > wrapRow))) {
                wrapRow = e->y;
                haveWrap = true;
            }
        }
        if (!haveAhead && !haveWrap) return;
        const int32_t row = haveAhead ? aheadRow : wrapRow;
        for (int32_t i = 0; i < table.GetCount(); ++i) {
            const CSelectEntry* e = table.GetEntry(i);
            if (i == here || e->enabled == 0 || e->x > cx || e->y != row) continue;
            // Takes the rightmost entry that is not right of the cursor. With eight items, down
            // from the fifth (x 520) finds only x 0 and 130 in the second row and lands on 130.
            if (best < 0 || e->x > table.GetEntry(best)->x) best = i;
        }
    }
    if (best >= 0) table.SetSelection(best);
}

// Moves and zooms the picture for one frame. The position is limited with the scale from before
// this frame's zoom, so a zoom's effect on the edges is corrected on the next call.
void StepGalleryView(GalleryView& view, const GalleryViewInput& input)
{
    int32_t x = DeadZone(input.stickX, true), y = DeadZone(input.stickY, true);
    // Pad directions use the number-pad layout and replace the stick, except that 4 and 6 leave
    // the stick's vertical part in force. A value of 120 moves the picture 15 pixels, a full stick
    // 16.
    switch (input.direction) {
    case 1: x = -120, y = 120; break;
    case 2: x = 0, y = 120; break;
    case 3: x = 120, y = 120; break;
    case 4: x = -120; break;
    case 6: x = 120; break;
    case 7: x = -120, y = -120; break;
    case 8: x = 0, y = -120; break;
    case 9: x = 120, y = -120; break;
    default: break;
    }
    const int32_t zoom = DeadZone(input.zoomStick, false);
    view.centreX += float(x) / 128.0f * 16.0f;
    view.centreY += float(y) / 128.0f * 16.0f;
    // Half the drawn size. A 1280 wide picture at scale 1 gives 640, so its centre may lie from 0
    // to 1280.
    const float hw = float(view.width / 2) * view.scale, hh = float(view.height / 2) * view.scale;
    // The picture moves until its edge reaches the screen centre.
    if (int32_t(view.centreX - hw) > 640) view.centreX = hw + 640;
    if (int32_t(view.centreX + hw) < 640) view.centreX = 640 - hw;
    if (int32_t(view.centreY - hh) > 360) view.centreY = hh + 360;
    if (int32_t(view.centreY + hh) < 360) view.centreY = 360 - hh;
    view.scale -= float(zoom) / 128.0f * 0.02f;
    if (input.zoomOut) view.scale -= 0.02f;
    if (input.zoomIn) view.scale += 0.02f;
    // The fitting scale is the lower limit and wins over 2.0: a 320 by 180 picture fits at 4.0 and
    // therefore stays at 4.0.
    view.scale = std::max(std::min(view.scale, 2.0f), view.fitScale);
}

CGalleryScene::CGalleryScene()
{
    // The tweens keep pointers to these fields and write through them, so the scene object must
    // stay at one address.
    cursorTween.SetTargets(&cursorX, &cursorY);
    scrollTween.SetTargets(&scrollX, &scrollY);
}

CGalleryScene::~CGalleryScene()
{
    Release();
}

// Runs on the loader thread. Meanwhile Update leaves the lists alone and Draw only paints black,
// so nothing else reads what is filled here.
void CGalleryScene::LoadScene()
{
    cursor = previousCursor = 0;
    categoryStart.fill(0);
    titleBar = 1;
    window = std::make_unique<CSceneMessageDlg>();
    {
        CCsvTable table;
        if (table.Open(kTextPath)) {
            for (size_t i = 0; i < texts.size(); ++i) {
                const char* cell = table.GetCell(0, i);
                // A missing cell or a lone line break counts as an empty text. If the table does
                // not open, the texts stay as they were.
                texts[i] = cell != nullptr && std::strcmp(cell, "\n") != 0 ? cell : "";
            }
        }
    }
    columnBytes_ = ReadImageBytes("grpdat/Gallery/gallery_list00");
    LoadGalleryItems(items);
    const auto& keys = GalleryCategoryKeys();
    for (size_t c = 0; c < keys.size(); ++c) {
        for (int32_t locked = 0; locked < 2; ++locked) {
            char name[128];
            // The last digit is 0 for the open sheet and 1 for the locked one, for example
            // "gal_thumb_main_1"; DrawGrid picks by the same index.
            std::snprintf(name, sizeof name, "%s_%s_%d", "grpdat/Gallery/gal_thumb", keys[c], locked);
            thumbBytes_[c][size_t(locked)] = ReadImageBytes(name);
        }
    }
    ApplyGalleryUnlockRules(items);
    // Six columns 130 pixels apart, rows 260 apart, one run of items per category.
    for (CSelectTable& list : lists) {
        list.Clear();
        list.Resize(kGalleryListCap);
    }
    int32_t column = 0, rowOffset = 0, previous = -1;
    for (const GALLERY_ITEM& item : items) {
        if (item.index == -1) continue;
        CSelectTable& list = lists[size_t(item.category)];
        // Each new run of a category starts at the top left again, so the rows of one category
        // must stand together in the list; a second run would be laid over the first.
        if (item.category != previous) {
            column = rowOffset = 0;
            categoryStart[size_t(item.category)] = list.GetCount();
            previous = item.category;
        }
        if (list.GetCount() >= kGalleryListCap) {
            LogDataError("CGalleryScene", __LINE__, "GalleryList.csv row %d: category %s already holds %d items, refused", item.index,
                         keys[size_t(item.category)], kGalleryListCap);
            continue;
        }
        // The seventh item of a category goes to x 0, y 260.
        if (column == kColumns) {
            rowOffset += kRowStep;
            column = 0;
        }
        // The entry's value is the item's slot in items, which SelectedItem and DrawGrid use to
        // get back to the item.
        list.Add(column * kColumnStep, rowOffset, item.index);
        ++column;
    }
    cursor = previousCursor = 0;
    cursorTween.SetNow(0, 0);
    scrollTween.SetNow(0, 0);
    cursorX = cursorY = scrollX = scrollY = 0;
    for (CSelectTable& list : lists) list.SelectFirstFlagged();
    // No selection equals -1, so the next Follow treats the current one as new and moves the
    // cursor there.
    lastSeen = -1;
    category = 0;
}

// Update calls this once the loader is joined, so the byte buffers are complete and no longer
// written to. The old animations are freed before they are built again.
void CGalleryScene::FinishSceneLoad()
{
    columnSheet = MakeTexture(columnBytes_);
    for (size_t c = 0; c < thumbs.size(); ++c)
        for (size_t locked = 0; locked < 2; ++locked) thumbs[c][locked] = MakeTexture(thumbBytes_[c][locked]);
    anims.Free();
    anims.Build();
}

void CGalleryScene::LoadPicture()
{
    char name[300];
    // Page 0 of main item 1 gives "./grpdat/Gallery/main/001_00"; the extension is found when the
    // file is opened.
    std::snprintf(name, sizeof name, "%s%02d", pathPrefix.c_str(), page);
    pictureBytes_ = ReadImageBytes(name);
}

void CGalleryScene::StartPictureLoad(int32_t number)
{
    pictureNumber = number;
    pictureTried = false;
    // An earlier loader must finish before it is replaced, since both write to the same picture
    // buffer.
    if (loader_ != nullptr) loader_->Join();
    loader_ = std::make_unique<CGalleryLoader>(*this, true);
    // If the thread does not start, state 7 still follows: it finds no loader and an empty buffer,
    // logs the failure and goes on to the viewer without a picture.
    if (loader_->Start() == 0) loader_.reset();
    titleBar = 1;
    state = 7;
}

void CGalleryScene::FinishPictureLoad()
{
    uint32_t width = 0, height = 0;
    const bool readable = !pictureBytes_.empty() && plx::ReadImageInfo(pictureBytes_, width, height) && width > 0 && height > 0;
    if (readable) {
        view.width = int32_t(width);
        view.height = int32_t(height);
        view.centreX = 640;
        view.centreY = 360;
        // The smaller ratio makes the whole picture fit: 1600 by 1200 gives 0.8 and 0.6, so it is
        // shown at 0.6 as 960 by 720.
        view.fitScale = view.scale = std::min(1280.0f / float(width), 720.0f / float(height));
        picture = MakeTexture(pictureBytes_);
    } else {
        LogDataError("CGalleryScene", __LINE__, "picture %s%02d did not load", pathPrefix.c_str(), page);
        pictureBytes_.clear();
    }
    pictureTried = true;
}

void CGalleryScene::ReleasePicture()
{
    GalleryFreeTexture(picture);
    // A width of 0 tells StepViewer that there is no picture to move or page through.
    view.width = view.height = 0;
}

// Null for a category without items, so callers must test it.
const GALLERY_ITEM* CGalleryScene::SelectedItem()
{
    const CSelectEntry* entry = lists[size_t(category)].GetSelected();
    if (entry == nullptr || entry->value < 0 || entry->value >= int32_t(items.size())) return nullptr;
    return &items[size_t(entry->value)];
}

// Moves the cursor and the scroll towards the selection. New targets are set only when the
// selection changes, but the tweens advance on each call.
void CGalleryScene::Follow()
{
    CSelectTable& list = lists[size_t(std::min(category, kExitCategory))];
    const int32_t selection = list.GetSelection();
    if (selection != lastSeen) {
        lastSeen = selection;
        if (const CSelectEntry* entry = list.GetSelected()) {
            cursorTween.Start(entry->x, entry->y, 4);
            const int32_t dx = entry->x - scrollX, dy = entry->y - scrollY;
            // Scrolls only when the entry leaves the window. From scroll 0, row 260 stays put,
            // while row 520 gives 520 - 260 = 260. Back up at row 260 the distance is 0, below
            // 128, so the target is 260 - 128 = 132.
            if (dx < 0 || dx > 1280 || dy < 128 || dy > 260) {
                int32_t tx = entry->x - std::clamp(dx, 0, 1280);
                int32_t ty = std::max(0, entry->y - std::clamp(dy, 128, 260));
                // The first column and the first row scroll fully home, so no part of the margin
                // stays hidden.
                if (entry->x == list.GetMinX()) tx = 0;
                if (entry->y == list.GetMinY()) ty = 0;
                scrollTween.Start(tx, ty, 4);
            }
        }
    }
    cursorTween.Step();
    scrollTween.Step();
}

void CGalleryScene::StepCategoryColumn()
{
    // Input is ignored during a fade, so a second press cannot change the state in the middle of
    // it.
    if (IsScreenFading()) return;
    CPadState pad;
    pad.ReadAll();
    const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
    if (direction == 8 || direction == 2) {
        anims.PlayLeft(category, "END");
        // Adding 11 modulo 12 is one step up with wrap: 0 goes to 11 and 5 goes to 4.
        category = direction == 8 ? (category + kExitCategory) % (kExitCategory + 1) : (category + 1) % (kExitCategory + 1);
        lastSeen = -1;
        // Five calls run the 4-step tweens to their end, so the new category's grid appears in
        // place instead of sliding in.
        for (int i = 0; i < 5; ++i) Follow();
        GalleryPlaySe(kSeCursor);
        anims.PlayLeft(category, "START");
        return;
    }
    if (pad.IsConfirm(1) && category < kExitCategory) {
        state = 1;
        GalleryPlaySe(kSeDecide);
        anims.PlayThumb("START");
        anims.PlayLeft(category, "SUB_START");
        return;
    }
    if ((pad.IsConfirm(1) && category == kExitCategory) || pad.IsCancelPressed()) {
        // State 9 waits for this fade, and only then does Update return -1.
        StartScreenFade(kGalleryFadeFrames);
        state = 9;
        GalleryPlaySe(kSeCancel);
    }
}

void CGalleryScene::OpenItem(const GALLERY_ITEM& item)
{
    if (!IsGalleryUnlocked(item.flagIndex)) {
        // Only items of kind 1 can be bought. Another locked item just plays the sound and stays
        // where it is.
        if (item.unlockKind == 1) {
            window->Setup(1, 0);
            window->AddLine(item.title.c_str(), 0);
            char price[32], line[96];
            FormatThousands(uint32_t(std::max(item.unlockParameter, 0)), price, sizeof price);
            std::snprintf(line, sizeof line, "%s%s", price, texts[0].c_str());
            window->AddLine(line, 0);
            // Choice 1 is preselected and StepPurchase buys only on choice 2, so a hasty confirm
            // spends nothing.
            window->SelectItemById(1);
            for (int player = 0; player < 4; ++player) window->SetInputOption(1, player);
            window->Open();
            // The item and its flag are remembered, as the purchase is settled in a later frame.
            purchaseItem = item.index;
            purchaseFlag = item.flagIndex;
            state = 10;
        }
        GalleryPlaySe(kSeDecide);
        return;
    }
    // The sound categories are not marked here because the unlock rules have already marked them
    // seen.
    if (item.category <= 7) SetGallerySeen(item.flagIndex);
    if (item.category == kCategoryMovie) {
        // State 2 follows even if the movie cannot be selected; StepMovie then finds none ready,
        // restarts the music and returns to the grid.
        if (SelectAppMovie(item.number) != 0) UpdateAppMovieVolume();
        StopBgm();
        state = 2;
        return;
    }
    if (IsSoundCategory(item.category)) {
        page = 0;
        pages = item.pages;
        titleBar = 1;
        state = 4;
        sound.Reset();
        sound.mode = item.category == kCategoryWinDemo ? 0 : 1;
        sound.flagIndex = item.flagIndex;
        sound.title = item.title;
        // Music items pass -1 and are told apart by their cell alone; voice and winner demo items
        // pass their number as well.
        sound.Open(item.category == kCategoryBgm ? -1 : item.number, item.cell);
        StartScreenFade(kGalleryFadeFrames);
        GalleryPlaySe(kSeDecide);
        return;
    }
    page = 0;
    pages = item.pages;
    pathPrefix = item.pathPrefix;
    itemIndex = item.index;
    StartPictureLoad(item.number);
    anims.ShowViewer(true);
    GalleryPlaySe(kSeDecide);
}

void CGalleryScene::StepGrid()
{
    if (IsScreenFading()) return;
    CPadState pad;
    pad.ReadAll();
    CSelectTable& list = lists[size_t(category)];
    const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
    const int32_t before = list.GetSelection();
    switch (direction) {
    case 8: MoveGalleryGrid(list, CSelectTable::kUp); break;
    case 2: MoveGalleryGrid(list, CSelectTable::kDown); break;
    case 4: MoveGalleryGrid(list, CSelectTable::kLeft); break;
    case 6: MoveGalleryGrid(list, CSelectTable::kRight); break;
    default: break;
    }
    // The sound plays only if the selection really moved, so a push with nowhere to go is silent.
    if (list.GetSelection() != before) GalleryPlaySe(kSeCursor);
    cursor = list.GetSelection();
    if (pad.IsConfirm(1)) {
        // A category without items has nothing under its cursor: confirm does nothing there.
        if (const GALLERY_ITEM* item = SelectedItem()) OpenItem(*item);
        return;
    }
    if (pad.IsCancelPressed()) {
        state = 0;
        GalleryPlaySe(kSeCancel);
        anims.PlayThumb("END");
        anims.PlayLeft(category, "SUB_END");
    }
}

// Shows the next or previous open picture of the same category, starting at its first page.
void CGalleryScene::StepNeighbour(int32_t step)
{
    const int32_t count = int32_t(items.size());
    if (itemIndex < 0 || itemIndex >= count) return;
    const int32_t current = itemIndex;
    int32_t found = current;
    for (int32_t n = 1; n <= count; ++n) {
        // The second modulo keeps the slot in range for negative steps: with 5,120 slots, from
        // slot 1 two steps back give -1, which becomes 5119.
        const int32_t i = ((current + step * n) % count + count) % count;
        const GALLERY_ITEM& item = items[size_t(i)];
        // Back at the start no other picture is open, so the current one is loaded again.
        if (i == current) break;
        if (item.index == -1 || item.category == kCategoryMovie || IsSoundCategory(item.category)) continue;
        if (item.category == category && IsGalleryUnlocked(item.flagIndex)) {
            found = i;
            break;
        }
    }
    const GALLERY_ITEM& item = items[size_t(found)];
    CSelectTable& list = lists[size_t(category)];
    // The grid's selection moves along, so leaving the viewer lands on the picture last shown.
    for (int32_t e = 0; e < list.GetCount(); ++e)
        if (list.GetEntry(e)->value == found) list.SetSelection(e);
    page = 0;
    pages = item.pages;
    pathPrefix = item.pathPrefix;
    itemIndex = found;
    ReleasePicture();
    StartPictureLoad(item.number);
    SetGallerySeen(item.flagIndex);
    GalleryPlaySe(kSeDecide);
}

void CGalleryScene::StepViewer()
{
    CPadState pad;
    pad.ReadAll();
    // Without a picture the zoom, paging and neighbour controls are off and only cancel works.
    if (picture != nullptr || view.width > 0) {
        GalleryViewInput input;
        input.stickX = pad.Analog1()[0];
        input.stickY = pad.Analog1()[1];
        input.zoomStick = pad.Analog2()[1];
        input.direction = int32_t(pad.Direction() & 0xFF);
        input.zoomOut = pad.Test(1u << 7, 0);
        input.zoomIn = pad.Test(1u << 6, 0);
        StepGalleryView(view, input);
        if (pad.Test(1u << 1, 1)) {
            view.centreX = 640;
            view.centreY = 360;
            view.scale = view.fitScale;
            GalleryPlaySe(kSeCursor);
        }
        if (pad.Test(1u << 4, 1)) {
            StepNeighbour(1);
            // Returns at once, since the picture is released and a new load has begun; the rest of
            // this step would act on the old state.
            return;
        }
        if (pad.Test(1u << 5, 1)) {
            StepNeighbour(-1);
            return;
        }
        if (pad.IsConfirm(1) && pages >= 2) {
            // Pages wrap: with three pages, page 2 is followed by page 0.
            page = (page + 1) % pages;
            ReleasePicture();
            StartPictureLoad(pictureNumber);
            GalleryPlaySe(kSeCursor);
            return;
        }
        if (pad.Test(1u << 8, 1)) titleBar = titleBar != 0 ? 0 : 1;
    }
    // Cancel leaves the viewer whether or not its picture loaded.
    if (pad.IsCancelPressed()) {
        ReleasePicture();
        titleBar = 1;
        state = 1;
        GalleryPlaySe(kSeCancel);
        anims.ShowViewer(false);
    }
}

void CGalleryScene::StepMovie()
{
    CPadState pad;
    pad.ReadAll();
    UpdateAppMovieFrame();
    const bool none = GetCurrentMovieIndex() < 0 || GetAppMovieManager() == nullptr || GetAppMovieManager()->prepared == 0;
    if (none) {
        // OpenItem stopped the music for the movie, so both ways out of this state have to start
        // it again.
        OpenBgmStream(kGalleryBgm);
        StartBgm();
        state = 1;
        return;
    }
    if (IsAppMovieFinished() != 0 || pad.IsCancelPressed()) {
        StopAppMovie();
        CloseAppMovie();
        // Marks that no movie is open, so that Release does not stop and close it a second time.
        SetCurrentMovieIndex(-1);
        OpenBgmStream(kGalleryBgm);
        StartBgm();
        state = 1;
    }
}

void CGalleryScene::StepSoundTest()
{
    // The sound test ends itself by setting closed, and Update runs it after this step, so the
    // return to the grid comes one frame later.
    if (sound.closed == 0) return;
    ReleasePicture();
    titleBar = 1;
    state = 1;
    // Items opened in the sound test can open others that follow them by key, so the unlock state
    // is refreshed before the grid is shown again.
    sound.RefreshUnlocks();
    StartScreenFadeIn(kGalleryFadeFrames);
}

void CGalleryScene::StepPurchase()
{
    window->Update();
    if (window->result == 0) return;
    // State 11 is the message about too few points; closing it by any choice returns to the grid.
    if (state == 11) {
        state = 1;
        return;
    }
    if (window->chosenId != 2 || purchaseItem < 0) {
        state = 1;
        return;
    }
    const GALLERY_ITEM& item = items[size_t(purchaseItem)];
    const uint32_t price = uint32_t(std::max(item.unlockParameter, 0));
    const uint32_t wallet = GetPointWallet();
    // Compared before subtracting, because the unsigned wallet would wrap round to a huge sum. A
    // price equal to the wallet is accepted and leaves 0.
    if (wallet < price) {
        window->Setup(2, 0);
        window->AddLine(texts[1].c_str(), 0);
        window->AddLine(texts[22].c_str(), 0);
        for (int player = 0; player < 4; ++player) window->SetInputOption(1, player);
        window->Open();
        state = 11;
        return;
    }
    // Payment and unlock happen in the same frame, and the save data is marked changed for both.
    SetPointWallet(wallet - price);
    SetSystemDataChanged(1);
    SetGalleryUnlocked(purchaseFlag);
    state = 1;
    // Categories 5, 6 and 7 are "sd", "web" and "dot"; a purchase in one of them gives its
    // achievement.
    if (item.category == 5) UnlockAchievement(19);
    else if (item.category == 6) UnlockAchievement(20);
    else if (item.category == 7) UnlockAchievement(21);
}

int32_t CGalleryScene::Update()
{
    ++frameCounter;
    // The offsets are the grid's origin (400, 80) plus 65 and 126, close to the middle of a cell.
    // The values come from the last Follow, as this runs before the state step.
    anims.Step(state, cursorX + 465, cursorY - scrollY + 206);
    StepScreenFade();
    switch (state) {
    case 0: StepCategoryColumn(); break;
    case 1: StepGrid(); break;
    case 2: StepMovie(); break;
    case 3: StepViewer(); break;
    case 4: StepSoundTest(); break;
    case 5:
        // The state changes first, and is overwritten with 9 below if the loader does not start.
        state = 6;
        loader_ = std::make_unique<CGalleryLoader>(*this, false);
        if (loader_->Start() == 0) {
            LogDataError("CGalleryScene", __LINE__, "the gallery loader did not start; leaving for the main menu");
            loader_.reset();
            StartScreenFade(kGalleryFadeFrames);
            state = 9;
        }
        break;
    case 6:
        // Checked without blocking, so frames go on while the files are read; Join then returns
        // quickly and the results may be used.
        if (loader_ != nullptr && loader_->IsRunning() != 0) break;
        if (loader_ != nullptr) loader_->Join();
        FinishSceneLoad();
        StartScreenFadeIn(kGalleryFadeFrames);
        state = 8;
        break;
    case 7:
        if (loader_ != nullptr && loader_->IsRunning() != 0) break;
        if (loader_ != nullptr) loader_->Join();
        FinishPictureLoad();
        state = 3;
        break;
    case 8:
        if (!IsScreenFading()) state = 0;
        break;
    case 9:
        if (!IsScreenFading()) return -1;
        break;
    case 10:
    case 11: StepPurchase(); break;
    default: break;
    }
    // The loader fills the lists in states 5 and 6, so Follow must not read them until it is done.
    if (state != 5 && state != 6) Follow();
    if (state == 4 && sound.closed == 0) sound.Update();
    return 0;
}

void CGalleryScene::DrawGrid()
{
    const int32_t layer = 24;
    const CSelectTable& list = lists[size_t(category)];
    for (int32_t e = 0; e < list.GetCount(); ++e) {
        const CSelectEntry* entry = const_cast<CSelectTable&>(list).GetEntry(e);
        const GALLERY_ITEM& item = items[size_t(entry->value)];
        const bool locked = !IsGalleryUnlocked(item.flagIndex);
        // Entries hold grid places; the origin is added and the scroll taken off here, and cells
        // wholly off the screen are skipped.
        const int32_t x = kGridX + entry->x - scrollX, y = kGridY + entry->y - scrollY;
        if (x + 128 < 0 || x > 1280 || y + 256 < 0 || y > 720) continue;
        if (D3DTEX_ST* sheet = thumbs[size_t(item.category)][locked ? 1 : 0]; sheet != nullptr && sheet->tex != nullptr) {
            // A sheet 512 wide has 4 cells in a row, other widths count as 8. On a 512 sheet, cell
            // 5 is read from x 128, y 256.
            const int32_t per = sheet->tex->usedWidth == 512 ? 4 : 8;
            DrawTextureRect(nullptr, sheet, x, y, 128, 256, item.cell % per * 128, item.cell / per * 256, 128, 256, kGalleryWhite, 0, layer,
                            true);
        } else {
            DrawColorRectSolid(nullptr, x, y, 128, 256, locked ? 0xFF404040u : 0xFF5070A0u, layer, true);
        }
    }
    anims.DrawColumnParts();
    // The category column: eleven bars and the exit bar.
    for (int32_t n = 0; n <= kExitCategory; ++n) {
        // The selected bar stands out by being drawn 10 pixels further right.
        const int32_t x = n == category ? 90 : 80;
        const int32_t y = n == kExitCategory ? 536 : 96 + 40 * n;
        if (columnSheet != nullptr) {
            // The exit bar's picture lies at 384 in the sheet, not at 32 * 11 = 352, so it needs a
            // case of its own.
            DrawTextureRect(nullptr, columnSheet, x, y, 256, 32, 0, n == kExitCategory ? 384 : 32 * n, 256, 32, kGalleryWhite, 0, 32, true);
        } else {
            DrawColorRectSolid(nullptr, x, y, 256, 32, n == category ? 0xFFE0C040u : 0xFF303848u, 32, true);
            DrawFontText(x + 16, y + 4, GalleryCategoryKeys()[size_t(n)], nullptr, kGalleryWhite, 33, 0, -1, -1, -1);
        }
    }
    anims.DrawCursors();
    // Without the cursor set the selection is a plain frame.
    if (state == 1 && SelectedItem() != nullptr && anims.cursorData.fileData == nullptr)
        DrawColorRectSolid(nullptr, kGridX + cursorX - 4, kGridY + cursorY - scrollY - 4, 136, 264, 0xA0FFE800u, 25, true);
    // The height the scroll bar stands for: two rows, at 0 and 260, give 460; an empty list counts
    // as 200.
    const int32_t span = list.GetCount() > 0 ? list.GetMaxY() - list.GetMinY() + 200 : 200;
    DrawScrollBar(1220, 70, scrollY, 512, span, 544, 255, frameCounter, 27);
    // The info lines.
    const GALLERY_ITEM* item = SelectedItem();
    if (item == nullptr) {
        DrawFontText(190, 630, texts[34].c_str(), nullptr, kGalleryWhite, 27, 0, -1, -1, -1);
    } else if (state == 0 || state == 8 || state == 9) {
        // Descriptions start at text 23 in category order. The first line break splits one into
        // two lines, and further breaks stay in the second.
        std::string description = texts[size_t(23 + category)];
        const size_t split = description.find("\r\n");
        DrawFontText(190, 630, description.substr(0, split).c_str(), nullptr, kGalleryWhite, 27, 0, -1, -1, -1);
        if (split != std::string::npos) DrawFontText(190, 660, description.substr(split + 2).c_str(), nullptr, kGalleryWhite, 27, 0, -1, -1, -1);
    } else {
        const bool unlocked = IsGalleryUnlocked(item->flagIndex);
        // A hidden title is replaced only while the item is locked. The second line then shows a
        // locked hint, except for items that can be bought.
        const char* title = item->hiddenTitle != 0 && !unlocked ? texts[7].c_str() : item->title.c_str();
        DrawFontText(190, 630, title, nullptr, kGalleryWhite, 27, 0, -1, -1, -1);
        const char* second = unlocked ? texts[9].c_str() : item->unlockKind == 1 ? "" : texts[8].c_str();
        DrawFontText(190, 660, second, nullptr, kGalleryWhite, 27, 0, -1, -1, -1);
    }
    if ((state == 10 || state == 11) && window != nullptr) {
        window->layer = 37;
        window->Draw();
    } else {
        DrawKeyGuideBar(640, 688, 2, texts[2].c_str(), kGalleryWhite, 27, frameCounter);
    }
    // Drawn last but on layer 1: the layers decide what is in front here, not the order of the
    // calls.
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF202838u, 1, true);
}

void CGalleryScene::DrawViewer()
{
    if (state == 7) {
        GetNowLoading().Update();
        GetNowLoading().Draw();
    } else if (picture != nullptr) {
        const int32_t w = int32_t(float(view.width) * view.scale), h = int32_t(float(view.height) * view.scale);
        // The filter is changed for this picture only, and the old mode is put back for whatever
        // is drawn next.
        const uint8_t filter = SetDrawFilterMode(2);
        DrawTextureRect(nullptr, picture, int32_t(view.centreX) - w / 2, int32_t(view.centreY) - h / 2, w, h, 0, 0, view.width,
                        view.height, kGalleryWhite, 0, 22, true);
        SetDrawFilterMode(filter);
    }
    const bool parts = anims.galleryData.fileData != nullptr;
    if (parts) anims.DrawViewerParts(titleBar != 0);
    else DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, 2, true);
    // With the title bar off, the title and the key guide are both left out, so the picture is
    // seen alone.
    if (titleBar == 0) return;
    if (!parts) DrawColorRectSolid(nullptr, 0, 30, 1280, 48, 0xC0000000u, 24, true);
    const std::string title = itemIndex >= 0 ? items[size_t(itemIndex)].title : "";
    char line[300];
    // Pages count from 0 inside and from 1 on the screen, so page 0 of 3 reads "(1/3)".
    if (pages >= 2) std::snprintf(line, sizeof line, "%s (%d/%d)", title.c_str(), page + 1, pages);
    else std::snprintf(line, sizeof line, "%s", title.c_str());
    DrawFontText(16, 44, line, nullptr, kGalleryWhite, 26, 0, -1, -1, -1);
    DrawKeyGuideBar(640, 688, 2, texts[pages >= 2 ? 3 : 4].c_str(), kGalleryWhite, 24, frameCounter);
}

void CGalleryScene::Draw()
{
    if (state == 6 || state == 5) {
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0, true);
        return;
    }
    if (state == 4 && !IsScreenFading() && sound.Loading()) {
        GetNowLoading().Update();
        GetNowLoading().Draw();
        return;
    }
    if (state == 2) {
        DrawAppMovie();
        return;
    }
    if (state == 3 || state == 7) {
        DrawViewer();
        return;
    }
    // While the screen still fades and the sound is not loaded, the grid goes on being drawn, so
    // the fade-out covers the grid rather than an unfinished sound screen.
    if (state == 4 && !(IsScreenFading() && sound.loaded == 0)) {
        sound.Draw();
        return;
    }
    char wallet[32];
    FormatThousands(GetPointWallet(), wallet, sizeof wallet);
    DrawFontTextRight(1184, 20, wallet, nullptr, kGalleryWhite, 27, 0, 100, 100, 0);
    DrawGrid();
    DrawScreenFade();
}

void CGalleryScene::Release()
{
    // The loader writes into this object, so it is joined before anything is freed. Both
    // GallerySceneRelease and the destructor come here, so each step must bear being run twice.
    if (loader_ != nullptr) loader_->Join();
    loader_.reset();
    window.reset();
    GalleryFreeTexture(columnSheet);
    for (auto& pair : thumbs)
        for (D3DTEX_ST*& sheet : pair) GalleryFreeTexture(sheet);
    GalleryFreeTexture(picture);
    anims.Free();
    sound.ReleaseResources();
    // An interrupt can come in the middle of a movie, so one still open is closed here.
    if (GetCurrentMovieIndex() >= 0) {
        StopAppMovie();
        CloseAppMovie();
        SetCurrentMovieIndex(-1);
    }
}

CGalleryScene* GetGalleryScene() { return g_galleryScene.get(); }

void GallerySceneRelease()
{
    if (g_galleryScene != nullptr) g_galleryScene->Release();
    g_galleryScene.reset();
}

int32_t GallerySceneProc()
{
    SceneState& scene = GetSceneState();
    // A non-zero parameter means the scene was just entered. It is cleared at once, or the gallery
    // would be built anew each frame.
    if (scene.entryParameter != 0) {
        scene.entryParameter = 0;
        GallerySceneRelease();
        g_galleryScene = std::make_unique<CGalleryScene>();
        g_galleryScene->state = 5;
        GetNowLoading().Reset();
    }
    if (g_galleryScene == nullptr) {
        ChangeScene(kSceneMainMenu);
        return 1;
    }
    if (g_galleryScene->Update() == -1) {
        // Released before the scene changes, so the textures and the loader do not outlive the
        // gallery.
        GallerySceneRelease();
        ChangeScene(kSceneMainMenu);
        return 1;
    }
    g_galleryScene->Draw();
    ScreenInterruptibleFlag() = 1;
    // Checked after drawing, so the frame is complete; the gallery is freed first because it will
    // not be resumed from here.
    if (CheckSceneInterrupt()) {
        GallerySceneRelease();
        LeaveSceneForInterrupt();
    }
    return 1;
}
