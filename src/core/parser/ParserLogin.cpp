// The login check, the document state guard and the small served states of
// the command processor.
#include "core/parser/MainClientParser.h"

#include "core/api/QMsgPack.h"
#include "core/db/SqlIdent.h"
#include "core/lang/LangText.h"
#include "core/model/ModelCatalogue.h"
#include "core/model/ModelTables.h"
#include "core/util/PasswordHash.h"
#include "core/util/StrUtils.h"

#include <QDateTime>

namespace
{

// Serves the login check, the guard on a document's state and a handful of small requests such as
// the user list, the server time, uploads and the model tables. The handlers read their arguments
// from the request and leave the outcome in the response, mostly as a flag and a text under
// "__result". Where a model name is given to be stored to or checked, it must be known to the
// catalogue before TableOf turns it into the table the database is asked for. CheckDocumentState
// also returns its verdict to the caller, and there True means stop.
const QString kResult = QStringLiteral("__result.result");
const QString kMsg = QStringLiteral("__result.msg");

// A date-time pattern in the platform letters ("yyyy-mm-dd hh:nn:ss", "mm"
// after an hour meaning minutes) as a Qt pattern.
QString qtDateTimePattern(const QString &pattern)
{
    // Walks the pattern in runs of one repeated letter, case ignored, and writes the Qt spelling
    // of each run. "yyyy-mm-dd hh:nn:ss" comes out as "yyyy-MM-dd hh:mm:ss", while "hh:mm" stays
    // "hh:mm" because its m follows an hour.
    QString out;
    // The last date or time unit met. Separators, quoted text and z leave it alone, so the h of
    // "hh:mm" is still known when the m is reached.
    QChar lastUnit;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text becomes a Qt literal with its apostrophes doubled: "o'clock" in double
            // quotes turns into 'o''clock'. Without a closing quote the rest of the pattern is the
            // literal. This branch moves i itself, past the closing quote.
            const int end = pattern.indexOf(c, i + 1);
            const QString lit = pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            out += QLatin1Char('\'') + QString(lit).replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
            i = end < 0 ? int(pattern.size()) : end + 1;
            continue;
        }
        int run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c.toLower())
            ++run;
        const QChar l = c.toLower();
        if (l == QLatin1Char('y')) {
            // Qt knows only two and four letter years, so one or two letters give "yy" and three
            // or more give "yyyy".
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (l == QLatin1Char('m')) {
            // An m means minutes only while the hour is the last unit. In "hh:mm mm" the second
            // run is a month again, since the first one has become the last unit.
            const bool minutes = lastUnit == QLatin1Char('h');
            out +=
                minutes ? QString(qMin(run, 2), QLatin1Char('m')) : QString(qMin(run, 4), QLatin1Char('M'));
        } else if (l == QLatin1Char('n')) {
            out += QString(qMin(run, 2), QLatin1Char('m'));
        } else if (l == QLatin1Char('d') || l == QLatin1Char('h') || l == QLatin1Char('s')) {
            // Longer runs are cut to what Qt knows, four letters for d (the full day name) and two
            // for h and s; the surplus would be read as a further unit.
            out += QString(qMin(run, l == QLatin1Char('d') ? 4 : 2), l);
        } else if (l == QLatin1Char('z')) {
            out += QStringLiteral("zzz");
        } else if (c.isLetter()) {
            // Other letters are quoted so that Qt prints them as they are; it would read a bare t,
            // for one, as the time zone.
            out += QLatin1Char('\'') + pattern.mid(i, run) + QLatin1Char('\'');
        } else {
            out += pattern.mid(i, run);
        }
        if (l == QLatin1Char('y') || l == QLatin1Char('m') || l == QLatin1Char('d') ||
            l == QLatin1Char('h') || l == QLatin1Char('n') || l == QLatin1Char('s'))
            lastUnit = l;
        i += run;
    }
    return out;
}

} // namespace

void TMainClientParser::CheckLogin(TQMsgPack &request, TQMsgPack &response)
{
    // The answer is False from the start, so the refusals below only need to set their text.
    response.SetBoolean(kResult, false);
    try {
        const QString name = request.AsString(QStringLiteral("cmd.username"));
        const QString password = request.AsString(QStringLiteral("cmd.password"));
        request.AsString(QStringLiteral("cmd.mac_adr"));
        request.AsString(QStringLiteral("cmd.device_type"));
        // Trimming serves this test alone; the query further down binds the name exactly as it was
        // sent.
        if (TrimControl(name).isEmpty()) {
            response.SetString(kMsg, QStringLiteral("不允许账号为空"));
            return;
        }
        QString msg;
        // A failed count shows in msg, not in the number, so msg has to be tested before the
        // number is used.
        const int active = DB.GetCount(QStringLiteral("res_users"), QStringLiteral(" active=1 "), msg);
        if (!msg.isEmpty()) {
            // A user table that cannot be read must not open the door.
            response.SetString(kMsg, msg);
            return;
        }
        if (active < 1) {
            response.SetResult(true, QStringLiteral("登录成功"));
            response.SetInteger(QStringLiteral("__result.id"), 0);
            response.SetString(QStringLiteral("__result.user_name"), QString());
            response.SetInteger(QStringLiteral("__result.company_id"), 0);
            response.SetInteger(QStringLiteral("__result.group_id"), 1);
            response.SetInteger(QStringLiteral("__result.is_inherit"), 0);
            response.SetString(QStringLiteral("__result.partner_type"), QString());
            response.SetInteger(QStringLiteral("__result.partner_id"), 0);
            response.SetString(QStringLiteral("__result.partner_name"), QString());
            return;
        }
        // The name is a bound value and the password is compared here, never
        // in SQL.
        TSqlRows rows;
        const bool ok = DB.QueryRows(
            QStringLiteral(
                "select id,name,login,bind_mobile,company_id,partner_id,partner_type,partner_name,"
                "group_id,is_inherit,password from res_users where active=1 and login = ? order by id"),
            rows, msg, {{QString(), name}});
        if (ok) {
            // Several active users may share one login. They are tried in id order, and the first
            // whose stored hash fits the password is logged in.
            for (const QVariantList &r : std::as_const(rows.Rows)) {
                if (!VerifyPasswordHash(password, r.value(10).toString()))
                    continue;
                // Values are taken by their position in the select list above (0 is id, 4
                // company_id, 8 group_id, 10 password), so a column added or moved there shifts
                // these numbers. A NULL column reads as 0 or as empty text.
                response.SetResult(true, QStringLiteral("验证账户成功"));
                response.SetInteger(QStringLiteral("__result.id"), r.value(0).toLongLong());
                response.SetString(QStringLiteral("__result.user_name"), r.value(1).toString());
                response.SetInteger(QStringLiteral("__result.company_id"), r.value(4).toLongLong());
                response.SetInteger(QStringLiteral("__result.group_id"), r.value(8).toLongLong());
                response.SetInteger(QStringLiteral("__result.is_inherit"), r.value(9).toLongLong());
                response.SetString(QStringLiteral("__result.partner_type"), r.value(6).toString());
                response.SetInteger(QStringLiteral("__result.partner_id"), r.value(5).toLongLong());
                response.SetString(QStringLiteral("__result.partner_name"), r.value(7).toString());
                return;
            }
        }
        // An unknown name, a wrong password and a failed query all end here with the same text.
        response.SetString(kMsg, QStringLiteral("无此用户或者密码出错"));
    } catch (const std::exception &e) {
        response.SetResult(false, QString::fromUtf8(e.what()));
    }
}

// Returns True when the operation must stop, with the reason in msg. ExecuteCommand calls it with
// mode 0 before the command, where True ends the command, and with mode 1 after a successful one,
// where the return value is ignored and only the state written to the response counts.
bool TMainClientParser::CheckDocumentState(const TQMsgPack &stateNode, TQMsgPack &response, int mode,
                                           QString &msg)
{
    try {
        const QString model = stateNode.AsString(QStringLiteral("modelname"));
        if (!KnownModel(model)) {
            msg = UnknownModelText(model);
            return true;
        }
        const QString table = TableOf(model);
        // Models that keep their state in another column name it in "statename"; the rest use
        // "state".
        const QString column = stateNode.Exists(QStringLiteral("statename"))
                                   ? stateNode.AsString(QStringLiteral("statename"))
                                   : QStringLiteral("state");
        TSqlRows rows;
        QString err;
        if (!DB.QueryRows(
                QStringLiteral("select %1 from %2 where %3; ")
                    .arg(SqlIdent(column), SqlIdent(table), stateNode.AsString(QStringLiteral("checkwhere"))),
                rows, err) ||
            rows.Rows.isEmpty()) {
            // A failed read and a condition that matches no row are treated alike: without a row
            // there is no state to approve.
            msg = QStringLiteral("未找到当前单据,该操作被取消");
            return true;
        }
        const QString state = rows.Rows.first().value(0).toString();
        // Written before the comparison, so a refused caller also learns the state the document is
        // in now.
        response.SetString(QStringLiteral("state"), state);
        // "curstate" is the text of permitted states and the test looks for the current one inside
        // it: with "draft,sent" a document in "sent" goes on and one in "done" is refused. Mode 1
        // skips the test.
        if (mode == 0 && !stateNode.AsString(QStringLiteral("curstate")).contains(state)) {
            msg = QStringLiteral("当前单据为【") + GetLangText(state) + QStringLiteral("】状态,该操作被取消");
            return true;
        }
        return false;
    } catch (const std::exception &e) {
        msg = QString::fromUtf8(e.what());
        return true;
    }
}

void TMainClientParser::UserInfo(TQMsgPack &, TQMsgPack &response)
{
    try {
        QString msg;
        // The rows go to "__result.data"; the success flag follows this select alone.
        const bool ok = AnswerSQLRows(response, QStringLiteral("SELECT id,name FROM res_users"), msg);
        response.SetResult(ok, msg);
        TSqlRows rows;
        QString m;
        QString version;
        // A missing or unreadable version entry leaves the version empty and does not turn the
        // user list into a failure.
        if (DB.QueryRows(QStringLiteral("SELECT keyvalue FROM res_config where keyname='assysver' "), rows,
                         m) &&
            !rows.Rows.isEmpty())
            version = rows.Rows.first().value(0).toString();
        response.SetString(QStringLiteral("__result.sysver"), version);
    } catch (const std::exception &e) {
        response.Clear();
        response.SetResult(false, QString::fromUtf8(e.what()));
    }
}

void TMainClientParser::GetServerDateTime(TQMsgPack &request, TQMsgPack &response)
{
    try {
        const QString pattern = qtDateTimePattern(request.AsString(QStringLiteral("cmd.DateTimeFormat")));
        // The formatted time travels as the result text. It is the server's local time, not UTC.
        response.SetResult(true, QDateTime::currentDateTime().toString(pattern));
    } catch (const std::exception &e) {
        response.Clear();
        response.SetResult(false, QString::fromUtf8(e.what()));
    }
}

void TMainClientParser::ExeSQLScript(TQMsgPack &request, TQMsgPack &response)
{
    QString msg;
    const bool ok = DB.ExecScript(request.AsString(QStringLiteral("SQL")), msg, true);
    response.SetResult(ok, msg);
}

void TMainClientParser::UploadStream(TQMsgPack &request, TQMsgPack &response)
{
    response.SetBoolean(kResult, false);
    // The bytes go to a row that already has an id, so an id below 1 is refused before the model
    // is looked at.
    const int id = request.AsInteger(QStringLiteral("id"));
    if (id < 1) {
        response.SetString(kMsg, QStringLiteral("ID不存在"));
        return;
    }
    const QString model = request.AsString(QStringLiteral("modelname"));
    if (!KnownModel(model)) {
        response.SetString(kMsg, UnknownModelText(model));
        return;
    }
    const QString table = TableOf(model);
    const bool ok = DB.SaveBlobFromStream(id, request.AsBytes(QStringLiteral("res_data")), SqlIdent(table),
                                          SqlIdent(request.AsString(QStringLiteral("field_name"))));
    // LastError is read straight after the save, before another database call could replace it.
    response.SetResult(ok, ok ? QString() : DB.LastError());
}

void TMainClientParser::UploadDoc(TQMsgPack &request, TQMsgPack &response)
{
    const QString model = request.AsString(QStringLiteral("modelname"));
    // An empty model name returns with the response untouched, without even a result flag.
    if (model.isEmpty())
        return;
    if (!KnownModel(model)) {
        response.SetResult(false, UnknownModelText(model));
        response.SetInteger(QStringLiteral("__result.id"), 0);
        return;
    }
    const QString table = TableOf(model);
    const int optype = request.AsInteger(QStringLiteral("optype"));
    // Operation 1 draws a new id, operation 2 takes the id from the request, and other values go
    // on with id 0.
    int id = 0;
    if (optype == 1) {
        // Without a new id the attachment would be stored under id 0.
        QString m;
        if (!NewSysID(table, QStringLiteral("id"), id, m)) {
            response.SetResult(false, QStringLiteral("获得系统ID失败"));
            response.SetInteger(QStringLiteral("__result.id"), 0);
            return;
        }
    } else if (optype == 2) {
        id = request.AsInteger(QStringLiteral("id"));
    }
    QString msg;
    const bool ok = DB.SaveAttachment(
        optype, id, request.AsInteger(QStringLiteral("order_id")), SqlIdent(table),
        request.AsString(QStringLiteral("name")), request.AsString(QStringLiteral("ext")),
        request.AsBytes(QStringLiteral("docdata")), msg, request.AsString(QStringLiteral("form_type")));
    response.SetResult(ok, msg);
    // The id is answered whatever the save returned, so after operation 1 the caller gets the
    // newly drawn id even when ok is False.
    response.SetInteger(QStringLiteral("__result.id"), id);
}

void TMainClientParser::GetNewTableView(TQMsgPack &request, TQMsgPack &response)
{
    try {
        response.SetResult(false, QString());
        if (const auto tables = ModelTablesOf(ConnectApi)) {
            TTableInfo info;
            // A model that is not found, or tables that are not loaded, leave the text empty while
            // the result still becomes True; the caller has to look at the text.
            if (tables->Find(request.AsString(QStringLiteral("modelname")), info))
                response.SetString(kMsg, info.ViewSQL);
        }
        response.SetBoolean(kResult, true);
    } catch (const std::exception &e) {
        response.Clear();
        response.SetResult(false, QString::fromUtf8(e.what()));
    }
}

void TMainClientParser::InitTablesByBookID(TQMsgPack &, TQMsgPack &response)
{
    QString msg;
    // The tables are reloaded for ConnectApi, the same key GetNewTableView uses to look them up.
    const bool ok = LoadModelTables(DB, ConnectApi, &msg);
    // A failed reload says why; a successful one answers no text.
    response.SetResult(ok, ok ? QString() : msg);
}
