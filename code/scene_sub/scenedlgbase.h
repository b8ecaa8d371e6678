// The shared message dialog's text set-up as far as the rest of the program touches it: the
// replace-word list the dialog expands "<word>" texts with when it takes a message.
#pragma once

class CReplaceWordListBase;

// The list the dialogs expand replace words with; null: texts are taken unchanged.
void SetSceneDialogReplaceWords(const CReplaceWordListBase* list);
const CReplaceWordListBase* GetSceneDialogReplaceWords();
