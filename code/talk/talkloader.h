// The talk's loads: one task at a time runs on its own thread while the now-loading animation
// shows; the game thread starts it, polls it and takes its result. The talk's own files (its
// message configuration, script, name table, texts and window pattern) load here.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class CD3DXTalkMessageDraw;
class CTalkModePauseMenu;
class CTalkPaniData;
class CTalkScriptBuffer;
class CTalkTexts;

// The load tasks: the talk, the ending, a script reload, a talk NPC, a battle stage.
enum class TalkLoadTask : int32_t { None = 0, Talk = 1, Ending = 2, Script = 3, Npc = 4, Stage = 5 };
enum class TalkLoadStatus : int32_t { NotStarted = -1, Running = 0, Done = 1, Failed = 2, Cancelled = 3 };

// What the talk task fills.
struct TalkFileTargets {
    const std::string& scriptPath;
    CTalkScriptBuffer& script;
    CD3DXTalkMessageDraw& message;
    CTalkTexts& texts;
    CTalkModePauseMenu& pauseMenu;
    CTalkPaniData& animationSet;
};

class CTalkLoader {
public:
    using TaskRunner = std::function<TalkLoadStatus(TalkLoadTask)>;

    CTalkLoader() = default;
    ~CTalkLoader() { Join(); }
    CTalkLoader(const CTalkLoader&) = delete;
    CTalkLoader& operator=(const CTalkLoader&) = delete;

    // Asks for a task (not cancelled); its thread starts with the next Poll.
    void Request(TalkLoadTask task);
    // Starts a requested task's thread with `run`.
    void StartRequested(const TaskRunner& run);
    // The task's status: Running while it runs, before it starts or after a cancel; else Done,
    // Failed or Cancelled, with its thread joined.
    TalkLoadStatus Poll();
    // The task is over: no task loads.
    void Finish() { task_ = TalkLoadTask::None; }
    // Cancels the running task and joins its thread.
    void CancelAndJoin();
    void ClearCancel() { cancel_ = 0; }
    // Every load back to none (after a cancel and join).
    void Clear();
    [[nodiscard]] bool IsCancelled() const { return cancel_.load() != 0; }
    [[nodiscard]] TalkLoadTask Task() const { return task_; }
    [[nodiscard]] bool IsLoading() const { return task_ != TalkLoadTask::None; }

    // The talk task: the message configuration (unless loaded), the script, the character name
    // table, the texts and the window pattern; Failed when a needed file is missing.
    TalkLoadStatus LoadTalkFiles(const TalkFileTargets& files) const;
    // The script task: the script read again.
    TalkLoadStatus LoadScript(const TalkFileTargets& files) const;
    // Cancelled once a cancel came, else `status`.
    [[nodiscard]] TalkLoadStatus UnlessCancelled(TalkLoadStatus status) const;

private:
    void Join();

    TalkLoadTask task_ = TalkLoadTask::None;
    bool startPending_ = false;
    std::atomic<uint8_t> cancel_{0};
    std::atomic<TalkLoadStatus> status_{TalkLoadStatus::NotStarted};
    std::thread thread_;
};
