/*
 * Loads the boot logo list for the current language from a CSV table and plays it frame by frame.
 * Step tells the caller what the current frame needs: load or release the picture, play a sound,
 * draw the overlay at an alpha, or stop. Step does not count frames itself, so frameCount must
 * grow by one between calls: a new logo starts at 0 and loads its picture at 1.
 */
#include "code/scene/frontend/bootlogo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "code/savedata/systemsavedata.h"
#include "code/toolfunc/csvrowlist.h"

namespace {

constexpr int32_t kFadeFrames = 30;
constexpr int32_t kEndTail = 8;  // frames after the duration before the next logo begins

int32_t NumberCell(const CCsvTable& csv, std::size_t column, std::size_t row)
{
    const char* cell = csv.GetCell(column, row);
    return cell != nullptr ? std::atoi(cell) : 0;
}

} // namespace

BootLogoTable& GetBootLogoTable()
{
    static BootLogoTable table;
    return table;
}

bool LoadBootLogoTableFrom(const char* path, int csvLanguage, BootLogoTable& table)
{
    // Cleared first, so a failed load leaves no names and Step finishes at once; the zeroes also
    // terminate a name that strncpy cuts short.
    table = BootLogoTable{};
    CCsvTable csv;
    if (!csv.Open(path) || csv.SeekLanguage(csvLanguage) != 1) return false;
    std::size_t row = std::size_t(csv.rowCursor) + 1;
    for (int32_t n = 0; n < kBootLogoCount && row < csv.GetRowCount(); ++n, ++row) {
        const char* name = csv.GetCell(1, row);
        if (name == nullptr || std::strcmp(name, "-1") == 0) break;
        BootLogoEntry& entry = table[std::size_t(n)];
        std::strncpy(entry.name, name, sizeof entry.name - 1);
        entry.duration = NumberCell(csv, 2, row);
        entry.skipAfter = NumberCell(csv, 3, row);
        entry.jump = NumberCell(csv, 4, row);
        entry.sound = NumberCell(csv, 5, row);
    }
    return true;
}

bool LoadBootLogoTable()
{
    return LoadBootLogoTableFrom(kBootLogoTablePath, CsvLanguageFromConfigured(GetCurrentLanguage()), GetBootLogoTable());
}

int32_t BootLogoOverlayAlpha(int32_t frame, int32_t duration)
{
    // With a duration of 120, alpha falls from 255 at frame 0 to 0 at 30, then climbs from 0 at 90
    // to 255 at 120, where min holds it through the tail.
    if (frame < kFadeFrames) return 255 - frame * 255 / kFadeFrames;
    if (frame > duration - kFadeFrames) return std::min(255, (frame - duration + kFadeFrames) * 255 / kFadeFrames);
    return 0;
}

void BootLogoSequence::Restart()
{
    logoIndex = 0;
    frameCount = 1;
    logoSkipped = false;
    logoJumpIn = false;
}

BootLogoStep BootLogoSequence::Step(const BootLogoTable& table, bool pressed, bool bootCompleted)
{
    BootLogoStep step;
    if (logoIndex < 0 || logoIndex >= kBootLogoCount || table[std::size_t(logoIndex)].name[0] == '\0') {
        step.finished = true;
        return step;
    }
    const BootLogoEntry& entry = table[std::size_t(logoIndex)];
    if (frameCount == 1 || logoJumpIn) step.loadPicture = true;
    // After a jump the sound plays at once and the count starts at 30, which leaves out the
    // fade-in.
    if (frameCount == kFadeFrames || logoJumpIn) {
        step.playSound = entry.sound;
        if (logoJumpIn) {
            frameCount = kFadeFrames;
            logoJumpIn = false;
        }
    }
    step.overlayAlpha = BootLogoOverlayAlpha(frameCount, entry.duration);

    const bool mayCut = bootCompleted || frameCount > entry.skipAfter;
    // Only one press counts per logo. An end jump, or any press once boot has completed, leaves
    // the logo within this call; otherwise the count moves on to the fade-out.
    if (mayCut && pressed && !logoSkipped) {
        if (entry.jump == kBootLogoEndJump)
            frameCount = entry.duration + kEndTail;
        else if (bootCompleted)
            logoJumpIn = true;
        else if (frameCount < kFadeFrames)
            frameCount += entry.duration - kFadeFrames;
        else
            frameCount = std::max(frameCount, entry.duration - kFadeFrames);
        logoSkipped = true;
    }

    if (frameCount >= entry.duration + kEndTail || logoJumpIn) {
        step.releasePicture = true;
        if (logoSkipped) {
            if (entry.jump == kBootLogoEndJump) {
                step.finished = true;
                return step;
            }
            logoIndex += entry.jump;
            logoSkipped = false;
        } else {
            logoIndex += 1;
        }
        if (logoIndex < 0 || logoIndex >= kBootLogoCount || table[std::size_t(logoIndex)].name[0] == '\0') {
            step.finished = true;
            return step;
        }
        // After a jump logoJumpIn is still set here, so the next call loads the new picture
        // whatever the count.
        frameCount = 0;
    }
    return step;
}
