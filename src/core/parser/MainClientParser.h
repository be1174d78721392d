#pragma once
#include "core/db/CustomDB.h"

#include <QString>
#include <QStringList>

#include <mutex>

class TQMsgPack;
class TQMemTable;
class TUniConnection;

// The command processor of one connection slot: every read and every change
// of project data arrives here as a request document (through the named API
// "asDBCommonAPI" of the data centre) and is answered in the response
// document with "__result.result" and "__result.msg".
//
// Request keys are read with their exact spelling and the state names
// ("cmd.GetData", "cmd.Command", ...) are compared case-sensitively.
// A state that fails through an exception answers False with the message and
// leaves nothing written: everything a request changes runs in one
// transaction.
//
// Where each part lives:
//   MainClientParser.cpp  entry, routing, model sources
//   ParserReads.cpp       GetData, Query, FetchData, GetPageData
//   ParserSequence.cpp    NewSysID, GetReserveIDApi, ResolveSequences,
//                         ParseSequence, CQRSCommandBySQL
//   ParserLogin.cpp       CheckLogin, CheckDocumentState, the other states
//   ParserCommand.cpp     ExecuteCommand and the command groups (written by
//                         the command side)
// The statement texts and value rules are in StatementText.h.
class TMainClientParser
{
public:
    TMainClientParser();
    ~TMainClientParser();
    TMainClientParser(const TMainClientParser &) = delete;
    TMainClientParser &operator=(const TMainClientParser &) = delete;

    QString Dialect;    // provider name in lower case ("sqlite")
    TCustomDB DB;       // the SQL wrapper on the slot's project connection
    int ConnectApi = 0; // slot served: catalogue key and id-allocator key

    // Binds the wrapper to the connection (when not bound yet) and refreshes
    // Dialect. Requests of the GUI thread and of a worker share one
    // processor per slot: the binding is written under a lock and only when
    // it changes, so concurrent requests on the same connection never write.
    void SetConnection(TUniConnection *connection);

    // The single entry: routes on "cmd.funname" ("asCQRSResult", "asUser",
    // "asLogin"); anything else leaves the response as it was.
    void Execute(TQMsgPack &request, TQMsgPack &response);

    // ---- model sources ---------------------------------------------------
    // Only models the slot's catalogue knows reach SQL; every other name is
    // refused, so no name can add SQL of its own to a statement.
    bool KnownModel(const QString &model) const;
    // "模型[<model>]不存在，操作被拒绝".
    static QString UnknownModelText(const QString &model);
    // FROM source of a read: the catalogue view of the slot (the table when
    // the entry has no view); a model text holding "select" unchanged when
    // allowSelect (a select of our own code, run as one statement). Empty
    // when the catalogue does not know the model.
    QString ReadSource(const QString &model, bool allowSelect = true) const;
    // The catalogue view of a known model cut down to the columns a read of
    // `columns` under `condition` can name (NarrowedViewSQL); empty when the
    // read takes the whole view.
    QString NarrowedSource(const QString &model, const QString &columns, const QString &condition) const;
    // Table of a change: the model with "." replaced by "_", written as a
    // quoted identifier unless it is a plain one.
    static QString TableOf(const QString &model);

    // ---- reads (ParserReads.cpp) ------------------------------------------
    void GetData(TQMsgPack &request, TQMsgPack &response);
    void Query(TQMsgPack &request, TQMsgPack &response);
    void FetchData(TQMsgPack &request, TQMsgPack &response);
    void GetPageData(TQMsgPack &request, TQMsgPack &response);
    // Runs a select and stores the rows' bytes under node."__result.data";
    // answers false with the database's message when the select failed.
    bool AnswerSQLRows(TQMsgPack &node, const QString &sql, QString &msg);
    void AnswerTableRows(TQMsgPack &node, TQMemTable &table);
    QString BuildSubModelWhere(const QString &model, const QString &condition, const QString &subrelationid,
                               const QString &relationid);
    void FillAttributeText(TQMemTable &table, const TQMsgPack &group);
    QString BuildPageSQL(const QString &source, const QString &keyfield, int ordertype,
                         const QString &whereclause, const QString &columns, int pageindex, int pagesize);
    QString ReplaceLimitPlaceholder(const QString &text);

    // ---- ids and document numbers (ParserSequence.cpp) ---------------------
    // A new record id (>= 1000) for the table from the allocator; false when
    // none could be had. keyColumn and idSource are accepted and not used.
    bool NewSysID(const QString &table, const QString &keyColumn, int &id, QString &msg,
                  const QString &idSource = QString());
    // The same from the table's counter key (TSysID::KeyOf), named once by
    // a caller that reserves many ids of one table.
    bool NextSysID(const QString &counter, const QString &table, int &id);
    // The first of count ids in a row from the counter, taken in one step.
    bool NextSysIDs(const QString &counter, const QString &table, int count, int &first);
    void GetReserveIDApi(TQMsgPack &request, TQMsgPack &response);
    // The execution step of commands: replaces "GetSequence(...)" tokens by
    // document numbers (answered as "__result.orderno<k>" in response when
    // given, k counted from firstIndex), then runs the statements (one
    // transaction when isTransaction).
    bool ResolveSequences(TQMsgPack *response, QStringList &statements, bool isTransaction, QString &msg,
                          int firstIndex = 0);
    bool NextSequenceNumber(const QString &token, QString &number, QString &msg);
    bool NextSequenceValue(const QString &table, int increment, int &value, QString &msg, int rowId);
    bool FindOrAddDateRange(const QString &fieldName, const QString &dateFrom, int &rangeId, QString &msg,
                            int sequenceId, const QString &dateType, const QString &dateTo);
    void ParseSequence(TQMsgPack &request, TQMsgPack &response);
    // "cmd.CommandBySQL": the statements of the groups through ResolveSequences.
    void CQRSCommandBySQL(TQMsgPack &request, TQMsgPack &response);

    // ---- login and the other states (ParserLogin.cpp) ----------------------
    void CheckLogin(TQMsgPack &request, TQMsgPack &response);
    // The document state guard (mode 0) or read-back (mode 1) of a
    // "CheckState"/"GetState" node; true when the command must be refused.
    // Writes "state" into the response.
    bool CheckDocumentState(const TQMsgPack &stateNode, TQMsgPack &response, int mode, QString &msg);
    void UserInfo(TQMsgPack &request, TQMsgPack &response);
    void GetServerDateTime(TQMsgPack &request, TQMsgPack &response);
    void ExeSQLScript(TQMsgPack &request, TQMsgPack &response);
    void UploadDoc(TQMsgPack &request, TQMsgPack &response);
    void UploadStream(TQMsgPack &request, TQMsgPack &response);
    void GetNewTableView(TQMsgPack &request, TQMsgPack &response);
    void InitTablesByBookID(TQMsgPack &request, TQMsgPack &response);
    // "cmd.SQLTool" (ParserSqlTool.cpp): the administrator's SQL on this
    // slot's connection, with the checks of TSqlToolRunner.
    void SQLTool(TQMsgPack &request, TQMsgPack &response);

    // ---- commands (ParserCommand.cpp, the command side) --------------------
    // State "cmd.Command": the whole command document of numbered groups,
    // executed in one transaction, group after group (a group sees what the
    // groups before it wrote). Writes "TotalGroup", "Group%d.id",
    // "__result.result", "__result.msg" (and "__result.sqlcount", "state",
    // "__result.orderno<k>" where due) into the response and answers the
    // value written to "__result.result". Runs the "CheckState" guard and
    // the "GetState" read-back itself (CheckDocumentState) and executes its
    // statement list through ResolveSequences. An exception thrown out of it
    // is answered by the caller as False with the exception's message.
    bool ExecuteCommand(TQMsgPack &request, TQMsgPack &response);

private:
    void DispatchQueryState(TQMsgPack &request, TQMsgPack &response);

    std::mutex m_bindLock; // SetConnection's writes of DB and Dialect
};
