#include "core/audit/WeekGate.h"

#include "core/db/UniConnection.h"
#include "core/lang/LangText.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace
{

thread_local TWeekApproval *t_innermost = nullptr;

QString S(const char *text)
{
    return GetLangText(QString::fromUtf8(text));
}

QString cannotCheck(const QString &detail)
{
    return S("无法检查本次修改对课表的影响，未保存：") + detail;
}

// The row ids the changeset touched, by table; `added` stays true while
// every change is a row added.
bool changedRowsOf(const QByteArray &changeset, TChangedRows &rows, bool &added)
{
    added = true;
    sqlite3_changeset_iter *it = nullptr;
    if (sqlite3changeset_start(&it, int(changeset.size()), const_cast<char *>(changeset.constData())) !=
        SQLITE_OK)
        return false;
    while (sqlite3changeset_next(it) == SQLITE_ROW) {
        const char *table = nullptr;
        int columns = 0, op = 0, indirect = 0;
        unsigned char *pk = nullptr;
        sqlite3changeset_op(it, &table, &columns, &op, &indirect);
        added = added && op == SQLITE_INSERT;
        sqlite3changeset_pk(it, &pk, &columns);
        int key = 0;
        while (key < columns && !pk[key])
            ++key;
        sqlite3_value *v = nullptr;
        if (key < columns) {
            if (op == SQLITE_INSERT)
                sqlite3changeset_new(it, key, &v);
            else
                sqlite3changeset_old(it, key, &v);
        }
        if (v)
            rows[QString::fromUtf8(table)].insert(sqlite3_value_int64(v));
    }
    return sqlite3changeset_finalize(it) == SQLITE_OK;
}

// The file as it stood before differs from the changeset's old values only
// when something is badly wrong: every conflict ends the inversion.
int abortOnConflict(void *, int, sqlite3_changeset_iter *)
{
    return SQLITE_CHANGESET_ABORT;
}

} // namespace

// ---- the auditor ----------------------------------------------------------------

TWeekAuditor TWeekAuditor::Program()
{
    return {WeekTables(), AddRowsToScope, AuditWeek};
}

// ---- the gate -------------------------------------------------------------------

TWeekGate::TWeekGate(TWeekAuditor auditor) : m_auditor(std::move(auditor))
{
    for (const QString &t : m_auditor.Tables)
        m_tables.insert(t.toUtf8());
}

TWeekGate::~TWeekGate()
{
    dropSession();
}

TWeekGate *TWeekGate::Of(TUniConnection &connection)
{
    return dynamic_cast<TWeekGate *>(connection.TransactionHook());
}

int TWeekGate::tableFilter(void *self, const char *table)
{
    return static_cast<TWeekGate *>(self)->m_tables.contains(
        QByteArray::fromRawData(table, int(strlen(table))));
}

void TWeekGate::startSession()
{
    if (!m_db || m_session)
        return;
    sqlite3_session *s = nullptr;
    if (sqlite3session_create(m_db, "main", &s) != SQLITE_OK) {
        sqlite3session_delete(s);
        return; // without a session every commit that changed something is turned back
    }
    // Tables without a declared key are recorded by their row ids.
    int rowid = 1;
    sqlite3session_object_config(s, SQLITE_SESSION_OBJCONFIG_ROWID, &rowid);
    sqlite3session_table_filter(s, &TWeekGate::tableFilter, this);
    if (sqlite3session_attach(s, nullptr) != SQLITE_OK) {
        sqlite3session_delete(s);
        return;
    }
    m_session = s;
}

void TWeekGate::dropSession()
{
    if (m_session)
        sqlite3session_delete(m_session);
    m_session = nullptr;
}

void TWeekGate::Opened(TUniConnection &, sqlite3 *db)
{
    dropSession();
    m_db = db;
    m_partial = !sqlite3_get_autocommit(db);
    startSession();
}

void TWeekGate::Closing(sqlite3 *)
{
    dropSession();
    m_db = nullptr;
}

void TWeekGate::Settled()
{
    // A fresh session for the next transaction: one that recorded nothing
    // is kept, so that reads and writes elsewhere cost nothing.
    if (m_session && !m_partial && sqlite3session_isempty(m_session))
        return;
    dropSession();
    m_partial = false;
    startSession();
}

bool TWeekGate::LetUnjudgedCommit(QString &why)
{
    if (m_session && (m_partial || sqlite3session_isempty(m_session)))
        return true;
    why = S("课表的修改必须经过检查才能保存，本次修改已撤销");
    return false;
}

bool TWeekGate::Judge(TUniConnection &connection, QString &why)
{
    if (!m_db || sqlite3_get_autocommit(m_db))
        return true; // no transaction left to judge: the COMMIT fails by itself
    if (m_partial)
        return true; // begun before the gate stood here (the opening of the file)
    if (!m_session) {
        why = cannotCheck(S("无法记录本次修改"));
        return false;
    }
    if (sqlite3session_isempty(m_session))
        return true;
    int size = 0;
    void *bytes = nullptr;
    if (sqlite3session_changeset(m_session, &size, &bytes) != SQLITE_OK) {
        sqlite3_free(bytes);
        why = cannotCheck(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return false;
    }
    const std::unique_ptr<void, void (*)(void *)> owned(bytes, sqlite3_free);
    if (size == 0)
        return true; // what was changed is back as it was
    return judge(connection, QByteArray::fromRawData(static_cast<const char *>(bytes), size), why);
}

bool TWeekGate::judge(TUniConnection &connection, const QByteArray &changeset, QString &why)
{
    TChangedRows rows;
    bool onlyAdded = false;
    if (!changedRowsOf(changeset, rows, onlyAdded)) {
        why = cannotCheck(S("无法读取本次修改的内容"));
        return false;
    }
    // The scope is what the changed rows stand for now and before; both
    // audits look at the same scope. Rows only added stood for nothing
    // before, and the rest of the file is as it was: the scope as the file
    // stood lies within the scope now (a run writing a new week).
    TWeekScope scope;
    QString m;
    if (!m_auditor.AddRows(connection, rows, scope, m)) {
        why = cannotCheck(m);
        return false;
    }
    if (!onlyAdded && !readBefore(connection, changeset, &rows, scope, nullptr, why))
        return false;
    if (scope.IsEmpty())
        return true; // rows the week does not read (a setting of another kind)
    ++m_audited;
    TWeekFindings after;
    if (!m_auditor.Audit(connection, scope, after, m)) {
        why = cannotCheck(m);
        return false;
    }
    QSet<QString> known = TWeekApproval::ApprovedHere();
    if (std::all_of(after.begin(), after.end(),
                    [&known](const TWeekFinding &f) { return known.contains(f.Key); }))
        return true;
    // Only what the week already held may still excuse a finding: the file
    // as it stood is read for that alone.
    TWeekFindings before;
    if (!readBefore(connection, changeset, nullptr, scope, &before, why))
        return false;
    for (const TWeekFinding &f : before)
        known.insert(f.Key);
    TWeekFindings added;
    for (const TWeekFinding &f : after) {
        if (known.contains(f.Key))
            continue;
        known.insert(f.Key);
        added << f;
    }
    if (added.isEmpty())
        return true;
    TWeekApproval::NoteRefusedHere(added);
    why = S("保存后课表会出现以下问题，未保存：") + QLatin1Char('\n') + WeekFindingLines(added);
    return false;
}

bool TWeekGate::readBefore(TUniConnection &connection, const QByteArray &changeset, const TChangedRows *rows,
                           TWeekScope &scope, TWeekFindings *before, QString &why)
{
    // What reading the file as it stood before does to the connection's
    // last row id is undone: the caller of a write may still ask for it.
    const sqlite3_int64 lastRowId = sqlite3_last_insert_rowid(m_db);
    QString m;
    if (!connection.Exec(QStringLiteral("SAVEPOINT week_gate;"), &m)) {
        why = cannotCheck(m);
        return false;
    }
    // The inverse is no change of the transaction's, and no trigger of the
    // file acts on it: the rows go back exactly as they were.
    sqlite3session_enable(m_session, 0);
    int triggers = 1;
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggers);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    const int rc = sqlite3changeset_apply_v2(
        m_db, int(changeset.size()), const_cast<char *>(changeset.constData()), nullptr, &abortOnConflict,
        nullptr, nullptr, nullptr,
        SQLITE_CHANGESETAPPLY_INVERT | SQLITE_CHANGESETAPPLY_NOSAVEPOINT | SQLITE_CHANGESETAPPLY_FKNOACTION);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, triggers, nullptr);
    bool ok = rc == SQLITE_OK;
    if (!ok)
        why = cannotCheck(S("无法还原修改前的课表"));
    else if ((rows && !m_auditor.AddRows(connection, *rows, scope, m)) ||
             (before && !m_auditor.Audit(connection, scope, *before, m))) {
        why = cannotCheck(m);
        ok = false;
    }
    // Back to the file as the transaction leaves it; should that fail, the
    // refused commit rolls the whole transaction back.
    QString ignored;
    const bool back = connection.Exec(QStringLiteral("ROLLBACK TO week_gate;"), &m) &&
                      connection.Exec(QStringLiteral("RELEASE week_gate;"), &ignored);
    sqlite3session_enable(m_session, 1);
    sqlite3_set_last_insert_rowid(m_db, lastRowId);
    if (ok && !back) {
        why = cannotCheck(m);
        ok = false;
    }
    return ok;
}

// ---- approvals ------------------------------------------------------------------

TWeekApproval::TWeekApproval(const QStringList &approved)
    : m_approved(approved.begin(), approved.end()), m_outer(t_innermost)
{
    t_innermost = this;
}

TWeekApproval::~TWeekApproval()
{
    t_innermost = m_outer;
}

QSet<QString> TWeekApproval::ApprovedHere()
{
    QSet<QString> keys;
    for (const TWeekApproval *a = t_innermost; a; a = a->m_outer)
        keys.unite(a->m_approved);
    return keys;
}

void TWeekApproval::NoteRefusedHere(const TWeekFindings &findings)
{
    for (TWeekApproval *a = t_innermost; a; a = a->m_outer)
        a->m_refused = findings;
}

// ---- texts ----------------------------------------------------------------------

QStringList WeekFindingKeys(const TWeekFindings &findings)
{
    QStringList keys;
    keys.reserve(findings.size());
    for (const TWeekFinding &f : findings)
        keys << f.Key;
    return keys;
}

QString WeekFindingLines(const TWeekFindings &findings, int limit)
{
    QStringList lines;
    for (int i = 0; i < findings.size() && i < limit; ++i)
        lines << QStringLiteral("● ") + findings.at(i).Text;
    if (findings.size() > limit)
        lines << S("……另有%1项").arg(findings.size() - limit);
    return lines.join(QLatin1Char('\n'));
}
