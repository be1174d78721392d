// Record ids, reserved ids and document numbers of the command processor,
// and the execution step every command's statement list goes through.
#include "core/parser/MainClientParser.h"

#include "core/api/QMsgPack.h"
#include "core/model/ModelTables.h"
#include "core/model/SysID.h"
#include "core/parser/StatementText.h"
#include "core/util/StrUtils.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QThread>

namespace
{

// Marks a number request inside a statement. ResolveSequences takes the text from this word to the
// next ")" as one token, as in GetSequence(sale.order:A), and NextSequenceNumber works only from
// the brackets and colon in it.
const QString kSequence = QStringLiteral("GetSequence");

// Gives the text between the first opening mark and the first closing mark after it. A missing
// mark gives an empty string, which the caller's toInt turns into 0.
QString between(const QString &text, QChar open, QChar close)
{
    const int a = text.indexOf(open);
    if (a < 0)
        return QString();
    const int b = text.indexOf(close, a + 1);
    return b < 0 ? QString() : text.mid(a + 1, b - a - 1);
}

// Date placeholders of a sequence prefix, filled from the local time.
QString fillPrefix(QString prefix, const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    const QString two = QStringLiteral("%1");
    // Each replace touches just its own placeholder, so a prefix without placeholders comes back
    // unchanged. The two-digit parts use width 2, base 10 and a zero fill: in March 2024 the month
    // gives "03" and the short year "24".
    prefix.replace(QStringLiteral("%(year)s"), QString::number(d.year()).rightJustified(4, QLatin1Char('0')));
    prefix.replace(QStringLiteral("%(month)s"), two.arg(d.month(), 2, 10, QLatin1Char('0')));
    prefix.replace(QStringLiteral("%(day)s"), two.arg(d.day(), 2, 10, QLatin1Char('0')));
    prefix.replace(QStringLiteral("%(y)s"), two.arg(d.year() % 100, 2, 10, QLatin1Char('0')));
    // Qt counts weekdays from 1 for Monday to 7 for Sunday.
    prefix.replace(QStringLiteral("%(weekday)s"), QString::number(d.dayOfWeek()));
    prefix.replace(QStringLiteral("%(h24)s"), two.arg(t.hour(), 2, 10, QLatin1Char('0')));
    prefix.replace(QStringLiteral("%(h12)s"), two.arg(t.hour(), 2, 10, QLatin1Char('0')));
    // The minute placeholder gives the minute (not the month a second time).
    prefix.replace(QStringLiteral("%(min)s"), two.arg(t.minute(), 2, 10, QLatin1Char('0')));
    prefix.replace(QStringLiteral("%(sec)s"), two.arg(t.second(), 2, 10, QLatin1Char('0')));
    return prefix;
}

// The counters are kept per process while number_next in the file is what
// was handed out from it: a counter left behind by another project file (or
// one the file has moved past) is raised to the file's value, so a number is
// never handed out twice.
void raiseCounter(const QString &key, int numberNext)
{
    // Three cases: an absent counter starts at the file's value, one that is behind is lifted, and
    // one level or ahead stays. With 9 in the file, a cached 5 becomes 9 while a cached 12 remains
    // 12.
    int cached = 0;
    if (!SequenceCache().Value(key, cached))
        SequenceCache().AddIfAbsent(key, numberNext);
    else if (cached < numberNext)
        SequenceCache().SetValue(key, numberNext);
}

} // namespace

// The second and last parameters and msg play no part here. Failure shows only in the return
// value, so a caller that needs a message has to supply its own.
bool TMainClientParser::NewSysID(const QString &table, const QString &, int &id, QString &msg,
                                 const QString &)
{
    Q_UNUSED(msg);
    return NextSysID(TSysID::KeyOf(table, ConnectApi), table, id);
}

bool TMainClientParser::NextSysID(const QString &counter, const QString &table, int &id)
{
    return NextSysIDs(counter, table, 1, id);
}

// Reserves count ids in a row and gives back the first, so the caller owns first to first + count
// - 1. An id of 999 or less means failure in both steps; first is overwritten even then, so test
// the return value before using it.
bool TMainClientParser::NextSysIDs(const QString &counter, const QString &table, int count, int &first)
{
    // The counter answers at once when it holds the table; otherwise the
    // table's largest id is read.
    first = SysID().NextIDs(counter, count);
    if (first > 999)
        return true;
    first = SysID().GetNewID(DB, ConnectApi, AsciiLower(table.trimmed()), count);
    return first > 999;
}

// Answers each GroupN of the request under the same name in the response. A plain failure stops at
// that group and leaves what was already written beside the false result, while an exception
// clears the response first.
void TMainClientParser::GetReserveIDApi(TQMsgPack &request, TQMsgPack &response)
{
    try {
        QString msg;
        if (const TQMsgPack *state = request.ItemByPath(QStringLiteral("CheckState"))) {
            // A true return here means refusal, with the reason in msg. The test comes before any
            // id is drawn, so a refused request uses up none.
            if (CheckDocumentState(*state, response, 0, msg)) {
                response.SetResult(false, msg);
                return;
            }
        }
        const int n = request.AsInteger(QStringLiteral("TotalGroup"));
        response.SetInteger(QStringLiteral("TotalGroup"), n);
        bool failed = false;
        for (int i = 1; i <= n && !failed; ++i) {
            const QString gname = QStringLiteral("Group%1").arg(i);
            const TQMsgPack *g = request.ItemByPath(gname);
            // Both keys are checked before anything is read from the group. A missing group fails
            // on the first key, so g is not null once this loop has passed.
            for (const QString &key : {QStringLiteral("TotalID"), QStringLiteral("ReserveModel")}) {
                if (!failed && (!g || !g->Exists(key))) {
                    msg = QStringLiteral("%1-%2:不存在").arg(QStringLiteral("GetReserveIDApi"), key);
                    failed = true;
                }
            }
            if (failed)
                break;
            TQMsgPack *a = response.ForcePath(gname);
            const int m = g->AsInteger(QStringLiteral("TotalID"));
            a->SetInteger(QStringLiteral("TotalID"), m);
            const QString table = TableOf(g->AsString(QStringLiteral("ReserveModel")));
            // Most groups hold no look-up condition: then none is asked for per ID.
            bool anyWhere = false;
            // One entry with this prefix is enough to switch on the look-ups for the whole group.
            for (int k = 0; k < g->Count() && !anyWhere; ++k)
                anyWhere = g->Items(k)->Name().startsWith(QLatin1String("checkwhere"), Qt::CaseInsensitive);
            // The table's counter, named once for all its ids.
            const QString counter = TSysID::KeyOf(table, ConnectApi);
            // A run: m ids in a row from one step of the counter, answered
            // by the first; no entry per id.
            if (g->AsBoolean(QStringLiteral("Run"))) {
                int first = 0;
                // An empty run is no failure: the group keeps its TotalID, gets no FirstID, and
                // the next group follows.
                if (m < 1)
                    continue;
                if (!NextSysIDs(counter, table, m, first)) {
                    msg += QStringLiteral("获得系统ID失败");
                    failed = true;
                    break;
                }
                // The client works out the rest of the run itself: with TotalID 5 and FirstID 1200
                // it holds 1200 to 1204.
                a->SetInteger(QStringLiteral("FirstID"), first);
                continue;
            }
            const QString resultName = QStringLiteral("result"), idName = QStringLiteral("id");
            for (int j = 1; j <= m; ++j) {
                const QString idKey = TSysID::ReserveKey(j);
                const TQMsgPack *wanted = g->ItemByName(idKey);
                // Every position from 1 to TotalID needs its flag in the request. A missing flag
                // fails the command, whereas a false one just skips the position, with no id drawn
                // and no entry in the response.
                if (!wanted) {
                    msg = QStringLiteral("%1-%2:不存在").arg(QStringLiteral("GetReserveIDApi"), idKey);
                    failed = true;
                    break;
                }
                if (!wanted->AsBoolean())
                    continue;
                TQMsgPack *entry = a->Add(idKey);
                const TQMsgPack *condition =
                    anyWhere ? g->ItemByName(QStringLiteral("checkwhere%1").arg(j)) : nullptr;
                if (condition) {
                    const QString where = condition->AsString();
                    int found = 0;
                    QString err;
                    // A row that already matches the condition answers with its own id, and no new
                    // one is drawn. A false return with an empty err means that no row matched, so
                    // the code goes on to a new id; a filled err stops the command.
                    if (DB.GetFirstRowInt(table, where, QStringLiteral("id"), found, err)) {
                        entry->SetBoolean(QStringLiteral("result"), true);
                        entry->SetInteger(QStringLiteral("id"), found);
                        continue;
                    }
                    if (!err.isEmpty()) {
                        msg = QStringLiteral("%1-%2:%3").arg(QStringLiteral("GetReserveIDApi"), where, err);
                        failed = true;
                        break;
                    }
                }
                int id = 0;
                const bool ok = NextSysID(counter, table, id);
                // The result is written before the test, so the entry that failed carries false
                // and has no id.
                entry->Add(resultName)->SetBoolean(ok);
                if (!ok) {
                    msg += QStringLiteral("获得系统ID失败");
                    failed = true;
                    break;
                }
                entry->Add(idName)->SetInteger(id);
            }
        }
        response.SetResult(!failed, msg);
    } catch (const std::exception &e) {
        response.Clear();
        response.SetResult(false, QString::fromUtf8(e.what()));
    }
}

// Needs the row's counter to be in the cache already: raiseCounter or FindOrAddDateRange puts it
// there, under the same key of table, row id and ConnectApi. Without it the call returns false and
// changes nothing.
bool TMainClientParser::NextSequenceValue(const QString &table, int increment, int &value, QString &msg,
                                          int rowId)
{
    const QString t = AsciiLower(table.trimmed());
    const QString key = QStringLiteral("%1-%2-%3").arg(t).arg(rowId).arg(ConnectApi);
    // The cache holds the next number of the row (as number_next does in
    // the table): hand it out, then move both on.
    int current = 0;
    // This read only tests that the counter exists. The number handed out is worked out from what
    // Advance returns, so a step taken by another caller in between cannot make it stale.
    if (!SequenceCache().Value(key, current))
        return false;
    int next = 0;
    if (!SequenceCache().Advance(key, increment < 1 ? 1 : increment, next))
        return false;
    // Steps back from the new next number to the one being handed out, using the same minimum step
    // of 1 as the call above. With 7 in the cache and an increment of 2, next is 9 and value is 7.
    value = next - (increment < 1 ? 1 : increment);
    QString m;
    DB.ExecSQL(QStringLiteral("update %1 set number_next=%2 where id=%3 ").arg(t).arg(next).arg(rowId), m);
    // An update that reports an error fills msg, but the number still counts as handed out,
    // because the cached counter has already moved on.
    if (!m.isEmpty())
        msg = m;
    return true;
}

// Finds the range row that holds the counter for a period or field, or creates it, and leaves that
// counter in the cache ready for NextSequenceValue. Call it first whenever a sequence uses ranges.
bool TMainClientParser::FindOrAddDateRange(const QString &fieldName, const QString &dateFrom, int &rangeId,
                                           QString &msg, int sequenceId, const QString &dateType,
                                           const QString &dateTo)
{
    const QString hint =
        Dialect == QLatin1String("sql server") ? QStringLiteral(" with (nolock) ") : QString();
    QString sql;
    // With this type the row is chosen by the field text alone and the dates are ignored.
    // Otherwise the row's dates must lie wholly inside the period asked for. The spelling is the
    // value compared with date_type, so it must match the stored data.
    if (dateType == QLatin1String("filed"))
        sql = QStringLiteral("select id,number_next from ir_sequence_date_range %1  where sequence_id = %2 "
                             "and field_name = %3;")
                  .arg(hint)
                  .arg(sequenceId)
                  .arg(QuotedStr(fieldName));
    else
        sql = QStringLiteral("select id,number_next from ir_sequence_date_range %1  where sequence_id = %2 "
                             "and date_from >= %3 "
                             "and date_to <= %4;")
                  .arg(hint)
                  .arg(sequenceId)
                  .arg(QuotedStr(dateFrom), QuotedStr(dateTo));
    TSqlRows rows;
    if (!DB.QueryRows(sql, rows, msg))
        return false;
    rangeId = 0;
    if (!rows.Rows.isEmpty()) {
        rangeId = rows.Rows.first().value(0).toInt();
        // The key has to be spelled exactly as NextSequenceValue builds it, or the counter will
        // not be found there.
        raiseCounter(QStringLiteral("ir_sequence_date_range-%1-%2").arg(rangeId).arg(ConnectApi),
                     rows.Rows.first().value(1).toInt());
    } else {
        if (!NewSysID(QStringLiteral("ir_sequence_date_range"), QStringLiteral("id"), rangeId, msg))
            return false;
        // A new range begins at 1, matching the number_next inserted below. SetValue is used
        // rather than raiseCounter so that a higher count left under the same key does not carry
        // over.
        SequenceCache().SetValue(QStringLiteral("ir_sequence_date_range-%1-%2").arg(rangeId).arg(ConnectApi),
                                 1);
        QString m;
        if (!DB.Exec(QStringLiteral("insert into ir_sequence_date_range (id,number_next,field_name,date_from,"
                                    "date_to,sequence_id ) values (%1,%2, %3, %4, %5, %6 );")
                         .arg(rangeId)
                         .arg(1)
                         .arg(QuotedStr(fieldName), QuotedStr(dateFrom), QuotedStr(dateTo))
                         .arg(sequenceId),
                     m)) {
            msg = m;
            return false;
        }
    }
    // The lower limit for ids applies to a row that was found as well as to a new one.
    return rangeId > 999;
}

// Turns one token into a finished document number. For GetSequence(sale.order[1005]:A) the code is
// "sale.order", the row id 1005 and the field "A". The number is empty on every failure, which is
// what ResolveSequences tests.
bool TMainClientParser::NextSequenceNumber(const QString &token, QString &number, QString &msg)
{
    number.clear();
    const int open = token.indexOf(QLatin1Char('('));
    // Each search starts behind the previous mark, so the three are found in order. If the bracket
    // is missing, this one starts at 0 and the test below rejects the token.
    const int colon = token.indexOf(QLatin1Char(':'), open + 1);
    const int close = token.indexOf(QLatin1Char(')'), colon + 1);
    if (open < 0 || colon < 0 || close < 0)
        return false;
    QString code = token.mid(open + 1, colon - open - 1);
    const QString field = token.mid(colon + 1, close - colon - 1);
    int sequenceId = 0;
    if (token.contains(QLatin1Char('['))) {
        sequenceId = between(token, QLatin1Char('['), QLatin1Char(']')).trimmed().toInt();
        // "[id]" inside the code names the row; the code is not used then.
        const int b = code.indexOf(QLatin1Char('['));
        if (b >= 0)
            code.truncate(b);
    }
    // The code must contain a dot even when a row id is given and the code itself is not looked
    // up.
    if (code.isEmpty() || !code.contains(QLatin1Char('.')))
        return false;

    // The values are read by position below, so a change in this order must be made there too.
    const QString columns = QStringLiteral(
        "id,date_type,use_date_range,number_next,implement,padding,number_increment,prefix,suffix");
    const QString sql =
        sequenceId < 1
            ? QStringLiteral("select %1 from ir_sequence where code=%2; ").arg(columns, QuotedStr(code))
            : QStringLiteral("select %1 from ir_sequence where id=%2; ").arg(columns).arg(sequenceId);
    TSqlRows rows;
    if (!DB.QueryRows(sql, rows, msg) || rows.Rows.isEmpty())
        return false;
    const QVariantList &r = rows.Rows.first();
    const int rowId = r.value(0).toInt();
    // Must run before NextSequenceValue, which refuses a counter that is not in the cache.
    raiseCounter(QStringLiteral("ir_sequence-%1-%2").arg(rowId).arg(ConnectApi), r.value(3).toInt());
    const QString dateType = r.value(1).toString();
    const int useRange = r.value(2).toInt();
    const int padding = r.value(5).toInt();
    const int increment = r.value(6).toInt();
    // One reading of the clock serves both the prefix and the date range, so a number made around
    // midnight cannot mix two days.
    const QDateTime now = QDateTime::currentDateTime();
    const QString prefix = fillPrefix(r.value(7).toString(), now);
    const QString suffix = r.value(8).toString();

    int value = 0;
    if (useRange < 1) {
        if (!NextSequenceValue(QStringLiteral("ir_sequence"), increment, value, msg, rowId))
            return false;
        number = prefix + PadNumber(value, padding, QLatin1Char('0')) + suffix;
        return true;
    }
    const QDate today = now.date();
    // The whole year is the period for any date type other than "day" and "month".
    QDate from = QDate(today.year(), 1, 1), to = QDate(today.year(), 12, 31);
    if (dateType == QLatin1String("day")) {
        from = to = today;
    } else if (dateType == QLatin1String("month")) {
        from = QDate(today.year(), today.month(), 1);
        // Going to the first of the next month and one day back gives the right month end:
        // 2024-02-01 becomes 2024-03-01, then 2024-02-29.
        to = from.addMonths(1).addDays(-1);
    }
    const QString fmt = QStringLiteral("yyyy-MM-dd 00:00:00");
    int rangeId = 0;
    // Passes the id of the row that was read, not the one from the token, which is 0 when the
    // sequence was found by its code.
    if (!FindOrAddDateRange(field, from.toString(fmt), rangeId, msg, rowId, dateType, to.toString(fmt)))
        return false;
    if (!NextSequenceValue(QStringLiteral("ir_sequence_date_range"), increment, value, msg, rangeId))
        return false;
    const QString padded = PadNumber(value, padding, QLatin1Char('0'));
    // Each field text has its own counter starting at 1, so the text goes in front to keep the
    // numbers of different fields apart.
    number = dateType == QLatin1String("filed") ? field + prefix + padded + suffix : prefix + padded + suffix;
    return true;
}

// Replaces the number tokens in the statements in place, then runs the whole list. If one number
// cannot be had, no statement runs, though numbers already drawn for earlier tokens are not given
// back.
bool TMainClientParser::ResolveSequences(TQMsgPack *response, QStringList &statements, bool isTransaction,
                                         QString &msg, int firstIndex)
{
    bool failed = false;
    for (int k = 0; k < statements.size() && !failed; ++k) {
        QString &s = statements[k];
        if (!s.contains(kSequence))
            continue;
        // Kept per statement: a token repeated within one statement gets a single number, while
        // the same token in another statement draws a new one.
        QSet<QString> handled;
        int at = s.indexOf(kSequence);
        while (at >= 0) {
            const int close = s.indexOf(QLatin1Char(')'), at + kSequence.size());
            if (close < 0)
                break;
            const QString text = s.mid(at + kSequence.size(), close - at - kSequence.size());
            int next = close + 1;
            // The text still begins with its opening bracket. Without a colon it is no number
            // request, so it stays as it is and the search goes on behind it.
            if (!text.trimmed().isEmpty() && text.contains(QLatin1Char(':'))) {
                const QString token = kSequence + text + QLatin1Char(')');
                if (!handled.contains(token)) {
                    handled.insert(token);
                    QString number, m;
                    NextSequenceNumber(token, number, m);
                    // An empty number, not the return value, decides on another try: up to five
                    // more, 5 ms apart, so six in all.
                    for (int tries = 0; number.isEmpty() && tries < 5; ++tries) {
                        QThread::msleep(5);
                        NextSequenceNumber(token, number, m);
                    }
                    // The key follows the statement's position, so different tokens in one
                    // statement share it.
                    if (response)
                        response->SetString(QStringLiteral("__result.orderno%1").arg(firstIndex + k), number);
                    if (number.isEmpty()) {
                        failed = true;
                        break;
                    }
                    s.replace(token, number);
                    // The search resumes behind the inserted number, since the replacement has
                    // changed the positions in the string.
                    next = at + number.size();
                }
            }
            at = s.indexOf(kSequence, next);
        }
    }
    if (failed) {
        msg = QStringLiteral("单号预约失败,操作补取消");
        return false;
    }
    if (!DB.GetConnection()) {
        msg = QStringLiteral("数据库未连接");
        return false;
    }
    return DB.ExecSQLList(statements, msg, isTransaction);
}

// Hands out one number without running a statement. Unlike ResolveSequences it tries just once,
// and the result text carries the number on success or the message on failure.
void TMainClientParser::ParseSequence(TQMsgPack &request, TQMsgPack &response)
{
    try {
        QString number, msg;
        const bool ok = NextSequenceNumber(request.AsString(QStringLiteral("cmd.Sequence")), number, msg);
        response.SetResult(ok, ok ? number : msg);
    } catch (const std::exception &e) {
        response.Clear();
        response.SetResult(false, QString::fromUtf8(e.what()));
    }
}

// Gathers the statements of all groups into one list before running any, so a missing entry
// refuses the whole request and the transaction setting covers all groups together.
void TMainClientParser::CQRSCommandBySQL(TQMsgPack &request, TQMsgPack &response)
{
    try {
        const bool isTransaction = request.Exists(QStringLiteral("isTransaction"))
                                       ? request.AsBoolean(QStringLiteral("isTransaction"))
                                       : true;
        const int n = request.AsInteger(QStringLiteral("TotalGroup"));
        QStringList list;
        QString msg;
        for (int i = 1; i <= n && msg.isEmpty(); ++i) {
            const TQMsgPack *g = request.ItemByPath(QStringLiteral("Group%1").arg(i));
            if (!g || !g->Exists(QStringLiteral("TotalSQL"))) {
                msg = QStringLiteral("%1-%2:不存在")
                          .arg(QStringLiteral("CQRSCommandBySQL"), QStringLiteral("TotalSQL"));
                break;
            }
            const int m = g->AsInteger(QStringLiteral("TotalSQL"));
            for (int j = 1; j <= m; ++j) {
                const QString key = QStringLiteral("SQL%1").arg(j);
                if (!g->Exists(key)) {
                    msg = QStringLiteral("%1-%2:不存在").arg(QStringLiteral("CQRSCommandBySQL"), key);
                    // Leaves only the inner loop; the filled msg then ends the outer one.
                    break;
                }
                list << g->AsString(key);
            }
        }
        if (!msg.isEmpty()) {
            response.SetResult(false, msg);
            return;
        }
        // Order numbers are reported by position in the joined list: after a first group of two
        // statements, the second group's first statement has index 2, counted from 0.
        const bool ok = ResolveSequences(&response, list, isTransaction, msg);
        response.SetResult(ok, msg);
    } catch (const std::exception &e) {
        response.Clear();
        response.SetResult(false, QString::fromUtf8(e.what()));
    }
}
