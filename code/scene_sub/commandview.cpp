/*
 * Runs the move-list viewer and draws its pages. A caller fills in the side characters, calls
 * Reset(0), then Update once a frame, which goes through the fade-in, active and fade-out states,
 * and Draw for the picture. The opening request starts a short loader thread; until Update has
 * taken over its result, page and cursor input is ignored, though closing works. Cursor, scroll
 * and page are what input changes and drawing reads. One page routine serves both for drawing the
 * rows and, with a negative layer, for counting.
 */
#include "code/scene_sub/commandview.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene_sub/commandtext.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/battle/commandlist.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kRows = 10;
constexpr int32_t kRowStep = 46;
constexpr int32_t kCommandViewFadeFrames = 8;
constexpr int32_t kSeMove = 150;
constexpr int32_t kSeClose = 143;
constexpr int32_t kSysCvScroll = 73, kSysRetMenu = 23, kSysCvBasic = 75;

// Only the low byte of alpha is kept: 128 gives 0x80FFFFFF, while 256 would come out fully
// transparent.
uint32_t AlphaOverWhite(int32_t alpha) { return 0x00FFFFFFu | (uint32_t(alpha & 0xFF) << 24); }

int32_t EntryCountOf(int32_t id)
{
    const CmdListFile* list = GetCommandList(id);
    return list ? int32_t(list->entries.size()) : 0;
}

// The record holds the alpha apart from the colour, so the top byte is unpacked here. The line
// count also comes back for a negative layer, which DrawCommandListPage needs for counting.
int32_t DrawText(const char* text, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    CommandTextRecord r;
    r.x = x;
    r.y = y;
    r.alpha = int32_t(colour >> 24);
    r.colour = colour;
    r.text = text;
    r.layer = layer;
    r.lineHeight = 32;
    DrawCommandText(r);
    return r.lines;
}

} // namespace

// Moves first and repairs afterwards: the cursor is brought back into the list, then the window
// follows it. Away from the list's ends the cursor keeps off the window's first and last row, so
// with 30 entries, cursor 8 and scroll 0, a step of 1 gives cursor 9 and scroll 1.
void StepCommandListCursor(int32_t& cursor, int32_t& scroll, int32_t step, int32_t n)
{
    const int32_t r = cursor;
    const bool atEnd = r == 0 || r == n - 1;
    const bool big = step == 10 || step == -10;
    cursor = r + step;
    if (n != 0) {
        if (big && !atEnd) {
            // With 30 entries, 25 + 10 is 35, so the cursor stops at 29 and the scroll at 20. This
            // must come before the wrap below, which would turn 35 into 0.
            if (cursor >= n) cursor = n - 1, scroll = n - 10;
            if (cursor < 0) cursor = 0, scroll = 0;
        }
        if (cursor >= n) cursor = 0;
        if (cursor < 0) cursor = n - 1;
        if (cursor >= scroll + 9) {
            scroll = cursor - 8;
            if (scroll + 10 > n) scroll = n - 10;
        }
        if (cursor < scroll + 1) scroll = std::max(cursor - 1, 0);
    }
    // A list shorter than the window makes n - 10 negative: with 5 entries, a step of 10 from
    // entry 2 leaves scroll at -5 until it is raised to 0 here.
    cursor = std::max(cursor, 0);
    scroll = std::max(scroll, 0);
}

int32_t DrawCommandListPage(CommandListPage& page, CSceneDlgCursor* rowCursor)
{
    const CmdListFile* list = GetCommandList(page.id);
    // Written before the early return, so an id without a list reports 0 entries rather than the
    // record's old value.
    page.entryCount = list ? int32_t(list->entries.size()) : 0;
    if (!list) return 0;
    const int32_t alpha = int32_t(page.colour >> 24);
    const uint32_t colour = AlphaOverWhite(alpha);
    const char* info = nullptr;
    int32_t lines = 0;
    for (int32_t k = 0; k < kRows; ++k) {
        const int32_t index = page.scroll + k;
        if (index < 0 || index >= page.entryCount) continue;
        const auto* entry = dynamic_cast<const CmdList_Cmd*>(list->entries[size_t(index)].get());
        // A skipped entry leaves its row blank but still counts in entryCount and can hold the
        // cursor; no cursor picture or info line is then drawn.
        if (!entry || entry->type != 1) continue;
        const int32_t rowY = page.y + kRowStep * k;
        if (page.layer >= 0) {
            if (entry->GetText()[0] != '\0' && alpha != 0) {
                DrawText(entry->GetText(), page.x + 32, rowY + 6, colour, page.layer + 1);
                if (CBMFont* font = GetBMFont(GetBMFontCurrentSlot())) font->sizeB = font->sizeD = 100;
            }
            if (index == page.cursor) {
                if (rowCursor) {
                    rowCursor->x = 640;
                    rowCursor->y = rowY + 6;
                    rowCursor->layer = page.layer;
                    rowCursor->alpha = alpha;
                    rowCursor->visible = 1;
                    rowCursor->Render();
                }
                info = entry->GetInfo();
            }
            QueueSheetRect(GetWindowSink(), GetSystemSheet(kSheetWindowA), page.x - 100, rowY + 26, 1000, 8, 384, 440,
                           272, 8, colour, page.layer);
        }
        // An entry without a command counts as one line. Negative layers are passed on as -1, so
        // ten commands with one break each return 20 and queue nothing.
        lines += entry->GetCommand()[0] != '\0'
                     ? DrawText(entry->GetCommand(), page.x + 540, rowY + 3, colour, page.layer < 0 ? -1 : page.layer + 1)
                     : 1;
    }
    if (page.layer >= 0 && info) DrawText(info, 200, 586, colour, page.layer + 6);
    return lines;
}

CCommandView::CCommandView() { Reset(-1); }

// Destroying a std::thread that is still joinable ends the program, and the loader works on this
// object, so it has to be joined first.
CCommandView::~CCommandView() { JoinThread(); }

// side and sideCharacters must be set before this call, because the page ids, the page count and
// the opening id are derived from them here. A requestedId of -1 keeps StepLoading idle until
// Update handles state 0.
void CCommandView::Reset(int32_t mode)
{
    ready = finished = frames = alpha = 0;
    state = mode != 0 ? -1 : 0;
    cursor = scroll = page = entryCount = 0;
    requestedId = -1;
    if (side < 0) side = 0;
    if (side > 1) side = 1;
    // With side 0 and characters -1 and 7, side 1 is opened and currentId becomes 7; with no
    // character on either side it becomes 0.
    openingSide = sideCharacters[side] < 0 ? 1 - side : side;
    currentId = sideCharacters[openingSide] >= 0 ? sideCharacters[openingSide] : 0;
    pageIds[0] = kCommandListBasicId;
    pageIds[1] = sideCharacters[0];
    pageIds[2] = sideCharacters[1];
    // When both sides hold the same id, pages 1 and 2 would show the same list, so the last one is
    // left out of the count.
    pageCount = sideCharacters[0] == sideCharacters[1] ? 2 : 3;
    infoHidden = infoAvailable = 0;
}

// Restarts the frame count for the new state. Update adds 1 at its end, so the next update sees 1,
// not 0.
void CCommandView::SetState(int32_t next)
{
    state = next;
    frames = 0;
}

void CCommandView::ChangePage(int32_t step)
{
    if (pageCount <= 0) return;
    // In C++ the remainder of a negative number is not positive, hence the second addition: page 0
    // of 3 with step -1 gives -1, then 2.
    page = ((page + step) % pageCount + pageCount) % pageCount;
    cursor = scroll = 0;
    entryCount = EntryCountOf(pageIds[page]);
}

void CCommandView::JoinThread()
{
    if (thread_.joinable()) thread_.join();
    running_ = false;
}

// loaded also marks that the cursor's animations are still to be finalized, so a second call does
// nothing.
void CCommandView::ReleaseCursor()
{
    if (loaded) {
        rowCursor.animations.Finalize();
        loaded = 0;
    }
}

void CCommandView::Close()
{
    // The join comes first because the loader may still set loaded, which ReleaseCursor tests and
    // clears.
    JoinThread();
    ReleaseCursor();
}

// Runs on the loader thread. running_ is cleared last, so whoever sees it false also sees the
// final loaded. An id that is neither the basic list nor named in the character table leaves
// loaded at 0, and the viewer does not become ready.
void CCommandView::LoaderBody()
{
    if (!loaded && (currentId == kCommandListBasicId || GetCharaTableName(currentId))) loaded = 1;
    running_ = false;
}

void CCommandView::StepLoading()
{
    if (requestedId == -1) return;
    if (requestedId != currentId) {
        cursor = 0;
        ready = 0;
        // While an earlier loader still runs, the new request simply waits for a later update.
        if (!running_) {
            JoinThread();
            currentId = requestedId;
            ReleaseCursor();
            // Set before the thread starts; otherwise the next update could find it false and take
            // the result too early.
            running_ = true;
            thread_ = std::thread([this] { LoaderBody(); });
        }
    } else if (!ready && !running_) {
        ready = loaded;
        JoinThread();
        CommandListPage count;
        count.id = currentId;
        count.layer = -1;
        DrawCommandListPage(count);
        entryCount = count.entryCount;
    }
}

void CCommandView::Update()
{
    if (state == -1) return;
    CPadState input;
    input.ReadPad(pad, 0);
    const uint8_t edge = DirectionByte(input.Direction(), 1);
    // Directions are in numpad notation and act only on a frame with an edge: 2 and 8 move by one
    // entry, 6 and 4 by ten, and other values give 0.
    const uint8_t direction = edge != kNoDirectionEdge ? DirectionByte(input.Direction(), 0) : 0;
    const int32_t step = direction == 2 ? 1 : direction == 8 ? -1 : direction == 6 ? 10 : direction == 4 ? -10 : 0;
    const bool close = input.IsCancelPressed() || input.IsConfirm(1);
    const int32_t pageStep = input.Test(1u << 4, 1) ? 1 : input.Test(1u << 5, 1) ? -1 : 0;

    switch (state) {
    case 0:
        requestedId = currentId;
        // Making currentId differ from requestedId is what lets StepLoading start the loader at
        // the end of this same update.
        currentId = -1;
        alpha = 0;
        SetState(1);
        page = sideCharacters[0] == sideCharacters[1] ? 1 : openingSide + 1;
        rowCursor.SetStyle(4);
        break;
    case 1:
        // frames runs from 1 to 8 here, so alpha goes 31, 63 and on up to 255; the fade-out
        // mirrors this from 224 down to 0.
        alpha = frames * 255 / kCommandViewFadeFrames;
        if (frames >= kCommandViewFadeFrames) {
            alpha = 255;
            SetState(2);
        }
        break;
    case 2: {
        if (ready) {
            if (pageStep != 0) {
                ChangePage(pageStep);
                CSoundEffect_Manager::PlaySystemSe(kSeMove);
            } else if (step != 0) {
                StepCommandListCursor(cursor, scroll, step, entryCount);
                CSoundEffect_Manager::PlaySystemSe(kSeMove);
            }
        }
        if (close) {
            SetState(3);
            CSoundEffect_Manager::PlaySystemSe(kSeClose);
        }
        const char* info = GetCommandInfo(currentId, cursor);
        infoAvailable = infoHidden == 0 && info && info[0] != '\0' ? 1 : 0;
        break;
    }
    case 3:
        alpha = 255 - frames * 255 / kCommandViewFadeFrames;
        if (frames >= kCommandViewFadeFrames) {
            alpha = 0;
            SetState(4);
            Close();
        }
        break;
    case 4: finished = 1; break;
    default: break;
    }
    StepLoading();
    rowCursor.Update();
    ++frames;
}

void CCommandView::Draw()
{
    if (state == -1) return;
    const uint32_t colour = AlphaOverWhite(alpha);
    // snprintf turns each doubled percent sign into one, leaving tags such as %DPAD_ON% for the
    // key-guide parser; a text over 255 bytes is cut.
    char guide[256];
    std::snprintf(guide, sizeof guide, "%%DPAD_ON%%%s %%OK%%or%%CANCEL%%%s", GetSysString(kSysCvScroll),
                  GetSysString(kSysRetMenu));
    DrawKeyGuideBar(0, 686, 0, guide, colour, layer, frames);
    CommandListPage list;
    list.x = 180;
    list.y = 94;
    list.scroll = scroll;
    list.cursor = cursor;
    list.colour = colour;
    list.id = pageIds[page];
    list.layer = layer;
    DrawCommandListPage(list, &rowCursor);
    if (entryCount > 11) DrawScrollBar(1230, 110, scroll, 11, entryCount, 450, uint32_t(alpha), frames, layer + 1);
    const int32_t font = GetKeyGuideBarFont();
    DrawKeyGuideText(802, 53, "%R1%", GetKeyGuideButtonSheet(), colour, layer + 1, GetBMFont(font), nullptr, 0, 100,
                     100, font);
    DrawKeyGuideText(430, 53, "%L1%", GetKeyGuideButtonSheet(), colour, layer + 1, GetBMFont(font), nullptr, 0, 100,
                     100, font);
    // Centres the dots on 640: three take 3 * 24 - 8 = 64 pixels and start at 608, two take 40 and
    // start at 620.
    const int32_t left = 640 - (pageCount * 24 - 8) / 2;
    for (int32_t i = 0; i < pageCount; ++i) {
        QueueSheetRect(GetWindowSink(), GetSystemSheet(kSheetWindowIcons), left + 24 * i, 79, 16, 16,
                       i == page ? 16 : 0, 0, 16, 16, colour, layer + 1);
    }
    const int32_t id = pageIds[page];
    // The page of a side without a character has id -1 and gets no title.
    const char* title = id == kCommandListBasicId ? GetSysString(kSysCvBasic)
                        : id >= 0                 ? GetCharaDisplayName(uint32_t(id))
                                                  : nullptr;
    if (CBMFont* f = GetBMFont(GetBMFontCurrentSlot()); f && title) {
        f->DrawTextCentered(GetWindowSink(), 640, 57, title, colour, layer + 1);
    }
    CSceneWindowFrame frame;
    frame.x = 640;
    frame.y = 344;
    frame.width = 1280;
    frame.height = 690;
    frame.titleKind = 1;
    frame.scale = 1.0f;
    frame.colour = colour;
    frame.layer = layer;
    frame.DrawMenuWindow();
}

