#include "code/scene_sub/scenedlgbase.h"

#include <atomic>

namespace {
// Set on the loader thread by the language reload, read by dialogs on the game thread.
std::atomic<const CReplaceWordListBase*> g_dialogReplaceWords{nullptr};
}  // namespace

void SetSceneDialogReplaceWords(const CReplaceWordListBase* list)
{
    g_dialogReplaceWords.store(list);
}

const CReplaceWordListBase* GetSceneDialogReplaceWords()
{
    return g_dialogReplaceWords.load();
}
