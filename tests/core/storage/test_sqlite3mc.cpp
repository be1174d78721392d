// The encrypted SQLite build: a keyed file round-trips, and without the key
// its tables cannot be read.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace
{
int exec(sqlite3 *db, const char *sql)
{
    // With no callback and no error pointer, rows are thrown away and the result code is all that
    // comes back. Statements split by semicolons run in turn up to the first that fails.
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}
} // namespace

TEST(Sqlite3mc, KeyedFileRoundTripsAndIsUnreadableWithoutKey)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/x.db").toStdString();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    // The cipher settings must come before sqlite3_key, which sets up the key under the scheme
    // chosen by then. The keyed reopening below repeats the same two.
    ASSERT_EQ(exec(db, "PRAGMA cipher='sqlcipher'; PRAGMA legacy=4;"), SQLITE_OK);
    // 6 is the length of "secret" in bytes, without the terminating zero.
    ASSERT_EQ(sqlite3_key(db, "secret", 6), SQLITE_OK);
    ASSERT_EQ(exec(db, "create table t(a text); insert into t values('课表');"), SQLITE_OK);
    sqlite3_close(db);

    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Opening reads nothing from the file, so it succeeds without a key. This query is the first
    // to read the header, which is where the encrypted bytes are rejected.
    EXPECT_EQ(exec(db, "select count(*) from t"), SQLITE_NOTADB);
    sqlite3_close(db);

    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(exec(db, "PRAGMA cipher='sqlcipher'; PRAGMA legacy=4;"), SQLITE_OK);
    ASSERT_EQ(sqlite3_key(db, "secret", 6), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select a from t", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "课表");
    // The column text belongs to the statement, so it is compared before this call. An unfinalized
    // statement would also make sqlite3_close fail with SQLITE_BUSY.
    sqlite3_finalize(st);
    sqlite3_close(db);
}
