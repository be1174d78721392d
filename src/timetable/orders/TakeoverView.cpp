/*
 * Collects lessons of one teacher's week into a list, gives each a substitute and stores the list
 * as one order for the chosen date. Each load of the timetable is followed by putDatedWeek, which
 * lays that week's stored swaps over the working timetable. Grid actions then add rows to dsmain,
 * the picker fills in the substitutes, and MakeOrder checks the rows again before saving. The
 * date, FWeek and FDatedCells must describe the same week as the grid; after a reload, rows that
 * no longer fit the timetable are dropped.
 */
#include "timetable/orders/TakeoverView.h"

#include "controls/DateBox.h"
#include "controls/grid/DataGrid.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "engine/rules/ClassManager.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGrid.h"
#include "grids/schedule/ScheduleGridData.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "timetable/orders/TakeoverList.h"
#include "timetable/orders/TakeoverPicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The widest a list column grows to fit its names.
constexpr int kNameColumnMax = 160;

} // namespace

std::function<void(Tfrmseltakeoverteacher *)> Tfrmcoursetimetabletakeover::BeforePickerShown;

Tfrmcoursetimetabletakeover::Tfrmcoursetimetabletakeover(QWidget *parent)
    : THandScheduleView(parent), dsmain(std::make_unique<TQMemTable>())
{
    setWindowTitle(S("临时代课"));
}

// dsmain is destroyed before the inherited MainGridHelper, so the helper has to let go of the
// table first.
Tfrmcoursetimetabletakeover::~Tfrmcoursetimetabletakeover()
{
    if (MainGridHelper)
        MainGridHelper->SetDataSet(nullptr);
}

// BuildSides comes first because it provides TeacherSide, which the hooks and the week hint use.
// The hint also reads the date box and so waits until that exists.
void Tfrmcoursetimetabletakeover::InitView()
{
    TSideLook look;
    look.Kind = ScheduleObject::Teacher;
    look.Mode = ScheduleMode::Substitute;
    look.LayoutKey = QStringLiteral("ascoursetimetabletakeoverline");
    look.PageCaption = S("教师课表");
    BuildSides(ScheduleMode::Substitute, nullptr, &look);
    TTimetableSide *side = TeacherSide;
    // Nothing is placed or undone here: the list of lessons to place, the
    // undo buttons and the placing hint have no use.
    side->LessonList->hide();
    side->btnUndo->hide();
    side->btnRedo->hide();
    side->OnGridChanged = [this](TTimetableSide *) { AddLesson(); };
    // "刷新" reads the stored timetable again; the side reloads first.
    connect(side->btnRefresh, &QPushButton::clicked, this, [this] { DropStaleRows(); });

    // Top row: date, remark, reason, "生成代课".
    auto *top = new QWidget(this);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    auto label = [top, row](const char *text, QWidget *buddy) {
        auto *l = new QLabel(S(text), top);
        l->setBuddy(buddy);
        buddy->setAccessibleName(S(text));
        row->addWidget(l);
        row->addWidget(buddy);
    };
    dpttakeover = new TDateBox(QDate::currentDate(), top);
    label("代课日期", dpttakeover);
    // The grid shows the date's week as it stands, swaps included.
    side->OnCoreLoaded = [this](TTimetableSide *) { putDatedWeek(); };
    // Connected after the box has received today's date, so setting up the view does not itself
    // start a reload.
    connect(dpttakeover, &QDateEdit::dateChanged, this, [this] { dateChanged(); });
    showWeekHint();
    edtRemark = new QLineEdit(top);
    edtRemark->setMinimumWidth(200);
    label("备注", edtRemark);
    cbbreason = new QComboBox(top);
    cbbreason->setEditable(true);
    cbbreason->addItems({S("事假"), S("公假"), S("病假")});
    // Adding items to an empty combo box selects the first one. Clearing the selection keeps a
    // reason from being stored that the user never chose.
    cbbreason->setCurrentIndex(-1);
    cbbreason->setToolTip(S("输入代课原因"));
    label("原因", cbbreason);
    btnMakeAdjustOrder = new QPushButton(S("生成代课"), top);
    // Enter (in 教师定位 above all) never stores an order: only a click does.
    btnMakeAdjustOrder->setAutoDefault(false);
    row->addWidget(btnMakeAdjustOrder);
    row->addStretch(1);
    // Index 0 puts the row above what the base class has laid out. The cast relies on that layout
    // being a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, top);

    // Right: the list with its buttons.
    auto *tabs = new QTabWidget(Halves);
    auto *page = new QWidget(tabs);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    btnDelete = new QPushButton(S("删除"), page);
    btnClearAll = new QPushButton(S("清空"), page);
    btnSelTakeOverTeacher = new QPushButton(S("选择代课老师"), page);
    for (QPushButton *b : {btnDelete, btnClearAll, btnSelTakeOverTeacher}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    pageLayout->addLayout(buttons);
    dbgrdhmain = new TDataGrid(page);
    dbgrdhmain->setAccessibleName(S("代课列表"));
    pageLayout->addWidget(dbgrdhmain, 1);
    tabs->addTab(page, S("代课列表"));
    Halves->addWidget(tabs);
    Halves->setStretchFactor(0, 3);
    Halves->setStretchFactor(1, 2);

    // The table gets its fields before the grid is bound to it, so the columns added below find
    // them by name.
    DefineTakeoverList(*dsmain);
    TBaseDBGridEh &g = *MainGridHelper;
    g.SetGrid(dbgrdhmain);
    // Widths for the usual names: the list reads whole beside the week; a
    // longer name widens its column, the last column takes what is left.
    for (const auto &[field, title, width] :
         {std::tuple{"section_weekly", "课表位置", 112}, std::tuple{"class_complete_name", "班级", 86},
          std::tuple{"course_name", "课程", 72}, std::tuple{"teacher_name", "原任课教师", 86},
          std::tuple{"takeover_teacher_name", "代课教师", 72}})
        g.AddColumn(QString::fromLatin1(field), S(title), width, 1, false, false, false, clNone, clNone,
                    QStringLiteral("align_left"));
    g.ModuleNo = QStringLiteral("ascoursetimetabletakeover");
    g.SetDataSet(dsmain.get());
    g.LoadLayout(24);
    dbgrdhmain->horizontalHeader()->setStretchLastSection(true);
    g.SetCheckColumnVisible(true);
    // The panel is never narrower than its columns: the splitter would
    // otherwise give the week nearly all the room and cut the list.
    int columns = dbgrdhmain->verticalHeader()->sizeHint().width() + 2 * dbgrdhmain->frameWidth() +
                  dbgrdhmain->verticalScrollBar()->sizeHint().width();
    // Summed after LoadLayout, so the widths are those in force once the layout has been applied.
    // Hidden columns take no room and are left out.
    for (int c = 0; c < dbgrdhmain->model()->columnCount(); ++c)
        if (!dbgrdhmain->isColumnHidden(c))
            columns += dbgrdhmain->columnWidth(c);
    // Beside them: the tab page's frame, and room for a row number of two digits.
    tabs->setMinimumWidth(columns + 32);

    connect(btnMakeAdjustOrder, &QPushButton::clicked, this, [this] { MakeOrder(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteChecked(); });
    connect(btnClearAll, &QPushButton::clicked, this, [this] { ClearAll(); });
    connect(btnSelTakeOverTeacher, &QPushButton::clicked, this, [this] { SelectSubstitute(); });
}

// Goes from the cell to its lessons and from there to the list, with the cheap checks first: an
// empty cell or a wrong weekday ends it before stored orders are read. The stored covers of that
// day are handed to AddTakeoverLesson along with each lesson.
void Tfrmcoursetimetabletakeover::AddLesson()
{
    TTimetableSide *side = TeacherSide;
    int period = 0, weekday = 0, lesson = 0;
    if (!side || !side->Grid->GetCurrentCellInfo(period, weekday, lesson) || lesson <= 0)
        return;
    const QDate day = dpttakeover->date();
    QString refusal = TakeoverWeekdayRefusal(day, weekday);
    if (!refusal.isEmpty()) {
        ShowTextWindow(BulletLine(refusal));
        return;
    }
    // A merged lesson stands in the cell once per class: each class is covered.
    QList<int> lessons;
    int w = 0, p = 0;
    // MapCell and GetCellAt take the weekday before the period, while GetCurrentCellInfo above
    // gives the period first. All are plain ints, so a swapped pair would compile and read another
    // cell.
    side->Grid->MapCell(side->Grid->Col(), side->Grid->Row(), w, p);
    if (const TScheduleGridData *cell = side->Grid->GetCellData().GetCellAt(w, p))
        for (const auto &[position, id] : cell->Lessons)
            if (id > 0 && !lessons.contains(id))
                lessons << id;
    // With no usable id in the cell data, the lesson reported for the current cell is taken alone.
    if (lessons.isEmpty())
        lessons << lesson;
    TDatedOrders stored;
    // If the stored orders cannot be read, nothing is listed, because the lessons could not be
    // checked against them.
    if (!LoadDatedOrders(*DataApi, day, day, lessons, stored))
        return;
    QStringList refusals;
    for (int id : lessons) {
        const TTakeoverLesson item{period, weekday, id,
                                   side->Grid->GetCellData().GetSlotCaption(period, weekday)};
        // A refused lesson does not stop the others of the cell. Equal reasons are shown once: a
        // lesson merged from three classes and refused three times for the same cause gives one
        // bullet. A lesson turned down without a reason is passed over silently.
        if (!AddTakeoverLesson(Core(), *dsmain, item, side->ObjectId(), refusal, stored.Covers) &&
            !refusal.isEmpty() && !refusals.contains(refusal))
            refusals << refusal;
    }
    if (!refusals.isEmpty()) {
        QString text;
        for (const QString &r : refusals)
            text += BulletLine(r);
        ShowTextWindow(text);
    }
    // The rows are bound again before the columns are fitted, because the widths follow the names
    // now listed.
    MainGridHelper->BindDataSet(dsmain.get(), true);
    fitNames();
}

// Runs after the timetable has been read and changes only the working copy. For Wednesday
// 2024-05-15, FWeek becomes 2024-05-13 and the swaps are read up to 2024-05-19.
void Tfrmcoursetimetabletakeover::putDatedWeek()
{
    FWeek = MondayOf(dpttakeover->date());
    FDatedCells.clear();
    TDatedOrders swaps;
    // FDatedCells was emptied above, so after a failed read the week shows no swaps and no cells
    // of an earlier week remain. RefreshView later compares with this list to see whether the
    // swaps have changed.
    if (LoadDatedSwaps(*DataApi, FWeek, FWeek.addDays(6), swaps))
        FDatedCells = SwappedCellsInWeek(swaps, FWeek);
    for (const TDatedCell &c : FDatedCells)
        Core().SetCellValue(c.ClassId, c.PeriodId, c.WeeklyId, c.Lesson);
    showWeekHint();
}

// A move within the week, say from 2024-05-15 to 2024-05-16, renews only the hint, which names the
// weekday to click. 2024-05-20 lies in another week and causes a reload. FWeek is left alone here,
// since putDatedWeek sets it.
void Tfrmcoursetimetabletakeover::dateChanged()
{
    showWeekHint();
    if (!Loaded() || MondayOf(dpttakeover->date()) == FWeek)
        return;
    ReloadSide(TeacherSide);
    // Follows the reload, because rows are checked against the timetable now in Core().
    DropStaleRows();
}

void Tfrmcoursetimetabletakeover::showWeekHint()
{
    const QDate day = dpttakeover->date();
    const QDate monday = MondayOf(day);
    TeacherSide->GridHint->setText(S("课表为%1~%2这一周（含临时调课）；双击%3的课程，加入代课列表")
                                       .arg(monday.toString(QStringLiteral("yyyy-MM-dd")),
                                            monday.addDays(6).toString(QStringLiteral("yyyy-MM-dd")),
                                            DayOfWeekName(day.dayOfWeek())));
}

void Tfrmcoursetimetabletakeover::fitNames()
{
    // The names must match the columns added in InitView. A single long name cannot push a column
    // beyond kNameColumnMax.
    MainGridHelper->RefreshColumns({QStringLiteral("section_weekly"), QStringLiteral("class_complete_name"),
                                    QStringLiteral("course_name"), QStringLiteral("teacher_name"),
                                    QStringLiteral("takeover_teacher_name")},
                                   kNameColumnMax);
}

// Works on the current row of dsmain, which also receives the chosen teacher. An empty list, a
// lesson unknown to the rule store or a cancelled picker gives false and leaves the row unchanged.
bool Tfrmcoursetimetabletakeover::SelectSubstitute()
{
    if (!dsmain->Active() || dsmain->IsEmpty())
        return false;
    const int period = dsmain->FieldByName(QStringLiteral("section_period_id"))->AsInteger();
    const int weekday = dsmain->FieldByName(QStringLiteral("weekly_id"))->AsInteger();
    const int lesson = dsmain->FieldByName(QStringLiteral("class_hours_id"))->AsInteger();
    engine::TCourseInfo info;
    if (!Core().RuleStore().TryGetLessonInfo(lesson, info))
        return false;
    const QString slot = TeacherSide->Grid->GetCellData().GetSlotCaption(period, weekday);
    auto picker = std::make_unique<Tfrmseltakeoverteacher>(this);
    // The picker's controls must exist before its label is written below.
    picker->EnsureCreated();
    picker->SectionPeriodId = period;
    picker->WeeklyId = weekday;
    picker->ReplacedTeacherId = dsmain->FieldByName(QStringLiteral("teacher_id"))->AsInteger();
    // The slot as it stands that day, with the other rows' substitutes in it.
    picker->Day = dpttakeover->date();
    // The record number less 1 is the row index: record 3 is row 2. It marks the current row,
    // whose own earlier substitute must not count as taken when choosing again.
    picker->Listed = ListedCovers(*dsmain, picker->Day, dsmain->RecNo() - 1);
    // The class named with its grade: "(2)班" alone is in every grade.
    const std::string &className = info.ClassFullName.empty() ? info.ClassName : info.ClassFullName;
    picker->lblErrorInfo->setText(S("选择【%1】【%2】【%3】教的【%4】的代课教师")
                                      .arg(QString::fromStdString(className), slot,
                                           dsmain->FieldByName(QStringLiteral("teacher_name"))->AsString(),
                                           QString::fromStdString(info.CourseName)));
    // Called once all inputs are set, since exec() blocks until the dialog closes.
    if (BeforePickerShown)
        BeforePickerShown(picker.get());
    if (picker->exec() != QDialog::Accepted)
        return false;
    SetSubstitute(*dsmain, picker->DataApi->CurrentId,
                  picker->DataApi->GetResultString(QStringLiteral("name")));
    return true;
}

// Checks the list by itself first and reads the day's timetable only when that finds nothing.
// Refusals, a failed read and a failed save all return 0 and keep the list, so the user can
// correct it and try again.
qint64 Tfrmcoursetimetabletakeover::MakeOrder()
{
    QString refusals = TakeoverSaveRefusals(*dsmain);
    if (refusals.isEmpty()) {
        // The day may have changed since the substitutes were chosen.
        TDatedTimetables days;
        const QDate day = dpttakeover->date();
        if (!days.Load(*DataApi, day, day))
            return 0;
        refusals = TakeoverDayRefusals(day, days.Day(day), *dsmain);
    }
    if (!refusals.isEmpty()) {
        ShowTextWindow(refusals);
        return 0;
    }
    const qint64 id = SaveTakeoverOrder(*DataApi, dpttakeover->date(), cbbreason->currentText(),
                                        edtRemark->text(), *dsmain);
    if (id <= 0)
        return 0;
    ShowMessageBox(S("生成代课成功"));
    // Emptied only after a successful save, which keeps a second click from storing the same rows
    // again.
    ClearAll();
    return id;
}

void Tfrmcoursetimetabletakeover::DeleteChecked()
{
    // Removes ticked rows from the list in memory; stored orders are not touched.
    DeleteCheckedTakeoverRows(*dsmain);
    MainGridHelper->BindDataSet(dsmain.get(), true);
}

void Tfrmcoursetimetabletakeover::ClearAll()
{
    if (dsmain->Active())
        dsmain->EmptyDataSet();
    // The grid is bound again after closing, so that it shows the emptied state.
    dsmain->Close();
    MainGridHelper->BindDataSet(dsmain.get(), true);
}

void Tfrmcoursetimetabletakeover::RefreshView(int code, int param)
{
    // Taken before the base method runs, so it reflects the state that method acts on. If that
    // call reloads anyway, the swaps need no comparison.
    const bool reloads = Loaded() && (RulesChanged || param > 0);
    THandScheduleView::RefreshView(code, param);
    if (!reloads && Loaded()) {
        // Swaps stored elsewhere since: the week is read again. Only the
        // week's swaps tell; the timetable itself is read by a reload.
        TDatedOrders swaps;
        // A failed read counts as no change: the week and the list stay as they are. Otherwise the
        // fresh cells are compared with those laid over the grid at the last load, and equal lists
        // save a reload.
        if (!LoadDatedSwaps(*DataApi, FWeek, FWeek.addDays(6), swaps) ||
            SwappedCellsInWeek(swaps, FWeek) == FDatedCells)
            return;
        ReloadSide(TeacherSide);
    }
    // Reached after a reload, whether by the base method or just above.
    if (Loaded())
        DropStaleRows();
}

void Tfrmcoursetimetabletakeover::DropStaleRows()
{
    // Lessons no longer in their slot of the reloaded timetable leave the list.
    const QStringList dropped = DropStaleTakeoverRows(Core(), *dsmain);
    MainGridHelper->BindDataSet(dsmain.get(), true);
    if (!dropped.isEmpty())
        ShowMessageBox(S("以下代课已不适用，已从列表移除：%1").arg(dropped.join(S("、"))));
}
