/*
 * Collects the updates by id from a command document by walking its numbered groups.
 */
#include "coursedata/PendingUpdates.h"

#include "core/api/QMsgPack.h"

QList<TPendingUpdate> PendingUpdates(const TQMsgPack &request)
{
    QList<TPendingUpdate> out;
    const int groups = request.AsInteger(QStringLiteral("TotalGroup"));
    // Groups are numbered from 1: a TotalGroup of 2 reads Group1 and Group2.
    for (int g = 1; g <= groups; ++g) {
        const TQMsgPack *group = request.ItemByPath(QStringLiteral("Group%1").arg(g));
        if (!group || group->AsString(QStringLiteral("method")) != QStringLiteral("cmd.update"))
            continue;
        const int id = group->AsInteger(QStringLiteral("id"));
        const TQMsgPack *data = group->ItemByPath(QStringLiteral("data"));
        if (id <= 0 || !data)
            continue;
        // Data is the pointer found in the request, not a copy made here, so the request should
        // outlive the list.
        out.append({group->AsString(QStringLiteral("modename")), id, data});
    }
    return out;
}
