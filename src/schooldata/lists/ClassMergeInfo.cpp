/*
 * Edits one merged class: its period counts, sequence, active flag and the lessons taught
 * together. The lessons live in dsmain, which LoadLines fills from the store, ReplaceLines swaps
 * for a picked set and btndeleteClick thins out; none of these writes to the store. DoSave gathers
 * controls and lines into a draft, checks it against the other merges and only then hands a record
 * to SaveClassMerge. A failed load sets m_linesUnread, which blocks saving until a later load
 * clears it.
 */
#include "schooldata/lists/ClassMergeInfo.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/ClassLessonLines.h"
#include "schooldata/lists/ClassMergeWrites.h"
#include "schooldata/lists/EditorSave.h"
#include "schooldata/lists/MergeLineText.h"
#include "shell/datagrid/BaseDBGridEh.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace
{
// The literals hold Chinese text in UTF-8, which fromLatin1 would garble.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kModel = QStringLiteral("course.class.merge");

// One count box: object name, label, allowed range and first value. The boxes for periods per
// consecutive run start at 2, since a single period is no run.
struct TCountInput {
    const char *Name;
    const char *Caption;
    int Min, Max, Start;
};
// In the order of MergeCountField.
const TCountInput kCounts[MergeCountCount] = {
    {"edtsingleqty", "正课单堂节数", 0, 10, 0},
    {"edtcontinuouscount", "正课连堂次数", 0, 50, 0},
    {"edtcontinuousqty", "正课每次连堂节数", 2, 10, 2},
    {"edtmorningsingleqty", "早读单堂节数", 0, 10, 0},
    {"edtmorningcontinuouscount", "早读连堂次数", 0, 10, 0},
    {"edtmorningcontinuousqty", "早读每次连堂节数", 2, 10, 2},
    {"edteveningsingleqty", "晚修单堂节数", 0, 50, 0},
    {"edteveningcontinuouscount", "晚修连堂次数", 0, 50, 0},
    {"edteveningcontinuousqty", "晚修每次连堂节数", 2, 10, 2},
};
} // namespace

Tfrmcourseclassmergeinfo::Tfrmcourseclassmergeinfo(QWidget *parent) : TfrmLessonSetInfo(parent)
{
    setWindowTitle(GetLangText(S("合班走班课信息")));
}

Tfrmcourseclassmergeinfo::~Tfrmcourseclassmergeinfo() = default;

// The order here must stay that of kCounts and MergeCountField, because loading and saving pair
// box and field by index alone. An index out of range gives nullptr; the loops in this class stay
// below MergeCountCount and use the result unchecked.
QSpinBox *Tfrmcourseclassmergeinfo::CountEdit(int index) const
{
    const QSpinBox *const edits[MergeCountCount] = {
        edtsingleqty,        edtcontinuouscount,        edtcontinuousqty,
        edtmorningsingleqty, edtmorningcontinuouscount, edtmorningcontinuousqty,
        edteveningsingleqty, edteveningcontinuouscount, edteveningcontinuousqty};
    return index >= 0 && index < MergeCountCount ? const_cast<QSpinBox *>(edits[index]) : nullptr;
}

void Tfrmcourseclassmergeinfo::InitControls()
{
    TfrmLessonSetInfo::InitControls();
    ModelName = kModel;
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    // Addresses of the members, so that the loop below can create each box and store it in its own
    // member. The order must match kCounts, or a box would get another one's caption and range.
    QSpinBox **targets[MergeCountCount] = {
        &edtsingleqty,        &edtcontinuouscount,        &edtcontinuousqty,
        &edtmorningsingleqty, &edtmorningcontinuouscount, &edtmorningcontinuousqty,
        &edteveningsingleqty, &edteveningcontinuouscount, &edteveningcontinuousqty};
    auto spin = [this](const char *name, const char *caption, int min, int max, int start) {
        auto *s = new QSpinBox(pnlclient);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(min, max);
        s->setValue(start);
        s->setAccessibleName(S(caption));
        return s;
    };
    for (int i = 0; i < MergeCountCount; ++i) {
        const TCountInput &c = kCounts[i];
        *targets[i] = spin(c.Name, c.Caption, c.Min, c.Max, c.Start);
        // One row per kind of period: regular, morning, evening.
        grid->addWidget(new QLabel(S(c.Caption), pnlclient), i / 3, (i % 3) * 2);
        // Each count takes two columns, label then box: i = 4 gives row 1, label in column 2, box
        // in column 3.
        grid->addWidget(*targets[i], i / 3, (i % 3) * 2 + 1);
    }
    edtsequence = spin("edtsequence", "排序", 0, 10000, 0);
    grid->addWidget(new QLabel(S("排序"), pnlclient), 3, 0);
    grid->addWidget(edtsequence, 3, 1);
    chkActive = new QCheckBox(S("启用"), pnlclient);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    chkActive->setChecked(true);
    grid->addWidget(chkActive, 3, 2, 1, 2);
    ClientLayout->addLayout(grid);

    pcMain = new QTabWidget(pnlclient);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto *page = new QWidget(pcMain);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    btnimport = new QPushButton(S("导入合班课时"), page);
    btnimport->setObjectName(QStringLiteral("btnimport"));
    btndelete = new QPushButton(S("删除"), page);
    btndelete->setObjectName(QStringLiteral("btndelete"));
    btndelete->setToolTip(S("删除"));
    for (QPushButton *b : {btnimport, btndelete}) {
        // In a dialog, Enter could otherwise press one of these buttons while a count is being
        // typed.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    pageLayout->addLayout(bar);
    dbgrdhmain = new TDataGrid(page);
    dbgrdhmain->setObjectName(QStringLiteral("dbgrdhmain"));
    dbgrdhmain->setAccessibleName(S("合并班级课时"));
    pageLayout->addWidget(dbgrdhmain, 1);
    pcMain->addTab(page, S("合并班级课时"));
    ClientLayout->addWidget(pcMain, 1);
    connect(btnimport, &QPushButton::clicked, this, [this] { btnimportClick(); });
    connect(btndelete, &QPushButton::clicked, this, [this] { btndeleteClick(); });

    // The fields are defined before the grid is set up, as its columns refer to them by name.
    DefineClassLessonLines(*dsmain);
    SetUpClassLessonGrid(*MainGridHelper, dbgrdhmain, *dsmain, QStringLiteral("ascourseclassmergeinfo"));
    resize(820, 560);
}

void Tfrmcourseclassmergeinfo::LoadLines(int id)
{
    dsmain->Close();
    dsmain->Open();
    dsmain->EmptyDataSet();
    // Cleared on each load, so that a failed read of one record does not block saving the next.
    m_linesUnread = false;
    if (id > 0) {
        TQMemTable rows;
        // Every stored line shows, also a second lesson of a class: a line
        // hidden here would be deleted by the next save.
        if (QueryClassLessonLines(*EditContext, QStringLiteral("course.class.merge.line"),
                                  QStringLiteral("id"), id, rows))
            AddLines(rows, false, {});
        else
            m_linesUnread = true; // a save would replace lines it never saw
    }
    MainGridHelper->BindDataSet(dsmain.get(), true);
}

void Tfrmcourseclassmergeinfo::AddLines(TQMemTable &rows, bool oneLessonPerClass,
                                        const QSet<int> &formerLessons)
{
    // The first option is SkipNoLesson: it is off, so a row without a lesson is listed too, though
    // only once.
    AppendClassLessonLines(*dsmain, rows, {false, oneLessonPerClass, formerLessons});
}

// The picked rows are the complete new list: a line that is not among them drops out.
void Tfrmcourseclassmergeinfo::ReplaceLines(TQMemTable &picked)
{
    // Pre-ticked rows come back without their class: take it from the
    // lines. Lessons that were lines stay, also a second one of a class.
    const QHash<int, int> classOf = LineClasses(*dsmain);
    TQMemTable rows;
    // FillMissingClasses edits the rows and moves the cursor, so it works on this table and not on
    // the picker's.
    rows.Assign(picked);
    FillMissingClasses(rows, classOf);
    // Taken before dsmain is emptied below. With former lessons 10 and 11 of class 5, picking 10,
    // 11 and 12 of that class in this order keeps 10 and 11 and leaves out 12.
    const QList<int> former = classOf.keys();
    dsmain->Close();
    dsmain->Open();
    dsmain->EmptyDataSet();
    AddLines(rows, true, QSet<int>(former.begin(), former.end()));
    MainGridHelper->BindDataSet(dsmain.get(), true);
}

void Tfrmcourseclassmergeinfo::btndeleteClick()
{
    // Changes only the table in memory; the stored lines stay as they are until a save.
    if (DeleteCheckedLines(*dsmain))
        MainGridHelper->BindDataSet(dsmain.get(), true);
}

void Tfrmcourseclassmergeinfo::ShowCounts(TRemoteApi &api)
{
    // The box limits what it shows to its range: a stored 0 for the length of a run appears as 2,
    // and the next save writes 2.
    for (int i = 0; i < MergeCountCount; ++i)
        CountEdit(i)->setValue(api.GetValueInt(QString::fromLatin1(MergeCountField(i))));
}

// Collects the complaints first and shows them in one window, so the user can correct them
// together. A single complaint is enough to stop before anything is written.
void Tfrmcourseclassmergeinfo::DoSave()
{
    // Names TfrmBaseInfoV directly, so the step of the class in between is passed over.
    TfrmBaseInfoV::DoSave();
    TRemoteApi &api = *EditContext;
    const int lines = dsmain->Active() ? dsmain->RecordCount() : 0;
    QString message;
    if (m_linesUnread)
        message += BulletLine(S("课程教师信息读取失败，操作被取消"));
    TMergeDraft draft;
    // 0 stands for a new record. A positive CurrentId counts only in edit mode, so an id left over
    // from an earlier save cannot turn a new merge into an update.
    draft.Id = api.EditMode && api.CurrentId > 0 ? api.CurrentId : 0;
    draft.Active = chkActive->isChecked();
    for (int i = 0; i < MergeCountCount; ++i)
        draft.Counts[i] = CountEdit(i)->value();
    QList<TMergeMember> members;
    for (int r = 0; r < lines; ++r) {
        members << TMergeMember{TextAt(*dsmain, r, "course_name"), TextAt(*dsmain, r, "grade_name"),
                                TextAt(*dsmain, r, "class_name")};
        // Lessons and LessonTexts grow together, so the same index in both means the same line.
        draft.Lessons << IntAt(*dsmain, r, "class_hours_id");
        draft.LessonTexts << MergeLineText({members.last()});
    }
    TMergeOwners owners;
    QString msg;
    // A reader of its own keeps this query apart from EditContext, which the save below uses.
    TRemoteApi reader;
    if (!ReadMergeOwners(reader, owners, msg))
        message += BulletLine(S("合班走班课读取失败，操作被取消"));
    // Runs even when the owners could not be read; the message added above blocks the save in that
    // case.
    for (const QString &fault : MergeDraftFaults(draft, owners, {S("正课单堂节数"), S("，操作被取消")}))
        message += BulletLine(fault);
    if (!message.isEmpty()) {
        ShowTextWindow(message);
        return;
    }

    // Members taken apart that stand together in the week would put their
    // teacher into two classes: the week gate names them, and 否 saves nothing.
    TMergeRecord record;
    record.Id = draft.Id;
    // The name is built from the members and has no input box, so a change of the lines can change
    // it.
    record.Name = MergeNameText(members);
    record.Line = MergeLineText(members);
    // std::copy checks no bounds: record.Counts must have room for as many values as draft.Counts.
    std::copy(std::begin(draft.Counts), std::end(draft.Counts), std::begin(record.Counts));
    record.Sequence = edtsequence->value();
    record.Active = draft.Active;
    const int id = SaveClassMerge(api, record, draft.Lessons);
    // Without a positive id the dialog stays open with its input intact.
    if (id <= 0)
        return;
    // Passes the built name back through EditContext, since no control holds it.
    api.SetResultString(QStringLiteral("name"), record.Name);
    // record.Id is still 0 for a new merge even though id now holds the saved one, so this test
    // tells an edit from an addition.
    CloseOrContinue(*this, record.Id > 0, id, [this] { ResetForNew(); });
}
