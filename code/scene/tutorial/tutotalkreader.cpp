/*
 * Plays a parsed talk as a small state machine: command is the index of the current item, and one
 * Update handles at most one item before it steps both window fades. SetTalk or Reset rewinds the
 * talk, and the caller must then set active, or Update and Draw return 0 at once. Draw reads the
 * state that Update left and finds each window's text through the item index kept in shown. Voices
 * run beside this on a loader thread that the voice player joins before it replaces or frees a
 * sound.
 */
#include "code/scene/tutorial/tutotalkreader.h"

#include <algorithm>
#include <cstdio>

#include "code/btlfunc/gauge/cockpit.h"
#include "code/scene/tutorial/guidetext.h"
#include "code/scene/tutorial/tutotalk.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

CTutorialVoicePlayer::CTutorialVoicePlayer() = default;

// Stop joins the loader; destroying a std::thread that is still joinable would terminate the
// program.
CTutorialVoicePlayer::~CTutorialVoicePlayer() { Stop(); }

// Joining a thread that is not joinable throws, hence the test. After a join the thread is no
// longer joinable, so IsLoading turns false.
void CTutorialVoicePlayer::Join()
{
    if (thread_.joinable()) thread_.join();
}

// A request made during a load stays pending, and a later one overwrites it. When the load ends, a
// pending request starts the next load and the finished voice is dropped unplayed; without one,
// the voice plays.
void CTutorialVoicePlayer::Update()
{
    // A voice is not restarted by a request for the file it is loading.
    if (!requested_.empty() && requested_ == loading_) requested_.clear();
    if (IsLoading()) return;
    Join();
    if (!requested_.empty()) {
        sound_ = std::make_unique<CSoundEffect_Element>();
        loading_ = requested_;
        requested_.clear();
        // Cleared before the thread starts, since a later store could overwrite the worker's own
        // true and leave IsLoading stuck.
        done_ = false;
        // The worker gets the raw pointer and its own copy of the path, so it reads neither sound_
        // nor loading_ while the game thread uses them.
        CSoundEffect_Element* sound = sound_.get();
        const std::string path = loading_;
        thread_ = std::thread([this, sound, path] {
            sound->LoadFile(path.c_str());
            done_ = true;
        });
    } else if (!loading_.empty()) {
        if (sound_) {
            sound_->ApplyCategoryVolume();
            sound_->Play();
        }
        // A non-empty loading_ means a voice still has to be played. Clearing it makes the voice
        // play once and lets the same file be requested again.
        loading_.clear();
    }
}

// Blocks the caller for as long as a running load still takes.
void CTutorialVoicePlayer::Stop()
{
    requested_.clear();
    // The loader may still write into the sound: it ends before the sound goes.
    Join();
    loading_.clear();
    if (sound_) sound_->StopNow();
    sound_.reset();
}

// Moves the fade on by one step per call. Shown, waiting and closed windows stay as they are, and
// a fade-out begun halfway through a fade-in continues from the alpha reached.
void TalkWindow::StepFade()
{
    switch (state) {
    case kTalkWinStart:
        state = kTalkWinFadeIn;
        alpha = 0;
        break;
    case kTalkWinFadeIn:
        alpha += 16;
        // Alpha runs 16, 32 and so on to 240, and the sixteenth step gives 256, which is capped at
        // 255.
        if (alpha > 254) {
            alpha = 255;
            state = kTalkWinShown;
        }
        break;
    case kTalkWinFadeOut:
        alpha -= 16;
        // From 255 the fifteenth step leaves 15 and the sixteenth -1, which becomes 0 and closes
        // the window.
        if (alpha <= 0) {
            alpha = 0;
            state = kTalkWinClosed;
        }
        break;
    default: break;
    }
}

CTutorialTalkReader::CTutorialTalkReader()
{
    message = {240, 238, 800, 180};
    narrator = {170, 490, 940, 140};
    voice = std::make_unique<CTutorialVoicePlayer>();
}

// The talk is borrowed, not owned, so the caller must keep it alive until another one is set.
void CTutorialTalkReader::SetTalk(const CTutorialTalk* talk)
{
    voice.reset();
    talk_ = talk;
    Reset();
}

void CTutorialTalkReader::Reset()
{
    command = 0;
    entered = 1;
    commandFrames = 0;
    // The braces give only the rectangle; the other fields return to their defaults, among them
    // shown -1, so Draw finds no text until a command claims the window.
    message = {100, 268, 1080, 248};
    narrator = {170, 490, 940, 140};
    finished = active = 0;
    inputDirection = 0;
    inputButtons = 0;
    // Destroying the old player waits for its loader.
    voice = std::make_unique<CTutorialVoicePlayer>();
    page = pageCount = backSteps = backFlag = 0;
    if (talk_ != nullptr) {
        for (const auto& item : talk_->items) {
            // Update ends the talk at an empty entry, so pages behind it can't be reached and
            // aren't counted.
            if (!item) break;
            if (item->kind == kTalkMessage) ++pageCount;
        }
    }
    boxFrames = boxShown = boxStyle = boxX = boxY = boxWidth = boxHeight = 0;
}

void CTutorialTalkReader::PassBy()
{
    page = pageCount = 0;
    message.state = narrator.state = kTalkWinClosed;
    active = 0;
    finished = 1;
}

// Gives null outside the list. Both the -1 of an unused window and the 10000 that a skip puts into
// command rely on this.
const CTutorialTalk_Item* CTutorialTalkReader::Item(int32_t index) const
{
    if (talk_ == nullptr || index < 0 || size_t(index) >= talk_->items.size()) return nullptr;
    return talk_->items[size_t(index)].get();
}

// The next Update raises commandFrames to 1 before the new command sees it, and entered lets that
// command run its opening steps once.
void CTutorialTalkReader::Advance()
{
    ++command;
    entered = 1;
    commandFrames = 0;
}

// Looks for the start of the previous page by walking back over two messages, and moves there only
// if apply is set. With messages at 1, 3 and 5 and the reader at 5, it finds 3 and 1 and returns
// to 2, so that commands belonging to the page at 3 run again. On the first page no message lies
// behind and the result is false.
bool CTutorialTalkReader::CanStepBack(bool apply)
{
    int32_t i = 0;
    int32_t index = command - 1;
    int32_t target = -1;
    for (; index >= 0; --index) {
        const CTutorialTalk_Item* item = Item(index);
        if (item == nullptr) break;
        if (item->kind == kTalkMessage) {
            ++i;
            if (i == 2) {
                target = index + 1;
                break;
            }
        }
    }
    if (target < 0) {
        // The walk reached the start of the talk or an empty entry.
        if (i == 0) return false;
        // With a single message behind, the talk's start stands in for the second one. Counting it
        // gives backSteps 2 as in the other case, so the page number falls by one either way.
        target = index < 0 ? 0 : index;
        ++i;
    }
    if (i == 0) return false;
    if (apply) {
        command = target;
        entered = 1;
        commandFrames = 0;
        backSteps = i;
        boxShown = 0;
    }
    return true;
}

// Returns 1 while the talk plays, including the call that finishes it, and 0 otherwise.
int CTutorialTalkReader::Update()
{
    if (talk_ == nullptr || active == 0 || finished != 0) return 0;
    if (voice) voice->Update();
    ++commandFrames;
    if (boxShown) ++boxFrames;

    if (const CTutorialTalk_Item* item = Item(command)) {
        // Null for items that carry no numbers; the cases below that read values test for it.
        const auto* values = dynamic_cast<const CTutorialTalk_ItemValues*>(item);
        switch (item->kind) {
        case kTalkMessage:
            if (entered) {
                const int32_t b = backSteps;
                backSteps = 0;
                message.state = kTalkWinStart;
                message.timer = 0;
                backFlag = b > 0 ? 1 : 0;
                // Going forward b is 0 and the page rises by one; after a step back b is 2 and it
                // falls by one.
                page += 1 - b;
                if (narrator.state != kTalkWinClosed) {
                    narrator.state = kTalkWinFadeOut;
                    narrator.timer = 0;
                }
                message.shown = command;
                entered = 0;
            }
            // A window gets from shown to waiting in one Update and reads buttons from the next,
            // so presses during the fade-in do nothing. If several buttons are set, next wins over
            // skip and skip over back.
            if (message.state == kTalkWinShown) {
                message.state = kTalkWinWaiting;
            } else if (message.state == kTalkWinWaiting) {
                if (inputButtons & kNext) {
                    Advance();
                } else if (inputButtons & kSkip) {
                    // An index beyond the list, so the end branch below fades the windows out and
                    // finishes the talk.
                    command = 10000;
                    entered = 1;
                    message.StartFadeOut();
                    commandFrames = 0;
                } else if (inputButtons & kBack) {
                    CanStepBack(true);
                }
            }
            break;
        case kTalkVoicePlay: {
            const auto* v = static_cast<const CTutorialTalk_ItemVOICE_PLAY*>(item);
            if (voice) voice->Request("./se/tutorial/" + v->name);
            Advance();
            break;
        }
        case kTalkWait:
            // WAIT <30> ends on its thirtieth Update; 0 or less ends on the first.
            if (values == nullptr || commandFrames >= values->values[0]) Advance();
            break;
        case kTalkMessageOut:
            if (entered) {
                message.StartFadeOut();
                entered = 0;
            }
            // A value of 0 lets later commands run during the fade; any other value holds the talk
            // until the window has closed.
            if (values == nullptr || values->values[0] == 0 || message.state == kTalkWinClosed) Advance();
            break;
        case kTalkGaugeView:
            if (CBattleCockpit* cockpit = GetBattleCockpit()) {
                if (values != nullptr && values->values[0] != 0) {
                    cockpit->ShowImmediately(false);
                } else {
                    cockpit->fadeState = 2;
                    cockpit->fadeLevel = cockpit->secondLevel = 0;
                    cockpit->fadeFrames = 0;
                }
            }
            Advance();
            break;
        case kTalkTalk:
            if (entered) {
                narrator.state = kTalkWinStart;
                narrator.timer = 0;
                if (message.state != kTalkWinClosed) message.StartFadeOut();
                narrator.shown = command;
                entered = 0;
            }
            if (narrator.state == kTalkWinShown) {
                narrator.state = kTalkWinWaiting;
            } else if (narrator.state == kTalkWinWaiting) {
                if (inputButtons & kNext) {
                    Advance();
                } else if (inputButtons & kSkip) {
                    command = 10000;
                    entered = 1;
                    narrator.StartFadeOut();
                    commandFrames = 0;
                }
            }
            break;
        case kTalkBoxView:
            boxFrames = 0;
            if (values != nullptr) {
                // The box stays up over later commands until another BOXVIEW sets 0 here, a step
                // back or a reset. BOXVIEW <1,3,100,200,300,40> shows style 3 at 100, 200 with a
                // size of 300 by 40.
                boxShown = values->values[0];
                boxStyle = values->values[1];
                boxX = values->values[2];
                boxY = values->values[3];
                boxWidth = values->values[4];
                boxHeight = values->values[5];
            }
            Advance();
            break;
        default: Advance(); break;
        }
    }

    // Stepped after the command, so a window just set to start enters its fade-in in the same
    // Update.
    message.StepFade();
    narrator.StepFade();

    if (Item(command) != nullptr) return 1;
    if (!finished) {
        message.StartFadeOut();
        // Both windows must have closed first, so the last text fades out completely before the
        // voice is stopped.
        if (message.state == kTalkWinClosed && narrator.state == kTalkWinClosed) {
            finished = 1;
            active = 0;
            if (voice) voice->Stop();
        } else if (narrator.state != kTalkWinClosed) {
            narrator.StartFadeOut();
        }
    }
    return 1;
}

namespace {

const std::string* TextOf(const CTutorialTalk_Item* item)
{
    const auto* text = dynamic_cast<const CTutorialTalk_ItemText*>(item);
    return text ? &text->text : nullptr;
}

uint32_t WhiteWithAlpha(int32_t alpha) { return (uint32_t(alpha & 0xff) << 24) | 0xffffffu; }

}  // namespace

int CTutorialTalkReader::Draw() const
{
    if (talk_ == nullptr || active == 0 || finished != 0) return 0;
    const int32_t L = baseLayer;
    if (const std::string* text = TextOf(Item(message.shown))) {
        const float d = 1.0f - float(message.alpha) / 255.0f;
        // The offset falls with the square of the missing alpha, so the window slows down as it
        // settles: 48 pixels at alpha 0, 11 at 128 and 0 at 255.
        const int32_t slide = int32_t(d * d * 48.0f);
        // A new page comes in from the right. A page returned to comes from the left, and a fading
        // one leaves to the left.
        const int32_t x = (backFlag || message.state == kTalkWinFadeOut) ? message.x - slide : message.x + slide;
        const uint32_t c = WhiteWithAlpha(message.alpha);
        DrawGuideText(x, message.y, message.width, text->c_str(), c, 0, 255, L + 2);
        if (message.alpha == 255) {
            static constexpr int32_t kBounce[10] = {0, 1, 2, 3, 4, 5, 4, 3, 2, 1};
            // The offset changes every two frames and repeats after 20: frame 11 reads entry 5 and
            // gives 5 pixels, frame 14 entry 7 and 3 pixels.
            const int32_t b = kBounce[(commandFrames / 2) % 10];
            DrawGuideText(x + message.width - 96, message.y + message.height - 24 + b, 0, LessonSysString(119), c, 0, 255, L + 2);
            char counter[32];
            std::snprintf(counter, sizeof counter, "%2d/%2d", page, pageCount);
            DrawGuideText(x + message.width - 64, message.y + message.height - 24, 0, counter, c, 0, 255, L + 2);
        }
        DrawBalloonWindow(x, message.y, message.width, message.height, c, L + 1);
    }
    if (const std::string* text = TextOf(Item(narrator.shown))) {
        const float d = 1.0f - float(narrator.alpha) / 255.0f;
        const int32_t x = narrator.x - int32_t(d * d * 48.0f);
        DrawGuideText(x, narrator.y, narrator.width, text->c_str(), WhiteWithAlpha(narrator.alpha), 0, 255, L + 2);
        // Scaled so that the green box stays translucent: alpha 255 gives 200.
        const uint32_t green = (uint32_t(narrator.alpha * 200 / 255) << 24) | 0x006400u;
        DrawColorRectSolid(nullptr, x - 8, narrator.y - 8, narrator.width + 16, narrator.height + 16, green, L + 1, false);
    }
    // Relies on the enum's order: fade-in, shown and waiting are neighbours, while start, fade-out
    // and closed lie outside.
    if (message.state >= kTalkWinFadeIn && message.state <= kTalkWinWaiting) {
        std::string guide = std::string("%START%") + LessonSysString(106) + " %OK%" + LessonSysString(107);
        // With false the call only looks and changes nothing, so Draw stays const in effect
        // despite the cast.
        if (const_cast<CTutorialTalkReader*>(this)->CanStepBack(false)) guide += std::string(" %CANCEL%") + LessonSysString(108);
        DrawKeyGuideBar(640, 550, 2, guide.c_str(), 0xffffffffu, L + 2, commandFrames);
    }
    if (boxShown) {
        const int32_t layer = (GetBattleCockpit() ? GetBattleCockpit()->layerBase : 700) + 10;
        const int32_t t = boxFrames % 30;
        // A 30-frame pulse: a rises from 0 to 16 and falls to 3 before it restarts. The filled
        // box's alpha thus peaks at 128, and the frame's runs from 64 to 192.
        const int32_t a = t <= 16 ? t : 32 - t;
        int32_t x = boxX;
        // Mirrors on the 1280-wide screen: x 100 with width 300 becomes 880.
        if ((boxStyle == 0 || boxStyle == 1) && playerSide == 1) x = 1280 - boxWidth - boxX;
        if (boxStyle == 0 || boxStyle == 2) {
            DrawColorRectSolid(nullptr, x, boxY, boxWidth, boxHeight, (uint32_t(a * 8) << 24) | 0xffffffu, layer, false);
        } else if (boxStyle == 1 || boxStyle == 3) {
            const uint32_t yellow = (uint32_t(std::min((a + 8) * 8, 255)) << 24) | 0xffff00u;
            // Each edge stops 5 pixels short of one corner and leaves it to its neighbour;
            // overlapping translucent strips would show brighter corners.
            DrawColorRectSolid(nullptr, x, boxY, boxWidth - 5, 5, yellow, layer, false);
            DrawColorRectSolid(nullptr, x, boxY + 5, 5, boxHeight - 5, yellow, layer, false);
            DrawColorRectSolid(nullptr, x + 5, boxY + boxHeight - 5, boxWidth - 5, 5, yellow, layer, false);
            DrawColorRectSolid(nullptr, x + boxWidth - 5, boxY, 5, boxHeight - 5, yellow, layer, false);
        }
    }
    return 1;
}
