// The scene's modal message dialog: a centred window with message lines, an optional column of
// choices with an animated cursor, a key-guide line at the bottom of the screen and an optional
// count-down. Screens own their dialogs, fill them with Setup and the text operations, open them,
// step them once per frame, draw them and read the result when they have closed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "code/panimanager/pani_frame.h"

class CReplaceWordListBase;

// The list the dialogs expand replace words with; null: texts are taken unchanged.
void SetSceneDialogReplaceWords(const CReplaceWordListBase* list);
const CReplaceWordListBase* GetSceneDialogReplaceWords();

// The common base of the scene's modal menus, so that a screen can own any of them by one pointer.
class CSceneDlgBase {
public:
    virtual ~CSceneDlgBase() = default;
};

class CSceneTopDlg {
public:
    virtual ~CSceneTopDlg() = default;
    std::unique_ptr<CSceneDlgBase> owned;
};

class CSceneDlgItem {
public:
    CSceneDlgItem() = default;
    CSceneDlgItem(const CSceneDlgItem& other);
    CSceneDlgItem& operator=(const CSceneDlgItem& other);
    ~CSceneDlgItem();

    void SetText(const char* t);
    void SetSubText(const char* t);
    [[nodiscard]] int32_t GetOptionCount() const;
    [[nodiscard]] int32_t GetValue() const;

    int32_t font = 0;
    std::unique_ptr<char[]> text;
    std::unique_ptr<char[]> subText;
    int32_t id = -1;
    int32_t valueKind = 0;
    int32_t colour = -1;
    int32_t enabled = 1;
    int32_t maximum = 0;
    int32_t reserved = 0;
    int32_t selection = 0;
    std::vector<std::unique_ptr<CSceneDlgItem>> children;
};

class CSceneDlgItemList {
public:
    void Add(const CSceneDlgItem& item);
    void DeleteAll();
    [[nodiscard]] int32_t FindIndexById(int32_t id) const;
    CSceneDlgItem* FindById(int32_t id);
    [[nodiscard]] int32_t Count() const { return int32_t(items.size()); }
    CSceneDlgItem* At(int32_t i) { return i >= 0 && i < Count() ? items[std::size_t(i)].get() : nullptr; }
    const CSceneDlgItem* At(int32_t i) const { return i >= 0 && i < Count() ? items[std::size_t(i)].get() : nullptr; }

    std::vector<std::unique_ptr<CSceneDlgItem>> items;
};

class CSceneDlgCursor {
public:
    // Replaces the tracks by the style's looping animation from the shared cursor data (any other
    // style leaves none).
    void SetStyle(int32_t style);
    void Update();
    void Render();

    int32_t x = 0, y = 0;
    int32_t layer = 0;
    uint8_t visible = 0;
    int32_t alpha = 255;
    int32_t scale = 1000;
    int32_t baseWidth = 0;
    CPaniData_AnimeManager animations;
    int32_t frameCount = 0;

private:
    void CopyIntoTracks();
};

struct CSceneMessageDlg;
using SceneDlgTimeoutDrawer = void (*)(CSceneMessageDlg& dialog, int32_t width, int32_t baseX, int32_t baseY,
                                       int32_t height, float open, int32_t alpha, int32_t framesAtTop, int32_t layer);

struct CSceneDlgTimeout {
    uint8_t enabled = 0;
    int32_t framesLeft = 600;
    int32_t holdFrames = 8;
    int32_t action = 0;  // 0 confirm, 1 cancel, other nothing
    int32_t cursorOnTimeout = -1;
    SceneDlgTimeoutDrawer drawer = nullptr;
};

// What one input step read: the direction entered this frame and the confirm and cancel presses.
struct CSceneDlgInput {
    int32_t source = 0;
    int32_t playerMask = 0;
    int32_t level = 0;
    int32_t direction = 0;
    int32_t confirm = 0;
    int32_t cancel = 0;
    int32_t any = 0;
};
// Fills the outputs of an input record from the pads; tests put a scripted reader in place.
using SceneDlgInputReader = void (*)(CSceneDlgInput& input);
void SetSceneDlgInputReader(SceneDlgInputReader reader);
void ReadSceneDlgPads(CSceneDlgInput& input);
// Fills an input record through the reader in place (the pads, or a test's script).
void ReadSceneDlgInput(CSceneDlgInput& input);

// The sound-effect numbers of the list "normal_se" the dialogs play.
constexpr int32_t kSeCursor = 150;
constexpr int32_t kSeDecide = 156;
constexpr int32_t kSeCancel = 143;

struct CSceneMessageDlg : public CSceneDlgBase {
    CSceneMessageDlg() = default;
    ~CSceneMessageDlg() override;
    CSceneMessageDlg(const CSceneMessageDlg&) = delete;
    CSceneMessageDlg& operator=(const CSceneMessageDlg&) = delete;

    int Setup(int32_t kind, int32_t style);
    CSceneDlgItemList& SetMessageText(const char* text, int32_t font);
    void AddLine(const char* text, int32_t font);
    void AddItem(const char* text, const char* subText, int32_t id, int32_t enabled);
    int32_t SelectItemById(int32_t id);
    void SetInputOption(int32_t source, int32_t playerBit);
    // Copies at most 255 bytes of the text.
    void SetKeyGuideText(const char* text);
    void PushInputLevel(int32_t level);
    int Open();
    int Update();
    int Draw();
    int Close(int32_t immediate);
    void Reset();
    // The key-guide line the dialog shows now (empty: none).
    void BuildKeyGuideLine(char* out, std::size_t size) const;

    CSceneDlgCursor cursor;
    CSceneDlgTimeout timeout;
    int32_t kind = 0;
    int32_t windowStyle = 2;
    int32_t inputSource = 0;
    int32_t playerMask = 1;
    int32_t layer = 999;
    int32_t secondLayer = 999;
    int32_t inputLevel = -1;
    int32_t alphaMode = 0;
    int32_t exposedAlpha = 0;
    int32_t cursorIndex = 0;
    int32_t mute = 0;
    int32_t visible = 0;
    int32_t hideKeyGuide = 0;
    int32_t textAlpha = 0;
    int32_t callerWord = 0;
    int32_t transition = 0;
    int32_t chosenId = 0;
    int32_t result = 0;
    int32_t state = 0;
    int32_t frameCounter = 0;
    int32_t closeKind = 0;
    int32_t framesAtTop = 0;
    int32_t cancelAllowed = 1;
    int32_t inputDelay = 0;
    int32_t callerWord2 = 0;
    int32_t keepTextOnClose = 0;
    int32_t kind5Cancelled = 1;
    CSceneDlgItemList lines;
    CSceneDlgItemList choices;
    char keyGuideText[256] = {};

private:
    void HandleInput();
    void CloseWindow();
    void PlaySe(int32_t element) const;
    void Finish();
};
