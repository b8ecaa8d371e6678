// The customise scene (scene 45): the screen on which the player edits the player card and the
// character colours and spends points. It shows one page at a time and switches between them; the
// first page is the top menu, whose items open the other pages, and every page ends by naming the
// page to go to next or by asking to leave the scene. Loading runs on worker threads (the scene's
// resources once on entry, each page's Init on a thread of its own) while the screen shows black
// with the now-loading indicator; pages fade in and out over 12 frames. The scene writes nothing
// to disk: the main menu it returns to saves when the record changed.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "code/panimanager/pani_frame.h"
#include "code/scene/customize/customizepage.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

struct D3DTEX_ST;
class CSceneResourceThread;

// A new page of the kind, constructed but not initialised; null outside 0-12.
std::unique_ptr<CCustomizeMenuBase> CreateCustomizePage(int32_t kind);

class CCustomizeScene {
public:
    CCustomizeScene();
    // Waits for a running worker, then releases the navigation texture, the background, the text
    // buffer and the page.
    ~CCustomizeScene();
    CCustomizeScene(const CCustomizeScene&) = delete;
    CCustomizeScene& operator=(const CCustomizeScene&) = delete;

    // Starts the resource thread (the entering frame).
    void Start();
    // One frame of the page state machine: 0, or -1 once the scene is to be left.
    int32_t UpdatePages();
    void Draw();
    // The resource thread's work: background, navigation texture, the text table.
    void LoadResources();

    int32_t state = 0;  // 0 resources, 1 page loading, 2 fading in, 3 running, 4 fading out
    int32_t currentKind = -1;
    int32_t nextKind = kCustomizeTop;
    D3DTEX_ST* naviTexture = nullptr;
    CPaniData bgData;
    CPaniData_AnimeManager bgAnimes;
    std::optional<WholeFile> textBuffer;
    std::unique_ptr<CCustomizeMenuBase> page;

private:
    // A finished worker is joined and dropped; true when none runs.
    bool WorkerDone();
    void StartPageInit(int32_t kind);

    std::unique_ptr<CSceneResourceThread> thread_;
};

// The scene while it runs; null otherwise.
CCustomizeScene* GetCustomizeScene();
int32_t CustomizeSceneProc();
// Ends the scene wherever it stands (waiting for its worker): at shut-down.
void ReleaseCustomizeScene();
// Connects scene 45 to the scene switch and the card's texts to the screens that draw them.
void RegisterCustomizeScene();
