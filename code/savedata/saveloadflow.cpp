#include "code/savedata/saveloadflow.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <span>
#include <thread>

#include "code/playerresult/unlockavail.h"
#include "code/savedata/systemsavedata.h"
#include "code/savedata/savemessagewindow.h"
#include "code/savedata/systemsaveimage.h"
#include "code/toolfunc/csvrowlist.h"
#include "host/atomicfile.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "platform/cloud/saveio.h"

namespace {

constexpr const char* kSaveLoadTextPath = "System/str_jp/SaveLoadText.csv";
constexpr const char* kImageName = "SYS-DATA";
constexpr int kEnd = 18;

struct FlowState {
    ~FlowState()
    {
        if (writer.joinable()) writer.join();
    }

    // Made by the scene's maker when the flow first shows a message.
    std::unique_ptr<CSaveMessageWindow> window;
    std::vector<std::string> texts;
    int current = kEnd;
    int next = kEnd;
    bool nextPending = false;
    int32_t inProgress = 0;
    std::vector<uint8_t> snapshot;
    std::vector<uint8_t> readBuffer;
    std::thread writer;
    std::atomic<bool> writeDone{false};
    bool writeOk = false;
    bool readOk = false;
    double writeMilliseconds = 0;
};

FlowState& Flow()
{
    static FlowState flow;
    return flow;
}

CSaveMessageWindow& Window()
{
    FlowState& flow = Flow();
    if (!flow.window) flow.window = MakeSaveMessageWindow();
    return *flow.window;
}

std::atomic<SaveFolderQuery> g_folderQuery{nullptr};

std::span<uint8_t, kSystemSaveImageSize> AsImage(std::vector<uint8_t>& bytes)
{
    return std::span<uint8_t, kSystemSaveImageSize>(bytes.data(), kSystemSaveImageSize);
}

std::string TextRow(int row)
{
    const std::vector<std::string>& texts = Flow().texts;
    return row >= 0 && size_t(row) < texts.size() ? texts[size_t(row)] : std::string();
}

// Kinds with a window: the text row and whether the window asks yes or no.
struct KindWindow {
    int kind, textRow;
    bool question;
};
constexpr KindWindow kWindows[] = {{0, 0, false},  {1, 1, true},  {2, 2, false},  {7, 6, true},  {8, 7, true},
                                   {9, 0, false},  {10, 1, true}, {11, 8, false}, {14, 7, true}, {16, 10, true}};

const KindWindow* WindowOf(int kind)
{
    for (const KindWindow& window : kWindows) {
        if (window.kind == kind) return &window;
    }
    return nullptr;
}

void PackSnapshot()
{
    FlowState& flow = Flow();
    if (flow.snapshot.size() != kSystemSaveImageSize) flow.snapshot.assign(kSystemSaveImageSize, 0);
    PackSystemSaveImage(AsImage(flow.snapshot));
}

void CloseForNext(int kind)
{
    FlowState& flow = Flow();
    flow.next = kind;
    flow.nextPending = true;
    // The dialog only closes once its opening fade is over; the update asks again until it does.
    Window().Close();
}

void StartImageWrite()
{
    FlowState& flow = Flow();
    StampSystemSaveHeader();
    flow.readBuffer.assign(kSystemSaveImageSize, 0);
    PackSystemSaveImage(AsImage(flow.readBuffer));
    flow.writeDone = false;
    const std::string path = GetSystemSaveFilePath();
    flow.writer = std::thread([&flow, path] {
        const auto start = std::chrono::steady_clock::now();
        WriteSaveFile(flow.readBuffer.size(), path.c_str(), flow.readBuffer.data());
        flow.writeOk = SaveIoStatusWord().load() == kSaveIoDone;
        flow.writeMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        flow.writeDone = true;
    });
}

// Reads the image and tests it before anything is unpacked. A file that cannot be read as an image
// is moved beside under a free ".damaged" name, so starting anew never loses it.
void ReadImage()
{
    FlowState& flow = Flow();
    const std::string path = GetSystemSaveFilePath();
    ReadSaveFile(path.c_str(), flow.readBuffer, 2 * kSystemSaveImageSize);
    const int32_t status = SaveIoStatusWord().load();
    if (status != kSaveIoDone) {
        LogDataError("ReadImage", __LINE__, "system save data not read: %s (status %d)", path.c_str(), int(status));
        flow.readOk = false;
    } else if (const SaveImageProblem problem = CheckSystemSaveImage(flow.readBuffer); problem != SaveImageProblem::kOk) {
        const auto kept = host::KeepDamagedFile(path);
        LogDataError("ReadImage", __LINE__, "damaged system save data %s: %s; %s%s", path.c_str(),
                     DescribeSaveImageProblem(problem), kept ? "kept as " : "it could not be kept aside",
                     kept ? kept->c_str() : "");
        flow.readOk = false;
    } else {
        // A save buffer whose check fails is still taken (each piece has its own test); the file as
        // it was is copied beside first, and stays in place until the next save replaces it.
        if (!SaveBufferVerifies(AsImage(flow.readBuffer))) {
            const auto kept = host::KeepDamagedCopy(path, flow.readBuffer);
            LogDataError("ReadImage", __LINE__, "system save data %s: the save buffer's check does not verify; "
                         "its pieces are taken, %s%s", path.c_str(), kept ? "the file as read is kept as " :
                         "the file as read could not be kept aside", kept ? kept->c_str() : "");
        }
        flow.readOk = true;
    }
    flow.readBuffer.resize(kSystemSaveImageSize, 0);
}

// The stored choices (stage and BGM exclusions, the special title) and the colour lists brought
// back in line with what the game offers now. The system record itself is not read again from its
// own file here: the image has just restored its block, which that file would replace.
void RepairLoadedChoices()
{
    RebuildCharaColorAvailability();
    ValidateSpecialTitle();
    ValidateStoredChoices();
}

// What happens once the window of a kind has finished, before the next kind opens.
void FinishKind(int kind, int next)
{
    FlowState& flow = Flow();
    if (kind == 2) {
        flow.readBuffer.clear();
    } else if (kind == 11) {
        if (next == 12) {
            UnpackSystemSaveImage139(AsImage(flow.readBuffer));
            const CSystemSaveData& data = GetSystemSaveData();
            const bool headerOk = data.Word(28) == kSystemSaveImageSize && data.Word(16) == kSystemSaveImageVersion;
            if (!headerOk) {
                ResetSystemSaveData();
                flow.next = 16;
            }
        }
        flow.readBuffer.clear();
    }
}

bool WindowRunning()
{
    return Window().State() != 0;
}

bool WindowAnswered(int32_t& code)
{
    if (WindowRunning()) return false;
    code = Window().Result();
    return code != 0;
}

void StepKind(int kind)
{
    FlowState& flow = Flow();
    int32_t answer = 0;
    switch (kind) {
    case 0:
    case 9: {
        const bool present = SaveFileExistenceWord().load() == kSaveFilePresent;
        CloseForNext(kind == 0 ? (present ? 2 : 1) : (present ? 11 : 10));
        break;
    }
    case 1:
    case 10:
        if (!WindowAnswered(answer)) break;
        if (answer == 2) {
            ResetSystemSaveData();
            OpenSaveLoadMessage(2);
        } else {
            OpenSaveLoadMessage(kind == 1 ? 8 : 14);
        }
        break;
    case 2:
        if (!flow.writeDone) break;
        if (flow.writer.joinable()) flow.writer.join();
        if (!flow.writeOk) {
            // The memory goes back to what it was when the save started.
            UnpackSystemSaveImage139(AsImage(flow.snapshot));
        }
        CloseForNext(flow.writeOk ? 3 : 7);
        break;
    case 3:
        if (!WindowRunning()) OpenSaveLoadMessage(kEnd);
        break;
    case 7:
        if (!WindowAnswered(answer)) break;
        if (answer == 2) {
            SetSaveWriteErrorsIgnored(true);
            OpenSaveLoadMessage(2);
        } else {
            OpenSaveLoadMessage(kEnd);
        }
        break;
    case 8:
    case 14:
        if (!WindowAnswered(answer)) break;
        if (answer == 2) {
            GetSystemSettingData().SetAutoSave(0);
            OpenSaveLoadMessage(kEnd);
        } else {
            OpenSaveLoadMessage(kind == 8 ? 0 : 9);
        }
        break;
    case 11:
        if (!flow.readOk) ResetSystemSaveData();
        CloseForNext(flow.readOk ? 12 : 16);
        break;
    case 12:
        RepairLoadedChoices();
        OpenSaveLoadMessage(kEnd);
        break;
    case 16:
        if (!WindowAnswered(answer)) break;
        if (answer == 2) {
            OpenSaveLoadMessage(9);
        } else {
            ResetSystemSaveData();
            OpenSaveLoadMessage(14);
        }
        break;
    default: break;
    }
}

}  // namespace

bool LoadSaveLoadTexts()
{
    ReleaseSaveLoadTexts();
    std::optional<WholeFile> file = ReadWholeFile(kSaveLoadTextPath);
    if (!file) return false;
    CCsvRowList rows(reinterpret_cast<char*>(file->data.get()), file->size);
    for (size_t row = 0; row < rows.GetRowCount(); ++row) {
        const char* cell = rows.GetRow(row);
        if (cell == nullptr || *cell == 0) break;
        Flow().texts.emplace_back(cell);
    }
    return true;
}

void ReleaseSaveLoadTexts()
{
    Flow().texts.clear();
}

void BeginSystemSave()
{
    FlowState& flow = Flow();
    RebuildCharaColorAvailability();
    ValidateStoredChoices();
    PackSnapshot();
    flow.inProgress = 1;
    OpenSaveLoadMessage(0);
    SetSystemDataChanged(0);
}

void BeginSystemLoad()
{
    PackSnapshot();
    Flow().inProgress = 1;
    OpenSaveLoadMessage(9);
}

void OpenSaveLoadMessage(int kind)
{
    FlowState& flow = Flow();
    flow.current = kind;
    flow.next = kEnd;
    flow.nextPending = false;
    if (const KindWindow* window = WindowOf(kind)) {
        // Any pad answers a question: the flow runs before the players have their sides.
        constexpr int32_t kAnyPad = 0xF;
        Window().Open(window->question ? SaveWindowKind::kQuestion : SaveWindowKind::kTextOnly,
                      TextRow(window->textRow), true, 0, kAnyPad);
    }
    switch (kind) {
    case 0:
    case 9: CheckSaveFile(GetSystemSaveFilePath().c_str()); break;
    case 2: StartImageWrite(); break;
    case 11: ReadImage(); break;
    case kEnd: flow.inProgress = 0; break;
    default: break;
    }
}

void UpdateSaveLoadDialog()
{
    FlowState& flow = Flow();
    if (flow.inProgress == 0) return;
    Window().Update();
    if (flow.nextPending) {
        if (WindowRunning()) {
            Window().Close();
            return;
        }
        FinishKind(flow.current, flow.next);
        OpenSaveLoadMessage(flow.next);
        return;
    }
    StepKind(flow.current);
}

void DrawSaveLoadDialog()
{
    constexpr int32_t kTopLayer = 999;
    Window().Draw(kTopLayer);
}

bool IsSaveLoadBusy() { return Flow().inProgress != 0; }

int32_t IsAutoSaveDue()
{
    return GetSystemSettingData().IsAutoSaveOn() ? GetSystemDataChanged() : 0;
}

int GetSaveLoadKind() { return Flow().current; }
CSaveMessageWindow& GetSaveLoadMessageWindow() { return Window(); }

std::vector<uint8_t>* GetSaveLoadReadBuffer()
{
    std::vector<uint8_t>& buffer = Flow().readBuffer;
    return buffer.empty() ? nullptr : &buffer;
}

double GetLastSystemSaveMilliseconds() { return Flow().writeMilliseconds; }

void SetSystemSaveFolderQuery(SaveFolderQuery query) { g_folderQuery = query; }

std::string GetSystemSaveFilePath()
{
    const SaveFolderQuery query = g_folderQuery.load();
    return (query ? query(true) : std::string("Save")) + "\\" + kImageName;
}

