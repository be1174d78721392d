#include "core/db/UniConnection.h"

#include "core/db/ProjectKeyDerivation.h"
#include "core/db/SqliteFailure.h"
#include "core/db/SqliteHeap.h"
#include "core/db/TransactionHook.h"

#include <QAnyStringView>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QUtf8StringView>
#include <QtEndian>

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace
{

// Process-wide settings, before the first connection starts SQLite. Pages
// are allocated as they are read: by default each connection lays out
// twenty pages at its first read and touches them all at once, though the
// side databases hold a few. Allocations are counted per thread, for the
// bounds of single statements.
void configureSqlite()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        InstallSqliteHeapAccounting();
    });
}

QString dbText(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("database not open");
}

bool bindValue(sqlite3_stmt *st, int index, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(st, index) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(st, index, v.toBool() ? 1 : 0) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sqlite3_bind_int64(st, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(st, index, static_cast<sqlite3_int64>(v.toULongLong())) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, index, v.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob64(st, index, b.constData(), static_cast<sqlite3_uint64>(b.size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QDateTime: {
        const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
        return sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QDate: {
        const QByteArray t = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        return sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

// lastText: the column's text of the row before; an equal text shares its
// string instead of allocating another (names repeat down a column).
QVariant columnValue(sqlite3_stmt *st, int i, QString &lastText)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        const int size = sqlite3_column_bytes(st, i);
        if (lastText.isNull() || !QAnyStringView::equal(QUtf8StringView(text, size), lastText))
            lastText = QString::fromUtf8(text, size);
        return QVariant(lastText);
    }
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(st, i);
        return QVariant(QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(st, i)));
    }
    default:
        return QVariant();
    }
}

bool isBlank(const char *s)
{
    for (; s && *s; ++s)
        if (!(*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n' || *s == ';'))
            return false;
    return true;
}

// True when nothing but blanks, semicolons and comments lies in [s, end).
bool onlyTrailer(const char *s, const char *end)
{
    while (s < end) {
        if (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n' || *s == ';' || *s == '\0') {
            ++s;
        } else if (end - s >= 2 && s[0] == '-' && s[1] == '-') {
            while (s < end && *s != '\n')
                ++s;
        } else if (end - s >= 2 && s[0] == '/' && s[1] == '*') {
            s += 2;
            while (s < end && !(end - s >= 2 && s[0] == '*' && s[1] == '/'))
                ++s;
            s = s < end ? s + 2 : end;
        } else {
            return false;
        }
    }
    return true;
}

// Whether the statement's text starts with one of the words, letter case
// ignored, after blanks and comments.
bool startsWithWord(sqlite3_stmt *st, std::initializer_list<const char *> words)
{
    const char *p = sqlite3_sql(st);
    while (p && *p) {
        if (isspace(static_cast<unsigned char>(*p))) {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char *end = strstr(p + 2, "*/");
            p = end ? end + 2 : p + strlen(p);
        } else {
            break;
        }
    }
    for (const char *word : words) {
        const size_t n = strlen(word);
        if (p && sqlite3_strnicmp(p, word, int(n)) == 0 && !isalnum(static_cast<unsigned char>(p[n])) &&
            p[n] != '_')
            return true;
    }
    return false;
}

// The project key is derived here, in about two thirds of the time the
// SQLite build needs for the same key; the raw key it is handed reads and
// writes the very same pages as the password would.
int applyKey(sqlite3 *db, TCipher cipher, const QByteArray &key, const QByteArray &saltHex)
{
    if (cipher == TCipher::ProjectAes256) {
        const TProjectRawKey raw(key, saltHex);
        if (raw.IsValid())
            return sqlite3_key(db, raw.Text(), raw.Size());
    }
    return sqlite3_key(db, key.constData(), int(key.size()));
}

} // namespace

QString SqlInsertOf(const QString &table, const TSqlParams &values)
{
    QStringList names, marks;
    for (const TSqlParam &p : values) {
        names << p.Name;
        marks << QLatin1Char(':') + p.Name;
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

QString SqlAssignmentsOf(const TSqlParams &values)
{
    QStringList sets;
    for (const TSqlParam &p : values)
        sets << p.Name + QStringLiteral("=:") + p.Name;
    return sets.join(QLatin1Char(','));
}

int SqlColumnIndex(const QStringList &columns, const QString &name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TUniConnection::TUniConnection(const QString &name) : m_name(name) {}

TUniConnection::~TUniConnection()
{
    Guard g(*this);
    closeHandle();
}

void TUniConnection::SetCipher(TCipher cipher, const QByteArray &key, const QByteArray &saltHex)
{
    Guard g(*this);
    m_cipher = cipher;
    m_key = key;
    m_salt = saltHex;
}

// ---- the lock --------------------------------------------------------------

void TUniConnection::lock()
{
    const auto me = std::this_thread::get_id();
    std::unique_lock lk(m_mx);
    if (m_depth > 0 && m_owner == me) {
        ++m_depth;
        return;
    }
    m_cv.wait(lk, [this] { return m_depth == 0; });
    m_owner = me;
    m_depth = 1;
}

void TUniConnection::unlock()
{
    std::unique_lock lk(m_mx);
    if (m_depth == 0 || m_owner != std::this_thread::get_id())
        return; // not ours: never release another thread's hold
    if (--m_depth == 0) {
        m_owner = std::thread::id();
        lk.unlock();
        m_cv.notify_one();
    }
}

// ---- errors ----------------------------------------------------------------

bool TUniConnection::fail(const QString &text, QString *msg)
{
    m_lastError = text;
    if (msg)
        *msg = text;
    return false;
}

bool TUniConnection::failStmt(const QString &sql, QString *msg)
{
    m_lastDbText = dbText(m_db);
    m_lastDbCode = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_OK;
    m_lastSysErrno = m_db ? sqlite3_system_errno(m_db) : 0;
    // A full disk or a locked file is said in the user's words.
    return fail(StatementFailureText(m_lastDbCode, m_lastSysErrno, m_lastDbText, sql), msg);
}

void TUniConnection::SetWriteCheck(TWriteCheck check)
{
    Guard g(*this);
    m_writeCheck = std::move(check);
}

bool TUniConnection::writeRefused(QString *msg)
{
    QString why;
    if (!m_writeCheck || m_writeCheck(why))
        return false;
    m_lastDbText = why;
    fail(why, msg);
    return true;
}

QString TUniConnection::LastError() const
{
    auto *self = const_cast<TUniConnection *>(this);
    Guard g(*self);
    return m_lastError;
}

// ---- open and close --------------------------------------------------------

bool TUniConnection::IsRowidColumn(const QString &table, const QString &column)
{
    Guard g(*this);
    if (!m_db)
        return false;
    const QByteArray t = table.toUtf8(), c = column.toUtf8();
    const char *type = nullptr;
    int primary = 0;
    if (sqlite3_table_column_metadata(m_db, "main", t.constData(), c.constData(), &type, nullptr, nullptr,
                                      &primary, nullptr) != SQLITE_OK ||
        !primary || !type || sqlite3_stricmp(type, "INTEGER") != 0)
        return false;
    // A table without row ids has no "rowid" to name.
    return sqlite3_table_column_metadata(m_db, "main", t.constData(), "rowid", nullptr, nullptr, nullptr,
                                         nullptr, nullptr) == SQLITE_OK;
}

bool TUniConnection::Connected() const
{
    // Answered at once, also while another thread holds a transaction.
    return m_open.load();
}

void TUniConnection::closeHandle()
{
    if (!m_db)
        return;
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // A watcher watches one handle: the next file opened here gets its own.
    if (m_hook) {
        sqlite3_commit_hook(m_db, nullptr, nullptr);
        m_hook->Closing(m_db);
        m_hook = nullptr;
    }
    m_open = false;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_txDepth = 0;
}

void TUniConnection::Disconnect()
{
    Guard g(*this);
    if (m_txDepth > 0) {
        // A transaction ends with the connection; drop its hold on the lock.
        std::unique_lock lk(m_mx);
        m_depth -= m_txDepth;
    }
    closeHandle();
}

bool TUniConnection::openHandle(QString *msg)
{
    const QString path = m_database;
    m_openFailure = TOpenFailure::Other;
    m_readOnly = false;
    if (path.isEmpty())
        return fail(QStringLiteral("未指定数据库文件"), msg);
    if (!m_create && !QFileInfo::exists(path))
        return fail(QStringLiteral("数据库文件不存在：%1").arg(path), msg);

    // Every use of the handle holds this connection's own lock (Guard), so
    // SQLite's lock per call (each column read of each row) would only repeat it.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (m_create)
        flags |= SQLITE_OPEN_CREATE;
    // A plain path, never a URI: a '#' or '?' in a file name must not turn
    // into cipher options.
    const QByteArray p = path.toUtf8();
    configureSqlite();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(p.constData(), &db, flags, nullptr) != SQLITE_OK) {
        if (db && (sqlite3_errcode(db) & 0xFF) == SQLITE_CANTOPEN)
            m_openFailure = TOpenFailure::CannotRead;
        const QString t = QStringLiteral("无法打开数据库文件 %1：%2").arg(path, dbText(db));
        sqlite3_close_v2(db);
        return fail(t, msg);
    }
    // A read of a model's view compiles a few thousand parse nodes at once;
    // with room for them in a project connection's own slots (500 KB) they
    // do not each go to the heap and back. The side databases, read with
    // small statements, keep SQLite's 48 KB.
    if (m_cipher == TCipher::ProjectAes256)
        sqlite3_db_config(db, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 640, 800);
    // A shared file waits a while for another program's write; an exclusive
    // project file that someone else holds is refused at once.
    sqlite3_busy_timeout(db, m_exclusive ? 100 : 5000);
    sqlite3_extended_result_codes(db, 0);

    auto bad = [&](const QString &why, TOpenFailure kind = TOpenFailure::Other) {
        m_openFailure = kind;
        sqlite3_close_v2(db);
        return fail(QStringLiteral("无法打开数据库文件 %1：%2").arg(path, why), msg);
    };

    if (m_cipher != TCipher::None) {
        // Ciphers are configured before the key; the texts carry no secret
        // except the salt, which is why a failure is reported in our words.
        QByteArray setup;
        switch (m_cipher) {
        case TCipher::ProjectAes256:
            setup = "PRAGMA cipher='sqlcipher'; PRAGMA legacy=4; PRAGMA plaintext_header_size=32;";
            break;
        case TCipher::Aes256Cbc:
            setup = "PRAGMA cipher='aes256cbc';";
            break;
        case TCipher::Rc4:
            setup = "PRAGMA cipher='rc4';";
            break;
        case TCipher::None:
            break;
        }
        if (sqlite3_exec(db, setup.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return bad(QStringLiteral("加密方式设置失败"));
        if (m_cipher == TCipher::ProjectAes256) {
            // A quote would end the literal and let the salt add statements.
            if (m_salt.contains('\''))
                return bad(QStringLiteral("加密方式设置失败"));
            const QByteArray salt = "PRAGMA cipher_salt='" + m_salt + "';";
            if (sqlite3_exec(db, salt.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                return bad(QStringLiteral("加密方式设置失败"));
        }
        if (applyKey(db, m_cipher, m_key, m_salt) != SQLITE_OK)
            return bad(QStringLiteral("加密方式设置失败"));
    }

    // A wrong key or a file that is not a database shows only at the first
    // read, so read once here and refuse the connection at once.
    const int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const int code = sqlite3_errcode(db) & 0xFF;
        const QString text = dbText(db);
        if (code == SQLITE_NOTADB)
            return bad(QStringLiteral("文件不是数据库或密钥不符"), TOpenFailure::NotADatabase);
        if (code == SQLITE_CORRUPT)
            return bad(QStringLiteral("数据库文件已损坏"), TOpenFailure::Corrupt);
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return bad(QStringLiteral("文件正被其他程序使用"), TOpenFailure::Busy);
        if (code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_AUTH)
            return bad(QStringLiteral("无法读取文件"), TOpenFailure::CannotRead);
        if (text.contains(QLatin1String("unsupported file format")))
            return bad(QStringLiteral("文件格式不受支持"), TOpenFailure::Unsupported);
        if (code == SQLITE_IOERR || code == SQLITE_FULL)
            return bad(QStringLiteral("读写文件失败"), TOpenFailure::Io);
        return bad(text);
    }
    m_readOnly = sqlite3_db_readonly(db, "main") == 1;

    QByteArray options;
    if (m_fullSync)
        options += "PRAGMA synchronous=FULL;";
    if (m_journalDelete)
        options += "PRAGMA journal_mode=DELETE;";
    if (m_exclusive)
        // Take the write lock now and keep it: no other program may use the file.
        options += "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;";
    if (!options.isEmpty() && sqlite3_exec(db, options.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_errcode(db) & 0xFF;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return bad(QStringLiteral("文件正被其他程序使用"), TOpenFailure::Busy);
        if (code == SQLITE_READONLY || m_readOnly)
            return bad(QStringLiteral("文件只能以只读方式打开"), TOpenFailure::ReadOnly);
        if (code == SQLITE_CORRUPT)
            return bad(QStringLiteral("数据库文件已损坏"), TOpenFailure::Corrupt);
        return bad(dbText(db));
    }
    m_openFailure = TOpenFailure::None;
    m_db = db;
    m_open = true;
    if (m_hook) {
        sqlite3_commit_hook(m_db, &TUniConnection::commitHook, this);
        m_hook->Opened(*this, m_db);
    }
    return true;
}

bool TUniConnection::Connect(QString *msg)
{
    Guard g(*this);
    if (m_db)
        Disconnect();
    return openHandle(msg);
}

bool TUniConnection::EnsureConnected(QString *msg)
{
    if (m_open.load())
        return true;
    Guard g(*this);
    if (m_db)
        return true;
    if (!m_openOnDemand)
        return fail(ClosedText(), msg);
    return openHandle(msg);
}

QString TUniConnection::ClosedText()
{
    return QStringLiteral("课表文件已关闭，请重新登录");
}

// ---- statements ------------------------------------------------------------

bool TUniConnection::run(const QString &sql, const TSqlParams &params, const TSqlRowFn &onRow, QString *msg,
                         int *changes, QStringList *declTypes, QStringList *columns, bool script,
                         const std::function<bool(sqlite3_stmt *)> &onStatementRow)
{
    Guard g(*this);
    if (changes)
        *changes = 0;
    if (!m_db)
        return fail(QStringLiteral("数据库未连接[%1]").arg(sql), msg);

    const QByteArray text = sql.toUtf8();
    const char *tail = text.constData();
    const char *end = text.constData() + text.size();
    bool stopped = false;
    while (tail < end && !isBlank(tail) && !stopped) {
        sqlite3_stmt *st = nullptr;
        const char *next = nullptr;
        if (sqlite3_prepare_v2(m_db, tail, int(end - tail), &st, &next) != SQLITE_OK)
            return failStmt(sql, msg);
        tail = next;
        if (!st)
            continue; // only a comment or blanks
        // A statement routine runs exactly one statement: text after it is
        // refused before anything runs, so that a name or condition pasted
        // into it can never add a statement of its own.
        if (!script && !onlyTrailer(tail, end)) {
            sqlite3_finalize(st);
            m_lastDbText = QStringLiteral("语句之后还有其他内容，只能执行一条语句");
            m_lastDbCode = SQLITE_OK;
            return fail(QStringLiteral("%1[%2]").arg(m_lastDbText, sql), msg);
        }
        if (!sqlite3_stmt_readonly(st) && writeRefused(msg)) {
            sqlite3_finalize(st);
            return false;
        }
        const int n = sqlite3_bind_parameter_count(st);
        int position = 0; // the last nameless parameter ("?") bound
        for (const TSqlParam &p : params) {
            int idx = 0;
            if (p.Name.isEmpty()) {
                while (++position <= n) {
                    const char *pn = sqlite3_bind_parameter_name(st, position);
                    if (!pn || pn[0] == '?')
                        break;
                }
                idx = position;
            } else {
                for (const char *prefix : {":", "@", "$"}) {
                    idx =
                        sqlite3_bind_parameter_index(st, (QByteArray(prefix) + p.Name.toUtf8()).constData());
                    if (idx > 0)
                        break;
                }
            }
            if (idx > 0 && idx <= n && !bindValue(st, idx, p.Value)) {
                sqlite3_finalize(st);
                return failStmt(sql, msg);
            }
        }
        // A write outside a transaction on a watched connection runs in one
        // of its own, so that its commit is judged like every other.
        bool own = false;
        if (!beginOwnTransaction(st, own, msg))
            return false;
        // A COMMIT of a transaction the text began is judged as ours are.
        if (commitsOwnText(st)) {
            QString why;
            if (!m_hook->Judge(*this, why)) {
                sqlite3_finalize(st);
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
                settle();
                return fail(why, msg);
            }
            m_judged = true;
        }
        const int cols = sqlite3_column_count(st);
        QStringList names;
        if (cols > 0) {
            for (int i = 0; i < cols; ++i)
                names << QString::fromUtf8(sqlite3_column_name(st, i));
            if (columns)
                *columns = names; // also when the statement gives no row
            if (declTypes) {
                declTypes->clear();
                for (int i = 0; i < cols; ++i) {
                    const char *d = sqlite3_column_decltype(st, i);
                    *declTypes << (d ? QString::fromUtf8(d).toLower() : QString());
                }
            }
        }
        int rc;
        QVariantList values;
        std::vector<QString> lastTexts(size_t(cols > 0 ? cols : 0));
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (onStatementRow) {
                if (!onStatementRow(st)) {
                    stopped = true;
                    rc = SQLITE_DONE;
                    break;
                }
                continue;
            }
            if (!onRow)
                continue;
            values.clear();
            values.reserve(cols);
            for (int i = 0; i < cols; ++i)
                values << columnValue(st, i, lastTexts[size_t(i)]);
            if (!onRow(names, values)) {
                stopped = true;
                rc = SQLITE_DONE;
                break;
            }
        }
        m_judged = false;
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(st);
            failTurnedBack(sql, msg);
            if (own)
                endOwnTransaction(false, nullptr);
            settle();
            return false;
        }
        if (changes && cols == 0)
            *changes += sqlite3_changes(m_db);
        sqlite3_finalize(st);
        if (own && !endOwnTransaction(true, msg))
            return false;
        settle();
    }
    return true;
}

bool TUniConnection::Exec(const QString &sql, QString *msg, const TSqlParams &params, int *changes)
{
    return run(sql, params, {}, msg, changes, nullptr, nullptr, false);
}

bool TUniConnection::ExecRows(const QString &sql, int columns, const QByteArray &values, QString *msg)
{
    Guard g(*this);
    auto refuse = [&](const QString &why) {
        m_lastDbText = why;
        m_lastDbCode = SQLITE_OK;
        return fail(QStringLiteral("%1[%2]").arg(why, sql), msg);
    };
    if (!m_db)
        return refuse(QStringLiteral("数据库未连接"));
    const qsizetype rowBytes = qsizetype(columns) * qsizetype(sizeof(qint64));
    if (columns < 1 || values.size() % rowBytes != 0)
        return refuse(QStringLiteral("参数个数不符"));
    const QByteArray text = sql.toUtf8();
    const char *end = text.constData() + text.size();
    sqlite3_stmt *st = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK)
        return failStmt(sql, msg);
    if (!st)
        return refuse(QStringLiteral("没有语句"));
    // Exactly one statement that gives no rows, with a value for each parameter.
    if (!onlyTrailer(tail, end)) {
        sqlite3_finalize(st);
        return refuse(QStringLiteral("语句之后还有其他内容，只能执行一条语句"));
    }
    if (sqlite3_bind_parameter_count(st) != columns || sqlite3_column_count(st) != 0) {
        sqlite3_finalize(st);
        return refuse(QStringLiteral("参数个数不符"));
    }
    if (!sqlite3_stmt_readonly(st) && writeRefused(msg)) {
        sqlite3_finalize(st);
        return false;
    }
    // Outside a transaction the rows are written in one (see run()).
    bool own = false;
    if (!beginOwnTransaction(st, own, msg))
        return false;
    const char *at = values.constData();
    for (qsizetype row = 0; row < values.size() / rowBytes; ++row) {
        for (int c = 1; c <= columns; ++c, at += sizeof(qint64))
            sqlite3_bind_int64(st, c, qFromLittleEndian<qint64>(at));
        if (sqlite3_step(st) != SQLITE_DONE) {
            sqlite3_finalize(st);
            failTurnedBack(sql, msg);
            if (own)
                endOwnTransaction(false, nullptr);
            settle();
            return false;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (own && !endOwnTransaction(true, msg))
        return false;
    settle();
    return true;
}

bool TUniConnection::ExecScript(const QString &script, QString *msg)
{
    return run(script, {}, {}, msg, nullptr, nullptr, nullptr, true);
}

bool TUniConnection::Query(const QString &sql, const TSqlRowFn &onRow, QString *msg, const TSqlParams &params,
                           QStringList *declTypes)
{
    return run(sql, params, onRow, msg, nullptr, declTypes, nullptr, false);
}

bool TUniConnection::QueryRows(const QString &sql, TSqlRows &rows, QString *msg, const TSqlParams &params)
{
    rows = TSqlRows();
    const bool ok = run(
        sql, params,
        [&](const QStringList &, const QVariantList &vals) {
            rows.Rows << vals;
            return true;
        },
        msg, nullptr, &rows.DeclTypes, &rows.Columns, false);
    while (rows.DeclTypes.size() < rows.Columns.size())
        rows.DeclTypes << QString();
    return ok;
}

bool TUniConnection::QueryCells(const QString &sql, TSqlCells &cells, QString *msg)
{
    cells = TSqlCells();
    const bool ok =
        run(sql, {}, {}, msg, nullptr, &cells.DeclTypes, &cells.Columns, false, [&](sqlite3_stmt *st) {
            const int n = sqlite3_column_count(st);
            for (int i = 0; i < n; ++i) {
                TSqlCell c;
                c.Type = sqlite3_column_type(st, i);
                switch (c.Type) {
                case SQLITE_INTEGER:
                    c.Int = sqlite3_column_int64(st, i);
                    break;
                case SQLITE_FLOAT:
                    c.Float = sqlite3_column_double(st, i);
                    break;
                case SQLITE_TEXT:
                case SQLITE_BLOB: {
                    const void *p = c.Type == SQLITE_TEXT
                                        ? static_cast<const void *>(sqlite3_column_text(st, i))
                                        : sqlite3_column_blob(st, i);
                    c.Size = sqlite3_column_bytes(st, i);
                    c.Int = qint64(cells.Bytes.size());
                    if (c.Size > 0)
                        cells.Bytes.append(static_cast<const char *>(p), size_t(c.Size));
                    break;
                }
                default:
                    c.Type = SQLITE_NULL;
                    break;
                }
                cells.Cells.push_back(c);
            }
            ++cells.RowCount;
            return true;
        });
    while (cells.DeclTypes.size() < cells.Columns.size())
        cells.DeclTypes << QString();
    return ok;
}

qint64 TUniConnection::LastInsertRowId()
{
    Guard g(*this);
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

// ---- transactions ----------------------------------------------------------

bool TUniConnection::StartTransaction(QString *msg)
{
    lock(); // held until Commit or Rollback
    if (m_txDepth == 0 && writeRefused(msg)) {
        unlock();
        return false;
    }
    const QString sql = m_txDepth == 0 ? QStringLiteral("BEGIN IMMEDIATE;")
                                       : QStringLiteral("SAVEPOINT tx%1;").arg(m_txDepth);
    if (!Exec(sql, msg)) {
        unlock();
        return false;
    }
    ++m_txDepth;
    return true;
}

bool TUniConnection::Commit(QString *msg)
{
    Guard g(*this);
    {
        std::unique_lock lk(m_mx);
        if (m_txDepth == 0 || m_owner != std::this_thread::get_id())
            return fail(QStringLiteral("没有可提交的事务"), msg);
    }
    if (m_txDepth == 1 && m_hook) {
        QString why;
        if (!m_hook->Judge(*this, why)) {
            // Nothing of a transaction its watcher turned back is kept.
            if (m_db && !sqlite3_get_autocommit(m_db))
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            --m_txDepth;
            unlock();
            settle();
            return fail(why, msg);
        }
        m_judged = true;
    }
    const QString sql =
        m_txDepth == 1 ? QStringLiteral("COMMIT;") : QStringLiteral("RELEASE tx%1;").arg(m_txDepth - 1);
    const bool ok = Exec(sql, msg);
    m_judged = false;
    if (!ok)
        return false; // still in the transaction: the owner rolls it back
    --m_txDepth;
    unlock();
    settle();
    return true;
}

bool TUniConnection::Rollback(QString *msg)
{
    Guard g(*this);
    {
        std::unique_lock lk(m_mx);
        if (m_txDepth == 0 || m_owner != std::this_thread::get_id())
            return fail(QStringLiteral("没有可回滚的事务"), msg);
    }
    bool ok;
    if (m_txDepth == 1) {
        ok = Exec(QStringLiteral("ROLLBACK;"), msg);
        if (!ok && m_db && sqlite3_get_autocommit(m_db))
            ok = true; // SQLite already ended it (e.g. after a full disk)
    } else {
        const int sp = m_txDepth - 1;
        ok = Exec(QStringLiteral("ROLLBACK TO tx%1;").arg(sp), msg);
        ok = Exec(QStringLiteral("RELEASE tx%1;").arg(sp), ok ? msg : nullptr) && ok;
    }
    --m_txDepth;
    unlock();
    settle();
    return ok;
}

bool TUniConnection::InTransaction() const
{
    std::unique_lock lk(m_mx);
    return m_txDepth > 0;
}

// ---- the transaction watcher -------------------------------------------------

void TUniConnection::SetTransactionHook(TTransactionHook *hook)
{
    Guard g(*this);
    if (m_hook == hook)
        return;
    if (m_hook && m_db) {
        sqlite3_commit_hook(m_db, nullptr, nullptr);
        m_hook->Closing(m_db);
    }
    m_hook = hook;
    if (m_hook && m_db) {
        sqlite3_commit_hook(m_db, &TUniConnection::commitHook, this);
        m_hook->Opened(*this, m_db);
    }
}

int TUniConnection::commitHook(void *self)
{
    auto *c = static_cast<TUniConnection *>(self);
    if (!c->m_hook || c->m_judged)
        return 0;
    QString why;
    if (c->m_hook->LetUnjudgedCommit(why))
        return 0;
    c->m_turnedBack = why.isEmpty() ? QStringLiteral("提交被拒绝") : why;
    return 1; // SQLite rolls the transaction back
}

bool TUniConnection::needsOwnTransaction(sqlite3_stmt *st) const
{
    if (!m_hook || !m_db || !sqlite3_get_autocommit(m_db) || sqlite3_stmt_readonly(st))
        return false;
    // Transaction statements (BEGIN IMMEDIATE counts as a write) and those
    // that cannot run inside a transaction and write no table's rows.
    return !startsWithWord(st, {"begin", "commit", "end", "rollback", "savepoint", "release", "pragma",
                                "vacuum", "attach", "detach"});
}

bool TUniConnection::beginOwnTransaction(sqlite3_stmt *st, bool &own, QString *msg)
{
    own = needsOwnTransaction(st);
    if (!own)
        return true;
    QString m;
    if (StartTransaction(&m))
        return true;
    sqlite3_finalize(st);
    return fail(m, msg);
}

bool TUniConnection::commitsOwnText(sqlite3_stmt *st) const
{
    return m_hook && m_db && m_txDepth == 0 && !sqlite3_get_autocommit(m_db) &&
           startsWithWord(st, {"commit", "end"});
}

bool TUniConnection::endOwnTransaction(bool commit, QString *msg)
{
    const int depth = m_txDepth;
    if (commit && Commit(msg))
        return true;
    // A commit the watcher turned back has rolled back already.
    if (m_txDepth == depth)
        Rollback();
    return !commit;
}

void TUniConnection::settle()
{
    if (m_hook && m_db && sqlite3_get_autocommit(m_db))
        m_hook->Settled();
}

bool TUniConnection::failTurnedBack(const QString &sql, QString *msg)
{
    if (m_turnedBack.isEmpty())
        return failStmt(sql, msg);
    m_lastDbText = m_turnedBack;
    m_lastDbCode = SQLITE_OK;
    m_turnedBack.clear();
    // A RELEASE turned back leaves its transaction open: nothing of a
    // transaction begun in a statement's text may stay.
    if (m_txDepth == 0 && m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return fail(QStringLiteral("%1[%2]").arg(m_lastDbText, sql), msg);
}
