/*
 * Gives the statistics views a common frame around the query each one supplies. Confirming a
 * picker or choosing refresh calls RunQuery, while ExecuteQuery fills ResultData through the
 * view's own QueryInto. Texts on their way to the grid and its footer pass through one number rule
 * when TrimCounts is set. A change of the rules made elsewhere either reruns the query or marks
 * the view stale until it is shown.
 */
#include "timetable/stats/StatisticsViewBase.h"

#include "controls/CheckComBo.h"
#include "controls/SelFilterView.h"
#include "core/data/QMemTable.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/xls/XLShelper.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/images/ToolImageNumbers.h"
#include "shell/session/MenuCommands.h"
#include "timetable/DataLaunchers.h"
#include "timetable/stats/StatsExport.h"

#include <QHBoxLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

TStatisticsViewBase::TStatisticsViewBase(QWidget *parent) : Tfrmbasehview(parent)
{
    // The statistics run their queries at once, on the GUI thread.
    RunInUiThread = true;
}

TStatisticsViewBase::~TStatisticsViewBase() = default;

QHBoxLayout *TStatisticsViewBase::FilterLayout()
{
    // The strip is built on first use, so a view that adds no filter never creates this layout nor
    // makes the panel visible here.
    if (!m_filters) {
        m_filters = new QHBoxLayout(pnlmaintop);
        m_filters->setContentsMargins(4, 4, 4, 4);
        pnlmaintop->setVisible(true);
    }
    return m_filters;
}

void TStatisticsViewBase::AddStatisticsToolBar(bool launcherButtons)
{
    // Without launcherButtons only the buttons are left out. The actions below are registered in
    // both cases, so they can still be triggered by name.
    if (launcherButtons)
        AddToolButton(S("导出"), QStringLiteral("asexport"), true, S("导出"), 5);
    // The first launchers of the query views; the last one shown ends a group.
    const auto launchers = DataLaunchers().first(StatisticsLauncherCount);
    for (const TDataLauncher &l : launchers) {
        const bool separator = l.separator || &l == &launchers.back();
        if (launcherButtons)
            AddToolButton(S(l.caption), QString::fromLatin1(l.action), separator, S(l.caption), l.image);
        // The function pointer is copied out so that the stored action holds the pointer itself
        // and not a reference to the loop's launcher entry.
        bool (*show)() = l.show;
        RegisterAction(QString::fromLatin1(l.action), [show] { show(); });
    }
    if (launcherButtons) {
        AddToolButton(S("刷新"), QStringLiteral("asrefresh"), true, S("刷新"), 15);
        AddToolButton(S("关闭"), QStringLiteral("asclose"), false, S("关闭"), 10);
    }
    RegisterAction(QStringLiteral("asrefresh"), [this] { RunQuery(); });
    RegisterAction(QStringLiteral("asexport"), [this] { Export(); });
    MainGridHelper->AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    MainGridHelper->AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));
}

TSelFilterView *TStatisticsViewBase::AddPicker(const QString &model, const QString &emptyValue,
                                               const QString &hint, std::unique_ptr<TQMemTable> &list)
{
    list = std::make_unique<TQMemTable>();
    auto *picker = new TSelFilterView(pnlmaintop);
    picker->SetEmptyValue(emptyValue);
    picker->setPlaceholderText(hint);
    picker->setAccessibleName(emptyValue);
    picker->setMinimumWidth(140);
    FilterLayout()->addWidget(picker);
    // The refresh handler outlives this call, so it captures the table's address rather than the
    // reference to the caller's unique_ptr. The caller must keep that table alive, and not replace
    // it, as long as the picker can refresh.
    TQMemTable *table = list.get();
    loadPickList(picker, model, *table);
    connect(picker, &TSelFilterView::SelOkClick, this, [this] { RunQuery(); });
    connect(picker, &TSelFilterView::Refresh, this,
            [this, picker, model, table] { loadPickList(picker, model, *table); });
    return picker;
}

void TStatisticsViewBase::loadPickList(TSelFilterView *picker, const QString &model, TQMemTable &list)
{
    DataApi->ClearQuery();
    DataApi->AddQueryModel(model);
    DataApi->AddQueryWhere(QStringLiteral(" 1=1 "));
    DataApi->AddQueryFields(QStringLiteral("id,0 as parent_id,name"));
    QString msg;
    // A reload reuses the same table, so the rows of the previous load are removed first. On the
    // first load the table is not open yet and there is nothing to empty.
    if (list.Active())
        list.EmptyDataSet();
    if (DataApi->Query({&list}, msg, true))
        picker->SetupFields(QStringLiteral("name"), &list, 250, 400, QStringLiteral("id"),
                            QStringLiteral("id"), QStringLiteral("parent_id"));
}

TCheckComBo *TStatisticsViewBase::AddGradeList()
{
    auto *grades = new TCheckComBo(pnlmaintop);
    grades->SetEmptyValue(S("选择年级"));
    grades->setAccessibleName(S("选择年级"));
    grades->SetFieldName(QStringLiteral("grade_id"));
    grades->SetIsInt(true);
    // The entry for all grades is added here with key 0, ahead of the grades that LoadGradeList
    // appends later.
    grades->AddItem(S("全部"), QStringLiteral("0"));
    grades->setMinimumWidth(120);
    FilterLayout()->addWidget(grades);
    return grades;
}

void TStatisticsViewBase::LoadGradeList(TCheckComBo *list)
{
    TQMemTable grades;
    DataApi->ClearQuery();
    DataApi->AddQueryModel(QStringLiteral("school.grade"));
    DataApi->AddQueryWhere(QStringLiteral("1=1 order by sequence,id"));
    DataApi->AddQueryFields(QStringLiteral("id,name"));
    QString msg;
    if (!DataApi->Query({&grades}, msg, true))
        return;
    for (grades.First(); !grades.Eof(); grades.Next())
        list->AddItem(grades.FieldByName(QStringLiteral("name"))->AsString(),
                      grades.FieldByName(QStringLiteral("id"))->AsString());
}

QString TStatisticsViewBase::PickerClause(const TSelFilterView *picker, const QString &field)
{
    // A null picker counts as one without a choice. The result starts with its own "and", so it
    // can be appended only to a where text that already holds a condition.
    const QString c = picker ? picker->BuildCondition(false, field) : QString();
    return c.trimmed().isEmpty() ? QString() : QStringLiteral(" and (%1) ").arg(c);
}

namespace
{
// A number without a fraction shows as a whole one ("4.0" reads "4"); only
// numbers change: a name such as "V1.0" shows unchanged.
bool trimNumber(QString &text)
{
    bool number = false;
    const double value = text.toDouble(&number);
    // Twelve significant digits also hide the rounding noise of added halves and fractions:
    // 0.30000000000000004 reads 0.3, and 2.50 reads 2.5.
    if (number)
        text = QString::number(value, 'g', 12);
    return number;
}
} // namespace

void TStatisticsViewBase::GetCellText(TCellParams &params)
{
    // Zero blanking runs only when the text was a number, after it was shortened, so "0.0" has
    // already become "0" by then and names are left alone.
    if (TrimCounts && trimNumber(params.text))
        TBaseDBGridEh::BlankZeroText(this, params);
}

void TStatisticsViewBase::FooterCellParams(int, QString &text)
{
    if (TrimCounts)
        trimNumber(text);
}

bool TStatisticsViewBase::SaveWorkbook(const QString &stem)
{
    return Workbook->SaveToFile(DatedFileName(stem));
}

void TStatisticsViewBase::ExecuteQuery()
{
    QString msg;
    // After a failure the rows are removed, so that results of an earlier query are not taken for
    // the answer to the new filter. A table that was never opened has nothing to empty.
    if (!QueryInto(*ResultData, msg) && ResultData->Active())
        ResultData->EmptyDataSet();
}

void TStatisticsViewBase::WMViewCommand(int code, int param)
{
    if (code != ViewCode::RulesChanged || param > 0) {
        Tfrmbasehview::WMViewCommand(code, param);
        return;
    }
    // A hidden view only notes the change. Several changes while it is hidden therefore cost one
    // query, made by showEvent.
    if (isVisible())
        RunQuery();
    else
        m_stale = true;
}

void TStatisticsViewBase::showEvent(QShowEvent *e)
{
    Tfrmbasehview::showEvent(e);
    if (m_stale) {
        // The mark is cleared before the query starts, so another show event during the run does
        // not start it a second time.
        m_stale = false;
        RunQuery();
    }
}
