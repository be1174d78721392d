#include "core/parser/SqlToolRunner.h"

#include "core/audit/WeekGate.h"
#include "core/db/SqliteHeap.h"
#include "core/parser/SqlStatements.h"
#include "core/parser/SqlToolPragmas.h"
#include "core/startup/QuitOnSignal.h"
#include "core/task/QwThread.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QSet>
#include <QVariant>

#include <optional>

namespace
{

enum class TDenial {
    None,
    Attach,
    Transaction,
    Pragma,
    FileHeld,
    SettingInRead,
    ShadowsProject,
    TriggerOnProject
};

// Names of schema objects, folded as SQLite compares them (ASCII letters only).
using TNameSet = QSet<QByteArray>;

QByteArray folded(const char *name)
{
    return QByteArray(name ? name : "").toLower();
}

struct TAuthState {
    bool Checking = false; // check pass: no PRAGMA gets through, it is only noted
    bool MaySet = false;   // run pass: the statement had consent to set things
    TDenial Denial = TDenial::None;
    bool PragmaNoted = false;
    TPragmaKind Pragma = TPragmaKind::Read;
    std::function<bool()> Stop;
    bool Stopped = false;
    const TNameSet *ProjectNames = nullptr; // the project's tables, views, indexes and triggers
    QByteArray Shadowing;                   // a temporary object named like one of them
    QByteArray TriggerTable;                // the table of the trigger being made
    QByteArray TriggeredTable;              // a project's table a temporary trigger was put on
};

int deny(TAuthState *state, TDenial denial)
{
    if (state->Denial == TDenial::None)
        state->Denial = denial;
    return SQLITE_DENY;
}

int authorize(void *p, int action, const char *a1, const char *a2, const char *schema, const char *)
{
    auto *state = static_cast<TAuthState *>(p);
    if (action == SQLITE_CREATE_TRIGGER || action == SQLITE_CREATE_TEMP_TRIGGER)
        state->TriggerTable = QByteArray(a2 ? a2 : "");
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return deny(state, TDenial::Attach);
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        // The tool owns the one transaction its writes run in.
        return deny(state, TDenial::Transaction);
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TRIGGER:
        // "create table temp.x" is asked as a table of the schema named.
        if (qstricmp(schema, "temp") != 0)
            return SQLITE_OK;
        [[fallthrough]];
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TRIGGER:
        // A temporary object is found before the project's own of that name
        // by every later statement, the program's included, until the
        // project is closed.
        if (state->ProjectNames && state->ProjectNames->contains(folded(a1))) {
            if (state->Shadowing.isEmpty())
                state->Shadowing = QByteArray(a1);
            return deny(state, TDenial::ShadowsProject);
        }
        return SQLITE_OK;
    case SQLITE_INSERT:
        // A new trigger is entered into the schema table of the schema it
        // goes to, asked right after the trigger itself (whose schema
        // argument may name its table's). A temporary one on a project's
        // table would act on every later write of the program's to it, as
        // long as the project is open.
        if (qstricmp(a1, "sqlite_temp_master") == 0 && !state->TriggerTable.isEmpty() &&
            state->ProjectNames && state->ProjectNames->contains(folded(state->TriggerTable.constData()))) {
            if (state->TriggeredTable.isEmpty())
                state->TriggeredTable = state->TriggerTable;
            return deny(state, TDenial::TriggerOnProject);
        }
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        if (IsCipherFunctionName(QString::fromUtf8(a2 ? a2 : "")))
            return deny(state, TDenial::Pragma);
        return SQLITE_OK;
    case SQLITE_PRAGMA: {
        // Asked before SQLite applies anything of the PRAGMA, even the
        // settings it applies while preparing.
        const TPragmaKind kind = PragmaKind(QString::fromUtf8(a1 ? a1 : ""), a2 != nullptr);
        if (kind == TPragmaKind::Guarded)
            return deny(state, TDenial::Pragma);
        if (kind == TPragmaKind::FileHeld)
            return deny(state, TDenial::FileHeld);
        if (state->Checking) {
            state->PragmaNoted = true;
            state->Pragma = kind;
            return SQLITE_DENY;
        }
        // A read that reaches a setting PRAGMA while it runs (a pragma table).
        if (kind == TPragmaKind::Setting && !state->MaySet)
            return deny(state, TDenial::SettingInRead);
        return SQLITE_OK;
    }
    default:
        return SQLITE_OK;
    }
}

int progress(void *p)
{
    auto *state = static_cast<TAuthState *>(p);
    if (state->Stop && state->Stop())
        state->Stopped = true;
    return state->Stopped ? 1 : 0;
}

// Installed while one of the user's statements is prepared or stepped and
// taken away before any statement of our own runs on the connection.
class TUserStatementScope
{
public:
    TUserStatementScope(sqlite3 *db, TAuthState &state, qint64 heapBytes) : m_db(db), m_heap(heapBytes)
    {
        sqlite3_set_authorizer(db, authorize, &state);
        sqlite3_progress_handler(db, 1000, progress, &state);
    }
    ~TUserStatementScope()
    {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        sqlite3_set_authorizer(m_db, nullptr, nullptr);
    }
    TUserStatementScope(const TUserStatementScope &) = delete;
    TUserStatementScope &operator=(const TUserStatementScope &) = delete;

private:
    sqlite3 *m_db;
    TSqliteThreadHeapBound m_heap;
};

// The names of one schema's objects; read with no statement of the user's
// in progress.
bool schemaNames(sqlite3 *db, const char *schema, TNameSet &names)
{
    const QByteArray sql = QByteArray("select name from ") + schema + ".sqlite_master";
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        names.insert(folded(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0))));
    sqlite3_finalize(raw);
    return rc == SQLITE_DONE;
}

// A temporary object that has come to share a name with one of the
// project's (renamed to it, or the project's made after it), in `name`;
// false when the names cannot be read.
bool findShadowing(sqlite3 *db, QByteArray &name)
{
    TNameSet project, temporary;
    if (!schemaNames(db, "main", project) || !schemaNames(db, "temp", temporary))
        return false;
    name.clear();
    for (const QByteArray &n : temporary)
        if (project.contains(n))
            name = n;
    return true;
}

struct TStmtFree {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using TStmtPtr = std::unique_ptr<sqlite3_stmt, TStmtFree>;

struct TStatement {
    QByteArray Text;
    bool Writes = false;
};

QString shown(const QByteArray &statement)
{
    QString text = SqlWithoutComments(statement).simplified();
    if (text.size() > 200)
        text = text.left(200) + QStringLiteral("…");
    return text;
}

QString denialText(TDenial denial, const QByteArray &statement)
{
    switch (denial) {
    case TDenial::Attach:
        return QStringLiteral("语句[%1]附加或分离数据库，操作被取消").arg(shown(statement));
    case TDenial::Transaction:
        return QStringLiteral("语句[%1]自行控制事务，操作被取消").arg(shown(statement));
    case TDenial::Pragma:
        return QStringLiteral("语句[%1]涉及密钥、加密或数据库结构，操作被取消").arg(shown(statement));
    case TDenial::FileHeld:
        return QStringLiteral("语句[%1]改变课表文件的打开、写入或缓存方式，操作被取消").arg(shown(statement));
    case TDenial::SettingInRead:
        return QStringLiteral("语句[%1]在读取时修改设置，操作被取消").arg(shown(statement));
    case TDenial::ShadowsProject:
    case TDenial::TriggerOnProject:
        break; // names the object: refusalText
    case TDenial::None:
        break;
    }
    return QString();
}

QString shadowText(const QByteArray &name, const QByteArray &statement)
{
    return QStringLiteral("语句[%1]建立的临时对象[%2]与课表中的表、视图、索引或触发器同名，操作被取消")
        .arg(shown(statement), QString::fromUtf8(name));
}

QString refusalText(const TAuthState &auth, const QByteArray &statement)
{
    if (auth.Denial == TDenial::TriggerOnProject)
        return QStringLiteral("语句[%1]在课表的表[%2]上建立临时触发器，操作被取消")
            .arg(shown(statement), QString::fromUtf8(auth.TriggeredTable));
    return auth.Denial == TDenial::ShadowsProject ? shadowText(auth.Shadowing, statement)
                                                  : denialText(auth.Denial, statement);
}

QString outOfMemoryText(const QByteArray &statement, qint64 heapBytes, bool writing)
{
    return QStringLiteral("语句[%1]需要的内存超过%2MB，%3")
        .arg(shown(statement))
        .arg(heapBytes / (1024 * 1024))
        .arg(writing ? QStringLiteral("所有修改已撤销") : QStringLiteral("操作被取消"));
}

// What a value costs once kept: its bytes and the cell around them.
qint64 valueCost(sqlite3_stmt *s, int i)
{
    constexpr qint64 cell = 16;
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return cell + sqlite3_column_bytes(s, i);
    case SQLITE_NULL:
        return cell;
    default:
        return cell + 8;
    }
}

QVariant columnValue(sqlite3_stmt *s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)),
                                          sqlite3_column_bytes(s, i)));
    case SQLITE_BLOB: {
        const void *b = sqlite3_column_blob(s, i);
        return QVariant(QByteArray(static_cast<const char *>(b), sqlite3_column_bytes(s, i)));
    }
    default:
        return QVariant();
    }
}

} // namespace

TSqlToolRunner::TSqlToolRunner(TUniConnection &connection)
    : StopRequested([] { return TQwthread::StopRequestedHere() || TerminationRequested(); }),
      m_con(connection)
{
}

TSqlToolResult TSqlToolRunner::Run(const QString &text, bool allowWrites)
{
    TSqlToolResult r;
    if (text.size() > MaxTextLength) {
        r.Message = QStringLiteral("SQL文本过长（超过%1个字符），操作被取消").arg(MaxTextLength);
        return r;
    }
    TUniConnection::Guard guard(m_con);
    sqlite3 *db = m_con.Handle();
    if (!m_con.Connected() || !db) {
        r.Message = QStringLiteral("数据库未连接");
        return r;
    }

    TNameSet projectNames;
    if (!schemaNames(db, "main", projectNames)) {
        r.Message = QStringLiteral("无法读取课表的结构：%1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        return r;
    }

    // Check pass: each statement prepared alone, nothing stepped, and no
    // PRAGMA let through: it is noted and judged by its name and value.
    QList<TStatement> statements;
    for (const QByteArray &piece : SplitSqlStatements(text.toUtf8())) {
        if (SqlFirstKeyword(piece) == QLatin1String("vacuum")) {
            r.Message = QStringLiteral("语句[%1]整理数据库文件，操作被取消").arg(shown(piece));
            return r;
        }
        TAuthState auth;
        auth.Checking = true;
        auth.ProjectNames = &projectNames;
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        int rc;
        {
            TUserStatementScope scope(db, auth, HeapBytes);
            rc = sqlite3_prepare_v2(db, piece.constData(), int(piece.size()), &raw, &tail);
        }
        TStmtPtr stmt(raw);
        if (auth.Denial != TDenial::None) {
            r.Message = refusalText(auth, piece);
            return r;
        }
        if (rc == SQLITE_NOMEM) {
            r.Message = outOfMemoryText(piece, HeapBytes, false);
            return r;
        }
        TStatement st;
        st.Text = piece;
        if (auth.PragmaNoted) {
            st.Writes = auth.Pragma != TPragmaKind::Read;
            statements << st;
            continue;
        }
        const QByteArray rest =
            tail ? QByteArray(tail, int(piece.constData() + piece.size() - tail)) : QByteArray();
        if (rc != SQLITE_OK || !SplitSqlStatements(rest).isEmpty()) {
            const QString dbText = rc != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(db))
                                                   : QStringLiteral("一个语句中有多条语句");
            r.Message = QStringLiteral("语句[%1]有错误：%2，操作被取消").arg(shown(piece), dbText);
            return r;
        }
        if (!stmt)
            continue; // blanks or comments only
        const int columns = sqlite3_column_count(stmt.get());
        for (int c = 0; c < columns; ++c) {
            if (QString::fromUtf8(sqlite3_column_name(stmt.get(), c)).trimmed().isEmpty()) {
                r.Message = QStringLiteral("语句[%1]的第%2列没有列名，请用AS给它起名，操作被取消")
                                .arg(shown(piece))
                                .arg(c + 1);
                return r;
            }
        }
        st.Writes = !sqlite3_stmt_readonly(stmt.get());
        statements << st;
    }
    if (statements.isEmpty()) {
        r.Message = QStringLiteral("SQL语句为空");
        return r;
    }
    for (const TStatement &st : statements)
        if (st.Writes)
            r.Writes << SqlWithoutComments(st.Text);
    if (!r.Writes.isEmpty() && !allowWrites) {
        r.Ok = true;
        r.NeedsConsent = true;
        return r;
    }

    const bool writing = !r.Writes.isEmpty();
    QString msg;
    if (writing && !m_con.StartTransaction(&msg)) {
        r.Message = msg;
        return r;
    }
    for (const TStatement &st : statements) {
        TAuthState auth;
        auth.MaySet = st.Writes;
        auth.Stop = StopRequested;
        // Again for each statement: an earlier one may have made a table.
        if (writing) {
            TNameSet now;
            if (schemaNames(db, "main", now))
                projectNames = std::move(now);
        }
        auth.ProjectNames = &projectNames;
        // Taken away before the rollback below: the authorizer refuses
        // transaction statements, ours included.
        std::optional<TUserStatementScope> scope(std::in_place, db, auth, HeapBytes);
        sqlite3_stmt *raw = nullptr;
        int rc = sqlite3_prepare_v2(db, st.Text.constData(), int(st.Text.size()), &raw, nullptr);
        TStmtPtr stmt(raw);
        const int columns = stmt ? sqlite3_column_count(stmt.get()) : 0;
        TSqlRows rows;
        if (rc == SQLITE_OK && columns > 0) {
            for (int c = 0; c < columns; ++c) {
                rows.Columns << QString::fromUtf8(sqlite3_column_name(stmt.get(), c)).trimmed();
                const char *decl = sqlite3_column_decltype(stmt.get(), c);
                rows.DeclTypes << QString::fromUtf8(decl ? decl : "").toLower();
            }
        }
        const qint64 before = sqlite3_total_changes64(db);
        bool truncated = false;
        qint64 kept = 0;
        while (rc == SQLITE_OK && stmt) {
            const int step = sqlite3_step(stmt.get());
            if (step == SQLITE_DONE)
                break;
            if (step != SQLITE_ROW) {
                rc = step;
                break;
            }
            qint64 cost = 0;
            for (int c = 0; c < columns && !truncated; ++c)
                cost += valueCost(stmt.get(), c);
            if (truncated || rows.Rows.size() >= MaxRows || kept + cost > MaxValueBytes) {
                truncated = true;
                if (!st.Writes)
                    break; // a read need not be stepped to its end
                continue;
            }
            kept += cost;
            QVariantList values;
            values.reserve(columns);
            for (int c = 0; c < columns; ++c)
                values << columnValue(stmt.get(), c);
            rows.Rows << values;
        }
        if (rc != SQLITE_OK) {
            const QString dbText = QString::fromUtf8(sqlite3_errmsg(db));
            stmt.reset();
            scope.reset();
            if (writing) {
                QString ignored;
                m_con.Rollback(&ignored);
            }
            if (auth.Stopped) {
                r.Cancelled = true;
                r.Message =
                    writing ? QStringLiteral("执行已取消，所有修改已撤销") : QStringLiteral("查询已取消");
            } else if (auth.Denial != TDenial::None) {
                r.Message = refusalText(auth, st.Text);
            } else if (rc == SQLITE_NOMEM) {
                r.Message = outOfMemoryText(st.Text, HeapBytes, writing);
            } else if (writing) {
                r.Message =
                    QStringLiteral("语句[%1]执行失败：%2，所有修改已撤销").arg(shown(st.Text), dbText);
            } else {
                r.Message = QStringLiteral("语句[%1]执行失败：%2").arg(shown(st.Text), dbText);
            }
            r.HasRows = false;
            r.Truncated = false;
            r.Rows = TSqlRows();
            return r;
        }
        stmt.reset();
        scope.reset();
        if (sqlite3_total_changes64(db) != before)
            r.Changes += sqlite3_changes64(db);
        if (columns > 0) {
            r.HasRows = true;
            r.Truncated = truncated;
            r.Rows = std::move(rows);
        }
    }
    if (writing) {
        // Renamed to a project's name, or the project's made after it: a
        // temporary object that shadows one is not kept either.
        QByteArray shadowing;
        const bool read = findShadowing(db, shadowing);
        if (!read || !shadowing.isEmpty()) {
            r.Message =
                read ? QStringLiteral("临时对象[%1]与课表中的表、视图、索引或触发器同名，所有修改已撤销")
                           .arg(QString::fromUtf8(shadowing))
                     : QStringLiteral("无法读取课表的结构：%1，所有修改已撤销")
                           .arg(QString::fromUtf8(sqlite3_errmsg(db)));
            QString ignored;
            m_con.Rollback(&ignored);
            r.HasRows = false;
            r.Truncated = false;
            r.Rows = TSqlRows();
            r.Changes = 0;
            return r;
        }
        const TWeekApproval approval(WeekApproved);
        if (!m_con.Commit(&msg)) {
            // A commit the week gate turned back is rolled back already.
            if (approval.Refused().isEmpty()) {
                QString ignored;
                m_con.Rollback(&ignored);
            }
            r.WeekFindings = approval.Refused();
            r.Message = msg;
            r.HasRows = false;
            r.Rows = TSqlRows();
            return r;
        }
        r.Wrote = true;
    }
    r.Ok = true;
    return r;
}
