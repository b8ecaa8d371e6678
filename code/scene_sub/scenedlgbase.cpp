/*
 * Drives a message dialog through its life: Setup picks the choices for a kind, text and input
 * options follow, Open starts the fade-in, and Update then moves it frame by frame until it falls
 * back to state 0 with a result. State 1 is opening, 2 takes input and 3 is closing. Input arrives
 * through a replaceable reader, and the decision travels from HandleInput through chosenId to
 * Finish, which turns it into result. Draw works from the fade value Update left behind and lays
 * out lines, choices and cursor around a common height and scale.
 */
#include "code/scene_sub/scenedlgbase.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "code/btlfunc/info/btlstatus.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/sound.h"

namespace {
// Set on the loader thread by the language reload, read by dialogs on the game thread.
std::atomic<const CReplaceWordListBase*> g_dialogReplaceWords{nullptr};
// Called without a null test, so it must hold a function at all times; SetSceneDlgInputReader
// keeps that rule.
SceneDlgInputReader g_inputReader = ReadSceneDlgPads;

// Null stays null, which keeps "no text" distinct from an empty text. The n + 1 bytes include the
// terminator.
std::unique_ptr<char[]> CopyText(const char* text)
{
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text);
    std::unique_ptr<char[]> copy(new char[n + 1]);
    std::memcpy(copy.get(), text, n + 1);
    return copy;
}

CBMFont* ItemFont(int32_t font)
{
    return GetKeyGuideFont(font);
}

int32_t TextWidth(const CSceneDlgItem& item)
{
    CBMFont* font = ItemFont(item.font);
    return font && item.text ? int32_t(font->GetTextWidth(item.text.get())) : 0;
}
}  // namespace

// Stores just the pointer, so the list has to outlive its use by SetMessageText or be replaced
// here first.
void SetSceneDialogReplaceWords(const CReplaceWordListBase* list)
{
    g_dialogReplaceWords.store(list);
}

const CReplaceWordListBase* GetSceneDialogReplaceWords()
{
    return g_dialogReplaceWords.load();
}

// ---- items ------------------------------------------------------------------------------------

CSceneDlgItem::CSceneDlgItem(const CSceneDlgItem& other)
{
    *this = other;
}

// Copies deeply: texts and children are duplicated, so the two items share no memory and either
// may be destroyed first.
CSceneDlgItem& CSceneDlgItem::operator=(const CSceneDlgItem& other)
{
    if (this == &other) return *this;
    font = other.font;
    text = CopyText(other.text.get());
    subText = CopyText(other.subText.get());
    id = other.id;
    valueKind = other.valueKind;
    colour = other.colour;
    enabled = other.enabled;
    maximum = other.maximum;
    reserved = other.reserved;
    children.clear();
    for (const auto& child : other.children) children.push_back(std::make_unique<CSceneDlgItem>(*child));
    // Has to come after valueKind, maximum and children are copied, because the option count
    // depends on them. A selection outside the range falls back to 0: with valueKind 3 and maximum
    // 4 there are five options, so 5 becomes 0.
    const int32_t options = GetOptionCount();
    selection = other.selection >= 0 && other.selection < options ? other.selection : 0;
    return *this;
}

CSceneDlgItem::~CSceneDlgItem() = default;

void CSceneDlgItem::SetText(const char* t)
{
    text = CopyText(t);
}

void CSceneDlgItem::SetSubText(const char* t)
{
    subText = CopyText(t);
}

// Kinds 0 to 2 choose among children, while kind 3 is a number from 0 to maximum inclusive, hence
// the + 1. Other kinds have no options.
int32_t CSceneDlgItem::GetOptionCount() const
{
    if (valueKind < 0) return 0;
    if (valueKind <= 2) return int32_t(children.size());
    if (valueKind == 3) return maximum + 1;
    return 0;
}

int32_t CSceneDlgItem::GetValue() const
{
    if (valueKind >= 0 && valueKind <= 2)
        return selection >= 0 && std::size_t(selection) < children.size() ? children[std::size_t(selection)]->id : 0;
    if (valueKind == 3 && selection <= GetOptionCount()) return selection;
    return 0;
}

// Stores its own copy, so callers can pass a local item. Each item is a separate allocation, so
// its address survives later additions.
void CSceneDlgItemList::Add(const CSceneDlgItem& item)
{
    items.push_back(std::make_unique<CSceneDlgItem>(item));
}

void CSceneDlgItemList::DeleteAll()
{
    items.clear();
    items.shrink_to_fit();
}

// With duplicate ids the first one wins; -1 means not found.
int32_t CSceneDlgItemList::FindIndexById(int32_t id) const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (items[std::size_t(i)]->id == id) return i;
    return -1;
}

CSceneDlgItem* CSceneDlgItemList::FindById(int32_t id)
{
    return At(FindIndexById(id));
}

// ---- cursor -----------------------------------------------------------------------------------

void CSceneDlgCursor::SetStyle(int32_t style)
{
    // Cleared before the lookup, so an unknown style leaves a cursor without tracks, which draws
    // nothing.
    animations.animes.clear();
    animations.names.clear();
    struct Style {
        int32_t style, width;
        const char* frames;  // printf pattern of the four frames
    };
    // Each pattern takes one digit: style 0 expands to cursor384_ac_100 through cursor384_ac_103.
    // A null pattern selects the single still frame below.
    static constexpr Style kStyles[] = {
        {0, 384, "cursor384_ac_10%d"},   {1, 576, "cursor576_ac_10%d"},   {2, 768, "cursor768_ac_10%d"},
        {3, 960, "cursor960_ac_10%d"},   {4, 960, "comm_cursor_ac_10%d"}, {10, 100, nullptr},
        {11, 800, "Rcursor800_ac_10%d"}, {12, 848, "Rcursor848_ac_10%d"},
    };
    const Style* found = nullptr;
    for (const Style& s : kStyles)
        if (s.style == style) found = &s;
    if (!found) return;
    // Set before the animation data is fetched, so the width matches the style even when that data
    // is missing.
    baseWidth = found->width;
    CPaniData* data = GetCursorAnimeData();
    if (!data) return;
    CPaniData_Anime* track = animations.Add(data, "0");
    if (!track) return;
    if (found->frames) {
        for (int i = 0; i < 4; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, found->frames, i);
            track->AddFrame(name, 1.0f / 3.0f);
        }
    } else {
        track->AddFrame("shiori_ac_100", 8.333334f);
    }
    track->AddJump(0);
    CopyIntoTracks();
}

void CSceneDlgCursor::CopyIntoTracks()
{
    for (const auto& track : animations.animes) {
        track->SetView(visible);
        track->SetPrio(layer);
        // Replaces the top byte with alpha and keeps the track's RGB. Without the clamp, an alpha
        // of 300 (0x12C) would lose its high bit in the shift and come out as 0x2C.
        track->colour = (track->colour & 0x00FFFFFFu) | uint32_t(std::clamp(alpha, 0, 255)) << 24;
        track->SetPosition(x, y);
        track->SetScale(scale);
    }
}

void CSceneDlgCursor::Update()
{
    CopyIntoTracks();
    for (const auto& track : animations.animes) track->Update();
    ++frameCount;
}

void CSceneDlgCursor::Render()
{
    // Drawn where the owner last placed it, also when that changed after the frame's update.
    CopyIntoTracks();
    for (const auto& track : animations.animes) track->Render();
}

// ---- input ------------------------------------------------------------------------------------

void SetSceneDlgInputReader(SceneDlgInputReader reader)
{
    // Null brings back the real pads, so a replaced reader can be undone without knowing the
    // default.
    g_inputReader = reader ? reader : ReadSceneDlgPads;
}

void ReadSceneDlgInput(CSceneDlgInput& input) { g_inputReader(input); }

// Merges all pads chosen by playerMask into one input. A mask of 5 reads players 0 and 2.
void ReadSceneDlgPads(CSceneDlgInput& input)
{
    for (int player = 0; player < 4; ++player) {
        if (!(input.playerMask >> player & 1)) continue;
        CPadState s;
        if (input.source == 0) {
            s.ReadPad(player, input.level);
        } else if (input.source == 1) {
            // This source maps just the first two players to pads; players 2 and 3 get -1 and
            // contribute nothing.
            const int pad = player < 2 ? GetPlayerPad(player) : -1;
            if (pad >= 0) s.ReadPad(pad, input.level);
        } else {
            // The pad depends on the local side and not on player, so every set mask bit reads the
            // same one, at level 0 whatever input.level says.
            const int pad = GetPlayerPad(GetBtlStatus().localSide);
            if (pad >= 0) s.ReadPad(pad, 0);
        }
        if (s.IsEmpty()) continue;
        // A later player's direction replaces an earlier one, whereas confirm and cancel stay set
        // once somebody pressed them.
        if (DirectionByte(s.Direction(), 1) != kNoDirectionEdge && DirectionByte(s.Direction(), 0) != 0)
            input.direction = DirectionByte(s.Direction(), 0);
        if (!input.confirm && s.IsConfirm(1)) input.confirm = 1;
        if (!input.cancel && s.IsCancelPressed()) input.cancel = 1;
    }
}

// ---- the dialog -------------------------------------------------------------------------------

CSceneMessageDlg::~CSceneMessageDlg()
{
    // Gives back a held input level; otherwise the lock would outlast the dialog.
    Reset();
}

void CSceneMessageDlg::PlaySe(int32_t element) const
{
    if (!mute) CSoundEffect_Manager::Play("normal_se", element);
}

int CSceneMessageDlg::Setup(int32_t newKind, int32_t style)
{
    // Drops the previous lines, choices and input level, so text, items and input options must be
    // set after Setup. Fields not assigned below, such as inputSource, alphaMode and
    // cancelAllowed, keep their values across uses.
    Reset();
    kind = newKind;
    windowStyle = 2;
    result = 0;
    playerMask = 0;
    cursorIndex = 0;
    visible = 0;
    transition = textAlpha = exposedAlpha = 0;
    state = 0;
    frameCounter = 0;
    chosenId = 0;
    framesAtTop = 0;
    keepTextOnClose = 0;
    callerWord = callerWord2 = 0;
    inputDelay = 0;
    // Kind 5 counts as cancelled until a confirm says otherwise, so closing it from outside gives
    // result 1.
    kind5Cancelled = 1;
    timeout = CSceneDlgTimeout{};
    switch (kind) {
    case 0:
        // Id 2 accepts and id 1 refuses; HandleInput and Finish rely on these two numbers.
        AddItem(GetSysString(SYSSTR_ACCEPT), nullptr, 2, 1);
        AddItem(GetSysString(SYSSTR_CANCEL), nullptr, 1, 1);
        // Kind 0 starts on Cancel. Kind 1 starts on its first item, yes, unless the caller moves
        // the cursor.
        SelectItemById(1);
        windowStyle = 1;
        break;
    case 1:
        AddItem(GetSysString(SYSSTR_YES_E), nullptr, 2, 1);
        AddItem(GetSysString(SYSSTR_NO_E), nullptr, 1, 1);
        windowStyle = 1;
        break;
    case 2:
        AddItem(GetSysString(SYSSTR_OK_E), nullptr, 2, 1);
        windowStyle = 1;
        break;
    default:
        break;
    }
    if (style != 0) windowStyle = style;
    keyGuideText[0] = '\0';
    return 1;
}

// Expands replacement words first, then splits at line breaks, so a replacement may itself bring
// in new lines. Lines are appended to those already present, and null text adds nothing.
CSceneDlgItemList& CSceneMessageDlg::SetMessageText(const char* text, int32_t font)
{
    if (!text) return lines;
    std::string expanded;
    if (const CReplaceWordListBase* words = GetSceneDialogReplaceWords()) {
        const CBMFont* f = ItemFont(font);
        const int codePage = f ? f->codePageType : 0;
        expanded.reserve(1024);
        for (const char* p = text; *p;) {
            int length = 0;
            if (const char* replacement = words->ReplaceAt(p, length)) {
                expanded += replacement;
                // p advances in the source text, so a replacement is not searched again. ReplaceAt
                // must report a positive length with each match or the loop would stand still.
                p += length;
            } else if (IsLeadByte(static_cast<uint8_t>(*p), codePage) && p[1] != '\0') {
                // Both bytes of a double-byte character move together, so its second byte is not
                // tested as the start of a word. The check on p[1] keeps a cut-off lead byte from
                // skipping the terminator.
                expanded.append(p, 2);
                p += 2;
            } else {
                expanded += *p++;
            }
        }
    } else {
        expanded = text;
    }
    std::size_t start = 0;
    while (start < expanded.size()) {
        const std::size_t end = expanded.find_first_of("\r\n", start);
        const std::size_t stop = end == std::string::npos ? expanded.size() : end;
        // Empty pieces are dropped, which makes "\r\n" act as one break: "A\r\nB" gives A, an
        // empty piece between the two break characters, then B. Blank lines vanish for the same
        // reason.
        if (stop > start) AddLine(expanded.substr(start, stop - start).c_str(), font);
        start = stop + 1;
    }
    return lines;
}

void CSceneMessageDlg::AddLine(const char* text, int32_t font)
{
    CSceneDlgItem item;
    item.font = font;
    item.SetText(text);
    item.id = 0;
    lines.Add(item);
}

void CSceneMessageDlg::AddItem(const char* text, const char* subText, int32_t id, int32_t enabled)
{
    CSceneDlgItem item;
    item.SetText(text);
    item.SetSubText(subText);
    item.id = id;
    item.enabled = enabled;
    choices.Add(item);
}

// Returns the cursor's index, not an id; an unknown id leaves the cursor where it was.
int32_t CSceneMessageDlg::SelectItemById(int32_t id)
{
    const int32_t index = choices.FindIndexById(id);
    if (index >= 0) cursorIndex = index;
    return cursorIndex;
}

// Player bits add up over calls, so 0 then 2 gives mask 5, and a negative bit clears them. The
// source is shared, so the last call decides it for all players.
void CSceneMessageDlg::SetInputOption(int32_t source, int32_t playerBit)
{
    inputSource = source;
    if (playerBit < 0) playerMask = 0;
    else playerMask |= int32_t(1u << (playerBit & 31));
}

void CSceneMessageDlg::SetKeyGuideText(const char* text)
{
    std::snprintf(keyGuideText, sizeof keyGuideText, "%s", text ? text : "");
}

// Takes one level per dialog, with -1 meaning none held; further calls are ignored until Reset.
// Level 0 is remembered but not pushed.
void CSceneMessageDlg::PushInputLevel(int32_t level)
{
    if (inputLevel != -1) return;
    inputLevel = level;
    if (level > 0) PushInputLockLevel(level);
}

int CSceneMessageDlg::Open()
{
    state = 1;
    frameCounter = 0;
    visible = 1;
    cursor.SetStyle(0);
    return 1;
}

// Starts the closing phase. The result is not known until Finish runs, so callers wait for state
// 0.
void CSceneMessageDlg::CloseWindow()
{
    state = 3;
    frameCounter = 0;
    visible = 0;
}

void CSceneMessageDlg::Finish()
{
    result = 1;
    // Result 2 means accepted and 1 anything else. Kind 5 may carry ids of its own, so it goes by
    // the cancel flag, and the caller reads the picked item from chosenId, which Reset leaves
    // alone.
    if (kind == 5 ? kind5Cancelled == 0 : chosenId == 2) result = 2;
    transition = 0;
    textAlpha = 0;
    Reset();
    state = 0;
    frameCounter = 0;
}

void CSceneMessageDlg::HandleInput()
{
    CSceneDlgInput input;
    // The pad reader treats each source other than 0 and 1 as the local side, so unknown values
    // are turned into 0 here.
    input.source = inputSource == 1 || inputSource == 2 ? inputSource : 0;
    input.playerMask = playerMask;
    input.level = std::max(inputLevel, 0);
    // The counter restarts on entering state 2 and Update raises it before this call: a delay of 0
    // reads pads at once, a delay of 30 from the 31st frame.
    if (frameCounter > inputDelay) ReadSceneDlgInput(input);
    bool timedOut = false;
    if (timeout.enabled) {
        if (timeout.framesLeft > 0) {
            --timeout.framesLeft;
        } else {
            // An expired timeout overrides the pads for this frame. The cursor moves before the
            // confirm is handled, so the confirm picks cursorOnTimeout; -1 keeps the current item.
            input.confirm = timeout.action == 0;
            input.cancel = timeout.action == 1;
            input.direction = 0;
            if (timeout.cursorOnTimeout != -1) cursorIndex = timeout.cursorOnTimeout;
            timedOut = true;
        }
    }
    const int32_t before = state;
    if (input.confirm) {
        const CSceneDlgItem* selected = choices.At(cursorIndex);
        // Without choices a confirm counts as id 1 and ends in result 1. A cursor without an item
        // gives -1, which closes nothing.
        const int32_t decided = choices.Count() == 0 ? 1 : (selected ? selected->id : -1);
        if (kind == 3 || kind == 4) {
            // messages without choices take no decision
        } else if (kind == 5) {
            if (choices.Count() == 0) {
                chosenId = 2;
                kind5Cancelled = 0;
                CloseWindow();
            } else if (selected && !selected->enabled) {
                // A disabled item answers with the cancel sound and the dialog stays open.
                PlaySe(kSeCancel);
            } else if (selected) {
                chosenId = selected->id;
                kind5Cancelled = 0;
                PlaySe(kSeDecide);
                CloseWindow();
            }
        } else {
            if (decided == 1 || decided == 2) {
                chosenId = decided;
                CloseWindow();
            }
            PlaySe(kSeDecide);
        }
    } else if (input.cancel) {
        if (kind == 5) {
            if (cancelAllowed) {
                kind5Cancelled = 1;
                PlaySe(kSeCancel);
                CloseWindow();
            }
        } else {
            // Kind 3 closes on cancel with chosenId still 0, giving result 1. Other kinds need an
            // item with id 1, so the OK message of kind 2 ignores cancel.
            if (kind == 3) CloseWindow();
            if (choices.FindIndexById(1) >= 0) {
                chosenId = 1;
                CloseWindow();
                PlaySe(kSeCancel);
            }
        }
    } else if (choices.Count() > 0) {
        const int32_t count = choices.Count();
        const int32_t old = cursorIndex;
        // Adding count keeps the remainder from going negative: with two items, up from 0 gives (0
        // + 2 - 1) % 2 = 1. A single item stays put and makes no sound.
        if (input.direction == 8) cursorIndex = (cursorIndex + count - 1) % count;
        else if (input.direction == 2) cursorIndex = (cursorIndex + 1) % count;
        if (cursorIndex != old) PlaySe(kSeCursor);
    }
    // The hold is meant for decisions made by the timeout; when a player decided, it is cleared so
    // closing starts at once.
    if (before == 2 && state != 2 && timeout.enabled && !timedOut) timeout.holdFrames = 0;
}

int CSceneMessageDlg::Update()
{
    bool held = false;
    // During the hold neither the counter nor the alpha moves, so the window stays on screen
    // although visible is already 0.
    if (timeout.enabled && state == 3 && timeout.holdFrames > 0) {
        --timeout.holdFrames;
        held = true;
    } else {
        ++frameCounter;
    }
    if (inputLevel == -1 || inputLevel >= GetInputLockLevel()) ++framesAtTop;
    // From 0, eight steps reach 248 and the ninth is capped at 255, one frame after input opens.
    // With alphaMode other than 1, exposedAlpha stays 0 until then.
    const int32_t step = held ? 0 : 31;
    textAlpha = visible ? std::min(textAlpha + step, 255) : std::max(textAlpha - step, 0);
    exposedAlpha = alphaMode == 1 ? textAlpha : (textAlpha == 255 ? 255 : 0);
    switch (state) {
    case 1:
        // Falls from 255 to 0 over eight frames; frame 4 gives 255 - 1020 / 8 = 128 in integer
        // arithmetic.
        transition = 255 - 255 * frameCounter / 8;
        if (frameCounter >= 8) {
            state = 2;
            frameCounter = 0;
        }
        break;
    case 2:
        HandleInput();
        break;
    case 3:
        transition = 255 - 255 * frameCounter / 8;
        // Eight fade steps leave 7 of a full 255, and Finish clears that remainder.
        if (frameCounter >= 8) Finish();
        break;
    case 4:
        result = 1;
        state = 0;
        frameCounter = 0;
        break;
    default:
        break;
    }
    cursor.Update();
    return 1;
}

// A normal close works just in state 2 and returns 0 otherwise, though on a closing dialog it
// still ends a timeout hold. An immediate close works from any state but 0 and skips the fade.
int CSceneMessageDlg::Close(int32_t immediate)
{
    if (immediate == 0) {
        if (state != 2) {
            if (state == 3 && timeout.enabled) timeout.holdFrames = 0;
            return 0;
        }
        chosenId = 0;
        state = 3;
        frameCounter = 0;
        if (timeout.enabled) timeout.holdFrames = 0;
        if (keepTextOnClose) {
            closeKind = 0;
        } else {
            closeKind = 1;
            // Clearing visible starts the text fade; with keepTextOnClose the text stays at full
            // strength until Finish.
            visible = 0;
        }
        return 1;
    }
    if (state == 0) return 0;
    // Drops a decision still waiting for the fade, so apart from kind 5 the result becomes 1 even
    // after an accept.
    chosenId = 0;
    Finish();
    return 1;
}

void CSceneMessageDlg::Reset()
{
    visible = 0;
    lines.DeleteAll();
    choices.DeleteAll();
    // Undoes PushInputLevel once; setting -1 makes repeated calls harmless, which matters because
    // Setup, Finish and the destructor all come through here.
    if (inputLevel != -1) {
        if (inputLevel > 0) PopInputLockLevel(inputLevel);
        else RecalcInputLockLevel();
        inputLevel = -1;
    }
    timeout = CSceneDlgTimeout{};
}

// Hiding wins over custom text, and custom text over the line built from the kind. The buffer is
// emptied first, so each early return yields an empty guide.
void CSceneMessageDlg::BuildKeyGuideLine(char* out, std::size_t size) const
{
    if (!out || size == 0) return;
    out[0] = '\0';
    if (hideKeyGuide) return;
    const std::size_t custom = std::strlen(keyGuideText);
    if (custom > 0) {
        // Text of 255 bytes or more gives an empty guide, not the default one.
        if (custom < 255) std::snprintf(out, size, "%s", keyGuideText);
        return;
    }
    const auto sys = [](int32_t id) {
        const char* s = GetSysString(id);
        // A null string must not reach std::string's operator+ or a %s.
        return s ? s : "";
    };
    if (kind == 4) return;
    if (kind == 5) {
        std::string line;
        if (choices.Count() > 0) line += std::string("%DPAD_V%") + sys(SYSSTR_SELECT) + " ";
        line += std::string("%OK%") + sys(SYSSTR_ACCEPT) + " ";
        if (cancelAllowed) line += std::string("%CANCEL%") + sys(SYSSTR_CANCEL) + " ";
        std::snprintf(out, size, "%s", line.c_str());
    } else if (choices.FindIndexById(1) >= 0) {
        std::snprintf(out, size, "%%DPAD_V%%%s %%OK%%%s %%CANCEL%%%s", sys(SYSSTR_SELECT), sys(SYSSTR_ACCEPT),
                      sys(SYSSTR_CANCEL));
    } else if (kind != 2) {
        std::snprintf(out, size, "%%DPAD_V%%%s %%OK%%%s", sys(SYSSTR_SELECT), sys(SYSSTR_ACCEPT));
    }
}

int CSceneMessageDlg::Draw()
{
    if (textAlpha == 0) return 1;
    const int32_t a = textAlpha;
    const uint32_t c = uint32_t(a) << 24 | 0xFFFFFFu;
    const int32_t n = lines.Count(), m = choices.Count();
    int32_t widest = 0;
    for (const auto& item : lines.items) widest = std::max(widest, TextWidth(*item));
    for (const auto& item : choices.items) widest = std::max(widest, TextWidth(*item));
    char guide[512];
    BuildKeyGuideLine(guide, sizeof guide);
    const int32_t k = guide[0] ? MeasureKeyGuideText(100, guide, 100, GetKeyGuideBarFont()) : 0;
    int32_t w = 1280;
    // Style 1 fits its content: a widest text of 500 and a guide of 300 give max(564, 364) = 564.
    // Texts of 1344 or more fall back to 1280.
    if (windowStyle == 1) w = std::max(widest < 1344 ? widest + 64 : 1280, k + 64);
    const CBMFont* font0 = GetKeyGuideFont(0);
    const int32_t lh = font0 ? font0->lineHeight : 24;
    const int32_t hl = n > 0 ? 24 * n + 32 : 0;
    const int32_t hc = m > 0 ? 24 * m + 32 : 0;
    // Two lines and two choices give 80 + 80 - 16 = 144, so top is 360 - 72 = 288.
    const int32_t h = hl + hc - 16;
    const int32_t top = 360 - h / 2;
    const float shown = 1.0f - float(a) / 255.0f;
    // Eases out, fast at first and slow near full size: at alpha 124, after four fade steps, f is
    // already about 0.73.
    const float f = h != 0 ? float(int32_t((1.0f - shown * shown) * float(h))) / float(h) : 1.0f;
    // The row that stays still while the others spread out with f. For an odd number of lines
    // without choices it is the middle line itself.
    int32_t yc = 348;
    if (n % 2 == 1 && m == 0) yc = top + lh / 2 + 24 * (n / 2);
    for (int32_t i = 0; i < n; ++i) {
        const CSceneDlgItem& line = *lines.At(i);
        const int32_t base = top + lh / 2 + 24 * i;
        // Just style 1 spreads its lines; in other styles they fade in at their final place.
        const int32_t y = windowStyle == 1 ? int32_t(float(base - yc) * f) + yc : base;
        const int32_t lw = MeasureKeyGuideText(100, line.text.get(), 100, line.font);
        DrawFontText(640 - lw / 2, y, line.text.get(), GetKeyGuideButtonSheet(), c, layer + 1, 0, 100, 100, line.font);
    }
    for (int32_t i = 0; i < m; ++i) {
        const CSceneDlgItem& choice = *choices.At(i);
        CBMFont* font = ItemFont(choice.font);
        // A skipped choice still keeps its row, since y comes from the index.
        if (!font || !choice.text) continue;
        const int32_t y = int32_t(float(top + hl + 30 * i - yc) * f) + yc;
        const uint32_t colour = uint32_t(a) << 24 | (choice.enabled ? 0xFFFFFFu : 0x808080u);
        font->DrawText(GetWindowSink(), 640 - TextWidth(choice) / 2, y, choice.text.get(), colour, layer + 1);
    }
    // The index may come from a timeout setting or outlive the list, so it is checked before use.
    if (cursorIndex >= 0 && cursorIndex < m) {
        cursor.layer = layer;
        cursor.alpha = a;
        cursor.visible = 1;
        cursor.x = 640;
        // Fully open, this lies 9 below the choice's text position: with top 288, hl 80 and index
        // 1 the text is at 398 and the cursor at 407.
        cursor.y = int32_t(float(top + hl - 358 + 30 * cursorIndex) * f) + 367;
        // The scale is in thousandths: a 564 wide window with the 384 wide cursor gives 1468.
        if (cursor.baseWidth > 0) cursor.scale = int32_t(float(w) / float(cursor.baseWidth) * 1000.0f);
        cursor.Render();
    }
    if (k > 0) {
        DrawKeyGuideLabel(guide, c, layer, 1232 - k, 688);
        QueueSheetRect(GetWindowSink(), GetKeyGuideButtonSheet(), 1328 - k, 680, k, 40, 96, 96, 160, 32, c, layer);
    }
    if (timeout.enabled) {
        const int32_t w2 = windowStyle == 1 ? std::min(w, 1200) : w;
        const int32_t baseX = windowStyle == 1 ? 640 : 0;
        const int32_t baseY = windowStyle == 1 ? 360 : top;
        if (timeout.drawer) {
            // A custom drawer replaces the built-in countdown and also runs during the fade-out,
            // when the built-in one is hidden.
            timeout.drawer(*this, w2, baseX, baseY, h, f, a, framesAtTop, layer);
        } else if (visible) {
            // Rounds up, so 61 frames show 2, 60 show 1, and 0 appears when no frames are left.
            const int32_t seconds = (timeout.framesLeft + 59) / 60;
            char number[16];
            std::snprintf(number, sizeof number, "%2d", seconds);
            uint32_t numberColour = c;
            if (seconds <= 5) {
                // In the last five seconds green and blue drop from 248 to 0 every 32 frames, so
                // the number pulses from near white to red.
                const uint32_t v = uint32_t(timeout.framesLeft % 32) * 8;
                numberColour = uint32_t(a) << 24 | 0xFF0000u | v << 8 | v;
            }
            const char* label = GetSysString(128);
            if (CBMFont* f0 = GetKeyGuideFont(0)) {
                const int32_t labelWidth = label ? int32_t(f0->GetTextWidth(label)) : 0;
                const int32_t numberWidth = int32_t(f0->GetTextWidth(number));
                const int32_t xr = w2 / 2 + baseX;
                const int32_t y = h / 2 + baseY;
                // Counts back from the right edge by the number, a gap of 16 and the label, so the
                // number ends at xr.
                const int32_t x = xr - labelWidth - 16 - numberWidth;
                const int32_t drawn = label ? int32_t(f0->DrawText(GetWindowSink(), x, y, label, c, layer + 1)) : 0;
                f0->DrawText(GetWindowSink(), x + drawn + 16, y, number, numberColour, layer + 1);
            }
        }
    }
    if (windowStyle == 1) {
        CSceneWindowFrame frame;
        frame.x = 640;
        frame.y = 360;
        frame.width = std::min(w, 1200);
        frame.height = h;
        frame.scale = f;
        frame.colour = c;
        frame.layer = layer;
        DrawTitledWindowEx(frame);
    } else {
        DrawNinePatchWindow(640, top + 50, w - 450, h + 20, c, layer);
    }
    return 1;
}
