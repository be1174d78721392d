/*
 * Fills the two global settings stores, the project's through a remote query and the machine's
 * from the local configuration database. Each Load fetches into a table of its own and passes it
 * to ReplaceRows only after the query has succeeded, so a failed query never reaches the store.
 */
#include "core/settings/Settings.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/remote/RemoteApi.h"

namespace
{
const QString kConfig = QStringLiteral("asConfig");
const QString kTable = QStringLiteral("localsetting");

// The return value tells whether the query ran, and exists is set only then. WriteKey can thus
// tell a missing key from a failed lookup and does not insert after a failure.
bool keyExists(const QString &key, bool &exists, QString &msg)
{
    TQMemTable found;
    if (!LocalOpenSQL(found, QStringLiteral("select keyname from localsetting where keyname=:keyname"), msg,
                      kConfig, {{QStringLiteral("keyname"), key}}))
        return false;
    exists = found.RecordCount() > 0;
    return true;
}
} // namespace

bool TLocalSettings::WriteKey(const QString &key, const QString &value, QString &msg)
{
    bool exists = false;
    if (!keyExists(key, exists, msg))
        return false;
    if (exists) {
        const TSqlParams params{{QStringLiteral("keyvalue"), value}, {QStringLiteral("keyname"), key}};
        return LocalUpdate(&params, kTable, QStringLiteral("keyname=:keyname"), msg, kConfig);
    }
    const TSqlParams params{{QStringLiteral("keyname"), key}, {QStringLiteral("keyvalue"), value}};
    int newId = 0;
    return LocalInsert(&params, kTable, newId, kConfig);
}

TCfgSettings &TSettings::Store()
{
    // Created on the first call, which C++ makes thread-safe, so use during static initialisation
    // does not depend on the order of source files.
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
    // A condition that is true for every row, so the whole table is fetched.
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
