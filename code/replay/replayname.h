// Names of saved replay files: a template with tokens for the characters and the local date and
// time. "./System/HeaderReplayVS.txt" (section "Header", keys "Name" and "Ext") may replace the
// built-in template.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr char kDefaultReplayNameTemplate[] = "<1PNAME>x<2PNAME>_<Y><M><D><H><m><S>.rep";
constexpr char kReplayNameOverridePath[] = "./System/HeaderReplayVS.txt";
constexpr char kReplayFolder[] = "./Replay";

// What the tokens expand to: the character names of side 1, side 2 and of the side that is not
// the local player's, and the local time (read again for every date token).
struct ReplayNameContext {
    std::string side1Name;
    std::string side2Name;
    std::string opponentName;
    int (*readTime)(int field) = nullptr;  // 0 year .. 5 second; null: the host's local time
};

// A field of the local time: 0 year, 1 month, 2 day, 3 hour, 4 minute, 5 second.
int ReadTimeField(const ReplayNameContext& context, int field);
// The two-digit text of a date field (the year modulo 100).
std::string FormatDateField(const ReplayNameContext& context, int field);

// The first token matching at `text` (which starts with "<") appended to `out`. The caller moves
// past the first ">" in every case.
void ExpandReplayNameToken(std::string_view text, const ReplayNameContext& context, std::string& out);
// The whole template expanded; a "<" with no later ">" ends the expansion.
std::string ExpandReplayNameTemplate(std::string_view templ, const ReplayNameContext& context);

// The template of the override file ("Name" followed by "Ext" when both keys are present), else
// the default. Returns 1.
int BuildReplayFileName(const char* iniPath, std::string& out, std::string_view defaultTemplate);

// A name as it may stand in the replay folder: "/", "\", ":" and control bytes become "_", and a
// name that would be empty, "." or ".." becomes "_".
std::string SanitizeReplayFileName(std::string_view name);
// The game path in `folder` for `name` that names no existing file: the name itself, else
// "<stem>_2<ext>", "<stem>_3<ext>", ...
std::string FreeReplayPath(std::string_view folder, std::string_view name);
