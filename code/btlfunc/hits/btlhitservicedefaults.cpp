/*
 * Gives the hit application's requests default behaviour, logging them as short text entries so
 * that a test can read back what the hits asked for. Marks and sounds end at the log, while bound
 * effects and knock-outs also go on to the battle's own routines.
 */
#include "code/btlfunc/hits/btlhitservices.h"

#include <string>
#include <utility>

#include "code/btlfunc/effects/btlboundeff.h"
#include "code/btlfunc/rounds/btlroundflow.h"

// The least forms of the hit application's neighbours.

void IHitApplicationServices::Record(std::string what)
{
    // The oldest entry goes first, so the log never grows past 256: the 257th request pushes out
    // the first.
    if (recorded.size() >= 256) recorded.erase(recorded.begin());
    recorded.push_back(std::move(what));
}

void IHitApplicationServices::SpawnHitMark(CHARA_DATA& parent, const std::string& name, int32_t x, int32_t y)
{
    Record("mark:" + name + ":" + std::to_string(parent.id) + ":" + std::to_string(x) + ":" + std::to_string(y));
}

// Marks are only logged above, so there are none to count.
int32_t IHitApplicationServices::CountHitMarks(const std::string&) { return 0; }

void IHitApplicationServices::StartBoundEffect(CHARA_DATA& target, int32_t number)
{
    Record("boundeffect:" + std::to_string(number) + ":" + std::to_string(target.id));
    BoundEffStart(target, number);
}

void IHitApplicationServices::PlaySystemSound(int32_t number) { Record("play:normal_se:" + std::to_string(number)); }

void IHitApplicationServices::StopSystemSound(int32_t number) { Record("stop:normal_se:" + std::to_string(number)); }

bool IHitApplicationServices::RequestKo(CHARA_DATA& target, CHARA_DATA&)
{
    Record("ko:" + std::to_string(target.id));
    // The hit brought health to 0 or below: the round flow's forced knock-out finishes it.
    if (target.health == 0) target.health = -1;
    const int result = ForceKnockOut(target, false);
    // Results other than 1 and 100 answer false.
    return result == 1 || result == 100;
}
