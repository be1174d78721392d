#pragma once
// The duplicate check of a name an editor saves: names are compared as they
// are stored, cleaned, so a look-alike of a stored name (one with invisible
// characters, or one stored with them before names were cleaned) counts as
// that name.
#include <QString>

class TRemoteApi;

// The stored value of `column` of model equal to `name` once both are
// cleaned, among the rows matching `condition` (empty: all) other than
// record `exceptId` (0: none); empty when there is none. False when the read
// failed (msg says why).
bool FindEqualName(TRemoteApi &api, const QString &model, const QString &column, const QString &name,
                   int exceptId, const QString &condition, QString &equal, QString &msg);
