// The effect-object table's screen family: fades, cut-ins and slow motion, the fighter's dressing
// (after-images, aura, line primitives, flash and tint), speech balloons and announcements, the
// cockpit, the stage words and the music; and the break-gauge and combo-display functions in the
// form the gauge records they reach allow.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "code/btlbg/stagecolor.h"
#include "code/btlfunc/effects/btlafterimage.h"
#include "code/btlfunc/effects/btlcutin.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/gauge/hudmessages.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/effects/btllineprim.h"
#include "code/btlfunc/objects/btltalk.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/effects/btlboundeff.h"
#include "code/sqfunccpp/btlsq_effobject.h"
#include "code/sqfunccpp/btlsq_efftools.h"
#include "code/squirrelfunc/sqslotread.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

using namespace effscript;

namespace {

// ---- Fades, cut-ins and slow motion --------------------------------------------------------------

// The three times of a request: an array gives fade-in, hold and fade-out; an integer the hold
// alone; anything else none.
void ReadTimes(const Sqrat::Object& value, CUTIN_REQUEST& r)
{
    // All three times are cleared first, so a short array or an unsupported value leaves zeros:
    // [10, 30] gives fade-in 10, hold 30 and fade-out 0.
    r.fadeIn = r.hold = r.fadeOut = 0;
    if (value.GetType() == OT_INTEGER) {
        r.hold = value.Cast<int32_t>();
    } else if (value.GetType() == OT_ARRAY) {
        SQ_ObjectArray a(value);
        int32_t* slots[3] = {&r.fadeIn, &r.hold, &r.fadeOut};
        Sqrat::Object item;
        for (int i = 0; i < 3; ++i) {
            if (a.GetAt(item, i)) *slots[i] = SqObjectToInt(item, 0);
        }
    }
}

// Returns 0 without a running object or an argument table, and 1 otherwise, even when the type
// lies outside 0 to 2 and no fade is handed on.
int FadeProc_Set(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    const int32_t type = SqGetIntSlot(args, "type", 0);
    CUTIN_REQUEST r;
    r.Init(o->side);
    // Screen fades carry their type shifted by 100, so type 2 becomes kind 102. FadeProc_Erase
    // must add the same offset to find the fade again, while CutInProc_Set stores its "bgtype"
    // unshifted.
    r.kind = type + 100;
    ReadTimes(args.GetSlot("time"), r);
    r.colour = uint32_t(SqGetIntSlot(args, "color", 0));
    r.Start();
    if (type >= 0 && type <= 2) CutInBlackOut().SetFade(r);
    return 1;
}

// The running object serves only as a precondition here: the fade is erased by its kind alone, and
// the object's side is not passed.
int FadeProc_Erase(Sqrat::Object args)
{
    if (Current() == nullptr || args.GetType() != OT_TABLE) return 0;
    const int32_t type = SqGetIntSlot(args, "type", 0);
    if (type >= 0 && type <= 2) CutInBlackOut().EraseFade(type + 100);
    return 1;
}

// Any non-zero flag is stored as 1, and without a battle the call does nothing.
void FadeProc_SetRenderFlag(int flag)
{
    if (CurrentBattle()) CutInBlackOut().renderFlag = flag != 0 ? 1 : 0;
}

// Init sets the request up for the object's side before the script's values overwrite its fields.
// Start runs once those are in place, and only then does the request join the others.
int CutInProc_Set(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    CUTIN_REQUEST r;
    r.Init(o->side);
    ReadTimes(args.GetSlot("time"), r);
    r.name = SqGetStdStringSlot(args, "cutin_mv", "Mv_CutinGrp");
    r.effectOption = SqGetIntSlot(args, "erasetype", 1);
    r.kind = SqGetIntSlot(args, "bgtype", 0);
    r.Start();
    CutInBlackOut().AddRequest(r);
    return 1;
}

// Finishes the requests of the running object's side and reports 1 even when there is no object to
// take a side from.
int CutInProc_Erase()
{
    if (CHARA_DATA* o = Current()) FinishCutInRequestsOfPlayer(o->side);
    return 1;
}

// Without a running object the result is 0. An argument that is no table still gives 1, but adds
// no entry.
int Slowmotion_Set(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    if (args.GetType() != OT_TABLE) return 1;
    SLOW_MOTION_ENTRY e;
    e.owner = o->side;
    e.time = SqGetIntSlot(args, "time", 0);
    e.power = SqGetIntSlot(args, "power", 0);
    e.powerMinus = SqGetIntSlot(args, "power_minus", 0);
    // The type travels beside the entry rather than inside it, and an absent one counts as 0.
    Battle().slowMotion.Add(e, SqGetIntSlot(args, "type", 0));
    return 1;
}

// ---- Fighter dressing ----------------------------------------------------------------------------

// The owner player of the running object, whose after-images and aura these set.
PLAYER_DATA* OwnerPlayer()
{
    // RootOf passes null through, so a missing running object ends as a null player, which each
    // caller has to test for.
    CHARA_DATA* r = RootOf(Current());
    return r ? r->GetRootPlayer() : nullptr;
}

// The result is whatever SetPlayerAfterImage reports; 0 comes from here only when the player or
// the table is missing.
int PcAfterImage_Set(Sqrat::Object args)
{
    PLAYER_DATA* p = OwnerPlayer();
    if (p == nullptr || args.GetType() != OT_TABLE) return 0;
    return SetPlayerAfterImage(*p, SqGetIntSlot(args, "type", -1), SqGetIntSlot(args, "range", 60),
                               SqGetIntSlot(args, "delay", 1), SqGetIntSlot(args, "blendmode", 0),
                               SqGetIntSlot(args, "color", -1));
}
int PcAfterImage_Clear()
{
    if (PLAYER_DATA* p = OwnerPlayer()) ClearPlayerAfterImage(*p);
    return 1;
}
// Like PcAfterImage_Clear it returns 1 even when no player was found, so the result does not tell
// a script that anything was cleared.
int PcAfterImage_ClearEx(int keep)
{
    if (PLAYER_DATA* p = OwnerPlayer()) ClearPlayerAfterImageEx(*p, keep);
    return 1;
}
int PcAuraEffect_Set(Sqrat::Object args)
{
    PLAYER_DATA* p = OwnerPlayer();
    if (p == nullptr || args.GetType() != OT_TABLE) return 0;
    AURA_SETTINGS s;
    s.type = SqGetIntSlot(args, "type", -1);
    s.time = SqGetIntSlot(args, "time", 60);
    s.priorityType = SqGetIntSlot(args, "priotype", 0);
    s.power = SqGetFloatSlot(args, "power", 1.0f);
    s.blendMode = SqGetIntSlot(args, "blendmode", 0);
    s.delay = SqGetIntSlot(args, "delay", 60);
    // Script integers are signed, so the default colour goes in as int32_t and comes back as
    // uint32_t. The bits survive the trip: 0xFF000000 is read as -16777216 and stored as
    // 0xFF000000 again.
    s.colour = uint32_t(SqGetIntSlot(args, "color", int32_t(0xFF000000u)));
    s.colourB = uint32_t(SqGetIntSlot(args, "colorB", int32_t(0xFF000000u)));
    s.charaColour = uint32_t(SqGetIntSlot(args, "color_chara", int32_t(0xFF000000u)));
    return SetPlayerAura(*p, s);
}
// Unlike the after-image clears, this gives 0 when there is no owner player.
int PcAuraEffect_Clear()
{
    PLAYER_DATA* p = OwnerPlayer();
    return p ? ClearPlayerAura(*p) : 0;
}
// Answers 0 for both script names bound to it at the end of the registration.
int ZeroNoArgs() { return 0; }
// The settings go to the running object itself, not to its root or player. A non-table argument
// returns 1 and leaves the lines as they were.
int LinePrim_Set(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    if (args.GetType() != OT_TABLE) return 1;
    LINE_PRIM_SETTINGS s;
    s.type = SqGetIntSlot(args, "type", 0);
    s.drawType = SqGetIntSlot(args, "drawtype", 0);
    s.delay = SqGetIntSlot(args, "delay", 2);
    s.width = SqGetFloatSlot(args, "width", 8.0f);
    s.pattern = SqGetIntSlot(args, "pattern", -1);
    s.parts = SqGetIntSlot(args, "parts", -1);
    s.uv = SqGetIntSlot(args, "uv", 0);
    s.wrap = SqGetIntSlot(args, "wrap", 0);
    SetLinePrim(*o, s);
    return 1;
}

int LinePrim_SetTypeParam(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    std::vector<int32_t> params;
    Sqrat::Object list = args.GetSlot("param");
    if (list.GetType() == OT_ARRAY) {
        SQ_ObjectArray items(list);
        Sqrat::Object item;
        // At most five values are taken, so an array of seven passes its first five. The loop
        // stops at the first failed read instead of skipping it, which keeps each value at its
        // array position. A missing or non-array "param" passes an empty list.
        for (int i = 0; i < items.GetSize() && i < 5; ++i) {
            if (!items.GetAt(item, i)) break;
            params.push_back(item.Cast<int32_t>());
        }
    }
    return SetLinePrimTypeParam(*o, SqGetIntSlot(args, "type", -1), params);
}

int SetCharaFlash(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    const int32_t time = SqGetIntSlot(args, "time", 0);
    o->flash.word = SqGetIntSlot(args, "color", 0);
    o->flash.byte = uint8_t(SqGetIntSlot(args, "type", 0));
    // The time fills the first two halves and "intime" the third, uncapped: time 20 with intime 5
    // stores {20, 20, 5}. The explicit casts are needed because braces refuse narrowing; only
    // values within 16 signed bits keep their size.
    o->flash.halves = {int16_t(time), int16_t(time), int16_t(SqGetIntSlot(args, "intime", 0))};
    return 1;
}

int SetCharaColor(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    const int32_t time = SqGetIntSlot(args, "time", 0);
    o->colour.word = SqGetIntSlot(args, "color", 0);
    o->colour.byte = uint8_t(SqGetIntSlot(args, "type", 0));
    // The fade-in comes first here, unlike in the flash, and is held to the total time; left out,
    // it equals that time. With time 30, intime 10 stores {10, 30, 30} and intime 45 stores {30,
    // 30, 30}.
    o->colour.halves = {int16_t(std::min(SqGetIntSlot(args, "intime", time), time)), int16_t(time), int16_t(time)};
    return 1;
}

// A table without "type" sets draw type 0, whereas a non-table argument keeps the present one and
// still returns 1.
int SetCharaDrawType(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    if (args.GetType() == OT_TABLE) o->drawType = uint8_t(SqGetIntSlot(args, "type", 0));
    return 1;
}

// ---- Speech balloons and announcements -----------------------------------------------------------

// The balloon of the player that owns the object, if it has one.
CBtlTalk* BalloonOf(CHARA_DATA* o)
{
    // The player keeps ownership of the balloon; the pointer returned is only borrowed.
    PLAYER_DATA* p = o ? o->GetRootPlayer() : nullptr;
    return p ? p->talk.get() : nullptr;
}

// Shared body of the message functions. It gives 1 when no player is found, but 0 when the player
// has no balloon or a numbered text has no string table to look in.
int SetMessage(int x, int y, const std::string& text, int time, int se, int32_t mode)
{
    CHARA_DATA* r = RootOf(Current());
    PLAYER_DATA* p = r ? r->GetRootPlayer() : nullptr;
    if (p == nullptr) return 1;
    if (!p->talk) return 0;
    CBtlTalk& b = *p->talk;
    // Every message first detaches the balloon, so a script must call Chara_JoinMessage after
    // setting the text, not before, for the attachment to last.
    b.AttachTo(nullptr);
    // A negative time clears the balloon instead of showing text; the sound below is still played.
    if (time < 0) {
        b.Reset();
    } else {
        std::string shown = text;
        bool hasText = true;
        // Text starting with "@C" names an entry of the player's string table: "@C12" shows string
        // 12, "@C-1" passes a null text, and "@C" without digits reads as 0. The length test comes
        // first so that both characters exist.
        if (text.size() >= 2 && text[0] == '@' && text[1] == 'C') {
            // Leaves before the sound is reached, with the balloon already detached but its text
            // unchanged.
            if (!p->strings) return 0;
            const int n = std::atoi(text.c_str() + 2);
            hasText = n >= 0;
            shown = hasText ? p->strings->Get(n) : std::string();
        }
        b.SetScreenPosition(x, y);
        b.SetText(hasText ? shown.c_str() : nullptr, time);
        // The mode is the balloon's flag word: 3 puts a battle line over a band, always drawn.
        b.SetFlags(mode);
    }
    // The sound list is named by the root object's owner slot, so slot 1 plays from list "1". A
    // negative number plays nothing.
    if (se >= 0) Battle().Services().sound->PlayListSound(std::to_string(r->ownerSlot), se);
    return 1;
}
int Chara_SetMessage(int x, int y, std::string text, int time, int se) { return SetMessage(x, y, text, time, se, 0); }
int Chara_SetMessageBattle(int x, int y, std::string text, int time, int se)
{
    return SetMessage(x, y, text, time, se, 3);
}
void Chara_SetMessageFontSize(int size)
{
    if (CBtlTalk* b = BalloonOf(RootOf(Current()))) b->fontSize = size;
}
void Chara_SetMessageDelay(int delay)
{
    if (CBtlTalk* b = BalloonOf(RootOf(Current()))) b->delayFrames = delay;
}
// Any non-zero flag attaches the balloon to the root object, and 0 detaches it.
int Chara_JoinMessage(int flag)
{
    CHARA_DATA* r = RootOf(Current());
    if (CBtlTalk* b = BalloonOf(r)) b->AttachTo(flag != 0 ? r : nullptr);
    return 1;
}
// Walks the whole object list but resets balloons only through fighters, so other objects owned by
// a player are passed over.
void Chara_ClearMessageAll()
{
    CBattleWorld& w = Battle();
    for (int i = 0; i < w.charaList.count; ++i) {
        CHARA_DATA* o = w.charaList.Valid(i);
        PLAYER_DATA* p = o && o->IsFighter() ? o->GetRootPlayer() : nullptr;
        if (p && p->talk) p->talk->Reset();
    }
}

void SetCounterAnnounce()
{
    CHARA_DATA* r = RootOf(Current());
    if (r == nullptr) return;
    // The notice starts before the knockout test, so a finish on either side silences only the
    // sound below, not the announcement.
    StartHitNotice(r->side, HIT_NOTICE::kCounter);
    for (int side = 0; side < 2; ++side) {
        PLAYER_DATA& p = Battle().Player(side);
        if (PLAYER_DATA* a = GetSideActivePlayer(&p); a != nullptr && KoFinishKind(*a) != 0) return;
    }
    Battle().Services().sound->PlayListSound("normal_se", 131);
}
void SetPunishAnnounce()
{
    if (CHARA_DATA* r = RootOf(Current())) StartHitNotice(r->side, HIT_NOTICE::kPunish);
}
void SetKxtBreakAnnounce()
{
    // Masking the side with 1 keeps the index within the two sides' message records.
    if (CHARA_DATA* r = RootOf(Current())) HudMessages()[size_t(r->side & 1)].StartKxtBreakNotice();
}
void AttackInfoString_Set(Sqrat::Object args)
{
    CHARA_DATA* r = RootOf(Current());
    if (r == nullptr || args.GetType() != OT_TABLE) return;
    HudMessages()[size_t(r->side & 1)].Post(SqGetStdStringSlot(args, "word", ""), 0);
}

// ---- Stage and music ------------------------------------------------------------------------------

void BGM_Set(Sqrat::Object args)
{
    if (args.GetType() != OT_TABLE) return;
    // Only numbers above 0 request a change; 0 and an absent "num", read as -1, leave the music
    // alone.
    if (const int32_t num = SqGetIntSlot(args, "num", -1); num > 0) RequestBgmChange(num);
}
int BG_GetNum() { return CurrentBattle() ? Battle().scriptWords.bgNumber : 0; }
void SetBgPrioEx(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return;
    const int32_t val = SqGetIntSlot(args, "val", 0);
    // A non-zero type writes entry 2, whatever the side. Type 0 writes the entry of the object's
    // own side, so side 1 changes entry 1.
    CutInBlackOut().bgPrio[SqGetIntSlot(args, "type", 0) != 0 ? 2 : size_t(o->side & 1)] = val;
}
void SetBgColor(Sqrat::Object args)
{
    if (CurrentBattle() && args.GetType() == OT_TABLE) SetStageBgColor(uint32_t(SqGetIntSlot(args, "color", 0)));
}
void SetBgSpeculer(Sqrat::Object args)
{
    if (CurrentBattle() && args.GetType() == OT_TABLE) SetStageBgSpecular(uint32_t(SqGetIntSlot(args, "color", 0)));
}
// Gives -1 when there is no running object or it has no player.
int GetSeType()
{
    CHARA_DATA* o = Current();
    PLAYER_DATA* p = o ? o->GetRootPlayer() : nullptr;
    return p ? p->seType : -1;
}

}  // namespace

void RegisterEffScreenFunctions(HSQUIRRELVM, Sqrat::Table& t)
{
    // The strings are the names scripts call, so changing one breaks the scripts that use it.
    // Chara_SetMessagePC is a second name for Chara_SetMessage and behaves identically.
    t.Func("FadeProc_Set", &FadeProc_Set)
        .Func("FadeProc_Erase", &FadeProc_Erase)
        .Func("FadeProc_SetRenderFlag", &FadeProc_SetRenderFlag)
        .Func("CutInProc_Set", &CutInProc_Set)
        .Func("CutInProc_Erase", &CutInProc_Erase)
        .Func("Slowmotion_Set", &Slowmotion_Set)
        .Func("PcAfterImage_Set", &PcAfterImage_Set)
        .Func("PcAfterImage_Clear", &PcAfterImage_Clear)
        .Func("PcAfterImage_ClearEx", &PcAfterImage_ClearEx)
        .Func("PcAuraEffect_Set", &PcAuraEffect_Set)
        .Func("PcAuraEffect_Clear", &PcAuraEffect_Clear)
        .Func("LinePrim_Set", &LinePrim_Set)
        .Func("LinePrim_SetTypeParam", &LinePrim_SetTypeParam)
        .Func("SetCharaFlash", &SetCharaFlash)
        .Func("SetCharaColor", &SetCharaColor)
        .Func("SetCharaDrawType", &SetCharaDrawType)
        .Func("Chara_SetMessage", &Chara_SetMessage)
        .Func("Chara_SetMessagePC", &Chara_SetMessage)
        .Func("Chara_SetMessageBattle", &Chara_SetMessageBattle)
        .Func("Chara_SetMessageFontSize", &Chara_SetMessageFontSize)
        .Func("Chara_SetMessageDelay", &Chara_SetMessageDelay)
        .Func("Chara_JoinMessage", &Chara_JoinMessage)
        .Func("Chara_ClearMessageAll", &Chara_ClearMessageAll)
        .Func("SetCounterAnnounce", &SetCounterAnnounce)
        .Func("SetPunishAnnounce", &SetPunishAnnounce)
        .Func("SetKxtBreakAnnounce", &SetKxtBreakAnnounce)
        .Func("AttackInfoString_Set", &AttackInfoString_Set)
        .Func("BGM_Set", &BGM_Set)
        .Func("BG_GetNum", &BG_GetNum)
        .Func("SetBgPrioEx", &SetBgPrioEx)
        .Func("SetBgColor", &SetBgColor)
        .Func("SetBgSpeculer", &SetBgSpeculer)
        .Func("GetSeType", &GetSeType)
        .Func("IsReplayEntrance", &ZeroNoArgs)
        .Func("GetEntranceCallCount", &ZeroNoArgs);
}
