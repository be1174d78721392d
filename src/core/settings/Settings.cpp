#include "core/settings/Settings.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/remote/RemoteApi.h"

TCfgSettings &TSettings::Store()
{
    static TCfgSettings store;
    return store;
}

TCfgSettings &TLocalSettings::Store()
{
    static TCfgSettings store;
    return store;
}

bool TSettings::Load()
{
    TRemoteApi api;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral(" 1=1"));
    api.AddQueryModel(QStringLiteral("res.config"));
    api.AddQueryFields(QStringLiteral("keyname,keyvalue"));
    TQMemTable rows;
    QString msg;
    if (!api.Query({&rows}, msg, true, false) || !rows.Active())
        return false;
    return Store().ReplaceRows(rows);
}

bool TLocalSettings::Load()
{
    TQMemTable rows;
    QString msg;
    if (!LocalOpenSQL(rows, QStringLiteral("select id,keyname,keyvalue from localsetting "), msg,
                      QStringLiteral("asConfig")) ||
        !rows.Active())
        return false;
    return Store().ReplaceRows(rows);
}
