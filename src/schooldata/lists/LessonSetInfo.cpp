/*
 * Takes a lesson-based record through its load, copy and new-record paths, with its lines held in
 * dsmain. CurrentId and CopyMode choose the path, and an id of 0 stands for a record not stored
 * yet. The picker gets a copy of the lines, so dsmain stays unchanged unless the choice is
 * accepted.
 */
#include "schooldata/lists/LessonSetInfo.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "grids/launch/PickerLaunchers.h"
#include "shell/session/Lookups.h"

#include <QCheckBox>
#include <QSpinBox>

TfrmLessonSetInfo::TfrmLessonSetInfo(QWidget *parent)
    : TfrmBaseInfoV(parent), dsmain(std::make_unique<TQMemTable>())
{
}

// Defined here because the header only declares TQMemTable, and the unique_ptr needs the full type
// to delete it.
TfrmLessonSetInfo::~TfrmLessonSetInfo() = default;

void TfrmLessonSetInfo::btnimportClick()
{
    TQMemTable current;
    current.CopyStructure(*dsmain);
    if (dsmain->Active())
        current.Assign(*dsmain);
    TQMemTable result;
    if (PickManyClassHours(current, result, true))
        ReplaceLines(result);
}

int TfrmLessonSetInfo::NextSequence()
{
    return NextSequenceNumber(*EditContext, ModelName, QStringLiteral("1=1"));
}

void TfrmLessonSetInfo::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    TRemoteApi &api = *EditContext;
    chkContinue->setVisible(!api.EditMode);
    if (api.CurrentId <= 0 && !api.CopyMode) {
        ResetForNew();
        return;
    }
    // Must run before CurrentId is cleared: for a copy the id still names the source record, whose
    // lines are wanted.
    LoadLines(api.CurrentId);
    if (api.CopyMode) {
        api.CurrentId = 0;
        edtsequence->setValue(NextSequence());
    } else {
        edtsequence->setValue(api.GetValueInt(QStringLiteral("sequence")));
    }
    ShowCounts(api);
    chkActive->setChecked(api.GetValueInt(QStringLiteral("active")) == 1);
}

void TfrmLessonSetInfo::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    EditContext->CurrentId = 0;
    LoadLines(0);
    edtsequence->setValue(NextSequence());
}
