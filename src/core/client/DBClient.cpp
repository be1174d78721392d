/*
 * Turns database calls of the client into message documents, sends each through one named API and
 * unpacks the answer into a table, an id or a message. The functions that run a processor state
 * first have route() stamp the routing keys; opening a connection sets its own. An answer without
 * a result flag counts as no answer, apart from one that says false. Writes add a loop: when the
 * week gate turns one back, the user is asked, the approvals go into the same document and it is
 * sent again.
 */
#include "core/client/DBClient.h"

#include "core/api/ApiRegistry.h"
#include "core/api/QMsgPack.h"
#include "core/audit/WeekGateDocument.h"
#include "core/client/WeekQuestion.h"
#include "core/data/QMemTable.h"
#include "core/db/UserInfo.h"
#include "core/notice/Messages.h"

#include <limits>

namespace
{

// The same three paths are read from the root of an answer and, in DBQuery, from the node of each
// group.
const QString kResult = QStringLiteral("__result.result");
const QString kMsg = QStringLiteral("__result.msg");
const QString kData = QStringLiteral("__result.data");

// The routing keys of a processor state; connectApi, when given, names the
// slot (a caller's document keeps its own "connectapi", else slot 1).
void route(TQMsgPack &rq, const QString &state, int connectApi = 0)
{
    // A slot given by the caller wins over one already in the document. With connectApi 0, a
    // document carrying slot 3 keeps 3 and one carrying none gets 1.
    if (connectApi > 0)
        rq.SetInteger(QStringLiteral("connectapi"), connectApi);
    else if (!rq.Exists(QStringLiteral("connectapi")))
        rq.SetInteger(QStringLiteral("connectapi"), 1);
    // Set anew at every send, so a document that was turned back can pass through here again
    // unchanged.
    rq.SetString(QStringLiteral("exetype"), QStringLiteral("asExecute"));
    rq.SetString(QStringLiteral("cmd.apiname"), QStringLiteral("CommonApi"));
    rq.SetString(QStringLiteral("cmd.funname"), QStringLiteral("asCQRSResult"));
    rq.SetString(QStringLiteral("CQRSQueryState"), state);
}

// Loads a rows image into the table; an empty image leaves it as it was.
// A damaged image is reported in msg.
bool loadRows(const TQMsgPack &node, TQMemTable &table, QString &msg)
{
    const QByteArray bytes = node.AsBytes(kData);
    // False with msg untouched means there was nothing to load; a damaged image also gives false
    // but leaves its reason in msg. Callers here ignore the return value and go by msg or the
    // table's state.
    if (bytes.isEmpty())
        return false;
    try {
        table.LoadFromBytes(bytes);
        table.Open();
        return true;
    } catch (const std::exception &e) {
        msg = QString::fromUtf8(e.what());
        return false;
    }
}

void showIf(bool show, const QString &msg)
{
    if (show && !msg.isEmpty())
        ShowDatabaseError(msg);
}

// One send of a command document: the new id (0 on failure), the message,
// and the findings when the week gate turned the write back.
qint64 sendCommand(TQMsgPack &document, QString &msg, bool inTransaction, bool debug, TWeekFindings &refused)
{
    // Both outputs are cleared first because DBCommand calls this in a loop: findings left from
    // the send before would otherwise raise the question again.
    msg.clear();
    refused.clear();
    route(document, QStringLiteral("cmd.Command"));
    document.SetBoolean(QStringLiteral("isTransaction"), inTransaction);
    if (debug)
        document.SetBoolean(QStringLiteral("IsDebug"), true);
    TQMsgPack rs;
    CallDBCommonAPI(document, rs);
    // With no answer, msg and refused both stay empty, so askToApprove finds nothing to ask and
    // the caller's loop ends.
    if (!rs.Exists(kResult))
        return 0;
    msg = rs.AsString(kMsg);
    if (!rs.AsBoolean(kResult)) {
        refused = WeekFindingsOf(rs);
        return 0;
    }
    // An answer that counts groups gives the id of its first group. A success that names no id
    // returns 1, since 0 is what callers read as failure; an answer counting 0 groups returns 0.
    if (rs.Exists(QStringLiteral("TotalGroup"))) {
        if (rs.AsInteger(QStringLiteral("TotalGroup")) > 0)
            return rs.Exists(QStringLiteral("Group1.id")) ? rs.AsInt64(QStringLiteral("Group1.id")) : 1;
        return 0;
    }
    return rs.Exists(QStringLiteral("id")) ? rs.AsInt64(QStringLiteral("id")) : 1;
}

// Asks about the findings the week gate turned a write back for. 是: the
// document approves exactly them (with those approved before) and true
// sends it again. 否: the message is cleared, since the road has nothing
// more to show. Unasked (no question installed, not the GUI thread), or
// findings approved already: the refusal and its message stand.
bool askToApprove(TQMsgPack &document, const TWeekFindings &refused, QStringList &approved, QString &msg)
{
    // Only findings not yet approved lead to a question. This also ends the loop: if a resend is
    // refused for nothing but approved keys, asking again could change nothing. Example: the first
    // refusal names A and B and the user agrees; the second names B and C, so fresh is C alone and
    // the document then carries A, B and C.
    QStringList fresh;
    for (const QString &key : WeekFindingKeys(refused))
        if (!approved.contains(key))
            fresh << key;
    if (fresh.isEmpty())
        return false;
    switch (AskWeekQuestion(refused)) {
    case TWeekAnswer::Yes:
        approved << fresh;
        // The whole list is written, not just the fresh keys, so approvals from earlier rounds go
        // along with the next send.
        SetWeekApproved(document, approved);
        return true;
    case TWeekAnswer::No:
        // The empty message keeps showIf in DBCommand silent after the user has declined.
        msg.clear();
        return false;
    case TWeekAnswer::Unasked:
        break;
    }
    return false;
}

} // namespace

// The one door to the API for this client; each request here, opening a connection included,
// passes through it.
void CallDBCommonAPI(TQMsgPack &request, TQMsgPack &response)
{
    CallApi(QStringLiteral("asDBCommonAPI"), request, response);
}

bool DBCommonOpen(const QString &host, const QString &userName, const QString &password,
                  const QString &authUser, const QString &authCode, const QString &captcha, int port,
                  QString &msg, int connectApi)
{
    // Does not go through route(): opening has its own exetype and names no processor state, so
    // the slot is set directly and a 0 would be sent as it is.
    msg.clear();
    TQMsgPack rq, rs;
    rq.SetString(QStringLiteral("exetype"), QStringLiteral("asOpen"));
    rq.SetString(QStringLiteral("host"), host);
    rq.SetString(QStringLiteral("username"), userName);
    rq.SetString(QStringLiteral("password"), password);
    rq.SetString(QStringLiteral("authuser"), authUser);
    rq.SetString(QStringLiteral("authcode"), authCode);
    rq.SetString(QStringLiteral("captcha"), captcha);
    rq.SetInteger(QStringLiteral("port"), port);
    rq.SetInteger(QStringLiteral("connectapi"), connectApi);
    CallDBCommonAPI(rq, rs);
    if (!rs.Exists(kResult))
        return false;
    msg = rs.AsString(kMsg);
    return rs.AsBoolean(kResult);
}

bool DBCommonLogin(QString &msg, int connectApi)
{
    // Opens with the credentials kept in UserInfo(), which must be filled in before this is
    // called.
    const TUserInfo &u = UserInfo();
    return DBCommonOpen(u.host, u.username, u.password, u.authuser, u.authcode, u.captcha, u.port, msg,
                        connectApi);
}

void DBGetData(TQMemTable &table, const QString &model, const QString &where, const QString &fields,
               QString &msg, bool showErrors, int connectApi)
{
    msg.clear();
    TQMsgPack rq, rs;
    route(rq, QStringLiteral("cmd.GetData"), connectApi);
    rq.SetString(QStringLiteral("cmd.modelname"), model);
    rq.SetString(QStringLiteral("cmd.wheresql"), where);
    rq.SetString(QStringLiteral("cmd.fieldsname"), fields);
    CallDBCommonAPI(rq, rs);
    if (!rs.Exists(kResult))
        return;
    // On success msg can only come from a damaged image, as the answer's own message is read on
    // failure alone. DBFetchData and DBGetPageData differ: they pass on the message of a
    // successful answer too.
    if (rs.AsBoolean(kResult))
        loadRows(rs, table, msg);
    else
        msg = rs.AsString(kMsg);
    showIf(showErrors, msg);
}

bool DBHasData(const QString &model, const QString &where, QString &msg, const QString &fields)
{
    // A failed read gives false just as an empty result does, so a caller that must tell them
    // apart has to look at msg. Errors are also shown to the user from here.
    TQMemTable table;
    DBGetData(table, model, where, fields, msg, true, 1);
    return table.Active() && table.RecordCount() > 0;
}

void DBGetPageData(TQMemTable &table, const QString &model, const QString &keyField, const QString &where,
                   const QString &customViewSql, int pageSize, int pageIndex, const QString &fields,
                   bool showAll, int orderType, QString &msg, int &total, int &pageCount, int calcMode,
                   bool showErrors, int connectApi)
{
    msg.clear();
    TQMsgPack rq, rs;
    route(rq, QStringLiteral("cmd.GetPageData"), connectApi);
    rq.SetString(QStringLiteral("cmd.modelname"), model);
    rq.SetBoolean(QStringLiteral("cmd.showall"), showAll);
    rq.SetString(QStringLiteral("cmd.wheresql"), where);
    rq.SetString(QStringLiteral("cmd.customviewsql"), customViewSql);
    rq.SetString(QStringLiteral("cmd.keyfield"), keyField);
    rq.SetString(QStringLiteral("cmd.fieldsname"), fields);
    rq.SetInteger(QStringLiteral("cmd.pagesize"), pageSize);
    rq.SetInteger(QStringLiteral("cmd.pageindex"), pageIndex);
    rq.SetInteger(QStringLiteral("cmd.ordertype"), orderType);
    // Mode 1 adds these four fixed keys; any other value sends none of them.
    if (calcMode == 1) {
        rq.SetString(QStringLiteral("cmd.caclmodel"), QStringLiteral("product.attribute.value.prod.rel"));
        rq.SetString(QStringLiteral("cmd.caclkey"), QStringLiteral("prod_id"));
        rq.SetString(QStringLiteral("cmd.modelkey"), QStringLiteral("id"));
        rq.SetString(QStringLiteral("cmd.modelfield"), QStringLiteral("attribute_name"));
    }
    CallDBCommonAPI(rq, rs);
    // Without an answer total and pageCount keep what the caller put in them, so they need a
    // starting value.
    if (!rs.Exists(kResult))
        return;
    QString loadMsg;
    if (rs.AsBoolean(kResult)) {
        total = rs.AsInteger(QStringLiteral("__result.totalnum"));
        loadRows(rs, table, loadMsg);
        // Rounds up: 45 rows at 20 a page give (45 + 19) / 20 = 3 pages. With no rows, or no table
        // loaded, pageCount is left as it was.
        if (table.Active() && total > 0) {
            // Without a positive page size everything is one page.
            pageCount = (showAll || pageSize < 1) ? 1 : (total + pageSize - 1) / pageSize;
        }
    }
    // The answer's message comes first; the loading error is used only when the answer has none.
    msg = rs.AsString(kMsg);
    if (msg.isEmpty())
        msg = loadMsg;
    showIf(showErrors, msg);
}

void DBFetchData(TQMemTable &table, const QString &sql, QString &msg, int connectApi)
{
    msg.clear();
    TQMsgPack rq, rs;
    route(rq, QStringLiteral("cmd.FetchData"), connectApi);
    rq.SetString(QStringLiteral("cmd.SQL"), sql);
    CallDBCommonAPI(rq, rs);
    if (!rs.Exists(kResult))
        return;
    QString loadMsg;
    if (rs.AsBoolean(kResult))
        loadRows(rs, table, loadMsg);
    msg = rs.AsString(kMsg);
    if (msg.isEmpty())
        msg = loadMsg;
}

bool DBQuery(const QList<TQMemTable *> &tables, const QList<QStringList> &lists, QString &msg,
             bool showErrors, bool showSQL, int connectApi)
{
    msg.clear();
    if (lists.isEmpty())
        return false;
    TQMsgPack rq, rs;
    // The lists are columns, not queries: entry i of every list together describes query i, and
    // the first list sets how many there are. A shorter list yields empty strings through value().
    const int count = int(lists.first().size());
    const auto entry = [&](int list, int i) { return lists.value(list).value(i); };
    for (int i = 0; i < count; ++i) {
        TQMsgPack *g = rq.ForcePath(QStringLiteral("Group%1").arg(i + 1));
        // The number of lists decides what they mean: one holds SQL, two hold condition and model,
        // four or more add fields and a view condition, and lists past the fourth are ignored.
        switch (lists.size()) {
        case 1:
            g->SetString(QStringLiteral("cmd.SQL"), entry(0, i));
            break;
        case 2:
            g->SetString(QStringLiteral("cmd.wheresql"), entry(0, i));
            g->SetString(QStringLiteral("cmd.modelname"), entry(1, i));
            break;
        case 3:
            // With three lists the choice is made query by query: where model and fields are both
            // empty, the first entry is a full SQL statement rather than a condition.
            if (!entry(1, i).isEmpty() || !entry(2, i).isEmpty()) {
                g->SetString(QStringLiteral("cmd.wheresql"), entry(0, i));
                g->SetString(QStringLiteral("cmd.modelname"), entry(1, i));
                g->SetString(QStringLiteral("cmd.fieldsname"), entry(2, i));
            } else {
                g->SetString(QStringLiteral("cmd.SQL"), entry(0, i));
            }
            break;
        default:
            g->SetString(QStringLiteral("cmd.wheresql"), entry(0, i));
            g->SetString(QStringLiteral("cmd.modelname"), entry(1, i));
            g->SetString(QStringLiteral("cmd.fieldsname"), entry(2, i));
            g->SetString(QStringLiteral("cmd.viewwheresql"), entry(3, i));
            break;
        }
    }
    rq.SetInteger(QStringLiteral("TotalGroup"), count);
    route(rq, QStringLiteral("cmd.Query"), connectApi);
    if (showSQL)
        rq.SetBoolean(QStringLiteral("cmd.showsql"), true);
    CallDBCommonAPI(rq, rs);
    if (!rs.Exists(kResult))
        return false;
    if (!rs.AsBoolean(kResult)) {
        // A failed read touches no table; its reason is the answer's.
        msg = rs.AsString(kMsg);
        showIf(showErrors, msg);
        return false;
    }
    QString sqlText;
    for (int i = 0; i < count; ++i) {
        // Groups are numbered from 1 while tables count from 0, so Group1 fills tables[0]. A group
        // absent from the answer leaves its table alone.
        const TQMsgPack *g = rs.ItemByPath(QStringLiteral("Group%1").arg(i + 1));
        if (!g)
            continue;
        // The table list may be shorter than the queries or hold null pointers; such a result is
        // dropped, but its message and SQL are still collected.
        if (g->AsBoolean(kResult) && i < tables.size() && tables.at(i))
            loadRows(*g, *tables.at(i), msg);
        msg += g->AsString(kMsg);
        const QString sql = g->AsString(QStringLiteral("__result.sql"));
        if (!sql.isEmpty())
            sqlText += sql + QStringLiteral("\r\n");
    }
    showIf(showErrors, msg);
    if (showSQL && !sqlText.isEmpty())
        ShowTextWindow(sqlText);
    // True speaks for the request as a whole. A single group that failed leaves its table as it
    // was and adds its text to msg.
    return true;
}

qint64 DBCommand(TQMsgPack &document, QString &msg, bool inTransaction, bool showErrors, bool debug)
{
    TWeekFindings refused;
    QStringList approved;
    qint64 id = 0;
    // Repeats only while the write failed and the user has just approved new findings; any other
    // failure leaves after one send. The document is changed by this and keeps the approvals
    // afterwards.
    do
        id = sendCommand(document, msg, inTransaction, debug, refused);
    while (id == 0 && askToApprove(document, refused, approved, msg));
    showIf(showErrors, msg);
    return id;
}

qint64 DBCommandWeek(TQMsgPack &document, QString &msg, TWeekFindings &refused, bool inTransaction)
{
    // One send without a question or an error window: the findings go back to the caller, who
    // decides what to do with them.
    return sendCommand(document, msg, inTransaction, false, refused);
}

bool DBCommandBySQL(TQMsgPack &document, QString &msg)
{
    // The same approval loop as DBCommand, but success is the result flag instead of an id, and
    // msg is left for the caller to show.
    TWeekFindings refused;
    QStringList approved;
    bool ok = false;
    do {
        msg.clear();
        refused.clear();
        route(document, QStringLiteral("cmd.CommandBySQL"));
        TQMsgPack rs;
        CallDBCommonAPI(document, rs);
        if (!rs.Exists(kResult))
            return false;
        msg = rs.AsString(kMsg);
        ok = rs.AsBoolean(kResult);
        if (!ok)
            refused = WeekFindingsOf(rs);
    } while (!ok && askToApprove(document, refused, approved, msg));
    return ok;
}

void DBGetNewTableView(const QString &model, int connectApi, QString &viewName)
{
    TQMsgPack rq, rs;
    route(rq, QStringLiteral("cmd.GetNewTableView"), connectApi);
    rq.SetString(QStringLiteral("modelname"), model);
    CallDBCommonAPI(rq, rs);
    // On success the message field carries the view's name. On failure viewName keeps its former
    // value.
    if (rs.ResultOk())
        viewName = rs.AsString(kMsg);
}

qint64 DBReserveIDs(const QString &model, const QString &checkWhere, int connectApi)
{
    // Reserves a single id, with an optional condition sent along; 0 means none was reserved.
    TQMsgPack rq, rs;
    route(rq, QStringLiteral("cmd.GetReserveID"), connectApi);
    rq.SetInteger(QStringLiteral("TotalGroup"), 1);
    rq.SetInteger(QStringLiteral("Group1.TotalID"), 1);
    rq.SetString(QStringLiteral("Group1.ReserveModel"), model);
    rq.SetBoolean(QStringLiteral("Group1.ID1"), true);
    if (!checkWhere.isEmpty())
        rq.SetString(QStringLiteral("Group1.checkwhere1"), checkWhere);
    CallDBCommonAPI(rq, rs);
    if (!rs.ResultOk())
        return 0;
    return rs.AsInt64(QStringLiteral("Group1.ID1.id"));
}

bool DBReserveIDList(const QString &model, int count, QList<int> &ids, QString &msg, int connectApi)
{
    ids.clear();
    msg.clear();
    // Asking for no ids succeeds with an empty list and sends nothing.
    if (count < 1)
        return true;
    TQMsgPack rq, rs;
    route(rq, QStringLiteral("cmd.GetReserveID"), connectApi);
    rq.SetInteger(QStringLiteral("TotalGroup"), 1);
    rq.SetInteger(QStringLiteral("Group1.TotalID"), count);
    rq.SetString(QStringLiteral("Group1.ReserveModel"), model);
    rq.SetBoolean(QStringLiteral("Group1.Run"), true);
    CallDBCommonAPI(rq, rs);
    if (!rs.ResultOk()) {
        msg = rs.AsString(kMsg);
        return false;
    }
    // The answer gives only the first id and the rest follow on from it: first 100 with count 3
    // gives 100, 101, 102. The last one is worked out in 64 bits and checked against the int range
    // before the loop narrows it.
    const qint64 first = rs.AsInt64(QStringLiteral("Group1.FirstID"));
    if (first < 1 || first + count - 1 > std::numeric_limits<int>::max())
        return false;
    ids.reserve(count);
    for (int j = 0; j < count; ++j)
        ids << int(first) + j;
    return true;
}

bool DBInitTablesByBookID(QString &msg, int connectApi)
{
    msg.clear();
    TQMsgPack rq, rs;
    route(rq, QStringLiteral("cmd.InitTablesByBookID"), connectApi);
    // The account's codes travel inside the command here, under cmd., unlike in DBCommonOpen where
    // they stand at the root.
    rq.SetString(QStringLiteral("cmd.authuser"), UserInfo().authuser);
    rq.SetString(QStringLiteral("cmd.authcode"), UserInfo().authcode);
    CallDBCommonAPI(rq, rs);
    if (!rs.Exists(kResult))
        return false;
    msg = rs.AsString(kMsg);
    return rs.AsBoolean(kResult);
}
