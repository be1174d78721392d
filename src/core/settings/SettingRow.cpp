/*
 * Builds the request group for one setting. The key goes in twice: quoted in the condition, and
 * plain as column data.
 */
#include "core/settings/SettingRow.h"

#include "core/parser/StatementText.h"
#include "core/remote/RemoteApi.h"

void AddSettingRow(TRemoteApi &api, const QString &key, const QString &value)
{
    api.AddGroup(QStringLiteral("res.config"));
    api.AddCheck(QStringLiteral(" keyname=%1  ").arg(QuotedStr(key)), true);
    api.SetDataString(QStringLiteral("keyname"), key);
    api.SetDataString(QStringLiteral("keyvalue"), value);
}
