/*
 * Reads the candidate rows of a model and compares their names with the new one in memory, because
 * the cleaning is done here and not by the query.
 */
#include "core/remote/NameTaken.h"

#include "core/client/DBClient.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/util/NameText.h"

bool FindEqualName(TRemoteApi &api, const QString &model, const QString &column, const QString &name,
                   int exceptId, const QString &condition, QString &equal, QString &msg)
{
    equal.clear();
    msg.clear();
    QString where = QStringLiteral("id <> %1").arg(exceptId);
    if (!condition.isEmpty())
        where += QStringLiteral(" and (%1)").arg(condition);
    TQMemTable rows;
    DBGetData(rows, model, where, column, msg, false, api.ConnectApi);
    // The message is the only sign of a failed read, which must not pass for a free name.
    if (!msg.isEmpty())
        return false;
    const QString clean = CleanName(name);
    const int c = rows.FieldIndex(column);
    for (int r = 0; c >= 0 && r < rows.RecordCount(); ++r) {
        const QString stored = rows.RowValue(r, c).toString();
        if (CleanName(stored) == clean) {
            equal = stored;
            return true;
        }
    }
    return true;
}
