// The gallery (scene 44): a column of eleven categories and an exit entry on the left, the chosen
// category's items as a grid of thumbnails on the right. A picture opens a full-screen viewer
// (pan, zoom, pages, neighbouring pictures), a movie plays an application movie, voice, BGM and
// winner-demo items open the sound test inside the scene, and a locked item with a price can be
// bought with points. Entered from the main menu; it always leaves to the main menu.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/scene/gallery/galleryanims.h"
#include "code/scene/gallery/gallerycatalogue.h"
#include "code/scene/gallery/soundplayer.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/selecttable.h"

struct CSceneMessageDlg;
struct D3DTEX_ST;
class CSceneResourceThread;

constexpr int32_t kGallerySceneId = 44;
constexpr int32_t kGalleryListCap = 64;
constexpr int32_t kGalleryTextCount = 35;

// The grid moves of the gallery: left and right along the entry's row (wrapping to its far end);
// up and down to the nearest row above or below that has an entry at or left of the current
// column, taking that row's entry with the greatest x (wrapping to the far row). Entries without
// the enabled flag are skipped; a move with no target keeps the selection.
void MoveGalleryGrid(CSelectTable& table, int32_t direction);

// The viewer's pan, zoom and edge limits for one frame of stick and button input.
struct GalleryViewInput {
    int32_t stickX = 0, stickY = 0;    // first stick (-128..128 after the dead zone)
    int32_t zoomStick = 0;             // second stick's y
    int32_t direction = 0;             // held numpad direction (0: none)
    bool zoomOut = false, zoomIn = false;  // buttons 7 and 6 held
};
struct GalleryView {
    float centreX = 640, centreY = 360, scale = 1, fitScale = 1;
    int32_t width = 0, height = 0;
};
void StepGalleryView(GalleryView& view, const GalleryViewInput& input);

class CGalleryScene {
public:
    CGalleryScene();
    ~CGalleryScene();
    CGalleryScene(const CGalleryScene&) = delete;
    CGalleryScene& operator=(const CGalleryScene&) = delete;

    // One frame; -1 when the scene is to end.
    int32_t Update();
    void Draw();
    void Release();

    // The scene loader's work (its thread): texts, items, unlock rules, lists; the sheet files are
    // read here and made textures on the game thread.
    void LoadScene();
    // The picture loader's work: the page's file bytes.
    void LoadPicture();

    [[nodiscard]] const GALLERY_ITEM* SelectedItem();
    [[nodiscard]] CSelectTable& List(int32_t category) { return lists[size_t(category)]; }
    [[nodiscard]] const std::string& TextOf(int32_t n) const { return texts[size_t(n)]; }

    int32_t state = 5;
    int32_t cursor = 0, previousCursor = 0;
    std::array<int32_t, kGalleryCategoryCount> categoryStart{};
    int32_t pictureNumber = 0;
    std::array<std::string, kGalleryTextCount> texts;
    uint8_t titleBar = 1;
    std::vector<GALLERY_ITEM> items;
    std::array<CSelectTable, kGalleryCategoryCount> lists;
    CPosTween cursorTween, scrollTween;
    int32_t cursorX = 0, cursorY = 0, scrollX = 0, scrollY = 0;
    int32_t lastSeen = -1;
    int32_t category = 0;
    CGallerySoundPlayer sound;
    D3DTEX_ST* picture = nullptr;
    GalleryView view;
    int32_t page = 0, pages = 0;
    std::string pathPrefix;
    int32_t itemIndex = -1;  // the viewer's item
    int32_t purchaseItem = -1, purchaseFlag = -1;
    std::unique_ptr<CSceneMessageDlg> window;
    D3DTEX_ST* columnSheet = nullptr;
    std::array<std::array<D3DTEX_ST*, 2>, kGalleryCategoryCount> thumbs{};
    int32_t frameCounter = 0;
    bool pictureTried = false;  // the viewer's load has ended (with or without a picture)
    GalleryAnimations anims;

private:
    void StepCategoryColumn();
    void StepGrid();
    void StepViewer();
    void StepMovie();
    void StepSoundTest();
    void StepPurchase();
    void Follow();
    void OpenItem(const GALLERY_ITEM& item);
    void StartPictureLoad(int32_t number);
    void FinishPictureLoad();
    void FinishSceneLoad();
    void ReleasePicture();
    void StepNeighbour(int32_t step);
    void DrawGrid();
    void DrawViewer();

    std::unique_ptr<CSceneResourceThread> loader_;
    // What the loaders read, made textures on the game thread.
    std::vector<uint8_t> columnBytes_;
    std::array<std::array<std::vector<uint8_t>, 2>, kGalleryCategoryCount> thumbBytes_;
    std::vector<uint8_t> pictureBytes_;
};

int32_t GallerySceneProc();
[[nodiscard]] CGalleryScene* GetGalleryScene();
// Releases the scene object when one exists (shut-down, tests).
void GallerySceneRelease();
