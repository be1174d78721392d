#include "schooldata/lists/ClassMergeInfo.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "grids/launch/PickerLaunchers.h"
#include "schooldata/lists/ClassMergeWrites.h"
#include "schooldata/lists/MergeLineText.h"
#include "shell/grids/BaseDBGridEh.h"
#include "shell/session/Lookups.h"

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

const QString kModel = QStringLiteral("course.class.merge");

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

QString textAt(const TQMemTable &t, int row, const char *field)
{
    const int c = t.FieldIndex(QString::fromLatin1(field));
    return c < 0 ? QString() : t.RowValue(row, c).toString();
}

int intAt(const TQMemTable &t, int row, const char *field)
{
    const int c = t.FieldIndex(QString::fromLatin1(field));
    return c < 0 ? 0 : t.RowValue(row, c).toInt();
}
} // namespace

Tfrmcourseclassmergeinfo::Tfrmcourseclassmergeinfo(QWidget *parent)
    : TfrmBaseInfoV(parent), dsmain(std::make_unique<TQMemTable>())
{
    setWindowTitle(GetLangText(S("合班走班课信息")));
}

Tfrmcourseclassmergeinfo::~Tfrmcourseclassmergeinfo() = default;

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
    TfrmBaseInfoV::InitControls();
    ModelName = kModel;
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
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

    InitLinesTable();
    TBaseDBGridEh &g = *MainGridHelper;
    g.SetGrid(dbgrdhmain);
    for (const auto &[field, caption] : {std::pair{"course_name", "课程名称"}, std::pair{"teacher_name", "教师名称"},
                                         std::pair{"class_name", "班级名称"}, std::pair{"grade_name", "年级名称"},
                                         std::pair{"dept_name", "学部"}})
        g.AddColumn(QString::fromLatin1(field), S(caption), 100, 1, false, false, false, clNone, clNone,
                    QStringLiteral("align_left"));
    g.ModuleNo = QStringLiteral("ascourseclassmergeinfo");
    g.SetTitleSort(true);
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));
    g.SetDataSet(dsmain.get());
    g.LoadLayout(24);
    g.SetEditMode(false);
    g.SetCheckColumnVisible(true);
    resize(820, 560);
}

void Tfrmcourseclassmergeinfo::InitLinesTable()
{
    dsmain->Close();
    dsmain->ClearFields();
    for (const char *f : {"checked", "id", "class_hours_id", "class_id"})
        dsmain->AddField(QString::fromLatin1(f), ftInteger);
    for (const char *f : {"dept_name", "grade_name", "class_name", "course_name", "teacher_name"})
        dsmain->AddField(QString::fromLatin1(f), ftWideString, 32);
}

void Tfrmcourseclassmergeinfo::LoadLines(int id)
{
    dsmain->Close();
    dsmain->Open();
    dsmain->EmptyDataSet();
    if (id > 0) {
        TQMemTable rows;
        QString msg;
        TRemoteApi &api = *EditContext;
        api.ClearQuery();
        api.AddQueryWhere(QStringLiteral(" order_id =%1 order by id").arg(id));
        api.AddQueryModel(QStringLiteral("course.class.merge.line"));
        api.AddQueryFields(QStringLiteral("id,class_hours_id,class_id,dept_name,grade_name,class_name") +
                           QStringLiteral(",course_all_name as course_name,teacher_all_name as teacher_name,0 as checked"));
        // Every stored line shows, also a second lesson of a class: a line
        // hidden here would be deleted by the next save.
        if (api.Query({&rows}, msg, true))
            AddLines(rows, false, {});
    }
    MainGridHelper->BindDataSet(dsmain.get(), true);
}

void Tfrmcourseclassmergeinfo::AddLines(TQMemTable &rows, bool oneLessonPerClass, const QSet<int> &formerLessons)
{
    if (!dsmain->Active())
        dsmain->Open();
    QSet<int> lessons, classes;
    for (int r = 0; r < dsmain->RecordCount(); ++r) {
        lessons.insert(intAt(*dsmain, r, "class_hours_id"));
        classes.insert(intAt(*dsmain, r, "class_id"));
    }
    dsmain->DisableControls();
    for (int r = 0; rows.Active() && r < rows.RecordCount(); ++r) {
        const int lesson = intAt(rows, r, "class_hours_id");
        const int cls = intAt(rows, r, "class_id");
        if (lessons.contains(lesson))
            continue;
        if (oneLessonPerClass && cls > 0 && classes.contains(cls) && !formerLessons.contains(lesson))
            continue;
        lessons.insert(lesson);
        classes.insert(cls);
        dsmain->AppendRecord({0, 0, lesson, cls, textAt(rows, r, "dept_name"), textAt(rows, r, "grade_name"),
                              textAt(rows, r, "class_name"), textAt(rows, r, "course_name"),
                              textAt(rows, r, "teacher_name")});
    }
    dsmain->First();
    dsmain->EnableControls();
}

void Tfrmcourseclassmergeinfo::ReplaceLines(TQMemTable &picked)
{
    // Pre-ticked rows come back without their class: take it from the
    // lines. Lessons that were lines stay, also a second one of a class.
    QHash<int, int> classOf;
    for (int r = 0; dsmain->Active() && r < dsmain->RecordCount(); ++r)
        classOf.insert(intAt(*dsmain, r, "class_hours_id"), intAt(*dsmain, r, "class_id"));
    TQMemTable rows;
    rows.Assign(picked);
    const int classCol = rows.FieldIndex(QStringLiteral("class_id"));
    const int lessonCol = rows.FieldIndex(QStringLiteral("class_hours_id"));
    if (classCol >= 0 && lessonCol >= 0)
        for (rows.First(); !rows.Eof(); rows.Next())
            if (rows.CurrentValue(classCol).toInt() <= 0) {
                rows.Edit();
                rows.Field(classCol)->SetAsInteger(classOf.value(rows.CurrentValue(lessonCol).toInt()));
                rows.Post();
            }
    const QList<int> former = classOf.keys();
    dsmain->Close();
    dsmain->Open();
    dsmain->EmptyDataSet();
    AddLines(rows, true, QSet<int>(former.begin(), former.end()));
    MainGridHelper->BindDataSet(dsmain.get(), true);
}

void Tfrmcourseclassmergeinfo::btnimportClick()
{
    TQMemTable current;
    current.CopyStructure(*dsmain);
    if (dsmain->Active())
        current.Assign(*dsmain);
    TQMemTable result;
    if (PickManyClassHours(current, result, true))
        ReplaceLines(result);
}

void Tfrmcourseclassmergeinfo::btndeleteClick()
{
    if (!HasRecords(dsmain.get()))
        return;
    const int col = dsmain->FieldIndex(QStringLiteral("checked"));
    dsmain->DisableControls();
    for (int r = dsmain->RecordCount() - 1; r >= 0; --r)
        if (dsmain->RowValue(r, col).toInt() == 1) {
            dsmain->SetRecNo(r + 1);
            dsmain->Delete();
        }
    dsmain->First();
    dsmain->EnableControls();
    MainGridHelper->BindDataSet(dsmain.get(), true);
}

int Tfrmcourseclassmergeinfo::NextSequence()
{
    return NextSequenceNumber(*EditContext, kModel, QStringLiteral("1=1"));
}

void Tfrmcourseclassmergeinfo::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    TRemoteApi &api = *EditContext;
    chkContinue->setVisible(!api.EditMode);
    if (api.CurrentId <= 0 && !api.CopyMode) {
        ResetForNew();
        return;
    }
    LoadLines(api.CurrentId);
    if (api.CopyMode) {
        api.CurrentId = 0;
        edtsequence->setValue(NextSequence());
    } else {
        edtsequence->setValue(api.GetValueInt(QStringLiteral("sequence")));
    }
    for (int i = 0; i < MergeCountCount; ++i)
        CountEdit(i)->setValue(api.GetValueInt(QString::fromLatin1(MergeCountField(i))));
    chkActive->setChecked(api.GetValueInt(QStringLiteral("active")) == 1);
}

void Tfrmcourseclassmergeinfo::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    EditContext->CurrentId = 0;
    LoadLines(0);
    edtsequence->setValue(NextSequence());
}

void Tfrmcourseclassmergeinfo::DoSave()
{
    TfrmBaseInfoV::DoSave();
    TRemoteApi &api = *EditContext;
    const int lines = dsmain->Active() ? dsmain->RecordCount() : 0;
    QString message;
    if (lines == 0)
        message += BulletLine(S("请导入全班课时"));
    else if (lines == 1)
        message += BulletLine(S("至少选择2个班级课程，操作被取消"));
    struct TBlockCheck {
        QSpinBox *Count;
        QSpinBox *Qty;
        const char *Text;
    };
    const TBlockCheck checks[] = {
        {edtcontinuouscount, edtcontinuousqty, "连堂次数【%1】设置连堂第次节数必须不为0，操作被取消"},
        {edtmorningcontinuouscount, edtmorningcontinuousqty,
         "早读连堂次数【%1】设置早读连堂第次节数必须不为0，操作被取消"},
        {edteveningcontinuouscount, edteveningcontinuousqty,
         "晚自习连堂次数【%1】设置连堂第次节数必须不为0，操作被取消"},
    };
    for (const TBlockCheck &c : checks)
        if (c.Count->value() > 0 && c.Qty->value() < 1)
            message += BulletLine(S(c.Text).arg(c.Count->value()));
    if (!message.isEmpty()) {
        ShowTextWindow(message);
        return;
    }

    TMergeRecord record;
    record.Id = api.EditMode && api.CurrentId > 0 ? api.CurrentId : 0;
    QList<TMergeMember> members;
    QList<int> lessons;
    for (int r = 0; r < lines; ++r) {
        members << TMergeMember{textAt(*dsmain, r, "course_name"), textAt(*dsmain, r, "grade_name"),
                                textAt(*dsmain, r, "class_name")};
        lessons << intAt(*dsmain, r, "class_hours_id");
    }
    record.Name = MergeNameText(members);
    record.Line = MergeLineText(members);
    for (int i = 0; i < MergeCountCount; ++i)
        record.Counts[i] = CountEdit(i)->value();
    record.Sequence = edtsequence->value();
    record.Active = chkActive->isChecked();
    const int id = SaveClassMerge(api, record, lessons);
    if (id <= 0)
        return;
    api.CurrentId = id;
    api.SetResultString(QStringLiteral("name"), record.Name);
    if (record.Id > 0) {
        AcceptAndClose();
        return;
    }
    RecordAdded = true;
    if (chkContinue->isChecked()) {
        ResetForNew();
        // The list locates the record saved last.
        api.CurrentId = id;
        return;
    }
    AcceptAndClose();
}
