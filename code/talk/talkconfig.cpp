#include "code/talk/talkconfig.h"

#include <array>
#include <string>

#include "librariesandsdks/dxtools/files/dxfile.h"

namespace {

std::array<std::string, kTalkConfigSlots> g_configSlots;
int32_t g_currentConfig = -1;

}  // namespace

bool LoadTalkMessageConfig(const char* path)
{
    if (path == nullptr || !FileExists(path)) {
        return false;
    }
    int32_t slot = FindTalkMessageConfig(path);
    for (int32_t i = 0; slot < 0 && i < kTalkConfigSlots; ++i) {
        if (g_configSlots[i].empty()) {
            slot = i;
        }
    }
    if (slot < 0) {
        return false;
    }
    g_configSlots[slot] = path;
    g_currentConfig = slot;
    return true;
}

int32_t FindTalkMessageConfig(const char* path)
{
    for (int32_t i = 0; path != nullptr && i < kTalkConfigSlots; ++i) {
        if (g_configSlots[i] == path) {
            return i;
        }
    }
    return -1;
}

void SetCurrentTalkMessageConfig(int32_t slot)
{
    g_currentConfig = slot;
}

int32_t GetCurrentTalkMessageConfig()
{
    return g_currentConfig;
}

const char* GetTalkMessageConfigPath(int32_t slot)
{
    if (slot < 0 || slot >= kTalkConfigSlots || g_configSlots[size_t(slot)].empty()) {
        return nullptr;
    }
    return g_configSlots[size_t(slot)].c_str();
}

void UnloadTalkMessageConfigs()
{
    for (std::string& slot : g_configSlots) {
        slot.clear();
    }
    g_currentConfig = -1;
}

// The story mode's tables are not built yet.
bool LoadEndingCgInfo() { return false; }
bool LoadTalkFontDrawInfo() { return false; }
bool LoadTalkEndingInfo() { return FileExists("BattleRes/talk/script/talk_ending_info.csv"); }

SQInteger UseFileInSquirrel(HSQUIRRELVM)
{
    return 0;
}
