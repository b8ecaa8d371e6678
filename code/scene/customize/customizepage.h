// What every page of the customise scene shares: the page base the scene steps, the scene's text
// table and navigation texture, the preview cards, the point wallet and the one question window.
#pragma once

#include <atomic>
#include <cstdint>

struct D3DTEX_ST;
class CPlayerBoard;
struct CSceneMessageDlg;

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

// The scene's navigation texture (tab marks and window frames); null while the scene has none.
D3DTEX_ST* CustomizeNaviTexture();

// Rows of "System/str_jp/CustomizeText.csv" (null for a missing or empty row),
// valid while the scene exists.
const char* CustomizeText(int32_t row);
// The same, with an empty text for a missing or empty row.
const char* CustomizeTextOrEmpty(int32_t row);
// The table is filled by the scene's resource load: every row cleared, then the rows it read.
void ClearCustomizeTexts();
void SetCustomizeText(int32_t row, const char* text);
// The menu background number the resource thread loads ("./grpdat/MenuCommon/menu_bg%02d.pat").
int32_t& CustomizeBackgroundNumber();

// Fills a preview card from the given values: the four part ids, the texts given (null leaves a
// field), no point line and no match record, `number` as its win count, no storefront user.
void SetupPreviewCard(CPlayerBoard& card, int32_t frameId, int32_t panelId, int32_t charaId, int32_t baseId,
                      const char* comment, const char* title, const char* name, const char* guild, int32_t number);
// The same from the local player record: its parts, comment, title, display name, guild text (when
// it shows one) and total wins.
void SetupPreviewCardFromRecord(CPlayerBoard& card);
// The two cards of a list page from the local player record, both in the wide layout, `untitled`
// starting without a title; `first` is set up and loads its part textures first.
void SetupCustomizeCardPair(CPlayerBoard& first, CPlayerBoard& untitled);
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
