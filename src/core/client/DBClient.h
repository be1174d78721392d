#pragma once
#include "core/audit/WeekAudit.h"

#include <QList>
#include <QString>
#include <QStringList>

class TQMsgPack;
class TQMemTable;

// The client routines of the data handler "asDBCommonAPI": each builds its
// request, calls the handler, reads the answer and frees both documents.
// A routine whose answer holds no "__result.result" (no handler, or one that
// wrote nothing) answers False, 0 or nothing and leaves the message empty.
// Rows arrive as the saved image of an in-memory table; a table is replaced
// only by a successful answer with a non-empty image.
// Connection slot 1 is the project database.

// Calls "asDBCommonAPI" (an unregistered name does nothing).
void CallDBCommonAPI(TQMsgPack &request, TQMsgPack &response);

// "exetype" "asOpen": opens (logs in to) the data source of the slot.
bool DBCommonOpen(const QString &host, const QString &userName, const QString &password,
                  const QString &authUser, const QString &authCode, const QString &captcha, int port,
                  QString &msg, int connectApi = 1);
// DBCommonOpen with the fields of the logged-in user record.
bool DBCommonLogin(QString &msg, int connectApi = 1);

// Rows of a model ("cmd.GetData"); the message is shown when showErrors.
void DBGetData(TQMemTable &table, const QString &model, const QString &where, const QString &fields,
               QString &msg, bool showErrors = true, int connectApi = 1);
// True when the model has a row matching the condition (slot 1; errors shown).
bool DBHasData(const QString &model, const QString &where, QString &msg,
               const QString &fields = QStringLiteral("id"));
// One page of rows and the total ("cmd.GetPageData"). pageCount: 1 with
// showAll (or a page size below 1), else the total divided by the page size,
// rounded up; left as it was when no rows came back. calcMode 1 fills the
// attribute text column.
void DBGetPageData(TQMemTable &table, const QString &model, const QString &keyField, const QString &where,
                   const QString &customViewSql, int pageSize, int pageIndex, const QString &fields,
                   bool showAll, int orderType, QString &msg, int &total, int &pageCount, int calcMode = 0,
                   bool showErrors = true, int connectApi = 1);
// Rows of a complete select ("cmd.FetchData"); nothing is shown.
void DBFetchData(TQMemTable &table, const QString &sql, QString &msg, int connectApi = 1);
// Several reads in one request ("cmd.Query"); lists give the queries by
// column: one list: selects; two: conditions, models; three: conditions,
// models, column lists (a query with empty model and columns is a complete
// select); four: as three plus view conditions. Query i fills tables[i].
bool DBQuery(const QList<TQMemTable *> &tables, const QList<QStringList> &lists, QString &msg,
             bool showErrors = true, bool showSQL = false, int connectApi = 1);
// Executes a command document ("cmd.Command"); answers the new id (the
// answer's Group1.id, else 1 on success) or 0 on failure. When the week gate
// turns the write back, the user is asked (on the GUI thread, with the
// question installed): 是 sends the document again approving the findings
// listed, 否 answers 0 with an empty message. Unasked, the message names
// the findings.
qint64 DBCommand(TQMsgPack &document, QString &msg, bool inTransaction = true, bool showErrors = true,
                 bool debug = false);
// DBCommand for a road that handles the findings itself: nobody is asked
// and nothing is shown; a write the gate turned back answers 0 with its
// findings in `refused`. To store it all the same, send the document again
// with SetWeekApproved(document, WeekFindingKeys(refused)).
qint64 DBCommandWeek(TQMsgPack &document, QString &msg, TWeekFindings &refused, bool inTransaction = true);
// Runs the statements of a document ("cmd.CommandBySQL"); the week gate's
// question as in DBCommand.
bool DBCommandBySQL(TQMsgPack &document, QString &msg);
// The FROM expression the catalogue gives the model (empty when unknown).
void DBGetNewTableView(const QString &model, int connectApi, QString &viewName);
// Reserves a record id for the model (or finds the row of checkWhere); 0 on failure.
qint64 DBReserveIDs(const QString &model, const QString &checkWhere = QString(), int connectApi = 1);
// Reserves `count` new record ids for the model, a run in a row taken from
// the counter in one step; false (ids empty, msg set when the data layer said
// why) when they could not be had.
bool DBReserveIDList(const QString &model, int count, QList<int> &ids, QString &msg, int connectApi = 1);
// Reloads the catalogue, sequence counters and id counters of the slot.
bool DBInitTablesByBookID(QString &msg, int connectApi = 1);
