/*
 * Turns drags on a class timetable into a list of swaps and stores that list as one order for a
 * span of dates. A drag reaches RecordSwap after the grid has already changed, so the swap is
 * either listed in FList or taken back. When rows are deleted or cleared, the grid is rebuilt from
 * the stored timetable and the remaining swaps are put on it again. MakeAdjustOrder runs its
 * checks in stages before saving. Apart from all this, ShowStoredSwaps marks cells touched by
 * orders already stored, and it depends on the two date boxes existing.
 */
#include "timetable/orders/SwapView.h"

#include "controls/DateBox.h"
#include "controls/FlowLayout.h"
#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGrid.h"
#include "grids/schedule/ScheduleGridData.h"
#include "rules/side/TimetableSide.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "timetable/orders/AdjustOrderWrite.h"
#include "timetable/orders/SwapCommand.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

Tfrmcoursetimetableadjust::Tfrmcoursetimetableadjust(QWidget *parent) : THandScheduleView(parent)
{
    setWindowTitle(S("临时调课"));
}

// FList is destroyed right after this body and before the base class part, so a command still in
// the history at that point would refer to a dead list.
Tfrmcoursetimetableadjust::~Tfrmcoursetimetableadjust()
{
    // The grid's history refers to the list: it goes first.
    if (ClassSide && ClassSide->Grid)
        ClassSide->Grid->UndoStack().clear();
}

void Tfrmcoursetimetableadjust::InitView()
{
    TSideLook look;
    look.Kind = ScheduleObject::Class;
    look.Mode = ScheduleMode::TempSwap;
    look.LayoutKey = QStringLiteral("ascoursetimetableadjustclass");
    look.PageCaption = S("班级课表");
    BuildSides(ScheduleMode::TempSwap, &look, nullptr);
    TTimetableSide *side = ClassSide;
    // Swaps are made by dragging lessons; the hours still to place do not apply.
    side->LessonList->hide();
    side->Locator->setAccessibleName(S("定位"));
    // Kept before ShowStoredSwaps first writes to the label; each later hint is built from this
    // text, so counts do not pile up in front of one another.
    FCellHint = side->GridHint->text();
    lblErrorInfo = new QLabel(side);
    lblErrorInfo->setObjectName(QStringLiteral("lblErrorInfo"));
    lblErrorInfo->setStyleSheet(QStringLiteral("color: red"));
    side->GridButtons->addWidget(lblErrorInfo);
    // "刷新" reloads the working timetable and puts the listed swaps back.
    disconnect(side->btnRefresh, nullptr, this, nullptr);
    connect(side->btnRefresh, &QPushButton::clicked, this, [this] { ReloadWithSwaps(); });
    side->Grid->OnSwapped = [this](TScheduleGrid *, int sp, int sw, int sl, int dp, int dw, int dl) {
        RecordSwap(sp, sw, sl, dp, dw, dl);
    };
    // The date boxes made here are read by ShowStoredSwaps, so the panel must be built before the
    // call that ends this method.
    BuildTopPanel();
    BuildListPage();
    ShowStoredSwaps();
}

void Tfrmcoursetimetableadjust::BuildTopPanel()
{
    auto *top = new QHBoxLayout;
    auto *dateLabel = new QLabel(S("调课日期"), this);
    // Both ends count, so the default span is eight days: from a Monday to the next Monday, which
    // holds each weekday at least once.
    dptFrom = new TDateBox(QDate::currentDate(), this);
    dptTo = new TDateBox(QDate::currentDate().addDays(7), this);
    dptFrom->setAccessibleName(S("调课开始日期"));
    dptTo->setAccessibleName(S("调课结束日期"));
    dateLabel->setBuddy(dptFrom);
    auto *remarkLabel = new QLabel(S("备注"), this);
    edtRemark = new QLineEdit(this);
    edtRemark->setAccessibleName(S("备注"));
    remarkLabel->setBuddy(edtRemark);
    btnMakeAdjustOrder = new QPushButton(S("生成调课"), this);
    top->addWidget(dateLabel);
    top->addWidget(dptFrom);
    top->addWidget(new QLabel(QStringLiteral("~"), this));
    top->addWidget(dptTo);
    top->addWidget(remarkLabel);
    top->addWidget(edtRemark, 1);
    top->addWidget(btnMakeAdjustOrder);
    static_cast<QVBoxLayout *>(layout())->insertLayout(0, top);
    connect(btnMakeAdjustOrder, &QPushButton::clicked, this, [this] { MakeAdjustOrder(); });
    // The marks belong to one span only, so a change of either date loads the stored swaps again.
    for (QDateEdit *d : {dptFrom, dptTo})
        connect(d, &QDateEdit::dateChanged, this, [this] { ShowStoredSwaps(); });
}

void Tfrmcoursetimetableadjust::BuildListPage()
{
    auto *pages = new QTabWidget(this);
    auto *page = new QWidget(pages);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    dbgrdhmain = new TDataGrid(page);
    dbgrdhmain->setObjectName(QStringLiteral("dbgrdhmain"));
    dbgrdhmain->setAccessibleName(S("调课列表"));
    pageLayout->addWidget(dbgrdhmain, 1);
    auto *bar = new QHBoxLayout;
    btnDelete = new QPushButton(S("删除"), page);
    btnClearAll = new QPushButton(S("清空"), page);
    bar->addWidget(btnDelete);
    bar->addWidget(btnClearAll);
    bar->addStretch(1);
    pageLayout->addLayout(bar);
    pages->addTab(page, S("调课列表"));
    pages->setMinimumHeight(170);
    // The timetable above, the list below.
    auto *split = new QSplitter(Qt::Vertical, this);
    auto *outer = static_cast<QVBoxLayout *>(layout());
    // Halves leaves the outer layout before the splitter takes it over, and the splitter then
    // fills the place it had.
    outer->removeWidget(Halves);
    split->addWidget(Halves);
    split->addWidget(pages);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    outer->addWidget(split, 1);

    TBaseDBGridEh &g = *MainGridHelper;
    g.SetGrid(dbgrdhmain);
    const std::pair<const char *, const char *> cols[] = {{"src_teacher_name", "课表课时A|教师"},
                                                          {"src_course_name", "课表课时A|课程"},
                                                          {"src_class_name", "课表课时A|班级"},
                                                          {"src_section_weekly", "课表课时A|位置"},
                                                          {"swap_name", "<==>"},
                                                          {"dest_teacher_name", "课表课时B|教师"},
                                                          {"dest_course_name", "课表课时B|课程"},
                                                          {"dest_class_name", "课表课时B|班级"},
                                                          {"dest_section_weekly", "课表课时B|位置"}};
    for (const auto &[field, title] : cols)
        g.AddColumn(QString::fromLatin1(field), S(title), 120, 1, false, false, false, clNone, clNone,
                    QStringLiteral("align_left"));
    g.ModuleNo = QStringLiteral("ascoursetimetableadjust");
    // The grid shows the list's own table rather than a copy, which is why code that changes FList
    // binds the table again afterwards.
    g.SetDataSet(&FList.Table());
    g.LoadLayout(24);
    g.SetEditMode(false);
    g.SetCheckColumnVisible(true);
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteChecked(); });
    connect(btnClearAll, &QPushButton::clicked, this, [this] { ClearAll(); });
}

void Tfrmcoursetimetableadjust::RecordSwap(int srcPeriodId, int srcWeeklyId, int srcLesson, int destPeriodId,
                                           int destWeeklyId, int destLesson)
{
    lblErrorInfo->clear();
    TScheduleGrid *grid = ClassSide->Grid;
    TSwapLine line;
    if (!TSwapList::Describe(Core(), grid->GetCellData(), srcPeriodId, srcWeeklyId, srcLesson, destPeriodId,
                             destWeeklyId, destLesson, line))
        return;
    // The check runs before the swap is listed, so the line is compared with earlier swaps only. A
    // lesson swapped from slot P to Q and then dragged on from Q to R is refused, as it is already
    // listed at Q.
    const QString refusal = FList.ChainRefusal(line);
    if (!refusal.isEmpty()) {
        lblErrorInfo->setText(refusal);
        // The grid made the swap before calling here, so a refusal has to undo it; the undone step
        // is then forgotten so that redo cannot bring the refused swap back.
        grid->UndoRedo(true);
        TSwapListCommand::ForgetUndone(*grid);
        ClassSide->UpdateUndoRedoButtons();
        return;
    }
    // Record puts the swap in the grid's history and lists it as well; the row is appended here
    // only when it returns false, so one drag gives one row.
    if (!TSwapListCommand::Record(*grid, FList, line))
        FList.Append(line);
    MainGridHelper->BindDataSet(&FList.Table(), true);
    ClassSide->UpdateUndoRedoButtons();
}

// The checks go from cheap to costly, and each stage runs only when the one before found nothing:
// count and dates first, then weekdays, then the timetable of each day, which has to be loaded. On
// any failure the list stays as it was, so the user can correct it and try again.
bool Tfrmcoursetimetableadjust::MakeAdjustOrder()
{
    QString refusals = CheckAdjustOrder(FList.Count(), dptFrom->date(), dptTo->date(), QDate::currentDate());
    if (refusals.isEmpty())
        refusals = SwapWeekdayRefusals(FList.Lines(), dptFrom->date(), dptTo->date());
    if (refusals.isEmpty()) {
        // Each day of the span as its stored swaps and substitutions make it.
        TDatedTimetables days;
        if (!days.Load(*DataApi, dptFrom->date(), dptTo->date()))
            return false;
        refusals = SwapDayRefusals(days, FList.Lines(), dptFrom->date(), dptTo->date());
    }
    if (!refusals.isEmpty()) {
        ShowTextWindow(refusals);
        return false;
    }
    QString msg;
    // Only a result above zero counts as stored; the list is cleared after that point and not
    // before.
    if (SaveAdjustOrder(*DataApi, FList.Lines(), dptFrom->date(), dptTo->date(), edtRemark->text(), msg) <= 0)
        return false;
    ShowMessageBox(S("生成调课成功"));
    FList.Clear();
    MainGridHelper->BindDataSet(&FList.Table(), true);
    // The grid keeps its state; the order just stored is marked on it.
    ShowStoredSwaps();
    return true;
}

void Tfrmcoursetimetableadjust::DeleteChecked()
{
    FList.RemoveChecked();
    ListChanged();
}

void Tfrmcoursetimetableadjust::ClearAll()
{
    FList.Clear();
    ListChanged();
}

void Tfrmcoursetimetableadjust::ListChanged()
{
    // Without a class side there is no grid or history to rebuild, so showing the list is enough.
    if (!ClassSide) {
        MainGridHelper->BindDataSet(&FList.Table(), true);
        return;
    }
    // The history holds steps for swaps that may just have left the list, and the timetable they
    // were made on is about to be replaced.
    ClassSide->Grid->UndoStack().clear();
    ReloadWithSwaps(); // shows the list as well
}

// The order matters: the core is loaded afresh first, because swaps put on a timetable that
// already carries them would be applied twice. The grid is reloaded after Reapply so that it shows
// the result.
void Tfrmcoursetimetableadjust::ReloadWithSwaps()
{
    EnsureCreated();
    ClassSide->ReloadCore();
    const QStringList gone = FList.Reapply(Core());
    ClassSide->Reload(false);
    // The reload has taken in the changed rules; left set, this flag would make each later
    // RefreshView reload everything again.
    RulesChanged = false;
    ShowStoredSwaps();
    MainGridHelper->BindDataSet(&FList.Table(), true);
    // The message comes last, when the grid and the list already show the state it describes.
    if (!gone.isEmpty())
        ShowMessageBox(S("以下调课已不适用，已从列表移除：%1").arg(gone.join(S("；"))));
}

int Tfrmcoursetimetableadjust::ShowStoredSwaps()
{
    const QDate from = dptFrom->date(), to = dptTo->date();
    TDatedOrders stored;
    // An invalid or reversed span is not queried, leaving an empty result that clears the old
    // marks. A failed load returns instead and leaves the marks as they are.
    if (from.isValid() && to >= from && !LoadDatedSwaps(*DataApi, from, to, stored))
        return 0;
    // A slot counts when its weekday falls on a day the order and the dates share.
    auto onItsDay = [&](const TOrderSwap &s, int weeklyId) {
        // Seven days from the first shared day cover every weekday, so the loop stops there. With
        // dates 10 to 17 and an order from 15 to 30, only 15, 16 and 17 are tried; without a
        // shared day the loop does not run.
        const QDate first = std::max(from, s.From), last = std::min(to, s.To);
        for (QDate d = first; d <= last && d < first.addDays(7); d = d.addDays(1))
            if (d.dayOfWeek() == DayOfWeekOf(weeklyId))
                return true;
        return false;
    };
    // Keyed by class id, then by cell key, since the same slot exists in each class.
    QHash<int, QHash<QString, QString>> notes;
    int marked = 0;
    for (const TOrderSwap &s : std::as_const(stored.Swaps)) {
        TDatedOrders one;
        one.Swaps << s;
        const QString note = S("已存%1").arg(one.Describe().value(0));
        bool shown = false;
        // The two slots are tested separately: if the shared days include the Monday of a swap but
        // not its Thursday, only the Monday cell is marked.
        for (const auto &[period, weekday] :
             {std::pair{s.SrcPeriodId, s.SrcWeeklyId}, {s.DestPeriodId, s.DestWeeklyId}}) {
            if (!onItsDay(s, weekday))
                continue;
            QString &text = notes[s.ClassId][ScheduleCellKey(period, weekday)];
            // Several stored swaps can touch one cell; each adds its own line to the note.
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + note;
            shown = true;
        }
        // Counts swaps, not cells, so one with both slots marked still adds one.
        marked += shown ? 1 : 0;
    }
    if (ClassSide && ClassSide->Grid) {
        ClassSide->Grid->SetClassSlotNotes(notes);
        ClassSide->GridHint->setText(
            marked > 0 ? S("调课日期内已存有%1条调课，所调课时标为黄色（鼠标停留可看详情）；").arg(marked) +
                             FCellHint
                       : FCellHint);
    }
    return marked;
}

void Tfrmcoursetimetableadjust::RefreshView(int code, int param)
{
    // Another view changed the timetable or the rules: the stored timetable
    // again, with the swaps of this order on it.
    if (!Loaded())
        return;
    // Orders stored or deleted elsewhere change the marks alone.
    if (!RulesChanged && param <= 0) {
        ShowStoredSwaps();
        return;
    }
    ReloadWithSwaps();
}
