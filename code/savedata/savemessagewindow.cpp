/*
 * Hands a save flow its message window through a maker function held in one atomic variable.
 * SetSaveMessageWindowMaker stores the maker; until then MakeSaveMessageWindow logs an error and
 * returns a window that stays closed.
 */
#include "code/savedata/savemessagewindow.h"

#include <atomic>

#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

std::atomic<SaveMessageWindowMaker> g_saveWindowMaker{nullptr};

// The window of a process whose scene layer installed none: it shows nothing and never answers.
class CClosedSaveWindow final : public CSaveMessageWindow {
public:
    void Open(SaveWindowKind, const std::string&, bool, int32_t, int32_t) override {}
    void Update() override {}
    void Close() override {}
    [[nodiscard]] int32_t State() const override { return 0; }
    [[nodiscard]] int32_t Result() const override { return 0; }
    void Draw(int32_t) override {}
};

}  // namespace

void SetSaveMessageWindowMaker(SaveMessageWindowMaker maker) { g_saveWindowMaker = maker; }

std::unique_ptr<CSaveMessageWindow> MakeSaveMessageWindow()
{
    // The pointer is loaded once, so the maker tested for null is the one called, even if another
    // thread replaces it meanwhile.
    if (const SaveMessageWindowMaker maker = g_saveWindowMaker.load()) return maker();
    LogDataError("MakeSaveMessageWindow", __LINE__, "no save message window installed: the save flow cannot ask");
    return std::make_unique<CClosedSaveWindow>();
}
