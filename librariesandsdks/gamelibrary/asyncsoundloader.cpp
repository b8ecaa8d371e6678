/*
 * Drives one sound through a state machine shared by the game thread and a loader thread. Open
 * starts the read, RequestStart permits playing, and Poll launches the thread once the data is
 * there. The thread builds the sound, waits for Poll to start it, then watches until it ends. Both
 * threads communicate through the atomic state and cancel flag, and Cancel joins the thread before
 * anything it uses is released.
 */
#include "librariesandsdks/gamelibrary/asyncsoundloader.h"

#include <chrono>
#include <span>

#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

CAsyncSoundLoader g_systemSoundLoader;
constexpr int32_t kVoiceVolumeType = 1;

void SleepOneMillisecond()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

int FindSoundFile(const char* name, std::string* path)
{
    if (name == nullptr) return 0;
    for (const char* extension : {".ogg", ".wav"}) {
        const std::string candidate = std::string(name) + extension;
        if (FileExists(candidate.c_str())) {
            if (path != nullptr) *path = candidate;
            return 1;
        }
    }
    return 0;
}

CAsyncSoundLoader::~CAsyncSoundLoader()
{
    Cancel();
}

int CAsyncSoundLoader::Open(const char* path)
{
    Cancel();
    std::string found;
    if (!FindSoundFile(path, &found) || !file.OpenRead(found.c_str())) {
        Cancel();
        return 0;
    }
    const uint32_t size = file.GetReadableSize();
    bool reading = false;
    if (target_ != nullptr) {
        // The target grows but does not shrink: 1000 bytes stay 1000 for a 600-byte file.
        // ThreadMain therefore takes the sound's length from the file, not from the vector.
        if (target_->size() < size) target_->resize(size);
        file.SetCallerOwned(true);
        reading = file.ReadAsync(target_->data(), uint32_t(target_->size()), 0);
    } else {
        reading = file.ReadAsync(nullptr, 0, 0);
    }
    if (!reading) {
        Cancel();
        return 0;
    }
    state = kReady;
    return 1;
}

int CAsyncSoundLoader::OpenOnly(const char* path)
{
    std::string found;
    if (!FindSoundFile(path, &found) || !file.OpenRead(found.c_str())) {
        Cancel();
        return 0;
    }
    return 1;
}

bool CAsyncSoundLoader::IsReadDone()
{
    return file.GetMode() == CDxFile::kClosed || file.Poll(0) == 2;
}

int CAsyncSoundLoader::RequestStart()
{
    // Reporting a move here lets a caller that repeats RequestStart until it gives 1 finish even
    // after a failed Open.
    if (state == kIdle) {
        state = kEnded;
        return 1;
    }
    if (state == kReady && IsReadDone()) {
        state = kReading;
        return 1;
    }
    return 0;
}

void CAsyncSoundLoader::Poll()
{
    switch (state.load()) {
    case kReading:
        if (file.GetMode() == CDxFile::kClosed || file.Poll(0) == 2) {
            // Open leaves the flag at 1 through its Cancel, and a thread started that way would
            // end at once. The state is also set before the thread starts, so it can't overwrite
            // the thread's own kStart.
            cancel = 0;
            state = kCreating;
            if (!thread_.joinable()) thread_ = std::thread([this] { ThreadMain(); });
        }
        break;
    case kStart: {
        const SoundEffectManagerState& manager = GetSoundEffectManagerState();
        element.SetVolume(manager.mute != 0 ? 0 : manager.volumes[kVoiceVolumeType]);
        element.type = 0;
        element.category = 0;
        // Play comes before kPlaying: the thread takes that state as leave to test IsPlaying and
        // could otherwise see silence and end early.
        element.Play();
        state = kPlaying;
        break;
    }
    default:
        break;
    }
}

// Tests about once per millisecond and also returns on cancellation, so ThreadMain checks the flag
// again after waiting.
void CAsyncSoundLoader::SleepUntil(bool (*done)(const CAsyncSoundLoader&))
{
    while (cancel == 0 && !done(*this)) SleepOneMillisecond();
}

void CAsyncSoundLoader::ThreadMain()
{
    if (cancel == 0 && file.GetMode() != CDxFile::kClosed) {
        file.WaitDone(false);
        const uint32_t size = file.GetSize();
        const uint32_t read = file.GetBytesDone();
        // Without a target the file object's buffer holds the data; closing the file frees it.
        const uint8_t* data = target_ != nullptr ? target_->data() : file.GetBuffer();
        // An empty or incomplete read is logged and loads nothing, yet the state still moves on to
        // kStart, so the owner reaches kEnded by the usual path.
        if (data != nullptr && read == size && size != 0) {
            element.LoadFromMemory(std::span<const uint8_t>(data, size));
        } else {
            LogDataError(__func__, __LINE__, "sound read ended short: %u of %u bytes", unsigned(read), unsigned(size));
        }
        file.Close();
    }
    if (cancel == 0) {
        state = kStart;
        SleepUntil([](const CAsyncSoundLoader& l) { return l.state == kPlaying; });
    }
    if (cancel == 0) {
        SleepUntil([](const CAsyncSoundLoader& l) { return !l.element.IsPlaying(); });
    }
    state = kEnded;
}

void CAsyncSoundLoader::JoinThread()
{
    if (thread_.joinable()) thread_.join();
}

void CAsyncSoundLoader::Cancel()
{
    // Poll moves the state on once the read has finished, which clears the cancel flag and starts
    // the thread. The flag must therefore be raised after this loop.
    if (state == kReading) {
        file.RequestCancel();
        while (state == kReading) {
            SleepOneMillisecond();
            Poll();
        }
    }
    // The flag goes up before the join. A thread waiting in kStart needs either Poll or this flag,
    // and Poll can't run while its caller is blocked in the join.
    cancel = 1;
    JoinThread();
    element.ReleaseBuffer();
    file.WaitDone(true);
    file.Close();
    state = kIdle;
}

void CAsyncSoundLoader::Reset()
{
    if (thread_.joinable()) Cancel();  // the thread uses the element and the target
    cancel = 0;
    state = kIdle;
    file.WaitDone(true);
    file.Close();
    element.Reset();
    target_ = nullptr;
}

void CAsyncSoundLoader::CancelAndReset()
{
    Cancel();
    Reset();
}

bool CAsyncSoundLoader::IsActive() const
{
    switch (state.load()) {
    case kReading:
    case kCreating:
    case kStart:
    case kPlaying:
    case kReady:
        return true;
    default:
        return false;
    }
}

CAsyncSoundLoader& GetSystemSoundLoader()
{
    return g_systemSoundLoader;
}
