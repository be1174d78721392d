/*
 * Writes a sheet of public courses as one command document and counts the forbidden-slot lines
 * that use given courses. The import turns each usable row into one group, matched by name among
 * public courses, and executes once after the last row. The count is a plain read whose result
 * tells a caller which courses are still in use.
 */
#include "rules/lists/PublicCourseWrites.h"

#include "core/data/QMemTable.h"
#include "core/parser/StatementText.h"
#include "core/remote/RemoteApi.h"
#include "core/util/Pinyin.h"
#include "core/util/StrUtils.h"
#include "coursedata/TableRows.h"
#include "schooldata/lists/SchoolImports.h"

#include <QStringList>

#include <cmath>
#include <optional>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const char *const kModel = "course.course";

// A whole number written in the cell; none when blank or not a number.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    // Parsing as a double lets a cell such as "3.0" pass; "2.6" becomes 3 through lround.
    const double v = text.toDouble(&ok);
    if (text.isEmpty() || !ok || !std::isfinite(v) || std::fabs(v) > 2147483647.0)
        return std::nullopt;
    return int(std::lround(v));
}
} // namespace

TImportOutcome ImportPublicCourses(TRemoteApi &api, const TQMemTable &table)
{
    TImportOutcome out;
    const TTableRows rows(table);
    const int cName = rows.Col("name"), cComplete = rows.Col("complete_name"),
              cShort = rows.Col("short_name"), cSequence = rows.Col("sequence");
    // Start from an empty request, since the group count after the loop decides whether there is
    // something to send.
    api.ResetRequest();
    for (int i = 0; i < rows.Count(); ++i) {
        const QString name = TrimControl(rows.Text(i, cName));
        if (name.isEmpty()) {
            out.Skipped << S("第%1行：课程名称为空，已跳过").arg(i + 1);
            continue;
        }
        // One condition does two jobs: MarkKeyOnce uses it to spot a repeated name within the
        // sheet, and AddCheck uses it to find the stored course. The is_public_course part keeps
        // an ordinary course of the same name from being matched.
        const QString where = S(" is_public_course = 1 and name = %1  ").arg(QuotedStr(name));
        if (!api.MarkKeyOnce(where)) {
            out.Skipped << S("第%1行：课程名称[%2]重复，已跳过").arg(i + 1).arg(name);
            continue;
        }
        api.AddGroup(QString::fromLatin1(kModel));
        api.AddCheck(where, true);
        api.SetDataString(S("name"), name);
        api.SetDataString(S("complete_name"), TrimControl(rows.Text(i, cComplete)));
        api.SetDataString(S("short_name"), TrimControl(rows.Text(i, cShort)));
        api.SetDataString(S("pycode"), GetPinyinInitials(name));
        // Without a usable number the field stays out of the group, so an update leaves the stored
        // order alone.
        if (const auto sequence = wholeNumber(TrimControl(rows.Text(i, cSequence))))
            api.SetDataInt(S("sequence"), *sequence);
        api.SetDataInt(S("is_public_course"), 1);
        api.SetDataInt(S("active"), 1);
    }
    // With no group queued nothing is executed, and the message carries the reasons for the
    // skipped rows.
    if (api.GetGroupCount() == 0) {
        out.Message = S("没有可导入的公共课程");
        if (!out.Skipped.isEmpty())
            out.Message += S("\r\n") + out.SkippedText();
        return out;
    }
    out.Ok = api.Execute(out.Message, true, false, false) > 0;
    return out;
}

bool CountFixedSlots(TRemoteApi &api, const QList<qint64> &courseIds, QHash<qint64, int> &counts)
{
    counts.clear();
    QStringList ids;
    for (qint64 id : courseIds)
        // 1 is the forbidden mark itself, never a course.
        if (id > 1)
            ids << QString::number(id);
    // An empty list would produce "in()", which is not valid SQL; no courses simply means no
    // counts, and that is a success.
    if (ids.isEmpty())
        return true;
    api.ClearQuery();
    api.AddQueryWhere(S("is_schedule in(%1)").arg(ids.join(QLatin1Char(','))));
    api.AddQueryModel(S("course.disable.line"));
    api.AddQueryFields(S("id,is_schedule"));
    TQMemTable lines;
    QString msg;
    if (!api.Query({&lines}, msg))
        return false;
    const TTableRows r(lines);
    const int c = r.Col("is_schedule");
    // operator[] starts a missing entry at 0, so three lines with is_schedule 57 end as counts[57]
    // = 3.
    for (int i = 0; i < r.Count(); ++i)
        ++counts[qint64(r.Int(i, c))];
    return true;
}
