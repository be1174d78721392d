/*
 * Shows the exam items of the grade chosen in a tree on a day-by-session grid and opens the item
 * editor for a cell. LoadTree fills dscategory and selects the first grade; a change of tree row
 * moves the current record of that table and calls ShowGradeSchedule, which builds the grid before
 * FillCells queries the items into it. That current record is the shared state: ShowGradeSchedule
 * and EditCell both take grade, schedule and start date from it. After an accepted edit FillCells
 * alone runs again, without a reload of the tree.
 */
#include "timetable/exam/frmCourseExamType.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "timetable/exam/ExamGrid.h"
#include "timetable/exam/ExamSchedules.h"
#include "timetable/exam/frmCourseExamLineInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

Tfrmcourseexamtype::Tfrmcourseexamtype(QWidget *parent)
    : Tfrmbaseeview(parent), dscategory(std::make_unique<TQMemTable>()),
      dsschedule(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("frmcourseexamtype"));
    setWindowTitle(GetLangText(S("日程项目设置")));
}

Tfrmcourseexamtype::~Tfrmcourseexamtype() = default;

void Tfrmcourseexamtype::InitView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(split);

    auto *left = new QTabWidget(split);
    auto *treePage = new QWidget(left);
    auto *treeLayout = new QVBoxLayout(treePage);
    treeLayout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    btnquery = new QPushButton(S("刷新"), treePage);
    btnquery->setObjectName(QStringLiteral("btnquery"));
    bar->addWidget(btnquery);
    bar->addStretch(1);
    treeLayout->addLayout(bar);
    DBTree = new QTreeView(treePage);
    DBTree->setObjectName(QStringLiteral("DBTree"));
    DBTree->setHeaderHidden(true);
    DBTree->setAccessibleName(S("考试日程>学部>年级"));
    m_treeModel = new TMemTreeModel(this);
    m_treeModel->SetTable(dscategory.get(), QStringLiteral("name"), QStringLiteral("img_state"),
                          QStringLiteral("id"), QStringLiteral("parent_id"));
    m_treeModel->SetDefaultImages(true);
    DBTree->setModel(m_treeModel);
    // The selection model exists only once setModel has run, so the connection comes after it;
    // setting another model would replace the selection model and lose this handler.
    connect(DBTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) {
                // While LoadTree rebuilds the table, an index need not match its rows, so changes
                // arriving then are ignored.
                if (m_loading)
                    return;
                m_treeModel->SetCurrent(index);
                ShowGradeSchedule();
            });
    treeLayout->addWidget(DBTree, 1);
    left->addTab(treePage, S("日程项目设置"));

    auto *right = new QTabWidget(split);
    tsMain = new QWidget(right);
    tsMain->setObjectName(QStringLiteral("tsMain"));
    auto *gridLayout = new QVBoxLayout(tsMain);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    ExamGrid = new TExamGrid(tsMain);
    ExamGrid->OnDblClick = [this] { EditCell(); };
    gridLayout->addWidget(ExamGrid);
    right->addTab(tsMain, S("日程安排表"));
    split->setStretchFactor(1, 1);
    split->setSizes({220, 700});

    connect(btnquery, &QPushButton::clicked, this, [this] { btnqueryClick(); });
    // Has to come last: selecting the first grade runs through to ShowGradeSchedule, which uses
    // ExamGrid.
    LoadTree();
}

void Tfrmcourseexamtype::LoadTree()
{
    m_loading = true;
    // Stays -1 when the tree has no grade; row 0 is a valid row, so the test further down is for 0
    // or more.
    int firstGrade = -1;
    QString msg;
    const bool ok = BuildExamTree(*DataApi, *dscategory, firstGrade, msg);
    // The model is bound again after each build, also after a failed one, so that it does not keep
    // showing the rows from before.
    m_treeModel->SetTable(dscategory.get(), QStringLiteral("name"), QStringLiteral("img_state"),
                          QStringLiteral("id"), QStringLiteral("parent_id"));
    // Cleared before the error return, so a failure cannot leave the tree deaf, and before
    // SelectTreeRow, whose signal would otherwise be dropped.
    m_loading = false;
    if (!ok) {
        ShowDatabaseError(msg);
        return;
    }
    DBTree->expandAll();
    if (firstGrade >= 0)
        SelectTreeRow(firstGrade);
}

void Tfrmcourseexamtype::SelectTreeRow(int row)
{
    const QModelIndex index = m_treeModel->IndexOfTableRow(row);
    if (!index.isValid())
        return;
    // Qt emits no currentChanged when the index is already current, so the handler's work is done
    // here directly; otherwise setCurrentIndex triggers it.
    if (DBTree->currentIndex() == index) {
        m_treeModel->SetCurrent(index);
        ShowGradeSchedule();
        return;
    }
    DBTree->setCurrentIndex(index);
}

void Tfrmcourseexamtype::ShowGradeSchedule()
{
    const TQMemTable &t = *dscategory;
    // Schedule and department rows carry no grade, so choosing one leaves the grid as it was.
    // EditCell makes the same test, which keeps a double click from editing under such a row.
    if (CurrentIntOf(t, "grade_id") <= 0)
        return;
    const QDate start = ParseExamDate(CurrentTextOf(t, "start_date"));
    if (!start.isValid())
        return;
    ExamGrid->Build(CurrentIntOf(t, "days"), CurrentIntOf(t, "sessions"), CurrentIntOf(t, "evening_sessions"),
                    CurrentIntOf(t, "afternoon_sessions"), CurrentIntOf(t, "morning_sessions"), start);
    // The line break goes in as the third argument, putting department and grade on the first line
    // of the title and the fixed word on the second.
    ExamGrid->SetTitle(
        S("%1%2%3日程表")
            .arg(CurrentTextOf(t, "dept_name"), CurrentTextOf(t, "grade_name"), QStringLiteral("\r\n")));
    FillCells(CurrentIntOf(t, "schedule_id"), CurrentIntOf(t, "grade_id"));
}

// Writes just the cells for which the query returns a row and does not touch the others. Cells are
// addressed by exam day and session id, not by grid row and column.
void Tfrmcourseexamtype::FillCells(int scheduleId, int gradeId)
{
    TRemoteApi &api = *DataApi;
    api.ClearQuery();
    // The schedule id is matched against order_id in this query, while the editor's context holds
    // it as schedule_id.
    api.AddQueryWhere(QStringLiteral("order_id =%1 ").arg(scheduleId) +
                      QStringLiteral(" and grade_id =%1 ").arg(gradeId));
    api.AddQueryModel(QStringLiteral("course.exam.grade.schedule"));
    api.AddQueryFields(
        QStringLiteral("id,code,exam_day,exam_session_id,exam_session_name,start_time,end_time") +
        QStringLiteral(",responsible_invigilator_id,responsible_invigilator_name") +
        QStringLiteral(",preparatory_invigilator_id,preparatory_invigilator_name") +
        QStringLiteral(",review_interval,is_schedule"));
    QString msg;
    if (!api.Query({dsschedule.get()}, msg, true))
        return;
    const TQMemTable &s = *dsschedule;
    auto col = [&s](const char *f) { return s.FieldIndex(QString::fromLatin1(f)); };
    for (int r = 0; r < s.RecordCount(); ++r)
        ExamGrid->SetSessionCell(
            s.RowValue(r, col("exam_day")).toInt(), s.RowValue(r, col("exam_session_id")).toInt(),
            s.RowValue(r, col("code")).toString(), s.RowValue(r, col("start_time")).toString(),
            s.RowValue(r, col("end_time")).toString());
    // A scroll area paints its content on the viewport, so the update has to go there and not to
    // the grid widget.
    ExamGrid->viewport()->update();
}

void Tfrmcourseexamtype::EditCell()
{
    const TQMemTable &t = *dscategory;
    if (CurrentIntOf(t, "grade_id") <= 0)
        return;
    const QDate start = ParseExamDate(CurrentTextOf(t, "start_date"));
    const int sessionId = ExamGrid->GetCurrentSessionId();
    // Day columns start after the fixed ones. With 2 fixed columns and the cursor in column 4 the
    // offset is 2, which gives exam_day 3 and a date two days after the start; a negative offset
    // means a fixed column.
    const int offset = ExamGrid->Col() - ExamGrid->FixedCols();
    if (!start.isValid() || sessionId <= 0 || offset < 0)
        return;
    // The dialog has this view as parent, which would keep it until the view goes; the unique_ptr
    // deletes it at the end of each edit.
    std::unique_ptr<Tfrmcourseexamlineinfo> dlg(new Tfrmcourseexamlineinfo(this));
    // lblTitle is null until InitControls has run, so the form is created before it is touched,
    // and the key values are set before exec().
    dlg->EnsureCreated();
    TRemoteApi &api = *dlg->EditContext;
    api.SetValueInt(QStringLiteral("grade_id"), CurrentIntOf(t, "grade_id"));
    api.SetValueInt(QStringLiteral("schedule_id"), CurrentIntOf(t, "schedule_id"));
    api.SetValueInt(QStringLiteral("exam_day"), offset + 1);
    api.SetValueInt(QStringLiteral("exam_session_id"), sessionId);
    dlg->lblTitle->setText(S("设置【%1%2】在【%3】开考信息")
                               .arg(CurrentTextOf(t, "dept_name"), CurrentTextOf(t, "grade_name"),
                                    ExamDateText(start.addDays(offset))));
    if (dlg->exec() == QDialog::Accepted)
        FillCells(CurrentIntOf(t, "schedule_id"), CurrentIntOf(t, "grade_id"));
}
