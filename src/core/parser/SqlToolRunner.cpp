#include "core/parser/SqlToolRunner.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QVariant>

#include <optional>

namespace
{

enum class TDenial { None, Attach, Transaction, Pragma };

struct TAuthState {
    TDenial Denial = TDenial::None;
    bool SettingPragma = false;
};

bool isLookupPragma(const QString &name)
{
    static const char *const names[] = {
        "table_info",       "table_xinfo",       "index_info",      "index_xinfo", "index_list",
        "foreign_key_list", "foreign_key_check", "integrity_check", "quick_check", "table_list"};
    const QString n = name.trimmed().toLower();
    for (const char *x : names)
        if (n == QLatin1String(x))
            return true;
    return false;
}

int authorize(void *p, int action, const char *a1, const char *a2, const char *, const char *)
{
    auto *state = static_cast<TAuthState *>(p);
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        state->Denial = TDenial::Attach;
        return SQLITE_DENY;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        // The tool owns the one transaction its writes run in.
        state->Denial = TDenial::Transaction;
        return SQLITE_DENY;
    case SQLITE_PRAGMA:
        if (TSqlToolRunner::IsGuardedPragma(QString::fromUtf8(a1 ? a1 : ""))) {
            state->Denial = TDenial::Pragma;
            return SQLITE_DENY;
        }
        // A value given to any pragma but the ones that only look at the
        // schema or the data changes the connection.
        if (a2 && !isLookupPragma(QString::fromUtf8(a1 ? a1 : "")))
            state->SettingPragma = true;
        return SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

// Installed while one of the user's statements is prepared or stepped and
// taken away before any statement of our own runs on the connection.
class TAuthorizerScope
{
public:
    TAuthorizerScope(sqlite3 *db, TAuthState &state) : m_db(db)
    {
        sqlite3_set_authorizer(db, authorize, &state);
    }
    ~TAuthorizerScope() { sqlite3_set_authorizer(m_db, nullptr, nullptr); }
    TAuthorizerScope(const TAuthorizerScope &) = delete;
    TAuthorizerScope &operator=(const TAuthorizerScope &) = delete;

private:
    sqlite3 *m_db;
};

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
    QString text = QString::fromUtf8(statement).simplified();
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
    case TDenial::None:
        break;
    }
    return QString();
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

bool TSqlToolRunner::IsGuardedPragma(const QString &name)
{
    const QString n = name.trimmed().toLower();
    static const char *const exact[] = {"key",
                                        "rekey",
                                        "hexkey",
                                        "hexrekey",
                                        "textkey",
                                        "textrekey",
                                        "kdf_iter",
                                        "plaintext_header_size",
                                        "writable_schema",
                                        "schema_version"};
    for (const char *e : exact)
        if (n == QLatin1String(e))
            return true;
    static const char *const prefixes[] = {"cipher", "legacy", "hmac", "fast_kdf", "mc_"};
    for (const char *p : prefixes)
        if (n.startsWith(QLatin1String(p)))
            return true;
    return false;
}

QString TSqlToolRunner::FirstKeyword(const QString &statement)
{
    int i = 0;
    const int n = int(statement.size());
    while (i < n) {
        if (statement.at(i).isSpace()) {
            ++i;
        } else if (statement.mid(i, 2) == QLatin1String("--")) {
            while (i < n && statement.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (statement.mid(i, 2) == QLatin1String("/*")) {
            const int end = int(statement.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    int j = i;
    while (j < n && (statement.at(j).isLetter() || statement.at(j) == QLatin1Char('_')))
        ++j;
    return statement.mid(i, j - i).toLower();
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

    // Check pass: each statement prepared alone, nothing stepped.
    QList<TStatement> statements;
    const QByteArray utf8 = text.toUtf8();
    const char *start = utf8.constData();
    const char *end = start + utf8.size();
    while (start < end) {
        TAuthState auth;
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        int rc;
        {
            TAuthorizerScope scope(db, auth);
            rc = sqlite3_prepare_v2(db, start, int(end - start), &raw, &tail);
        }
        TStmtPtr stmt(raw);
        const QByteArray piece = QByteArray(start, int((tail ? tail : end) - start)).trimmed();
        if (auth.Denial != TDenial::None) {
            r.Message =
                denialText(auth.Denial, piece.isEmpty() ? QByteArray(start, int(end - start)) : piece);
            return r;
        }
        if (rc != SQLITE_OK) {
            // The parser stops inside the statement: name it up to its ';'.
            const QByteArray rest(start, int(end - start));
            const qsizetype from = qMax<qsizetype>(piece.size(), 0);
            const qsizetype semi = rest.indexOf(';', from);
            const QByteArray named = semi < 0 ? rest : rest.left(semi + 1);
            r.Message = QStringLiteral("语句[%1]有错误：%2，操作被取消")
                            .arg(shown(named.trimmed()), QString::fromUtf8(sqlite3_errmsg(db)));
            return r;
        }
        if (!tail || tail <= start)
            break;
        start = tail;
        if (!stmt)
            continue; // blanks or comments only
        if (FirstKeyword(QString::fromUtf8(piece)) == QLatin1String("vacuum")) {
            r.Message = QStringLiteral("语句[%1]整理数据库文件，操作被取消").arg(shown(piece));
            return r;
        }
        TStatement st;
        st.Text = piece;
        st.Writes = !sqlite3_stmt_readonly(stmt.get()) || auth.SettingPragma;
        statements << st;
    }
    if (statements.isEmpty()) {
        r.Message = QStringLiteral("SQL语句为空");
        return r;
    }
    for (const TStatement &st : statements)
        if (st.Writes)
            r.Writes << QString::fromUtf8(st.Text);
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
        // Taken away before the rollback below: the authorizer refuses
        // transaction statements, ours included.
        std::optional<TAuthorizerScope> scope(std::in_place, db, auth);
        sqlite3_stmt *raw = nullptr;
        int rc = sqlite3_prepare_v2(db, st.Text.constData(), int(st.Text.size()), &raw, nullptr);
        TStmtPtr stmt(raw);
        const int columns = stmt ? sqlite3_column_count(stmt.get()) : 0;
        TSqlRows rows;
        if (rc == SQLITE_OK && columns > 0) {
            for (int c = 0; c < columns; ++c) {
                rows.Columns << QString::fromUtf8(sqlite3_column_name(stmt.get(), c));
                const char *decl = sqlite3_column_decltype(stmt.get(), c);
                rows.DeclTypes << QString::fromUtf8(decl ? decl : "").toLower();
            }
        }
        const qint64 before = sqlite3_total_changes64(db);
        bool truncated = false;
        while (rc == SQLITE_OK && stmt) {
            const int step = sqlite3_step(stmt.get());
            if (step == SQLITE_DONE)
                break;
            if (step != SQLITE_ROW) {
                rc = step;
                break;
            }
            if (rows.Rows.size() >= MaxRows) {
                truncated = true;
                if (!st.Writes)
                    break; // a read need not be stepped to its end
                continue;
            }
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
                r.Message =
                    QStringLiteral("语句[%1]执行失败：%2，所有修改已撤销").arg(shown(st.Text), dbText);
            } else {
                r.Message = QStringLiteral("语句[%1]执行失败：%2").arg(shown(st.Text), dbText);
            }
            r.HasRows = false;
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
        if (!m_con.Commit(&msg)) {
            QString ignored;
            m_con.Rollback(&ignored);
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
