/*
 * Edits one teaching-plan record of a class: nine hour inputs, a sequence number and a grid of
 * course, teacher, place and week lines. The lines live in the memory table dsline, and adding,
 * editing or deleting one changes only that table until DoSave sends the whole record. LoadRecord
 * fills the inputs for an edit or a copy and hands over to ResetForNew for a blank record. On
 * saving, CurrentRecord gathers the inputs, m_classKey and Lines() into one record, which is
 * checked before it is stored. The chosen class is held as a key beside the text of its box, so
 * code that changes one must keep the other in step.
 */
#include "schooldata/plan/CourseClassHoursInfo.h"

#include "controls/GridComboBox.h"
#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/CourseLookups.h"
#include "schooldata/lists/ClassLessonLines.h"
#include "schooldata/lists/EditorSave.h"
#include "schooldata/plan/CourseTeacherPlaceInfo.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/session/Lookups.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace
{
// Reads the literal as UTF-8, which the Chinese captions need. The object names are plain ASCII
// and go through fromLatin1 instead.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kModel = QStringLiteral("course.class.hours");

// In the order of PlanHourField.
const struct {
    // Name becomes the Qt object name of the spin box. Caption serves twice, as the label beside
    // it and as its accessible name.
    const char *Name;
    const char *Caption;
} kHourInputs[PlanHourCount] = {
    {"edtweeklyclasshours", "正课课时"},           {"edtcontinuouscount", "正课连课次数"},
    {"edtcontinuousqty", "正课连课节数"},          {"edtmorningweeklyclasshours", "早读课时"},
    {"edtmorningcontinuouscount", "早读连课次数"}, {"edtmorningcontinuousqty", "早读连课节数"},
    {"edteveningweeklyclasshours", "晚修课时"},    {"edteveningcontinuouscount", "晚修连课次数"},
    {"edteveningcontinuousqty", "晚修连课节数"},
};

// The values must follow the field order of InitLineTable, because AppendRecord takes them by
// position and ReplaceCurrentLine by index. The leading 0 is the "checked" field, so a new row
// starts without a tick. The week name is derived from WeekNum here and is not part of TPlanLine.
QVariantList lineValues(const TPlanLine &l)
{
    return {0,
            l.CourseId,
            l.CourseName,
            l.TeacherId,
            l.TeacherName,
            l.TeacherGroupId,
            l.TeacherGroupName,
            l.PlaceId,
            l.PlaceName,
            l.WeekNum,
            GetWeekTypeName(l.WeekNum)};
}
} // namespace

// Creates only the two tables and the title. The control pointers stay null until InitControls has
// run.
Tfrmcourseclasshoursinfo::Tfrmcourseclasshoursinfo(QWidget *parent)
    : TfrmBaseInfoV(parent), dsclass(std::make_unique<TQMemTable>()), dsline(std::make_unique<TQMemTable>())
{
    setWindowTitle(GetLangText(S("班级课表信息")));
}

// Defaulted here and not in the header, because destroying the unique_ptr tables needs the
// complete TQMemTable, which the header only forward-declares.
Tfrmcourseclasshoursinfo::~Tfrmcourseclasshoursinfo() = default;

// Gives nullptr for an index outside 0 to PlanHourCount - 1. The array must list the edits in the
// same order as targets in InitControls, or values would be loaded into and saved from the wrong
// boxes.
QSpinBox *Tfrmcourseclasshoursinfo::HourEdit(int index) const
{
    QSpinBox *const edits[PlanHourCount] = {
        edtweeklyclasshours,        edtcontinuouscount,        edtcontinuousqty,
        edtmorningweeklyclasshours, edtmorningcontinuouscount, edtmorningcontinuousqty,
        edteveningweeklyclasshours, edteveningcontinuouscount, edteveningcontinuousqty};
    return index >= 0 && index < PlanHourCount ? edits[index] : nullptr;
}

void Tfrmcourseclasshoursinfo::InitControls()
{
    TfrmBaseInfoV::InitControls();
    ModelName = kModel;
    EditContext->DefaultModel = kModel;

    auto *classRow = new QHBoxLayout;
    auto *classLabel = new QLabel(GetLangText(S("班级名称")), pnlclient);
    cbbclass = new TGridComboBox(pnlclient);
    cbbclass->setObjectName(QStringLiteral("cbbclass"));
    cbbclass->setAccessibleName(GetLangText(S("班级名称")));
    cbbclass->SetLikeWord(QStringLiteral("%%"));
    cbbclass->setMinimumWidth(240);
    classLabel->setBuddy(cbbclass);
    lblgradeinfo = new QLabel(pnlclient);
    lblgradeinfo->setObjectName(QStringLiteral("lblgradeinfo"));
    lblgradeinfo->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    classRow->addWidget(classLabel);
    classRow->addWidget(cbbclass);
    classRow->addWidget(lblgradeinfo);
    classRow->addStretch(1);
    ClientLayout->addLayout(classRow);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    // Addresses of the members, not their values: the spin boxes do not exist yet, and the loop
    // below stores each new one in its member through these pointers.
    QSpinBox **targets[PlanHourCount] = {
        &edtweeklyclasshours,        &edtcontinuouscount,        &edtcontinuousqty,
        &edtmorningweeklyclasshours, &edtmorningcontinuouscount, &edtmorningcontinuousqty,
        &edteveningweeklyclasshours, &edteveningcontinuouscount, &edteveningcontinuousqty};
    auto spin = [this](const char *name, const char *caption, int max) {
        auto *s = new QSpinBox(pnlclient);
        s->setObjectName(QString::fromLatin1(name));
        // QSpinBox clamps what setValue gives it, so an hour input with the maximum 50 shows a
        // value of 60 as 50.
        s->setRange(0, max);
        s->setAccessibleName(GetLangText(S(caption)));
        return s;
    };
    for (int i = 0; i < PlanHourCount; ++i) {
        *targets[i] = spin(kHourInputs[i].Name, kHourInputs[i].Caption, 50);
        // One row per part of the day: regular, morning reading, evening.
        auto *label = new QLabel(GetLangText(S(kHourInputs[i].Caption)), pnlclient);
        label->setBuddy(*targets[i]);
        // Three label and edit pairs per row. For i = 5 this is row 1, with the label in column 4
        // and the edit in column 5. The sequence input then takes row 3, below the nine.
        grid->addWidget(label, i / 3, (i % 3) * 2);
        grid->addWidget(*targets[i], i / 3, (i % 3) * 2 + 1);
    }
    edtsequence = spin("edtsequence", "排序", 10000);
    auto *seqLabel = new QLabel(GetLangText(S("排序")), pnlclient);
    seqLabel->setBuddy(edtsequence);
    grid->addWidget(seqLabel, 3, 0);
    grid->addWidget(edtsequence, 3, 1);
    ClientLayout->addLayout(grid);

    pcMain = new QTabWidget(pnlclient);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto *tsmain = new QWidget(pcMain);
    tsmain->setObjectName(QStringLiteral("tsmain"));
    auto *pageLayout = new QVBoxLayout(tsmain);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(GetLangText(S(caption)), tsmain);
        b->setObjectName(QString::fromLatin1(name));
        // In a dialog, push buttons are auto-default unless told otherwise, and Enter could then
        // press one of these line buttons.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    btnnew = button("btnnew", "新增");
    btnedit = button("btnedit", "编辑");
    btndelete = button("btndelete", "删除");
    bar->addStretch(1);
    pageLayout->addLayout(bar);
    dbgrdhline = new TDataGrid(tsmain);
    dbgrdhline->setObjectName(QStringLiteral("dbgrdhline"));
    dbgrdhline->setAccessibleName(GetLangText(S("课程教师信息")));
    pageLayout->addWidget(dbgrdhline, 1);
    pcMain->addTab(tsmain, GetLangText(S("课程教师信息")));
    ClientLayout->addWidget(pcMain, 1);

    // The fields must exist before the grid is bound to dsline below.
    InitLineTable();
    TBaseDBGridEh &g = *MainGridHelper;
    g.SetGrid(dbgrdhline);
    for (const auto &[field, caption] :
         {std::pair{"course_name", "课程名称"}, std::pair{"teacher_name", "教师名称"},
          std::pair{"teacher_group_name", "教研组"}, std::pair{"place_name", "场地"},
          std::pair{"week_name", "单双周"}})
        g.AddColumn(QString::fromLatin1(field), GetLangText(S(caption)), 70, 1, false, false, false, clNone,
                    clNone, QStringLiteral("align_left"));
    g.ModuleNo = QStringLiteral("ascourseclasshoursinfoline");
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));
    g.SetDataSet(dsline.get());
    g.LoadLayout(24);
    g.SetEditMode(false);
    // The ticks shown here choose the rows that btndeleteClick removes.
    g.SetCheckColumnVisible(true);
    g.OnCellDblClick = [this] { EditCurrentLine(); };
    RegisterAction(QStringLiteral("asrefresh"), [this] { MainGridHelper->BindDataSet(dsline.get(), true); });

    connect(btnnew, &QPushButton::clicked, this, [this] { btnnewClick(); });
    connect(btnedit, &QPushButton::clicked, this, [this] { btneditClick(); });
    connect(btndelete, &QPushButton::clicked, this, [this] { btndeleteClick(); });
    // TGridComboBox is used as a QLineEdit here, so this fires for typed text and also when code
    // changes the text.
    connect(cbbclass, &QLineEdit::textChanged, this, [this] { cbbclassChange(); });
    connect(cbbclass, &TGridComboBox::ResultClick, this, [this] { cbbclassResultClick(); });
    connect(cbbclass, &TGridComboBox::SearchClick, this, [this] { cbbclassSearchClick(); });
    connect(cbbclass, &TGridComboBox::RefreshClick, this, [this] { cbbclassRefreshClick(); });
    LoadClassChoices(true);
    resize(760, 560);
}

// Rebuilds the table from nothing, so the rows it held are lost. The field order is a contract
// with lineValues.
void Tfrmcourseclasshoursinfo::InitLineTable()
{
    dsline->Close();
    dsline->ClearFields();
    dsline->AddField(QStringLiteral("checked"), ftInteger);
    // Each key gives an id and a name field side by side. After "checked" at index 0, course takes
    // 1 and 2, teacher 3 and 4, teacher_group 5 and 6, place 7 and 8, which leaves 9 and 10 for
    // the week.
    for (const char *key : {"course", "teacher", "teacher_group", "place"}) {
        dsline->AddField(QStringLiteral("%1_id").arg(QLatin1String(key)), ftInteger);
        dsline->AddField(QStringLiteral("%1_name").arg(QLatin1String(key)), ftWideString, 64);
    }
    dsline->AddField(QStringLiteral("week_num"), ftInteger);
    dsline->AddField(QStringLiteral("week_name"), ftWideString, 32);
    dsline->Open();
}

// The condition 1=1 is true for every row, so it narrows nothing. firstLoad is true only for the
// call in InitControls; a refresh or a search passes false.
void Tfrmcourseclasshoursinfo::LoadClassChoices(bool firstLoad)
{
    LoadClassLookup(*EditContext, *dsclass, cbbclass, QStringLiteral("1=1"), firstLoad);
}

// The caption goes first. If an empty name makes cbbclassChange run, it clears the key and the
// grade before the new values are set, not after.
void Tfrmcourseclasshoursinfo::ChooseClass(int classId, const QString &name, const QString &gradeName)
{
    cbbclass->SetCaption(name);
    m_classKey = classId;
    lblgradeinfo->setText(gradeName);
}

// Blank text, spaces included, means no class, so the key and the grade shown beside the box go
// with it.
void Tfrmcourseclasshoursinfo::cbbclassChange()
{
    if (cbbclass->text().trimmed().isEmpty()) {
        m_classKey = 0;
        lblgradeinfo->clear();
    }
}

void Tfrmcourseclasshoursinfo::cbbclassResultClick()
{
    if (!HasRecords(dsclass.get()))
        return;
    // The key and the grade are read from the current record of dsclass, so the sync has to come
    // before both reads.
    cbbclass->SyncListRecord();
    m_classKey = dsclass->FieldByName(QStringLiteral("id"))->AsInteger();
    lblgradeinfo->setText(dsclass->FieldByName(QStringLiteral("grade_name"))->AsString());
}

// The picker hands back name and value pairs, of which only id and name are used. The grade is not
// taken from them but looked up in the reloaded class list.
void Tfrmcourseclasshoursinfo::cbbclassSearchClick()
{
    TSqlParams params;
    int id = 0;
    QString name;
    const bool picked = PickClasses(params);
    for (const TSqlParam &p : params) {
        if (p.Name == QLatin1String("id"))
            id = p.Value.toInt();
        else if (p.Name == QLatin1String("name"))
            name = p.Value.toString();
    }
    // Reloads even after a cancelled pick, and before the lookup below, so that the grade is
    // searched in the fresh list.
    LoadClassChoices(false);
    // Without a usable id the class chosen before stays.
    if (!picked || id <= 0)
        return;
    ChooseClass(
        id, name,
        dsclass->Lookup(QStringLiteral("id"), QVariantList{id}, QStringLiteral("grade_name")).toString());
}

void Tfrmcourseclasshoursinfo::cbbclassRefreshClick()
{
    LoadClassChoices(false);
}

// Replaces all rows, so ticks and unsaved line changes are dropped. Controls are disabled while
// the table is refilled, and the grid is bound again once the rows are complete.
void Tfrmcourseclasshoursinfo::ShowLines(const QList<TPlanLine> &lines)
{
    dsline->DisableControls();
    dsline->EmptyDataSet();
    for (const TPlanLine &l : lines)
        dsline->AppendRecord(lineValues(l));
    dsline->First();
    dsline->EnableControls();
    MainGridHelper->BindDataSet(dsline.get(), true);
}

// Reads by row index from 0, not through the current record, and returns copies in table order.
// The initializers are positional and must match the field order of TPlanLine. An inactive table
// gives an empty list.
QList<TPlanLine> Tfrmcourseclasshoursinfo::Lines() const
{
    QList<TPlanLine> out;
    const TQMemTable &t = *dsline;
    for (int r = 0; t.Active() && r < t.RecordCount(); ++r)
        out << TPlanLine{
            IntAt(t, r, "course_id"),     TextAt(t, r, "course_name"),     IntAt(t, r, "teacher_id"),
            TextAt(t, r, "teacher_name"), IntAt(t, r, "teacher_group_id"), TextAt(t, r, "teacher_group_name"),
            IntAt(t, r, "place_id"),      TextAt(t, r, "place_name"),      IntAt(t, r, "week_num")};
    return out;
}

// Place and week do not count for the comparison. With course 3 and teacher 8 listed for place 1,
// the same pair for place 2 is refused and the table stays unchanged.
bool Tfrmcourseclasshoursinfo::AddLine(const TPlanLine &line)
{
    for (const TPlanLine &l : Lines())
        if (l.CourseId == line.CourseId && l.TeacherId == line.TeacherId)
            return false;
    dsline->AppendRecord(lineValues(line));
    MainGridHelper->BindDataSet(dsline.get(), true);
    dsline->Last();
    return true;
}

// Needs a current row and does nothing on an empty table.
void Tfrmcourseclasshoursinfo::ReplaceCurrentLine(const TPlanLine &line)
{
    if (!HasRecords(dsline.get()))
        return;
    const QVariantList values = lineValues(line);
    // Remembered so that the same row can be made current again after the rebinding.
    const int recNo = dsline->RecNo();
    dsline->Edit();
    // The tick stays as it was.
    for (int f = 1; f < values.size(); ++f)
        dsline->Field(f)->SetValue(values.at(f));
    dsline->Post();
    MainGridHelper->BindDataSet(dsline.get(), true);
    dsline->SetRecNo(recNo);
}

// The dialog stores nothing itself; its line is read after exec returns, while the dialog object
// still exists.
void Tfrmcourseclasshoursinfo::btnnewClick()
{
    Tfrmcourseteacherplaceinfo dialog(this);
    dialog.EnsureCreated();
    if (dialog.exec() != QDialog::Accepted)
        return;
    AddLine(dialog.Line());
}

void Tfrmcourseclasshoursinfo::btneditClick()
{
    EditCurrentLine();
}

// Shared by the edit button and a double click on a cell.
void Tfrmcourseclasshoursinfo::EditCurrentLine()
{
    if (!HasRecords(dsline.get()))
        return;
    // RecNo counts from 1 and the list from 0: record 3 is lines.at(2), and SetRecNo(row + 1)
    // below returns to record 3.
    const int row = dsline->RecNo() - 1;
    const QList<TPlanLine> lines = Lines();
    if (row < 0 || row >= lines.size())
        return;
    Tfrmcourseteacherplaceinfo dialog(this);
    dialog.EnsureCreated();
    dialog.SetLine(lines.at(row));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // ReplaceCurrentLine writes to whichever row is current, so the row the dialog was opened for
    // is selected again first.
    dsline->SetRecNo(row + 1);
    ReplaceCurrentLine(dialog.Line());
}

// Goes by the ticks and not by the current row, unlike editing.
void Tfrmcourseclasshoursinfo::btndeleteClick()
{
    // The ticked rows themselves go, whatever other lines share their keys.
    if (DeleteCheckedLines(*dsline))
        MainGridHelper->BindDataSet(dsline.get(), true);
}

TPlanRecord Tfrmcourseclasshoursinfo::CurrentRecord() const
{
    TPlanRecord r;
    const TRemoteApi &api = *EditContext;
    // An id is given only when an existing record is edited. New records and copies carry 0, and
    // DoSave uses the same test to tell an edit from an addition.
    r.Id = api.EditMode && api.CurrentId > 0 ? api.CurrentId : 0;
    r.ClassId = m_classKey;
    for (int i = 0; i < PlanHourCount; ++i)
        r.Hours[i] = HourEdit(i)->value();
    r.Sequence = edtsequence->value();
    r.Lines = Lines();
    return r;
}

// Tells three cases apart: no id and no copy mode is a blank record, copy mode takes over the
// contents of the source under a new sequence number, and anything else shows the stored record.
void Tfrmcourseclasshoursinfo::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    TRemoteApi &api = *EditContext;
    chkContinue->setVisible(!api.EditMode);
    if (api.CurrentId <= 0 && !api.CopyMode) {
        ResetForNew();
        return;
    }
    QList<TPlanLine> lines;
    // Must run before copy mode clears CurrentId below, since that id finds the lines of the
    // source. A failed read is remembered, and DoSave then refuses to save.
    m_linesUnread = api.CurrentId > 0 && !LoadPlanLines(api, api.CurrentId, lines);
    ShowLines(lines);
    if (api.CopyMode) {
        // From here on the copy counts as a new record.
        api.CurrentId = 0;
        edtsequence->setValue(NextPlanSequence(api));
    } else {
        edtsequence->setValue(api.GetValueInt(QStringLiteral("sequence")));
    }
    const auto value = [&](const char *key) { return api.GetValueString(QString::fromLatin1(key)); };
    ChooseClass(api.GetValueInt(QStringLiteral("class_id")),
                ClassFullName(value("class_complete_name"), value("grade_name"), value("class_name")),
                value("grade_name"));
    for (int i = 0; i < PlanHourCount; ++i)
        HourEdit(i)->setValue(int(std::lround(api.Values.AsFloat(QString::fromLatin1(PlanHourField(i))))));
}

// Runs for a blank record and again when the user goes on to another one after a save. CurrentId
// must become 0, or the next record could still carry the id of the last.
void Tfrmcourseclasshoursinfo::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    cbbclass->SetCaption(QString());
    m_classKey = 0;
    lblgradeinfo->clear();
    EditContext->CurrentId = 0;
    edtsequence->setValue(NextPlanSequence(*EditContext));
}

void Tfrmcourseclasshoursinfo::DoSave()
{
    TfrmBaseInfoV::DoSave();
    TRemoteApi &api = *EditContext;
    const TPlanRecord record = CurrentRecord();
    // All refusals are collected and shown in one window, with the unread lines first. Nothing has
    // been written at this point.
    QStringList refusals = CheckPlanRecord(record);
    if (m_linesUnread)
        refusals.prepend(QStringLiteral("课程教师信息读取失败，操作被取消"));
    if (!refusals.isEmpty()) {
        QString message;
        for (const QString &r : refusals)
            message += BulletLine(GetLangText(r));
        ShowTextWindow(message);
        return;
    }
    // A stored lesson may stand in the week and in orders of days to come:
    // the week gate names what the new lines run into, and 否 saves nothing.
    QString msg;
    const int id = SavePlanRecord(api, record, msg, true);
    if (id <= 0)
        return; // the data layer said why; the inputs stay
    // A positive record.Id marks an edit. The callback prepares the form for the next record if
    // entry continues.
    CloseOrContinue(*this, record.Id > 0, id, [this] { ResetForNew(); });
}
