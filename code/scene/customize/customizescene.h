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
#include "librariesandsdks/dxtools/files/dxfile.h"

struct D3DTEX_ST;
class CPlayerBoard;
struct CSceneMessageDlg;
class CSceneResourceThread;

constexpr int32_t kCustomizeSceneId = 45;
constexpr int32_t kCustomizeFadeFrames = 12;
constexpr int32_t kCustomizeTextRows = 106;

// Page kinds: 0 top menu, 1 card plate menu, 2-5 the four part shops, 6 card info menu, 7 player
// info, 8 title, 9 default colour chooser, 10 colour list, 11 custom colour editor, 12 menu
// characters; 13 leaves the scene.
enum CustomizePageKind : int32_t {
    kCustomizeTop = 0,
    kCustomizeLeave = 13,
};

// Every page of the scene. Init runs on the page-init worker and sets `ready` as its last step;
// the main thread calls nothing else before. `leaving` is set by the scene from the frame it has
// taken the page's result; a slow Init may stop loading when it sees it.
class CCustomizeMenuBase {
public:
    CCustomizeMenuBase() = default;
    virtual ~CCustomizeMenuBase() = default;
    CCustomizeMenuBase(const CCustomizeMenuBase&) = delete;
    CCustomizeMenuBase& operator=(const CCustomizeMenuBase&) = delete;

    virtual int32_t Init() = 0;
    // -1 to stay, else the page kind to go to (13 leaves).
    virtual int32_t Update() = 0;
    virtual void Draw(uint32_t colour, int32_t layer) = 0;
    virtual void StepAnimation() {}

    std::atomic<uint8_t> ready{0};
    std::atomic<uint8_t> leaving{0};
};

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

// Shared by the pages: rows of "System/str_jp/CustomizeText.csv" (null for a missing or empty row),
// valid while the scene exists.
const char* CustomizeText(int32_t row);
// The menu background number the resource thread loads ("./grpdat/MenuCommon/menu_bg%02d.pat").
int32_t& CustomizeBackgroundNumber();

// Fills a preview card from the given values: the four part ids, the texts given (null leaves a
// field), no point line and no match record, `number` as its win count, no storefront user.
void SetupPreviewCard(CPlayerBoard& card, int32_t frameId, int32_t panelId, int32_t charaId, int32_t baseId,
                      const char* comment, const char* title, const char* name, const char* guild, int32_t number);
// The same from the local player record: its parts, comment, title, display name, guild text (when
// it shows one) and total wins.
void SetupPreviewCardFromRecord(CPlayerBoard& card);
// "<points with separators> IP" in font 0, ending at `right`.
void DrawPointsText(int32_t right, int32_t y, uint32_t points, uint32_t colour, int32_t layer);
uint32_t GetWalletPoints();
// A value below the wallet adds the difference to the points spent (capped at 99,999,999).
void SetWalletPoints(uint32_t value);

// The one question and notice window the pages share; at most one is open at a time.
CSceneMessageDlg& CustomizeMessageDlg();
// Opens it as every page does: kind 1 asks YES or NO, kind 2 is a notice with OK; the texts are
// added in order (a null one adds nothing), the first in font `firstFont`, the second in font 0; a
// notice carries the notice key guide (text 97).
void OpenCustomizeDialog(int32_t kind, const char* first, const char* second, int32_t firstFont = 0);
// True while the window is open.
bool CustomizeDialogRunning();
