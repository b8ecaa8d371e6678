/*
 * Parses a text script into lines of timed button steps and plays it back as controller input
 * while the game runs. Installing reads the file, parses it and puts a wrapping backend in place
 * of the host's current one. From then on, one step call per frame takes a snapshot of the game's
 * state, logs what changed, asks the script for that frame's buttons and hands them to the
 * backend, which serves them when the game polls slot 0. The run object shared by these calls
 * exists only between a successful install and the removal, and its absence turns the other two
 * calls into no-ops.
 */
#include "code/main/padscript.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "code/main/gamethread.h"
#include "code/main/mainwindow.h"
#include "code/scene/afterbattlescene.h"
#include "code/scene/battle/pausemenu.h"
#include "code/scene/endmenu/vsendmenu.h"
#include "code/scene/mainmenu/mainmenu.h"
#include "code/scene/networkmenucs/networkmenu.h"
#include "code/scene/networkmenucs/playermatch/playermatchcontroller.h"
#include "code/scene/networkmenucs/playermatch/playermatchmenucontainer.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/scene/single/singlemenu.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/padselect.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "host/events.h"
#include "network/room/networkroom.h"
#include "network/transport/netframe.h"

namespace {

struct ButtonName {
    const char* name;
    uint16_t bit;
};
// Names match exactly and in upper case, so "a" or "Start" is refused.
constexpr ButtonName kButtonNames[] = {
    {"UP", host::kPadUp},       {"DOWN", host::kPadDown}, {"LEFT", host::kPadLeft}, {"RIGHT", host::kPadRight},
    {"START", host::kPadStart}, {"BACK", host::kPadBack}, {"A", host::kPadA},       {"B", host::kPadB},
    {"X", host::kPadX},         {"Y", host::kPadY},       {"LB", host::kPadLeftShoulder},
    {"RB", host::kPadRightShoulder},
};

bool ParseButtons(const std::string& text, uint16_t* buttons)
{
    *buttons = 0;
    // The mask is already zero here, so "-" is the one text that succeeds with no button.
    if (text == "-") return true;
    // Every "+" joins two names.
    if (text.empty() || text.front() == '+' || text.back() == '+') return false;
    std::stringstream names(text);
    std::string name;
    // getline gives no empty last piece, so "A+" would pass as plain A without the check above.
    // "A++B" does give an empty middle name, which matches no entry and fails.
    while (std::getline(names, name, '+')) {
        bool known = false;
        for (const ButtonName& b : kButtonNames) {
            if (name == b.name) {
                *buttons |= b.bit;
                known = true;
            }
        }
        if (!known) return false;
    }
    return *buttons != 0;
}

// A whole decimal number in [0, limit].
bool ParseCount(const std::string& text, int32_t limit, int32_t* value)
{
    // Nine digits stay below 1,000,000,000, so strtol cannot overflow even a 32-bit long. Leading
    // zeros count toward the nine.
    if (text.empty() || text.size() > 9) return false;
    // Signs and spaces are refused too, so a script cannot wait for a negative value.
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const long n = std::strtol(text.c_str(), nullptr, 10);
    if (n > limit) return false;
    *value = static_cast<int32_t>(n);
    return true;
}

bool ParseStep(const std::string& text, CPadScript::Step* step)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    // "2:A" gives 2 frames of A. Zero frames is refused because Next counts a frame before
    // comparing, so such a step would still play for one frame.
    return ParseCount(text.substr(0, colon), 1000000, &step->frames) && step->frames > 0 &&
           ParseButtons(text.substr(colon + 1), &step->buttons);
}

bool ParseCondition(const std::string& text, CPadScript::Line* line)
{
    const size_t equals = text.find('=');
    if (equals == std::string::npos) return false;
    const std::string word = text.substr(0, equals);
    // Starting at 1 skips kNone, whose name is the empty string, so "=5" finds no word and is
    // refused below.
    for (int32_t w = 1; w < int32_t(CPadScript::Word::kCount); ++w) {
        if (word == CPadScript::WordName(CPadScript::Word(w))) line->until = CPadScript::Word(w);
    }
    if (line->until == CPadScript::Word::kNone) return false;
    // A bad value fails after line->until is already set; Parse then throws the line away.
    return ParseCount(text.substr(equals + 1), 100000, &line->value);
}

// The room's words: the players in its play order, and whether this copy's seat is ready.
void ObserveRoom(CPadScript::Observed& observed)
{
    const CNetworkRoom& room = GetNetworkRoom();
    observed[CPadScript::Word::kRoom] = static_cast<int32_t>(room.State());
    observed[CPadScript::Word::kPlayers] = room.Order().Count();
    const int32_t seat = room.Order().OrderPosition(room.LocalIndex());
    // Only seats 0 and 1 are asked for readiness. A copy further back in the order, or not in it,
    // reads as 0.
    observed[CPadScript::Word::kReady] = (seat == 0 || seat == 1) && room.Order().SlotReady(seat) ? 1 : 0;
    observed[CPadScript::Word::kEndCode] = GetNetworkLayerStatus().battleEndCode;
}

// The online menu's words.
void ObserveOnlineMenu(CPadScript::Observed& observed)
{
    CNetworkMenu& menu = GetNetworkMenu();
    observed[CPadScript::Word::kOnline] = static_cast<int32_t>(menu.state);
    const CLobbyMatchProcess& top = menu.topMenu.mode.process;
    observed[CPadScript::Word::kTopMenu] = menu.state == OnlineMenuState::kTopMenu ? int32_t(top.state) : 0;
    // Unlike the top menu's state, this row is reported whatever the online menu shows, so a
    // script should wait on "topmenu" first.
    observed[CPadScript::Word::kTopEntry] = top.RootEntry();
    observed[CPadScript::Word::kPlayerMatch] = menu.playerMatch.Controller().State();
    observed[CPadScript::Word::kHeader] = IsNetworkMenuHeaderSettled() ? 1 : 0;
    observed[CPadScript::Word::kFound] = GetSearchResultTable().GetCount();
    CPlayerMatchMenuContainer& container = GetPlayerMatchMenuContainer();
    const CPlayerMatchRoomScreenProcess& screen = container.RoomScreen();
    observed[CPadScript::Word::kRoomScreen] =
        container.RunsRoomScreen() && screen.State() == CPlayerMatchRoomScreenProcess::kInput && screen.Settled() ? 1 : 0;
}

CPadScript::Observed ObserveGame()
{
    CPadScript::Observed observed;
    observed[CPadScript::Word::kScene] = GetSceneState().sceneId;
    observed[CPadScript::Word::kMenuCursor] = CMainMenuCS::Instance().cursor;
    observed[CPadScript::Word::kOptions] = GetOptionCSState();
    observed[CPadScript::Word::kPadSelect] = CPadSelect::Instance().state;
    observed[CPadScript::Word::kEndMenu] = GetAfterBattleEndMenu().Menu() != nullptr ? 1 : 0;
    const CSingleMenuCS* single = GetSingleMenu();
    // Page 0 is a real page, so -1 marks a menu that takes no input. As a script cannot name a
    // negative value, no wait is met by it.
    observed[CPadScript::Word::kSingle] = single != nullptr && single->state == 3 && single->transition == 6 ? single->page : -1;
    CBtlPauseMenu* pause = IsPauseMenuOpen() ? GetBattlePauseMenu() : nullptr;
    // The row stays null when the menu is closed, not fully open, or has no row under the cursor;
    // each case is reported as -1, since 0 is a real row id.
    const auto* row = pause != nullptr && pause->state == CBtlPauseMenu::kOpen ? pause->rows.At(pause->cursor) : nullptr;
    observed[CPadScript::Word::kPause] = row != nullptr ? row->id : -1;
    ObserveOnlineMenu(observed);
    ObserveRoom(observed);
    return observed;
}

// The one script of the program run and the backend its pad answers through.
struct PadScriptRun {
    CPadScript script;
    // The host keeps a plain pointer to this object while the script is installed, so it must be
    // taken out of the host before the run is destroyed.
    std::unique_ptr<ScriptedPadBackend> backend;
    // The backend that was active before the install, given back on removal.
    host::InputBackend* devices = nullptr;
    // The words as last written to standard error.
    CPadScript::Observed logged;
    // While false, the first step logs each word's starting value, even one equal to the zeros in
    // logged.
    bool anyLogged = false;
};
std::unique_ptr<PadScriptRun> g_padScript;

}  // namespace

// Both the parser and the log use these names. A new word needs a case here and a value set in
// ObserveGame or its helpers, or it stays 0.
const char* CPadScript::WordName(Word word)
{
    switch (word) {
    case Word::kScene: return "scene";
    case Word::kMenuCursor: return "menu";
    case Word::kOptions: return "options";
    case Word::kPadSelect: return "padselect";
    case Word::kEndMenu: return "endmenu";
    case Word::kOnline: return "online";
    case Word::kTopMenu: return "topmenu";
    case Word::kTopEntry: return "topentry";
    case Word::kPlayerMatch: return "playermatch";
    case Word::kHeader: return "header";
    case Word::kFound: return "found";
    case Word::kRoomScreen: return "roomscreen";
    case Word::kRoom: return "room";
    case Word::kPlayers: return "players";
    case Word::kReady: return "ready";
    case Word::kEndCode: return "endcode";
    case Word::kSingle: return "single";
    case Word::kPause: return "pause";
    case Word::kNone:
    case Word::kCount: break;
    }
    return "";
}

// Resets the playback position first, so the same object can be parsed again and starts from the
// beginning.
bool CPadScript::Parse(const std::string& text, std::string* problem)
{
    lines_.clear();
    line_ = step_ = 0;
    frameInStep_ = 0;
    started_ = false;
    std::stringstream in(text);
    std::string raw;
    for (int32_t number = 1; std::getline(in, raw); ++number) {
        // Without a "#" find returns npos, and substr then keeps the whole line. Blank and comment
        // lines still count toward the number, so it matches the file.
        raw = raw.substr(0, raw.find('#'));
        std::stringstream words(raw);
        std::vector<std::string> tokens;
        // Splitting at whitespace also drops the "\r" of a CRLF line, which the binary read leaves
        // in place.
        for (std::string token; words >> token;) tokens.push_back(token);
        if (tokens.empty()) continue;
        Line line;
        line.number = number;
        size_t at = 0;
        bool good = true;
        if (tokens[0] == "close") {
            line.close = true;
            good = tokens.size() == 1;
            // Skips the step loop, as a close line carries no steps.
            at = tokens.size();
        } else if (tokens[0] == "until") {
            good = tokens.size() >= 2 && ParseCondition(tokens[1], &line);
            at = 2;
        }
        for (; good && at < tokens.size(); ++at) {
            Step step;
            good = ParseStep(tokens[at], &step);
            line.steps.push_back(step);
        }
        good = good && (line.close || line.until != Word::kNone || !line.steps.empty());
        if (!good) {
            if (problem) *problem = "pad script line " + std::to_string(number) + " is not understood: " + raw;
            // One bad line discards the good ones before it as well, so half a script is never
            // played.
            lines_.clear();
            return false;
        }
        lines_.push_back(std::move(line));
    }
    return true;
}

// A plain line ends when its steps have run out. A waiting line looks only at its word, so it can
// end in the middle of a step or of its list.
bool CPadScript::LineDone(const Line& line, const Observed& observed) const
{
    if (line.until == Word::kNone) return step_ >= line.steps.size();
    return observed[line.until] == line.value;
}

CPadScript::Frame CPadScript::Next(const Observed& observed)
{
    Frame frame;
    // Each pass either returns a frame or finishes a line, so several waits that already hold are
    // passed in one call and the buttons come from the first line that still has work.
    while (line_ < lines_.size()) {
        const Line& line = lines_[line_];
        if (!started_) {
            started_ = true;
            frame.linesReached.push_back(line.number);
            if (line.close) {
                frame.close = true;
                // Moves on before returning, so the close is asked for once and takes a frame of
                // its own with no button. step_ and frameInStep_ are still 0 here.
                ++line_;
                started_ = false;
                return frame;
            }
        }
        // Tested before any button is chosen: the frame in which the word matches already belongs
        // to the next line.
        if (LineDone(line, observed)) {
            ++line_;
            step_ = 0;
            frameInStep_ = 0;
            started_ = false;
            continue;
        }
        if (line.steps.empty()) return frame;  // waits with no button
        // A repeating line starts its steps over.
        if (step_ >= line.steps.size()) step_ = 0;
        const Step& step = line.steps[step_];
        frame.buttons = step.buttons;
        // For "2:A 1:-" the first call counts 1 and stays on A, the second counts 2 and moves on,
        // and the third plays the empty step.
        if (++frameInStep_ >= step.frames) {
            ++step_;
            frameInStep_ = 0;
        }
        return frame;
    }
    return frame;
}

bool ScriptedPadBackend::GetControllerState(int userIndex, host::ControllerState& out)
{
    if (userIndex != 0) return devices_.GetControllerState(userIndex, out);
    // Clears the other fields, so nothing left in the caller's struct is taken for input. Slot 0
    // then reports success whether or not a device is there.
    out = host::ControllerState{};
    out.buttons = buttons_;
    return true;
}

bool InstallPadScriptFromEnvironment(std::string* problem)
{
    const char* path = std::getenv("ZV_PAD_SCRIPT");
    if (path == nullptr || *path == '\0') return true;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (problem) *problem = std::string("the pad script cannot be read: ") + path;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    // Built locally, so a script that fails to parse leaves the host's backend and g_padScript
    // untouched.
    auto run = std::make_unique<PadScriptRun>();
    if (!run->script.Parse(text.str(), problem)) return false;
    // The wrapper keeps a reference to the current backend, so it has to be made before that
    // backend is replaced.
    run->backend = std::make_unique<ScriptedPadBackend>(host::GetInputBackend());
    run->devices = host::SetInputBackend(run->backend.get());
    // Moving the unique_ptr does not move the run or its backend, so the pointer given to the host
    // stays valid.
    g_padScript = std::move(run);
    return true;
}

void StepPadScript()
{
    if (!g_padScript) return;
    CPadScript& script = g_padScript->script;
    // One snapshot serves both the log and the script, so the logged values are the ones the waits
    // were tested against.
    const CPadScript::Observed observed = ObserveGame();
    const int32_t frameNumber = GetFrameControl().frameCounter;
    for (int32_t w = 1; w < int32_t(CPadScript::Word::kCount); ++w) {
        const CPadScript::Word word = CPadScript::Word(w);
        if (g_padScript->anyLogged && observed[word] == g_padScript->logged[word]) continue;
        std::fprintf(stderr, "pad script: %s %d at frame %d\n", CPadScript::WordName(word), observed[word], frameNumber);
    }
    g_padScript->logged = observed;
    g_padScript->anyLogged = true;
    const CPadScript::Frame frame = script.Next(observed);
    // Replaces the previous frame's buttons; a frame without any sets 0, which releases them.
    g_padScript->backend->SetButtons(frame.buttons);
    for (const int32_t line : frame.linesReached) {
        std::fprintf(stderr, "pad script: line %d at frame %d in scene %d\n", line, frameNumber,
                     observed[CPadScript::Word::kScene]);
    }
    std::fflush(stderr);
    if (frame.close) {
        // Posted rather than sent, so the window handles it later from its message queue and this
        // frame goes on.
        host::PostMessage(GetMainWindowHandle(), host::WM_CLOSE, 0, 0);
    }
}

void RemovePadScript()
{
    if (!g_padScript) return;
    // The host must let go of the scripted backend before reset destroys it, or it would be left
    // with a dangling pointer.
    host::SetInputBackend(g_padScript->devices);
    g_padScript.reset();
}
