/*
 * Lists the public periods of the school day and adds, changes or deletes them, each written to
 * the server at once. A public period has no place of its own: it carries the time type and
 * section index of a lesson period, plus is_home for "before" that lesson. LoadPositions therefore
 * reads the lessons into dsSection and builds the position box from them, and the box index is
 * converted to a lesson row and back by ChosenPosition and SyncEditors. InitView prepares the grid
 * and positions, the first show loads the list, and LoadList runs again after each successful
 * command.
 */
#include "schooldata/calendar/ClassBreakTime.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "shell/datagrid/BaseDBGridEh.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Lessons and public periods are rows of this same model; is_course tells them apart, 1 for a
// lesson and 0 for a public period.
const QString kModel = QStringLiteral("school.section.period");
} // namespace

QString TimeTypeName(int timeType)
{
    // Type 1 is entry 0, so 3 reads names[2], "下午". The range test comes before the lookup and
    // keeps 0 or 6 from reading outside the five entries.
    static const char *const names[] = {"早读", "上午", "下午", "晚上", "晚修"};
    return timeType >= 1 && timeType <= 5 ? S(names[timeType - 1]) : QString();
}

Tfrmclassbreaktime::Tfrmclassbreaktime(QWidget *parent)
    : Tfrmbaseeview(parent), dsSection(std::make_unique<TQMemTable>()), dsmain(std::make_unique<TQMemTable>())
{
    setWindowTitle(GetLangText(S("公共时段设置")));
    resize(640, 460);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    auto *body = new QHBoxLayout;
    dbgrdhmain = new TDataGrid(this);
    dbgrdhmain->setObjectName(QStringLiteral("dbgrdhmain"));
    dbgrdhmain->setAccessibleName(S("公共时段"));
    body->addWidget(dbgrdhmain, 1);

    auto *side = new QVBoxLayout;
    auto *form = new QFormLayout;
    cbbtimename = new QComboBox(this);
    cbbtimename->setObjectName(QStringLiteral("cbbtimename"));
    // The listed names are only suggestions; being editable, the box also takes a name of the
    // user's own, and the commands read its text rather than its index.
    cbbtimename->setEditable(true);
    cbbtimename->addItems({QString(), S("早读"), S("课间操"), S("眼保健操"), S("午休"), S("课外活动")});
    cbbtimename->setAccessibleName(S("时段名称"));
    cbbpos = new QComboBox(this);
    cbbpos->setObjectName(QStringLiteral("cbbpos"));
    cbbpos->setAccessibleName(S("插入位置"));
    cbbpos->setMinimumWidth(150);
    form->addRow(S("时段名称"), cbbtimename);
    form->addRow(S("插入位置"), cbbpos);
    side->addLayout(form);
    auto button = [this, side](const char *name, const char *text) {
        auto *b = new QPushButton(S(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // In a Qt dialog an auto-default button is pressed by Enter, so without this, Enter typed
        // in the name box could start a command that writes at once.
        b->setAutoDefault(false);
        b->setMinimumSize(88, 30);
        side->addWidget(b);
        return b;
    };
    btnnew = button("btnnew", "新建");
    btnedit = button("btnedit", "保存编辑");
    btnDelete = button("btnDelete", "删除");
    side->addStretch(1);
    body->addLayout(side);
    layout->addLayout(body, 1);

    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    btncancel = new QPushButton(S("关闭"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    btncancel->setAutoDefault(false);
    btncancel->setMinimumSize(88, 30);
    bar->addWidget(btncancel);
    layout->addLayout(bar);

    connect(btnnew, &QPushButton::clicked, this, [this] { btnnewClick(); });
    connect(btnedit, &QPushButton::clicked, this, [this] { btneditClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(dbgrdhmain, &TDataGrid::cellClicked, this, [this](int row, int column) {
        // The tick column ticks; it does not pick the row into the boxes.
        if (column == 0 || !dsmain->Active())
            return;
        // The grid counts rows from 0 and the table's record numbers from 1. The clicked row
        // becomes the current record, which is what btneditClick later changes.
        dsmain->SetRecNo(row + 1);
        SyncEditors();
    });
}

Tfrmclassbreaktime::~Tfrmclassbreaktime() = default;

void Tfrmclassbreaktime::InitView()
{
    // Refresh reads the public periods again but not the lessons, so the position box keeps the
    // entries LoadPositions gave it.
    RegisterAction(QStringLiteral("asrefresh"), [this] { LoadList(); });
    // The fields must exist before the grid is given dsmain further down, as its columns refer to
    // them by name.
    InitListTable();
    TBaseDBGridEh &g = *MainGridHelper;
    g.SetGrid(dbgrdhmain);
    g.AddColumn(QStringLiteral("pos_name"), S("插入位置"), 100, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_left"));
    g.AddColumn(QStringLiteral("name"), S("时段名称"), 180, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_left"));
    g.ModuleNo = QStringLiteral("asclassbreaktime");
    g.SetTitleSort(true);
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));
    g.SetDataSet(dsmain.get());
    g.LoadLayout(24);
    g.SetEditMode(false);
    g.SetCheckColumnVisible(true);
    LoadPositions();
}

void Tfrmclassbreaktime::showEvent(QShowEvent *e)
{
    Tfrmbaseeview::showEvent(e);
    if (!m_listed) {
        // Set before loading, so a further show event during the query does not load a second
        // time. It also stays set when the query fails; the refresh action is then the way to try
        // again.
        m_listed = true;
        LoadList();
    }
}

void Tfrmclassbreaktime::InitListTable()
{
    dsmain->Close();
    dsmain->ClearFields();
    // The order of these fields, followed by name and pos_name, is the order of the values
    // LoadList passes to AppendRecord; change both together.
    for (const char *f : {"checked", "id", "section_index", "is_home", "time_type"})
        dsmain->AddField(QString::fromLatin1(f), ftInteger);
    dsmain->AddField(QStringLiteral("name"), ftWideString, 32);
    dsmain->AddField(QStringLiteral("pos_name"), ftWideString, 32);
}

void Tfrmclassbreaktime::LoadPositions()
{
    // Old lesson rows are dropped before the query, so after a failed one the emptied box does not
    // stand over rows from an earlier load.
    if (dsSection->Active())
        dsSection->EmptyDataSet();
    QString msg;
    DataApi->ClearQuery();
    // The sort order matters beyond looks: an entry's index in the box is later used as a row
    // number in dsSection.
    DataApi->AddQueryWhere(S("1=1 and active =1 and is_course = 1 and section_index > 0 ") +
                           S(" order by time_type,section_index"));
    DataApi->AddQueryModel(kModel);
    DataApi->AddQueryFields(S("id,name,time_type,section_index,is_course"));
    cbbpos->clear();
    if (!DataApi->Query({dsSection.get()}, msg, true) || !dsSection->Active())
        return;
    const int nameCol = dsSection->FieldIndex(QStringLiteral("name"));
    const int typeCol = dsSection->FieldIndex(QStringLiteral("time_type"));
    for (int i = 0; i < dsSection->RecordCount(); ++i) {
        const QString name = dsSection->RowValue(i, nameCol).toString();
        // Only the first lesson gets a "before" entry, since before any later lesson is the same
        // place as after the one preceding it. With three lessons the entries are 0 before lesson
        // 1, 1 after lesson 1, 2 after lesson 2 and 3 after lesson 3.
        if (i == 0 && dsSection->RowValue(i, typeCol).toInt() > 0)
            cbbpos->addItem(S("%1之前").arg(name));
        cbbpos->addItem(S("%1之后").arg(name));
    }
    // Qt selects the first item added to an empty box by itself; clearing that makes the user
    // choose a position, and ChosenPosition refuses -1.
    cbbpos->setCurrentIndex(-1);
}

void Tfrmclassbreaktime::LoadList()
{
    EnsureCreated();
    // The answer goes into a table of its own, so a failed query returns with the shown list
    // untouched.
    TQMemTable answer;
    QString msg;
    DataApi->ClearQuery();
    DataApi->AddQueryWhere(S("1=1 and active =1 and is_course = 0 and section_index > 0  ") +
                           S(" order by time_type,section_index"));
    DataApi->AddQueryModel(kModel);
    DataApi->AddQueryFields(S("id,name,time_type,section_index,is_course,is_home"));
    if (!DataApi->Query({&answer}, msg, true))
        return;
    // Bound controls stay quiet while the rows are replaced; no return may slip in before
    // EnableControls.
    dsmain->DisableControls();
    if (dsmain->Active())
        dsmain->EmptyDataSet();
    else
        dsmain->Open();
    for (answer.First(); !answer.Eof(); answer.Next()) {
        const int type = CurrentIntOf(answer, "time_type");
        const int index = CurrentIntOf(answer, "section_index");
        // The leading 0 is the tick, so a reload clears all ticks. The last value is the position
        // label: time type 2 with index 3 reads "上午3之后".
        dsmain->AppendRecord({0, CurrentIntOf(answer, "id"), index, CurrentIntOf(answer, "is_home"), type,
                              answer.FieldByName(QStringLiteral("name"))->AsString(),
                              S("%1%2之后").arg(TimeTypeName(type)).arg(index)});
    }
    dsmain->First();
    dsmain->EnableControls();
    MainGridHelper->BindDataSet(dsmain.get(), true);
}

// Finds the lesson with the same time type and section index as the current period and turns its
// row into a box index, the reverse of ChosenPosition. When no lesson matches, the position box
// keeps its selection and only the name is set.
void Tfrmclassbreaktime::SyncEditors()
{
    if (!dsmain->Active() || dsmain->RecordCount() == 0)
        return;
    const int type = CurrentIntOf(*dsmain, "time_type");
    const int index = CurrentIntOf(*dsmain, "section_index");
    const int typeCol = dsSection->FieldIndex(QStringLiteral("time_type"));
    const int indexCol = dsSection->FieldIndex(QStringLiteral("section_index"));
    for (int r = 0; dsSection->Active() && r < dsSection->RecordCount(); ++r) {
        if (dsSection->RowValue(r, typeCol).toInt() != type ||
            dsSection->RowValue(r, indexCol).toInt() != index)
            continue;
        const int row = r + 1;
        // Row 1 owns two entries, so is_home decides between 0 and 1. From row 2 on the index
        // equals the row: lesson 3 is entry 3.
        if (row == 1)
            cbbpos->setCurrentIndex(CurrentIntOf(*dsmain, "is_home") == 1 ? 0 : 1);
        else
            cbbpos->setCurrentIndex(row);
        break;
    }
    cbbtimename->setCurrentText(dsmain->FieldByName(QStringLiteral("name"))->AsString());
}

bool Tfrmclassbreaktime::ChosenPosition(int &row, bool &home)
{
    const int p = cbbpos->currentIndex();
    if (p < 0 || !dsSection->Active() || dsSection->RecordCount() == 0) {
        ShowMessageBox(GetLangText(S("插入位置不能为空，操作被取消")));
        return false;
    }
    home = p == 0;
    // Entries 0 and 1 both mean lesson row 1 and differ only in home; entry 3 is row 3. The upper
    // bound keeps the row within dsSection.
    row = qMin(p == 0 ? 1 : p, dsSection->RecordCount());
    return true;
}

// Copies the lesson's place into the record being written. Both callers open the insert or update
// first, so that the values have a record to go to, and pass a row that ChosenPosition has
// accepted.
void Tfrmclassbreaktime::WritePosition(int row, bool home)
{
    // CurrentIntOf reads the current record, so the cursor has to move to the lesson first.
    dsSection->SetRecNo(row);
    DataApi->SetDataInt(QStringLiteral("time_type"), CurrentIntOf(*dsSection, "time_type"));
    DataApi->SetDataInt(QStringLiteral("section_index"), CurrentIntOf(*dsSection, "section_index"));
    DataApi->SetDataInt(QStringLiteral("is_course"), 0);
    DataApi->SetDataInt(QStringLiteral("is_home"), home ? 1 : 0);
}

void Tfrmclassbreaktime::btnnewClick()
{
    const QString name = cbbtimename->currentText().trimmed();
    if (name.isEmpty()) {
        ShowMessageBox(GetLangText(S("时段名称不能为空，操作被取消")));
        return;
    }
    int row = 0;
    bool home = false;
    if (!ChosenPosition(row, home))
        return;
    DataApi->ResetRequest();
    DataApi->AddGroup(kModel);
    DataApi->AddInsert();
    DataApi->SetDataString(QStringLiteral("name"), name);
    WritePosition(row, home);
    // LoadList asks for active rows only, so a new period needs this to show up in the list.
    DataApi->SetDataInt(QStringLiteral("active"), 1);
    QString msg;
    if (DataApi->Execute(msg, true, true) <= 0)
        return;
    ShowMessageBox(GetLangText(S("新建成功")));
    LoadList();
}

void Tfrmclassbreaktime::btneditClick()
{
    const QString name = cbbtimename->currentText().trimmed();
    if (name.isEmpty()) {
        ShowMessageBox(GetLangText(S("时段名称不能为空，操作被取消")));
        return;
    }
    // Periods of the project template (ids below 1000) stay as they are.
    if (!dsmain->Active() || dsmain->RecordCount() == 0)
        return;
    // The record changed is the current one, that is the row clicked last or the first row after a
    // reload; ticks play no part here.
    const int id = CurrentIntOf(*dsmain, "id");
    if (id <= 999)
        return;
    int row = 0;
    bool home = false;
    if (!ChosenPosition(row, home))
        return;
    DataApi->ResetRequest();
    DataApi->AddGroup(kModel);
    DataApi->AddUpdate(S(" id=%1  ").arg(id), id);
    DataApi->SetDataString(QStringLiteral("name"), name);
    WritePosition(row, home);
    QString msg;
    if (DataApi->Execute(msg, true, true) <= 0)
        return;
    ShowMessageBox(GetLangText(S("修改保存成功")));
    LoadList();
}

// Deletes the ticked rows in one request, one group per row. Ticks are counted apart from groups,
// so "nothing ticked" gets a message while ticked rows that are all passed over end quietly. With
// two rows ticked and one at section index 0, ticked is 2 and one delete is sent.
void Tfrmclassbreaktime::btnDeleteClick()
{
    TQMemTable copy;
    // The loop walks a copy, so the current record of the shown list does not move.
    if (dsmain->Active())
        copy.Assign(*dsmain);
    int ticked = 0;
    DataApi->ResetRequest();
    for (int r = 0; copy.Active() && r < copy.RecordCount(); ++r) {
        if (IntAt(copy, r, "checked") != 1)
            continue;
        ++ticked;
        if (IntAt(copy, r, "section_index") <= 0)
            continue;
        DataApi->AddGroup(kModel);
        DataApi->AddDelete(S(" id=%1  ").arg(IntAt(copy, r, "id")), true, QStringLiteral("id"));
    }
    if (ticked == 0) {
        ShowMessageBox(GetLangText(S("请勾选要删除项")));
        return;
    }
    if (DataApi->GetGroupCount() == 0)
        return;
    QString msg;
    if (DataApi->Execute(msg, true, true) <= 0)
        return;
    ShowMessageBox(GetLangText(S("删除成功")));
    LoadList();
}
