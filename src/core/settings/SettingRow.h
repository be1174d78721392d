#pragma once
#include <QString>

class TRemoteApi;

// Adds to the request one group that writes key's row of `res.config`:
// updated when the key is stored, inserted when the project lacks it. The
// key is a quoted literal in the group's condition, whatever it holds.
void AddSettingRow(TRemoteApi &api, const QString &key, const QString &value);
