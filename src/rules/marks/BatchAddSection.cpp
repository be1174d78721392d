/*
 * Runs a dialog that marks a grid of weekdays and periods on one forbidden-slot rule. Two tick
 * lists are filled from tables read together, and confirming turns the ticks into slots, checks
 * that the rule still exists, plans which slots are free and writes those. The rule id must be set
 * before confirming. After a successful write other views are told and the dialog closes as
 * accepted; the earlier exits leave it open.
 */
#include "rules/marks/BatchAddSection.h"

#include "controls/CheckComBo.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "core/task/TaskEvents.h"
#include "coursedata/TableRows.h"
#include "engine/job/SchedulerQueries.h"
#include "rules/common/RuleObjectCheck.h"
#include "rules/marks/BatchAddSlots.h"
#include "rules/marks/MarkModel.h"
#include "rules/marks/MarkWrites.h"
#include "shell/session/Lookups.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return GetLangText(QString::fromUtf8(s));
}

// The list's items after "全部", one per table row, in row order.
void fillPicker(TCheckComBo &picker, const TQMemTable &rows)
{
    // Cleared first because the lists can be loaded more than once. Item 0 gets an empty key,
    // which is why the key readers below start at 1.
    picker.ClearItems();
    picker.AddItem(S("全部"), QString());
    const TTableRows r(rows);
    const int cId = r.Col("id"), cName = r.Col("name");
    for (int i = 0; i < r.Count(); ++i)
        picker.AddItem(r.Text(i, cName), QString::number(r.Int(i, cId)));
    picker.SetAllChecked(true);
}

// The keys of the ticked items (item 0 "全部" left out).
QList<int> tickedKeys(const TCheckComBo &picker)
{
    QList<int> keys;
    // Keys and items share one index, so the key at i belongs to the tick at i. Starting at 0
    // would add the empty key of "全部" as id 0.
    const QStringList all = picker.KeyValues();
    for (int i = 1; i < all.size(); ++i)
        if (picker.IsChecked(i))
            keys << all[i].toInt();
    return keys;
}

// Gives the full set that stands in for a list with nothing ticked.
QList<int> allKeys(const TCheckComBo &picker)
{
    QList<int> keys;
    const QStringList all = picker.KeyValues();
    for (int i = 1; i < all.size(); ++i)
        keys << all[i].toInt();
    return keys;
}
} // namespace

Tfrmbatchaddsection::Tfrmbatchaddsection(QWidget *parent)
    : Tfrmbaseeview(parent), dsWeekly(std::make_unique<TQMemTable>()),
      dsSection(std::make_unique<TQMemTable>())
{
    setWindowTitle(S("批量添加排位"));
    resize(420, 190);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 14);
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(12);
    lblWeekly = new QLabel(S("选择日期"), this);
    cbbWeekly = new TCheckComBo(this);
    cbbWeekly->setObjectName(QStringLiteral("cbbWeekly"));
    cbbWeekly->setAccessibleName(S("选择日期"));
    lblWeekly->setBuddy(cbbWeekly);
    lblSection = new QLabel(S("选择节次"), this);
    cbbSection = new TCheckComBo(this);
    cbbSection->setObjectName(QStringLiteral("cbbSection"));
    cbbSection->setAccessibleName(S("选择节次"));
    lblSection->setBuddy(cbbSection);
    form->addWidget(lblWeekly, 0, 0);
    form->addWidget(cbbWeekly, 0, 1);
    form->addWidget(lblSection, 1, 0);
    form->addWidget(cbbSection, 1, 1);
    form->setColumnStretch(1, 1);
    outer->addLayout(form);
    outer->addStretch(1);
    auto *buttons = new QHBoxLayout;
    btnok = new QPushButton(S("确认"), this);
    btnok->setObjectName(QStringLiteral("btnok"));
    btncancel = new QPushButton(S("关闭"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    for (QPushButton *b : {btnok, btncancel}) {
        // Keeps Qt from making these buttons the dialog's default, so Enter in a picker does not
        // start the write.
        b->setAutoDefault(false);
        b->setMinimumSize(88, 30);
    }
    buttons->addStretch(1);
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    outer->addLayout(buttons);
    connect(btnok, &QPushButton::clicked, this, [this] { btnokClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancelClick(); });
}

// Defined here, where TQMemTable is complete; the header only declares it, and the unique_ptr
// members need the full type to delete it.
Tfrmbatchaddsection::~Tfrmbatchaddsection() = default;

void Tfrmbatchaddsection::InitView()
{
    Tfrmbaseeview::InitView();
    // The field names and the texts for an empty choice are set before the items are loaded.
    cbbWeekly->SetFieldName(QStringLiteral("weekly_id"));
    cbbWeekly->SetEmptyValue(S("选择星期"));
    cbbSection->SetFieldName(QStringLiteral("section_period_id"));
    cbbSection->SetEmptyValue(S("选择节次"));
    LoadLists();
}

void Tfrmbatchaddsection::LoadLists()
{
    TSettings::Load();
    TSchedulerQuery weekdays{QStringLiteral("school.section.weekly"), {}, {}};
    BuildWeekdayQuery(weekdays.Where, weekdays.Fields);
    TSchedulerQuery periods{QStringLiteral("school.section.period"), {}, {}};
    BuildPeriodQuery(periods.Where, periods.Fields);
    QString msg;
    // The results are matched by position, so queries and tables must stay in the same order. On
    // failure the pickers keep the items they had.
    if (!RunSchedulerQueries(*DataApi, {weekdays, periods}, {dsWeekly.get(), dsSection.get()}, msg))
        return;
    fillPicker(*cbbWeekly, *dsWeekly);
    fillPicker(*cbbSection, *dsSection);
}

void Tfrmbatchaddsection::btnokClick()
{
    // An empty side falls back to its full list: two weekdays ticked, no period ticked and 8
    // periods listed give 16 slots.
    const QList<TSlotKey> chosen = ChosenSlots(tickedKeys(*cbbWeekly), tickedKeys(*cbbSection),
                                               allKeys(*cbbWeekly), allKeys(*cbbSection));
    if (chosen.isEmpty())
        return;
    TRemoteApi &api = *DataApi;
    // The id is 0 until SetRuleId has been called, and there is then no rule to write to.
    if (m_ruleId < 1)
        return;
    QList<int> gone;
    // The rule may have been deleted while the dialog was open; writing now would add lines to a
    // rule that no longer exists.
    if (!MissingRecordIds(api, QString::fromLatin1(DisableMarkModel().Model), {m_ruleId}, gone))
        return; // the data layer showed why
    if (!gone.isEmpty()) {
        ShowMessageBox(S("该对象组已在其他窗口删除，操作被取消"));
        return;
    }
    TBatchAddPlan plan;
    if (!PlanBatchAdd(api, m_ruleId, chosen, plan))
        return;
    const QString skipped = S("已跳过%1个已设置或全校禁排的时段").arg(plan.Skipped);
    // If all the chosen slots are taken, the count is shown and the dialog stays open for another
    // choice.
    if (plan.Slots.isEmpty()) {
        ShowMessageBox(skipped);
        return;
    }
    QString msg;
    if (!WriteBatchAdd(api, m_ruleId, plan.Slots, msg))
        return;
    // Sent after the write succeeded, so views that reload find the new marks.
    NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    if (plan.Skipped > 0)
        ShowMessageBox(skipped);
    done(QDialog::Accepted);
}
