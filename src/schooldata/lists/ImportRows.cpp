/*
 * Turns imported cells into cleaned text, names and whole numbers, reserves ids for new records
 * and runs the finished command document. Int and Name both read through Text, so one cleaning
 * rule covers all cells.
 */
#include "schooldata/lists/ImportRows.h"

#include "core/client/DBClient.h"
#include "core/remote/RemoteApi.h"
#include "core/util/NameText.h"
#include "core/util/StrUtils.h"
#include "schooldata/lists/RuleNameCopies.h"
#include "schooldata/lists/SchoolImports.h"

#include <cmath>

QString TImportRows::Text(int row, const char *field) const
{
    const QString text = m_rows.Text(row, col(field));
    return IsNameColumn(QLatin1String(field)) ? CleanName(text) : TrimControl(text);
}

std::optional<int> TImportRows::Int(int row, const char *field) const
{
    const QString text = Text(row, field);
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (text.isEmpty() || !ok || !std::isfinite(v) || std::fabs(v) > 2147483647.0)
        return std::nullopt;
    return int(std::lround(v));
}

QString TImportRows::Name(int row, const char *what, QStringList &skipped) const
{
    const QString name = Text(row, "name");
    if (name.isEmpty())
        skipped << ImportRowText(row, QString::fromUtf8(what) + QString::fromUtf8("为空，已跳过"));
    return name;
}

int TImportRows::col(const char *field) const
{
    auto it = m_cols.constFind(QLatin1String(field));
    if (it != m_cols.constEnd())
        return *it;
    const int c = m_rows.Col(field);
    // A missing column is remembered too, so it isn't searched for again on each row.
    m_cols.insert(QLatin1String(field), c);
    return c;
}

QString ImportRowText(int row, const QString &text)
{
    // Rows count from 0 but are shown from 1. The text is filled in last, so a "%1" inside it
    // stays as it is.
    return QString::fromUtf8("第%1行：%2").arg(row + 1).arg(text);
}

bool ReserveImportIds(TRemoteApi &api, const QString &model, int count, const QSet<int> &stored,
                      QList<int> &ids, QString &msg)
{
    ids.clear();
    if (count == 0)
        return true;
    if (!DBReserveIDList(model, count, ids, msg, api.ConnectApi))
        return false;
    for (int k = 0; k < count; ++k) {
        // value(k) gives 0 past the end of the list, so getting fewer ids than asked for is
        // refused here as well.
        const int id = ids.value(k);
        if (id <= 0 || stored.contains(id)) {
            msg = QString::fromUtf8("新记录的编号%1与【%2】中已有的记录相同，操作被取消").arg(id).arg(model);
            return false;
        }
    }
    return true;
}

void ExecuteImport(TRemoteApi &api, bool anyRow, TImportOutcome &out)
{
    if (anyRow && api.GetGroupCount() == 0) {
        out.Ok = true;
        return;
    }
    // Renamed records take the stored copies of their names along.
    int copies = 0;
    out.Ok = ExecuteWithNameCopies(api, out.Message, false, copies) > 0;
    // The counts were filled while the document was built, so a failed write has to take them
    // back.
    if (!out.Ok)
        out.Added = out.Updated = 0;
}
