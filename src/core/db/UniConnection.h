#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class TTransactionHook;

// One named value bound into a statement. An empty name binds by position
// ("?" or the n-th parameter, in list order).
struct TSqlParam {
    QString Name;   // without the leading ':'
    QVariant Value; // null, integer, float, text or QByteArray (blob)
};
using TSqlParams = QList<TSqlParam>;

// Called once per result row; answer false to stop reading.
using TSqlRowFn = std::function<bool(const QStringList &columns, const QVariantList &values)>;

// Rows of a SELECT in their plain form (the light path for hot loops).
struct TSqlRows {
    QStringList Columns;
    QStringList DeclTypes; // declared column types, lower case ("" when none)
    QList<QVariantList> Rows;
};

// Rows of a SELECT as SQLite holds them, without a value object per cell:
// for reads handed on as bytes (SqlCellsToImage).
struct TSqlCell {
    int Type = 0;     // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
    qint64 Int = 0;   // an integer; a text's or blob's offset in TSqlCells::Bytes
    double Float = 0; // a float
    int Size = 0;     // a text's or blob's length in bytes
};
struct TSqlCells {
    QStringList Columns;
    QStringList DeclTypes;       // as TSqlRows
    std::vector<TSqlCell> Cells; // row after row
    std::string Bytes;           // the texts (UTF-8) and blobs, one after another
    qsizetype RowCount = 0;

    const TSqlCell &At(qsizetype row, int column) const
    {
        return Cells[size_t(row * Columns.size() + column)];
    }
    const char *DataOf(const TSqlCell &c) const { return Bytes.data() + c.Int; }
};

// "insert into <table> (a,b) values (:a,:b)" for the named values.
QString SqlInsertOf(const QString &table, const TSqlParams &values);
// "a=:a,b=:b" for the named values, the body of an update's set clause.
QString SqlAssignmentsOf(const TSqlParams &values);

// The index of a result column by name, letter case ignored; -1 when missing.
int SqlColumnIndex(const QStringList &columns, const QString &name);

// Why the last Connect() failed, for callers that word their own message.
enum class TOpenFailure {
    None,
    Other,
    NotADatabase, // not a database, or the key does not fit
    Corrupt,
    Busy,        // another program or connection holds the file
    CannotRead,  // the file could not be opened (permission, missing)
    Unsupported, // a file format this SQLite does not know
    Io,
    ReadOnly // could not take the write lock of a read-only file
};

// Page ciphers of the program's databases.
enum class TCipher {
    None,
    ProjectAes256, // sqlcipher, legacy 4, 32-byte plain header, fixed salt
    Aes256Cbc,     // reportres.db
    Rc4            // public.db, config.db
};

// One SQLite connection of our own (the program's stand-in for a UniDAC
// connection): one sqlite3* guarded by a recursive lock (SQLite's own lock per
// call is left out: the handle is only ever used under this one),
// so that a transaction or statement list of one thread is never interleaved
// with another thread's statements. Not copyable; the data centre owns them.
class TUniConnection
{
public:
    explicit TUniConnection(const QString &name = QString());
    ~TUniConnection();
    TUniConnection(const TUniConnection &) = delete;
    TUniConnection &operator=(const TUniConnection &) = delete;

    // Settings; they take effect at the next Connect().
    QString Name() const { return m_name; }
    QString Database() const { return m_database; }
    void SetDatabase(const QString &path) { m_database = path; }
    void SetCipher(TCipher cipher, const QByteArray &key, const QByteArray &saltHex = QByteArray());
    void SetExclusive(bool exclusive) { m_exclusive = exclusive; } // locking mode
    void SetFullSync(bool full) { m_fullSync = full; }             // synchronous FULL
    void SetJournalDelete(bool del) { m_journalDelete = del; }     // journal mode DELETE
    void SetCreateMissing(bool create) { m_create = create; }      // create a missing file
    // Whether EnsureConnected() may open the file (default); a project's
    // connection is opened by the login alone, so once closed it stays closed.
    void SetOpenOnDemand(bool open) { m_openOnDemand = open; }
    QString ProviderName() const { return QStringLiteral("SQLite"); }
    // Asked before each statement that writes and before a transaction
    // starts; a false answer refuses it with the text given, nothing
    // written. A project's connection asks whether its file is still there.
    using TWriteCheck = std::function<bool(QString &why)>;
    void SetWriteCheck(TWriteCheck check);

    // Opens the file (creating it when missing) and checks the key with a
    // first read; a wrong key or a file that is not a database answers false
    // with a clear message and leaves the connection closed.
    bool Connect(QString *msg = nullptr);
    // Connect() unless already connected, decided under the lock, so two
    // threads asking at once never reopen a handle the other is using.
    // Without open on demand a closed connection answers false with
    // ClosedText().
    bool EnsureConnected(QString *msg = nullptr);
    void Disconnect();
    bool Connected() const;
    // "课表文件已关闭，请重新登录": the answer of a closed project connection.
    static QString ClosedText();
    // Why the last Connect() failed (None after a success).
    TOpenFailure OpenFailure() const { return m_openFailure; }
    // True when SQLite opened the file read-only (no write permission, or a
    // header that only allows reading); valid after a successful Connect().
    bool ReadOnly() const { return m_readOnly; }

    // Statements. Every routine answers false with the database's text
    // followed by the statement in square brackets; none throws. Exec, Query
    // and QueryRows run one statement and refuse a text holding more;
    // ExecScript runs them all.
    bool Exec(const QString &sql, QString *msg = nullptr, const TSqlParams &params = {},
              int *changes = nullptr);
    bool ExecScript(const QString &script, QString *msg = nullptr); // several statements
    // One statement of `columns` nameless parameters, compiled once and run
    // once per row of values: little-endian 64-bit integers, row after row.
    bool ExecRows(const QString &sql, int columns, const QByteArray &values, QString *msg = nullptr);
    bool Query(const QString &sql, const TSqlRowFn &onRow, QString *msg = nullptr,
               const TSqlParams &params = {}, QStringList *declTypes = nullptr);
    bool QueryRows(const QString &sql, TSqlRows &rows, QString *msg = nullptr, const TSqlParams &params = {});
    bool QueryCells(const QString &sql, TSqlCells &cells, QString *msg = nullptr);
    qint64 LastInsertRowId();
    // Whether the column is the row id of a table of the open file (declared
    // INTEGER PRIMARY KEY), read from the schema the connection holds. A
    // table whose key spans several columns answers true for each of them:
    // the caller rules those out (they come with an automatic index).
    bool IsRowidColumn(const QString &table, const QString &column);
    QString LastError() const;
    // The database's own text of the last failed statement, without the
    // statement (read under a Guard to be sure it is this thread's).
    QString LastDbText() const { return m_lastDbText; }
    // Its SQLite result code (extended; SQLITE_OK for a refusal of ours) and
    // the system's error number behind it (0 when none).
    int LastDbCode() const { return m_lastDbCode; }
    int LastSysErrno() const { return m_lastSysErrno; }

    // Explicit transaction. StartTransaction takes the connection for the
    // calling thread until Commit or Rollback, so other threads' statements
    // wait; the same thread may keep calling every routine meanwhile.
    bool StartTransaction(QString *msg = nullptr);
    bool Commit(QString *msg = nullptr);
    bool Rollback(QString *msg = nullptr);
    bool InTransaction() const;

    // The watcher of this connection's transactions until its handle closes
    // (not owned; nullptr removes it). While one is set, a writing statement
    // run outside a transaction runs in one of its own, every top-level
    // commit is judged by it first, and a commit it has not judged (a COMMIT
    // in a statement's text) is turned back unless it lets it through.
    void SetTransactionHook(TTransactionHook *hook);
    TTransactionHook *TransactionHook() const { return m_hook; }

    // Holds the connection for the calling thread while it lives.
    class Guard
    {
    public:
        explicit Guard(TUniConnection &c) : m_c(c) { m_c.lock(); }
        ~Guard() { m_c.unlock(); }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;

    private:
        TUniConnection &m_c;
    };

    sqlite3 *Handle() const { return m_db; } // for tests and blob helpers, under a Guard

    void lock();
    void unlock();

private:
    bool openHandle(QString *msg);
    void closeHandle();
    bool fail(const QString &text, QString *msg);
    bool failStmt(const QString &sql, QString *msg);
    bool writeRefused(QString *msg); // true: the write check said no
    // The watcher's part: SQLite's commit hook, whether a statement needs a
    // transaction of its own, the watcher told the connection is settled,
    // and the failure of a statement whose commit the watcher turned back.
    static int commitHook(void *self);
    bool needsOwnTransaction(sqlite3_stmt *st) const;
    // Begins the transaction of its own when the statement needs one (own
    // says whether it did); false: the statement is finalised, msg says why.
    bool beginOwnTransaction(sqlite3_stmt *st, bool &own, QString *msg);
    bool commitsOwnText(sqlite3_stmt *st) const;
    bool endOwnTransaction(bool commit, QString *msg);
    void settle();
    bool failTurnedBack(const QString &sql, QString *msg);
    // columns / declTypes: the names and declared types of the last statement
    // that has result columns, whether or not it gave a row.
    // script: run every statement of the text; otherwise exactly one, and
    // text after it is refused before anything runs.
    // onStatementRow, when given, reads each row from the statement itself
    // instead of onRow.
    bool run(const QString &sql, const TSqlParams &params, const TSqlRowFn &onRow, QString *msg, int *changes,
             QStringList *declTypes, QStringList *columns, bool script,
             const std::function<bool(sqlite3_stmt *)> &onStatementRow = {});

    QString m_name;
    QString m_database;
    TCipher m_cipher = TCipher::None;
    QByteArray m_key;
    QByteArray m_salt;
    bool m_exclusive = false;
    bool m_fullSync = false;
    bool m_journalDelete = false;
    bool m_create = true;
    bool m_openOnDemand = true;
    TWriteCheck m_writeCheck;

    TOpenFailure m_openFailure = TOpenFailure::None;
    bool m_readOnly = false;
    sqlite3 *m_db = nullptr;
    std::atomic<bool> m_open{false}; // read without waiting for the lock
    QString m_lastError;
    QString m_lastDbText;
    int m_lastDbCode = 0;
    int m_lastSysErrno = 0;

    // Recursive lock of our own: the owner thread and its depth.
    mutable std::mutex m_mx;
    std::condition_variable m_cv;
    std::thread::id m_owner;
    int m_depth = 0;
    std::atomic<int> m_txDepth{0}; // the transaction's hold on the lock

    TTransactionHook *m_hook = nullptr;
    bool m_judged = false; // the COMMIT now running was judged
    QString m_turnedBack;  // why the commit hook turned a commit back
};
