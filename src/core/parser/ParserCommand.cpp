// State "cmd.Command": command documents of numbered groups turned into
// statements and run in one transaction.
#include "core/api/QMsgPack.h"
#include "core/parser/CommandBuilder.h"
#include "core/parser/DocumentNames.h"
#include "core/parser/GroupKeys.h"
#include "core/parser/MainClientParser.h"
#include "core/parser/StatementText.h"

using namespace GroupKeys;

namespace
{
// The command's own transaction: rolled back unless committed.
class TCommandTransaction
{
public:
    TCommandTransaction(TCustomDB &db, bool wanted) : m_db(db)
    {
        if (wanted && db.GetConnection())
            m_open = db.StartTransaction(m_msg);
        m_ok = !wanted || !db.GetConnection() || m_open;
    }
    ~TCommandTransaction()
    {
        if (m_open) {
            QString m;
            m_db.Rollback(m);
        }
    }
    TCommandTransaction(const TCommandTransaction &) = delete;
    TCommandTransaction &operator=(const TCommandTransaction &) = delete;

    bool Started() const { return m_ok; }
    QString Message() const { return m_msg; }
    bool Commit()
    {
        if (!m_open)
            return true;
        if (!m_db.Commit(m_msg))
            return false; // the destructor rolls back
        m_open = false;
        return true;
    }

private:
    TCustomDB &m_db;
    QString m_msg;
    bool m_open = false;
    bool m_ok = true;
};

// The path of the first text in the document holding a NUL character (the
// database would cut the text there or refuse the statement); empty if none.
QString NulValueIn(const TQMsgPack &node)
{
    if (node.DataType() == TQMsgPackType::String && node.AsString().contains(QChar(0)))
        return node.Path();
    if (node.Name().contains(QChar(0)))
        return node.Path();
    for (int i = 0; i < node.Count(); ++i) {
        const QString bad = NulValueIn(*node.Items(i));
        if (!bad.isEmpty())
            return bad;
    }
    return QString();
}

} // namespace

// ---- the state ------------------------------------------------------------------

bool TMainClientParser::ExecuteCommand(TQMsgPack &request, TQMsgPack &response)
{
    QString msg;
    if (const TQMsgPack *state = request.ItemByPath(S("CheckState"))) {
        if (CheckDocumentState(*state, response, 0, msg)) {
            response.SetResult(false, msg);
            return false;
        }
        msg.clear();
    }

    QStringList list;
    bool debug = false;
    bool isSplit = false;
    bool isTransaction = true;
    int perGroupNum = 0;
    if (request.Exists(S("isSplit"))) {
        perGroupNum = request.AsInteger(S("PerGroupNum"));
        // Without a positive chunk size the statements run as one batch
        // below; answering True for statements never run would lose them.
        isSplit = request.AsBoolean(S("isSplit")) && perGroupNum > 0;
    }
    if (request.Exists(S("isTransaction")))
        isTransaction = request.AsBoolean(S("isTransaction"));
    if (const QString bad = NulValueIn(request); !bad.isEmpty()) {
        response.SetResult(false, QStringLiteral("[%1]的值含有空字符(NUL)，无法保存").arg(bad));
        return false;
    }
    if (!CleanDocumentNames(request, msg)) {
        response.SetResult(false, msg);
        return false;
    }
    // The reads the builder makes (existence checks, tree bounds) and the
    // statements run in one transaction: each group is built from what the
    // groups before it wrote, and nothing outlives a failed command.
    // Split commands commit chunk by chunk and keep their own transactions.
    TCommandTransaction tx(DB, isTransaction && !isSplit);
    if (!tx.Started()) {
        response.SetResult(false, tx.Message());
        return false;
    }
    debug = request.Exists(S("IsDebug")) && request.AsBoolean(S("IsDebug"));
    try {
        // The debug text lists the statements without running any.
        TCommandBuilder builder(*this);
        list = builder.ComputeSQLList(request, response, isTransaction, perGroupNum, isSplit, msg, !debug);
    } catch (const std::exception &e) {
        response.Clear();
        response.SetResult(false, msg.isEmpty() ? QString::fromUtf8(e.what()) : msg);
        return false;
    }

    bool ok = false;
    if (debug) {
        if (!msg.isEmpty()) {
            response.SetResult(false, msg);
        } else {
            QString text;
            for (const QString &s : list)
                text += s + S("\r\n");
            ok = true;
            response.SetResult(true, text);
        }
    } else if (!msg.isEmpty()) {
        response.SetResult(false, msg);
    } else if (list.isEmpty()) {
        // Nothing to run: a success only when the group found its record
        // (a check group whose row exists).
        ok = true;
        if (response.Exists(S("TotalGroup")))
            ok = response.AsInteger(S("TotalGroup")) >= 1 && response.Exists(S("Group1.id"));
        else
            ok = response.Exists(S("id"));
        response.SetResult(ok, QString());
        response.SetInteger(S("__result.sqlcount"), 0);
    } else if (isSplit) {
        ok = true;
        response.SetResult(true, QString());
    } else {
        try {
            ok = true;
            QString post;
            CategoryPostStep(*this, request, post, isTransaction);
            response.SetResult(ok, post);
        } catch (const std::exception &e) {
            response.Clear();
            response.SetResult(false, QString::fromUtf8(e.what()));
            return false;
        }
    }
    if (ok && !debug && !tx.Commit()) {
        ok = false;
        response.SetResult(false, tx.Message());
    }
    if (ok) {
        if (const TQMsgPack *state = request.ItemByPath(S("GetState"))) {
            QString m;
            CheckDocumentState(*state, response, 1, m);
        }
    }
    return ok;
}
