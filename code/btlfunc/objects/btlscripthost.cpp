/*
 * Implements how a move request replaces another by priority, what the previous-move record keeps
 * of it, and the start values of a character definition.
 */
#include "code/btlfunc/objects/btlscripthost.h"

void CMvRequest::Clear()
{
    *this = CMvRequest{};
}

int CMvRequest::AssignIfPriority(const CMvRequest& source, bool force)
{
    if (!force && source.Priority() < Priority()) return 0;
    // Assigning a request to itself copies nothing, but still refreshes the erase flag and answers
    // 1.
    if (&source != this) {
        kind1 = source.kind1;
        kind2 = source.kind2;
        name = source.name;
        for (int i = 0; i < int(words.size()); ++i) {
            if (i != kFinalizeCodeWord && i != kSparkAttackWord && i != kSparkMoveWord) words[size_t(i)] = source.words[size_t(i)];
        }
    }
    words[kEraseWord] = name == "..." ? 1 : 0;
    return 1;
}

void PREV_MOVE_RECORD::Clear()
{
    kind1 = kind2 = 0;
    // Swapping with an empty temporary also gives up the name's buffer, which clear() may keep.
    std::string().swap(name);
    words.fill(0);
}

void PREV_MOVE_RECORD::TakeFrom(const CMvRequest& move)
{
    kind1 = move.kind1;
    kind2 = move.kind2;
    name = move.name;
    for (int i = 0; i < CMvRequest::kMoveCodeCount; ++i) words[size_t(i)] = move.words[size_t(CMvRequest::kMoveCodeWord + i)];
    // The records differ in layout: words 13, 14 and 15 of the request land in 8, 9 and 10 here.
    words[kSparkAttackWord] = move.words[CMvRequest::kSparkAttackWord];
    words[kSparkMoveWord] = move.words[CMvRequest::kSparkMoveWord];
    words[kMoveActionWord] = move.words[CMvRequest::kMoveActionWord];
}

void ResetCharaDefinition(CHARA_DEFINITION& def)
{
    def = CHARA_DEFINITION{};
    def.rates.fill(100);
    def.rates[6] = 20000;
    def.rates[7] = 90;
    for (auto& level : def.levels) level = {100, 100, 100, 100, 0};
    def.word1 = 1;
    def.word2 = 2;
}
