/*
 * Builds the texts of the school settings from plain numbers and strings, with no state and no
 * access to controls or data. The summary is put together part by part, and parts without slots
 * are left out.
 */
#include "schooldata/calendar/PlanSummary.h"

#include "core/notice/Messages.h"
#include "core/util/StrUtils.h"

namespace
{
QString piece(const char *format, int n)
{
    return QString::fromUtf8(format).arg(n);
}
} // namespace

// With reading 1, morning 4, afternoon 3, evening 0, night study 2, five days and Marked2 = 3, the
// line gives 50 in total, 5 reading, 35 regular, 3 marked, 10 night study and 47 usable.
QString PlanSummaryText(const TPlanSummaryInput &in)
{
    const int r = in.MorningReading, s = in.NightStudy, d = in.Days;
    const int total = r + in.Morning + in.Afternoon + in.Evening + s;
    const int regular = in.Morning + in.Afternoon + in.Evening;
    QString text = piece(" 学校排位：总计 %1 节 , 其中 ", total * d);
    if (r > 0) {
        if (in.Marked1 > 0) {
            text += piece(" 【早读】 %1 节 ,", d * r);
            text += piece(regular > 0 ? " 【禁固】 %1 节 ;" : " ,【禁固】 %1 节 ", in.Marked1);
        } else {
            text += piece(" 【早读】 %1 节 ;", d * r);
        }
    }
    if (regular > 0) {
        if (in.Marked2 > 0) {
            text += piece(" 【正课】 %1 节 ", d * regular);
            // The separator depends on whether a night study part follows.
            text += piece(s > 0 ? " ,【禁固】 %1 节; " : " ,【禁固】 %1 节 ", in.Marked2);
        } else {
            text += piece(s > 0 ? " 【正课】 %1 节 ;" : " 【正课】 %1 节 ", d * regular);
        }
    }
    if (s > 0) {
        text += piece(" 【晚修】 %1 节 ", d * s);
        if (in.Marked3 > 0)
            text += piece(" ,【禁固】 %1 节 ", in.Marked3);
    }
    const int usable = total * d - in.Marked1 - in.Marked2 - in.Marked3;
    if (usable > 0)
        text += piece(" , 实际可用 %1 节.", usable);
    return text;
}

QString TermNameFor(int year, bool spring)
{
    // The school year spans two calendar years: 2024 in autumn gives "2024~2025学年第一学期".
    return QString::fromUtf8(spring ? "%1~%2学年第二学期" : "%1~%2学年第一学期").arg(year).arg(year + 1);
}

QString SettingsRefusals(const QString &schoolName, const QString &shortName, const QString &termName,
                         int morning, int afternoon, int evening)
{
    QString text;
    if (TrimControl(schoolName).isEmpty())
        text += BulletLine(QString::fromUtf8("请输入学校名称"));
    if (shortName.isEmpty())
        text += BulletLine(QString::fromUtf8("请输入学校简称"));
    if (termName.isEmpty())
        text += BulletLine(QString::fromUtf8("请输入学期名称"));
    // One part above 0 is enough; reading and night study do not count as lessons here.
    if (morning == 0 && afternoon == 0 && evening == 0)
        text += BulletLine(QString::fromUtf8("至少每天上午、下午、晚上一项不为能0"));
    return text;
}
