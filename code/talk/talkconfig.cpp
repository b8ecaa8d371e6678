/*
 * Keeps loaded talk layout files in a fixed set of slots and answers the layout questions of the
 * talk screen from the current one. Load fills a slot and makes it current, Select and
 * SetCurrentTalkMessageConfig switch between slots, and the position functions read their numbers
 * on each call, so a switch takes effect at once. One shared object stands behind the free
 * functions. Without a loaded current file the numbers read as 0 instead of failing, so a file has
 * to be loaded before the positions mean anything.
 */
#include "code/talk/talkconfig.h"

#include <cstring>

#include "librariesandsdks/dxtools/files/dxfile.h"
#include "code/talk/talkscriptfile.h"

namespace {

// The index is the section number given to GetInt, so the order has to agree with the TalkConfig_
// constants.
constexpr const char* kConfigSections[] = {"CHARACTER", "NAME", "MESSAGE", "WINDEMO", "BACKLOG"};
// Indexed by TalkConfigKey, in the same order. Names such as NORMAL_FONT_H recur because several
// sections use them; section and key together pick the value, and GetInt does not check that they
// belong together. A name too many does not compile, but one too few leaves a null pointer at the
// end.
constexpr const char* kConfigKeys[TalkKey_Count] = {
    "TALK_CHARA_IN_DEF_OFFSET_POS_X", "TALK_CHARA_OUT_DEF_OFFSET_POS_X", "TALK_CHARA_BACK_OFFSET_POS_X",
    "TALK_CHARA_FRONT_OFFSET_POS_X", "DEF_YURE_SIZE_H",
    "NORMAL_FONT_H", "SUB_FONT_H", "EMPHASIS_FONT_H", "TALK_CHARA_NAME_LR_SPACE_W", "TALK_CHARA_NAME_DEF_POS_Y_BASE",
    "NORMAL_FONT_H", "RUBY_FONT_H", "EMPHASIS_FONT_H", "EMPHASIS_DEF_ADD_Y", "CORRECT_ADD_LINE_H",
    "FONT_DRAW_OFFSET_X", "TALK_MESSAGE_DEF_POS_X", "TALK_MESSAGE_DEF_POS_Y",
    "DEF_WINDEMO_NORMAL_FONT_H", "DEF_WINDEMO_RUBY_FONT_H", "DEF_WINDEMO_DRAW_FONT_X", "DEF_WINDEMO_DRAW_FONT_Y",
    "DEF_WINDEMO_CG_FONT_H", "DEF_WINDEMO_DRAW_FONT_Y_ALIGN_TYPE",
    "BACK_LOG_DRAW_OFFSET_Y", "NORMAL_FONT_H", "RUBY_FONT_H", "EMPHASIS_FONT_H", "EMPHASIS_DEF_ADD_Y",
    "CORRECT_ADD_LINE_H", "FONT_DRAW_OFFSET_X", "TALK_MESSAGE_DEF_POS_X", "TALK_MESSAGE_DEF_POS_Y"};

int32_t Chara(TalkConfigKey key) { return GetTalkConfigInt(TalkConfig_Character, key); }
int32_t In() { return Chara(TalkKey_CharaIn); }
int32_t Out() { return Chara(TalkKey_CharaOut); }
int32_t Back() { return Chara(TalkKey_CharaBack); }
int32_t Front() { return Chara(TalkKey_CharaFront); }

}  // namespace

// Names are compared character by character, so another spelling of the same path counts as
// another file. An unloaded slot keeps its fileName, which is why loaded is tested too.
int32_t CTalkMessageConfig::FindConfig(const char* fileName) const
{
    for (int32_t i = 0; fileName != nullptr && i < kTalkConfigSlots; ++i) {
        if (slots_[size_t(i)].loaded != 0 && slots_[size_t(i)].fileName == fileName) return i;
    }
    return -1;
}

bool CTalkMessageConfig::Load(const char* fileName)
{
    if (fileName == nullptr) return false;
    // A file loaded before is dropped first, so a name does not end up in two slots and its
    // content is read afresh. If that reading fails, the former content is gone too.
    const int32_t same = FindConfig(fileName);
    if (same >= 0) {
        slots_[size_t(same)].ini.Clear();
        slots_[size_t(same)].loaded = 0;
    }
    for (int32_t i = 0; i < kTalkConfigSlots; ++i) {
        // The first free slot is taken, which need not be the one just freed. A failed read leaves
        // loaded at 0 and current_ unchanged; with no slot free the loop runs out and the result
        // is false.
        Slot& slot = slots_[size_t(i)];
        if (slot.loaded != 0) continue;
        if (!slot.ini.Load(fileName)) return false;
        slot.fileName = fileName;
        slot.loaded = 1;
        current_ = i;
        return true;
    }
    return false;
}

void CTalkMessageConfig::Unload(const char* fileName)
{
    const int32_t slot = FindConfig(fileName);
    if (slot < 0) return;
    slots_[size_t(slot)].ini.Clear();
    slots_[size_t(slot)].loaded = 0;
}

void CTalkMessageConfig::UnloadAll()
{
    for (Slot& slot : slots_) {
        slot.ini.Clear();
        slot.loaded = 0;
    }
}

void CTalkMessageConfig::Reset()
{
    current_ = -1;
    for (Slot& slot : slots_) slot.loaded = 0;
}

int32_t CTalkMessageConfig::Select(const char* fileName)
{
    const int32_t slot = FindConfig(fileName);
    if (slot >= 0) current_ = slot;
    return slot;
}

const char* CTalkMessageConfig::GetCurrentName() const
{
    if (current_ < 0 || current_ >= kTalkConfigSlots || slots_[size_t(current_)].fileName.empty()) return nullptr;
    return slots_[size_t(current_)].fileName.c_str();
}

const char* CTalkMessageConfig::GetSlotName(int32_t slot) const
{
    if (slot < 0 || slot >= kTalkConfigSlots || slots_[size_t(slot)].loaded == 0) return nullptr;
    return slots_[size_t(slot)].fileName.c_str();
}

int32_t CTalkMessageConfig::GetInt(int32_t sectionIndex, int32_t keyIndex)
{
    if (sectionIndex < 0 || sectionIndex >= int32_t(std::size(kConfigSections)) || keyIndex < 0 ||
        keyIndex >= TalkKey_Count) {
        return 0;
    }
    return GetInt(kConfigSections[sectionIndex], kConfigKeys[keyIndex]);
}

int32_t CTalkMessageConfig::GetInt(const char* section, const char* key)
{
    // This covers both a current_ outside the slots and a slot unloaded after it was selected.
    if (GetSlotName(current_) == nullptr) return 0;
    return slots_[size_t(current_)].ini.GetInt(section, key, 0);
}

CTalkMessageConfig& TalkMessageConfig()
{
    static CTalkMessageConfig config;
    return config;
}

bool LoadTalkMessageConfig(const char* path) { return TalkMessageConfig().Load(path); }
int32_t FindTalkMessageConfig(const char* path) { return TalkMessageConfig().FindConfig(path); }

bool SelectArcadeTalkMessageConfig()
{
    // The arcade file must have been loaded before; if not, the current choice stays.
    const int32_t slot = FindTalkMessageConfig(kArcadeTalkMessageConfigPath);
    if (slot == -1) return false;
    SetCurrentTalkMessageConfig(slot);
    return true;
}
int32_t SelectTalkMessageConfig(const char* path) { return TalkMessageConfig().Select(path); }
bool IsTalkMessageConfigLoaded(const char* path) { return FindTalkMessageConfig(path) != -1; }
void SetCurrentTalkMessageConfig(int32_t slot) { TalkMessageConfig().SetCurrent(slot); }
int32_t GetCurrentTalkMessageConfig() { return TalkMessageConfig().GetCurrent(); }

bool GetTalkMessageConfigName(std::string& out)
{
    const char* name = TalkMessageConfig().GetCurrentName();
    if (name == nullptr) return false;
    // At most 255 characters are copied. When the result is false, out keeps its old content.
    out.assign(name, std::min<size_t>(std::strlen(name), 255));
    return true;
}

const char* GetTalkMessageConfigPath(int32_t slot) { return TalkMessageConfig().GetSlotName(slot); }

void UnloadTalkMessageConfigs()
{
    // UnloadAll clears the data but leaves current_ alone. Reset then sets it to -1, without which
    // GetCurrentName, which does not look at loaded, would go on giving the old name.
    TalkMessageConfig().UnloadAll();
    TalkMessageConfig().Reset();
}

int32_t GetTalkConfigInt(int32_t sectionIndex, int32_t keyIndex)
{
    return TalkMessageConfig().GetInt(sectionIndex, keyIndex);
}

// Right-hand places mirror the left ones across a width of 1280. With 320 for standing, 40 for
// front and 80 for back, the left has 320, 360 and 240 and the right 960, 920 and 1040: front is
// nearer the middle, back nearer the edge.
int32_t GetTalkPosX_LeftStanding() { return In(); }
int32_t GetTalkPosX_RightStanding() { return 1280 - In(); }
int32_t GetTalkPosX_LeftFront() { return In() + Front(); }
int32_t GetTalkPosX_RightFront() { return 1280 - In() - Front(); }
int32_t GetTalkPosX_LeftBack() { return In() - Back(); }
int32_t GetTalkPosX_RightBack() { return 1280 - In() + Back(); }
int32_t GetTalkPosX_Centre() { return 640; }
int32_t GetTalkPosX_CentreLeft() { return 640 - Back(); }
int32_t GetTalkPosX_CentreRight() { return 640 + Back(); }
// An offset of 400 gives -400 here and 1680 on the right, both beyond the edges.
int32_t GetTalkPosX_LeftOutside() { return -Out(); }
int32_t GetTalkPosX_RightOutside() { return 1280 + Out(); }
int32_t GetTalkPosX_LeftOutsideBack() { return -Back() - Out(); }
int32_t GetTalkPosX_RightOutsideBack() { return 1280 + Out() - Back(); }
int32_t GetTalkPosBaseY() { return 720 + Chara(TalkKey_ShakeSizeH); }

int32_t GetTalkNamePlateY()
{
    return GetTalkFontDrawInfo().values[13] + GetTalkConfigInt(TalkConfig_Name, TalkKey_NamePosYBase);
}

int32_t GetTalkNamePlateSpace() { return GetTalkConfigInt(TalkConfig_Name, TalkKey_NameLrSpace); }
int32_t GetTalkNamePlateRightX() { return 1280 - GetTalkNamePlateSpace(); }

int32_t GetTalkNameFontHeight()
{
    return GetTalkConfigInt(TalkConfig_Name, TalkKey_NameNormalFontH) + GetTalkConfigInt(TalkConfig_Name, TalkKey_NameSubFontH);
}

// Room for ruby is part of each line's height, whether or not the line has any.
int32_t GetTalkMessageLineHeight()
{
    return GetTalkConfigInt(TalkConfig_Message, TalkKey_MessageNormalFontH) +
           GetTalkConfigInt(TalkConfig_Message, TalkKey_MessageRubyFontH) +
           GetTalkConfigInt(TalkConfig_Message, TalkKey_MessageCorrectLineH);
}
