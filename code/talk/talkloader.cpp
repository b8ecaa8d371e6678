/*
 * Runs one load at a time on a worker thread and hands its outcome to the game thread. Request
 * only notes the task; StartRequested launches it, and the atomic status carries the result back
 * to Poll. The file loads look at the cancel flag between steps, so a cancel waits for the step in
 * hand.
 */
#include "code/talk/talkloader.h"

#include "code/savedata/systemsavedata.h"
#include "code/talk/talkconfig.h"
#include "code/talk/talkmessagedraw.h"
#include "code/talk/talkpausemenu.h"
#include "code/talk/talkscriptbuffer.h"
#include "code/talk/talktexts.h"
#include "code/toolfunc/csvrowlist.h"

void CTalkLoader::Request(TalkLoadTask task)
{
    cancel_ = 0;
    task_ = task;
    startPending_ = true;
}

void CTalkLoader::StartRequested(const TaskRunner& run)
{
    if (!startPending_) return;
    Join();
    // Set before the thread starts: set afterwards, it could overwrite a quick task's result and
    // leave Poll at Running for good.
    status_ = TalkLoadStatus::Running;
    thread_ = std::thread([this, run, task = task_] { status_ = run(task); });
    startPending_ = false;
}

TalkLoadStatus CTalkLoader::Poll()
{
    const TalkLoadStatus status = status_.load();
    // A cancelled load keeps answering Running here, so the caller never finishes it;
    // CancelAndJoin does the joining.
    if (status == TalkLoadStatus::Running || status == TalkLoadStatus::NotStarted || IsCancelled()) {
        return TalkLoadStatus::Running;
    }
    Join();
    return status;
}

void CTalkLoader::CancelAndJoin()
{
    cancel_ = 1;
    Join();
}

void CTalkLoader::Clear()
{
    task_ = TalkLoadTask::None;
    startPending_ = false;
}

void CTalkLoader::Join()
{
    if (thread_.joinable()) thread_.join();
}

TalkLoadStatus CTalkLoader::UnlessCancelled(TalkLoadStatus status) const
{
    return IsCancelled() ? TalkLoadStatus::Cancelled : status;
}

TalkLoadStatus CTalkLoader::LoadScript(const TalkFileTargets& files) const
{
    if (IsCancelled()) return TalkLoadStatus::Cancelled;
    if (!files.script.Load(files.scriptPath)) return TalkLoadStatus::Failed;
    return UnlessCancelled(TalkLoadStatus::Done);
}

TalkLoadStatus CTalkLoader::LoadTalkFiles(const TalkFileTargets& files) const
{
    if (IsCancelled()) return TalkLoadStatus::Cancelled;
    std::string config;
    // The step is passed over when no configuration is named or the named one is already loaded.
    if (GetTalkMessageConfigName(config) && !IsTalkMessageConfigLoaded(config.c_str()) &&
        !LoadTalkMessageConfig(config.c_str())) {
        return TalkLoadStatus::Failed;
    }
    if (!files.script.Load(files.scriptPath)) return TalkLoadStatus::Failed;
    if (!files.message.LoadCharaNameTable(CsvLanguageFromConfigured(GetCurrentLanguage()))) {
        return TalkLoadStatus::Failed;
    }
    files.texts.LoadNotices();
    files.texts.LoadTable(files.scriptPath);
    files.texts.LoadBackLog();
    files.pauseMenu.LoadHelpTexts();
    if (IsCancelled()) return TalkLoadStatus::Cancelled;
    if (!files.animationSet.LoadWindowPattern()) return TalkLoadStatus::Failed;
    return UnlessCancelled(TalkLoadStatus::Done);
}
