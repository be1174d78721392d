#pragma once
// Why the clumps of a written week stay: for each, what the cells of the
// days without the lesson hold against one of its units moving there. A
// diagnosis for the benches, not a rule.
#include <QString>

#include <vector>

#include "core/audit/WrittenCheck.h"

class TUniConnection;

namespace written
{

struct TClumpCause {
    QString Cause; // the nearest a unit comes to a day of its own
    QString Text;  // the lesson, its day and its traits
};

// False with the database's text when a read fails.
bool ExplainClumps(TUniConnection &con, const TRunRules &rules, std::vector<TClumpCause> &out, QString &msg);

} // namespace written
