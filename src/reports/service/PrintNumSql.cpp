/*
 * Checks print-count SQL line by line before it is accepted. Each line must begin with UPDATE;
 * then SQLite compiles it if the project is connected, else a plain search for semicolons decides.
 * The first bad line ends the check with false, and lines may then hold the ones before it.
 */
#include "reports/service/PrintNumSql.h"

#include "core/db/UniConnection.h"
#include "core/service/DBControl.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace
{

// Prepares the statement without running it: one statement, an UPDATE.
bool preparesAsOneUpdate(TUniConnection &con, const QString &sql)
{
    // Held while the handle and the statement are in use.
    TUniConnection::Guard guard(con);
    sqlite3 *db = con.Handle();
    if (!db)
        return false;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, &tail);
    bool ok = rc == SQLITE_OK && stmt && !sqlite3_stmt_readonly(stmt);
    sqlite3_finalize(stmt);
    // tail points into text, behind the first statement: a lone semicolon may remain, a second
    // statement may not.
    if (ok && tail) {
        const QString rest = QString::fromUtf8(tail).trimmed();
        ok = rest.isEmpty() || rest == QLatin1String(";");
    }
    return ok;
}

} // namespace

bool SplitPrintNumSQL(const QString &text, QStringList &lines)
{
    lines.clear();
    static const QRegularExpression update(QStringLiteral("^update\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    TDBControl *dc = TDBControl::Current();
    TUniConnection *con = dc ? dc->ProjectConnection(1) : nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (!update.match(line).hasMatch())
            return false;
        // Without the project at hand only a single statement passes.
        if (con && con->Connected() ? !preparesAsOneUpdate(*con, line)
                                    : line.left(line.size() - 1).contains(QLatin1Char(';')))
            return false;
        lines << line;
    }
    return !lines.isEmpty();
}
