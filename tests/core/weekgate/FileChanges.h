#pragma once
// Every row a test's writes change in the project file, recorded while the
// recorder lives (tables without a declared key by their row ids): whether
// anything differs from when it began, and the file put back as it was, as
// by hand (outside the week gate).
#include "core/db/UniConnection.h"
#include "support/NoWeekGate.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <memory>

class TFileChanges
{
public:
    explicit TFileChanges(TUniConnection &connection) : m_con(connection) { start(); }
    ~TFileChanges() { stop(); }
    TFileChanges(const TFileChanges &) = delete;
    TFileChanges &operator=(const TFileChanges &) = delete;

    bool Recording() const { return m_session != nullptr; }

    // What differs from when recording began; empty when nothing does.
    QByteArray Changes()
    {
        const TUniConnection::Guard hold(m_con);
        int size = 0;
        void *bytes = nullptr;
        if (!m_session || sqlite3session_changeset(m_session, &size, &bytes) != SQLITE_OK) {
            sqlite3_free(bytes);
            return QByteArrayLiteral("(unreadable)");
        }
        const QByteArray out(static_cast<const char *>(bytes), size);
        sqlite3_free(bytes);
        return out;
    }

    // Puts every changed row back and records afresh. Triggers stay still,
    // so that the rows come back exactly as they were.
    bool Undo(QString &msg)
    {
        const QByteArray changes = Changes();
        if (changes == QByteArrayLiteral("(unreadable)")) {
            msg = QStringLiteral("the changes could not be read");
            return false;
        }
        stop();
        bool ok = true;
        if (!changes.isEmpty()) {
            const TNoWeekGate byHand(m_con);
            const TUniConnection::Guard hold(m_con);
            sqlite3 *db = m_con.Handle();
            int triggers = 1;
            sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggers);
            sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
            const int rc = sqlite3changeset_apply_v2(
                db, int(changes.size()), const_cast<char *>(changes.constData()), nullptr,
                [](void *, int, sqlite3_changeset_iter *) { return SQLITE_CHANGESET_ABORT; }, nullptr,
                nullptr, nullptr, SQLITE_CHANGESETAPPLY_INVERT | SQLITE_CHANGESETAPPLY_FKNOACTION);
            sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, triggers, nullptr);
            ok = rc == SQLITE_OK;
            if (!ok)
                msg = QString::fromUtf8(sqlite3_errmsg(db));
        }
        start();
        return ok && Recording();
    }

private:
    void start()
    {
        const TUniConnection::Guard hold(m_con);
        sqlite3_session *s = nullptr;
        if (sqlite3session_create(m_con.Handle(), "main", &s) != SQLITE_OK) {
            sqlite3session_delete(s);
            return;
        }
        int rowid = 1;
        sqlite3session_object_config(s, SQLITE_SESSION_OBJCONFIG_ROWID, &rowid);
        if (sqlite3session_attach(s, nullptr) != SQLITE_OK) {
            sqlite3session_delete(s);
            return;
        }
        m_session = s;
    }
    void stop()
    {
        const TUniConnection::Guard hold(m_con);
        if (m_session)
            sqlite3session_delete(m_session);
        m_session = nullptr;
    }

    TUniConnection &m_con;
    sqlite3_session *m_session = nullptr;
};
