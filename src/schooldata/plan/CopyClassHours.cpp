#include "schooldata/plan/CopyClassHours.h"

#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/SchoolTrees.h"
#include "schooldata/pickers/TickPickerSpec.h"
#include "schooldata/plan/PlanRows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QWidget>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Every ticked node is listed (departments and grades too); only class
// rows receive the plan.
const TTickPickerSpec &copySpec()
{
    static const TTickPickerSpec spec = ClassTickSpec("复制课表到其它班级", "course.class.hours", nullptr,
                                                      "id", "ascopyclasshours", "至少勾选一个要复制的班级");
    return spec;
}
} // namespace

Tfrmcopyclasshours::Tfrmcopyclasshours(QWidget *parent) : TfrmSelCheckedBase(copySpec(), parent)
{
    auto *options = new QWidget(pnlclient);
    options->setObjectName(QStringLiteral("pnloptions"));
    auto *row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 8);
    auto box = [&](const char *name, const char *caption) {
        auto *b = new QCheckBox(GetLangText(S(caption)), options);
        b->setObjectName(QString::fromLatin1(name));
        row->addWidget(b);
        return b;
    };
    chkteacher = box("chkteacher", "课任教师");
    chkplace = box("chkplace", "场地");
    chkweekly = box("chkweekly", "节数");
    chkmorningweekly = box("chkmorningweekly", "早节数");
    chkeveningweekly = box("chkeveningweekly", "晚节数");
    chkcontinuouscount = box("chkcontinuouscount", "连堂节数");
    chkcontinuousqty = box("chkcontinuousqty", "连堂次数");
    row->addStretch(1);
    ClientLayout->insertWidget(0, options);
}

Tfrmcopyclasshours::~Tfrmcopyclasshours() = default;

bool Tfrmcopyclasshours::LoadTreeRows(TQMemTable &rows)
{
    return LoadClassTreeExcept(*EditContext, rows, m_sourceClass);
}

TPlanCopyOptions Tfrmcopyclasshours::Options() const
{
    TPlanCopyOptions o;
    o.Teachers = chkteacher->isChecked();
    o.Places = chkplace->isChecked();
    o.Weekly = chkweekly->isChecked();
    o.MorningWeekly = chkmorningweekly->isChecked();
    o.EveningWeekly = chkeveningweekly->isChecked();
    // Each box copies the field its caption names.
    o.ContinuousQty = chkcontinuouscount->isChecked();
    o.ContinuousCount = chkcontinuousqty->isChecked();
    return o;
}

void Tfrmcopyclasshours::DoSave()
{
    // A tick whose list rebuild has not run yet still counts.
    if (RebuildPending())
        RebuildSelection();
    QList<int> targets;
    const int col = dsmain->FieldIndex(QStringLiteral("class_id"));
    for (int r = 0; dsmain->Active() && col >= 0 && r < dsmain->RecordCount(); ++r)
        targets << dsmain->RowValue(r, col).toInt();
    // Lessons already in the week may lose hours or gain teachers and
    // places: the week gate names what that breaks, and 否 copies nothing.
    const TPlanCopyOutcome outcome = CopyClassPlan(*EditContext, m_sourceClass, targets, Options(), true);
    if (!outcome.Refusals.isEmpty()) {
        QString message;
        for (const QString &r : outcome.Refusals)
            message += BulletLine(GetLangText(r));
        ShowTextWindow(message);
        return;
    }
    if (!outcome.Ok)
        return; // declined, or the data layer said why; the choice stays
    ShowMessageBox(GetLangText(S("复制成功")));
    AcceptAndClose();
}
