/*
 * Edits one cross-class consecutive rule: its counts, order and state above a grid of class
 * courses. The lines live in dsmain, which LoadLines fills from the server and ReplaceLines fills
 * from a new pick; the buttons delete and move rows there. Nothing is written until DoSave, which
 * reads the rows through Lessons, checks them, looks for records deleted meanwhile and then stores
 * the rule with its lines. The order of the rows in dsmain is therefore the order that is saved.
 */
#include "rules/lists/CrossClassConsecutiveInfo.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "rules/common/RuleObjectCheck.h"
#include "rules/lists/CrossClassWrites.h"
#include "schooldata/lists/ClassLessonLines.h"
#include "schooldata/lists/EditorSave.h"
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

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kModel = QStringLiteral("course.cross.class.consecutive");
// Lines without a class course are left out; a class may show twice (the
// save tells).
const TLineAppend kSkipNoLesson{true, false, {}};
} // namespace

Tfrmcoursecrossclassconsecutiveinfo::Tfrmcoursecrossclassconsecutiveinfo(QWidget *parent)
    : TfrmLessonSetInfo(parent)
{
    setObjectName(QStringLiteral("Tfrmcoursecrossclassconsecutiveinfo"));
    setWindowTitle(GetLangText(S("连班课连堂信息")));
}

Tfrmcoursecrossclassconsecutiveinfo::~Tfrmcoursecrossclassconsecutiveinfo() = default;

// The base class comes first because pnlclient and ClientLayout, used throughout below, are not
// created here. The inputs are built above the tab page, and the line table is opened last, when
// its grid exists.
void Tfrmcoursecrossclassconsecutiveinfo::InitControls()
{
    TfrmLessonSetInfo::InitControls();
    ModelName = kModel;
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    // Each input takes two grid columns, the label at col * 2 and the box beside it: col 2 gives
    // columns 4 and 5. The range is set before the start value because a spin box clamps a value
    // to its current range.
    auto spin = [this, grid](const char *name, const char *caption, int min, int max, int start, int row,
                             int col) {
        auto *s = new QSpinBox(pnlclient);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(min, max);
        s->setValue(start);
        s->setAccessibleName(S(caption));
        auto *label = new QLabel(S(caption), pnlclient);
        label->setBuddy(s);
        grid->addWidget(label, row, col * 2);
        grid->addWidget(s, row, col * 2 + 1);
        return s;
    };
    // A rule needs at least one regular block, so this box starts at 1, while the morning and
    // evening counts may be 0.
    edtcontinuouscount = spin("edtcontinuouscount", "正课连课次数", 1, 50, 1, 0, 0);
    edtmorningcontinuouscount = spin("edtmorningcontinuouscount", "早读连课次数", 0, 50, 0, 0, 1);
    edteveningcontinuouscount = spin("edteveningcontinuouscount", "晚修连课次数", 0, 50, 0, 0, 2);
    edtsequence = spin("edtsequence", "排序", 0, 10000, 0, 1, 0);
    chkActive = new QCheckBox(S("启用"), pnlclient);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    chkActive->setChecked(true);
    // The tick box spans columns 2 and 3, the pair to the right of the display order in the same
    // row.
    grid->addWidget(chkActive, 1, 2, 1, 2);
    ClientLayout->addLayout(grid);

    pcMain = new QTabWidget(pnlclient);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsmergeclass = new QWidget(pcMain);
    tsmergeclass->setObjectName(QStringLiteral("tsmergeclass"));
    auto *pageLayout = new QVBoxLayout(tsmergeclass);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    auto button = [this, bar](const char *name, const char *caption, const char *hint) {
        auto *b = new QPushButton(S(caption), tsmergeclass);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(S(hint));
        b->setAccessibleName(S(hint));
        // Without this, Enter in an input of the dialog could press one of these buttons, for
        // example the delete button.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    btnimport = button("btnimport", "导入跨班课时", "导入跨班课时");
    btndelete = button("btndelete", "删除", "删除");
    btnMoveUp = button("btnMoveUp", "向上", "向上");
    btnMoveDown = button("btnMoveDown", "向下", "向下");
    bar->addStretch(1);
    pageLayout->addLayout(bar);
    dbgrdhMain = new TDataGrid(tsmergeclass);
    dbgrdhMain->setObjectName(QStringLiteral("dbgrdhMain"));
    dbgrdhMain->setAccessibleName(S("连班课时连堂"));
    pageLayout->addWidget(dbgrdhMain, 1);
    pcMain->addTab(tsmergeclass, S("连班课时连堂"));
    ClientLayout->addWidget(pcMain, 1);
    connect(btnimport, &QPushButton::clicked, this, [this] { btnimportClick(); });
    connect(btndelete, &QPushButton::clicked, this, [this] { btndeleteClick(); });
    connect(btnMoveUp, &QPushButton::clicked, this, [this] { btnMoveUpClick(); });
    connect(btnMoveDown, &QPushButton::clicked, this, [this] { btnMoveDownClick(); });

    // The fields must be defined before the table is opened, and the grid is then set up on the
    // open table.
    DefineClassLessonLines(*dsmain);
    dsmain->Open();
    SetUpClassLessonGrid(*MainGridHelper, dbgrdhMain, *dsmain,
                         QStringLiteral("ascoursecrossclassconsecutiveinfo"));
    resize(820, 560);
}

// The table is emptied first, so an id of 0, as for a new rule, or a failed query leaves no lines
// of the rule shown before.
void Tfrmcoursecrossclassconsecutiveinfo::LoadLines(int id)
{
    dsmain->EmptyDataSet();
    if (id > 0) {
        TQMemTable rows;
        // Every stored line shows, a second class course of a class too: a
        // line hidden here would be deleted by the next save.
        if (QueryClassLessonLines(*EditContext, QStringLiteral("course.cross.class.consecutive.line"),
                                  QStringLiteral("sequence,id"), id, rows))
            AppendClassLessonLines(*dsmain, rows, kSkipNoLesson);
    }
    // This runs on every path, so the grid also shows an empty table correctly bound.
    MainGridHelper->SetDataSet(dsmain.get());
}

// The pick replaces the lines as a whole; a line that is not in it is gone from the table
// afterwards.
void Tfrmcoursecrossclassconsecutiveinfo::ReplaceLines(TQMemTable &picked)
{
    // Pre-ticked rows may come back without their class: take it from the
    // lines they were.
    const QHash<int, int> classOf = LineClasses(*dsmain);
    TQMemTable rows;
    // The gaps are filled in a copy, so the caller's table stays as it was.
    rows.Assign(picked);
    FillMissingClasses(rows, classOf);
    dsmain->EmptyDataSet();
    AppendClassLessonLines(*dsmain, rows, kSkipNoLesson);
    MainGridHelper->SetDataSet(dsmain.get());
}

// A closed table gives an empty list. DoSave builds the checks, the ids, the name and the line
// text from this one list, so they agree on content and order.
QList<TCrossClassLesson> Tfrmcoursecrossclassconsecutiveinfo::Lessons() const
{
    QList<TCrossClassLesson> out;
    for (int r = 0; dsmain->Active() && r < dsmain->RecordCount(); ++r)
        out << TCrossClassLesson{IntAt(*dsmain, r, "class_hours_id"), IntAt(*dsmain, r, "class_id"),
                                 TextAt(*dsmain, r, "course_name"), TextAt(*dsmain, r, "grade_name"),
                                 TextAt(*dsmain, r, "class_name")};
    return out;
}

// Only rows of dsmain are removed; the stored lines change with the next successful save, so
// closing without OK keeps them.
void Tfrmcoursecrossclassconsecutiveinfo::btndeleteClick()
{
    DeleteCheckedLines(*dsmain);
}

// The flag gives the direction: false moves the current row up, true moves it down. An empty table
// is left alone.
void Tfrmcoursecrossclassconsecutiveinfo::btnMoveUpClick()
{
    if (HasRecords(dsmain.get()))
        MoveRecord(dsmain.get(), false);
}

void Tfrmcoursecrossclassconsecutiveinfo::btnMoveDownClick()
{
    if (HasRecords(dsmain.get()))
        MoveRecord(dsmain.get(), true);
}

// The boxes clamp what they are given: a stored regular count of 0 would show as 1 and be saved as
// 1, because that box starts at 1.
void Tfrmcoursecrossclassconsecutiveinfo::ShowCounts(TRemoteApi &api)
{
    edtcontinuouscount->setValue(api.GetValueInt(QStringLiteral("continuous_count")));
    edtmorningcontinuouscount->setValue(api.GetValueInt(QStringLiteral("morning_continuous_count")));
    edteveningcontinuouscount->setValue(api.GetValueInt(QStringLiteral("evening_continuous_count")));
}

// Every early return leaves the editor open with its input, so the user can correct it and press
// OK again. The call names TfrmBaseInfoV directly, so a DoSave in the class between would not run.
void Tfrmcoursecrossclassconsecutiveinfo::DoSave()
{
    TfrmBaseInfoV::DoSave();
    TRemoteApi &api = *EditContext;
    const QList<TCrossClassLesson> lessons = Lessons();
    const QString refusals = CrossClassRefusals(lessons, edtcontinuouscount->value());
    if (!refusals.isEmpty()) {
        ShowTextWindow(refusals);
        return;
    }
    TCrossClassRecord record;
    // An id of 0 stands for a new rule. Outside edit mode the current id is ignored, so a copy
    // cannot overwrite the rule it came from.
    record.Id = api.EditMode && api.CurrentId > 0 ? api.CurrentId : 0;
    QList<int> ids;
    QStringList names;
    // Ids and names are filled in step, so the same index means the same class course. Grade "高一",
    // class "1班" and course "数学" give "高一1班-数学".
    for (const TCrossClassLesson &l : lessons) {
        ids << l.ClassHoursId;
        names << l.Grade + l.Class + QLatin1Char('-') + l.Course;
    }
    // Class courses (or the rule) another window deleted meanwhile.
    QList<int> missing, ruleGone;
    // A failed look-up stops the save, since it cannot tell whether the records still exist. For a
    // new rule the second look-up is skipped and ruleGone stays empty.
    if (!MissingRecordIds(api, QStringLiteral("course.class.hours"), ids, missing) ||
        (record.Id > 0 && !MissingRecordIds(api, kModel, {record.Id}, ruleGone)))
        return;
    // Both texts are joined, so a vanished rule and vanished class courses are told in one window.
    const QString deleted =
        DeletedElsewhereText({record.Id}, {api.GetValueString(QStringLiteral("name"))}, ruleGone) +
        DeletedElsewhereText(ids, names, missing);
    if (!deleted.isEmpty()) {
        ShowTextWindow(deleted);
        return;
    }
    // Name and line text are derived from the class courses, not typed in, so changing the rows
    // can change both.
    record.Name = CrossClassNameText(lessons);
    record.Line = CrossClassLineText(lessons);
    record.ContinuousCount = edtcontinuouscount->value();
    record.MorningCount = edtmorningcontinuouscount->value();
    record.EveningCount = edteveningcontinuouscount->value();
    record.Sequence = edtsequence->value();
    record.Active = chkActive->isChecked();
    // An id of 0 or less means nothing usable was saved, and the editor must not close.
    const int id = SaveCrossClassRule(api, record, ids);
    if (id <= 0)
        return;
    // The first flag tells an edited rule from a new one; the callback clears the form for a
    // further rule.
    CloseOrContinue(*this, record.Id > 0, id, [this] { ResetForNew(); });
}
