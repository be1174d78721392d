/*
 * Ends a save by setting the saved id and the added flag, then closing the editor or starting the
 * next entry.
 */
#include "schooldata/lists/EditorSave.h"

#include "core/remote/RemoteApi.h"
#include "shell/baseforms/frmBaseInfoV.h"

#include <QCheckBox>

void CloseOrContinue(TfrmBaseInfoV &editor, bool edited, int savedId, const std::function<void()> &startNext)
{
    editor.EditContext->CurrentId = savedId;
    if (!edited) {
        editor.RecordAdded = true;
        if (editor.chkContinue->isChecked()) {
            startNext();
            // startNext may clear the id, as TfrmLessonSetInfo::ResetForNew does, so it is set
            // again.
            editor.EditContext->CurrentId = savedId;
            return;
        }
    }
    editor.AcceptAndClose();
}
