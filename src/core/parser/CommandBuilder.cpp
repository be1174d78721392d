// The write path of the command processor: the statements of a command
// document's numbered groups.
#include "core/parser/CommandBuilder.h"
#include "core/api/QMsgPack.h"
#include "core/db/SqlIdent.h"
#include "core/parser/GroupKeys.h"
#include "core/parser/MainClientParser.h"
#include "core/parser/StatementText.h"

using namespace GroupKeys;

namespace
{

// Heads of the error texts. kCompute also stands in texts from the insert, update and delete
// methods, whichever of them found the fault; the check method uses kCheck.
const QString kCompute = QStringLiteral("ComputeGroupSQLList");
const QString kCheck = QStringLiteral("MakeGroupCheckSQL");
const QString kNoId = QStringLiteral("获得系统ID失败");

} // namespace

TCommandBuilder::TCommandBuilder(TMainClientParser &parser) : m_parser(parser) {}

QString TCommandBuilder::KeyColumn(const TQMsgPack &n) const
{
    // The name goes into statements as it is. ComputeGroupSQLList has refused a pkid that is no
    // plain column name before a method that builds with it is called.
    return has(n, "pkid") ? str(n, "pkid") : S("id");
}

QString TCommandBuilder::ThreePart(const QString &model, const QString &key) const
{
    // One arg call fills all places together, so a percent sign inside a model name is not taken
    // for a place marker.
    return QStringLiteral("%1-%2-%3 不存在").arg(kCompute, model, key);
}

QString TCommandBuilder::FourPart(const QString &model, const QString &relation, const QString &key) const
{
    return QStringLiteral("%1-%2-%3-%4 不存在").arg(kCompute, model, relation, key);
}

int TCommandBuilder::Exists(const QString &table, const QString &where, int &id, QString &err)
{
    // Three results: 1 with the row's id, 0 for no row, -1 for a failed look-up. GetFirstRowInt
    // returns false for both of the last two, and only a text in err tells them apart, so err must
    // be empty beforehand.
    err.clear();
    id = 0;
    if (m_parser.DB.GetFirstRowInt(table, where, QStringLiteral("id"), id, err))
        return 1;
    return err.isEmpty() ? 0 : -1;
}

bool TCommandBuilder::NewId(const QString &table, int &id)
{
    // The detailed reason ends here; callers report kNoId instead.
    QString m;
    return m_parser.NewSysID(table, QStringLiteral("id"), id, m, QStringLiteral("P_GetSysID"));
}

// ---- the document -----------------------------------------------------------

QStringList TCommandBuilder::ComputeSQLList(TQMsgPack &request, TQMsgPack &response, bool isTransaction,
                                            int perGroupNum, bool isSplit, QString &msg, bool run)
{
    // Holds the statements that have run or, when run is false, those that were only built. In
    // that case the look-ups of a later group do not see the effects of an earlier one. A failure
    // shows only in msg, which must be empty on entry: the list returned may well hold the
    // statements of the groups before it.
    QStringList result;
    // Each group's statements run before the next group is built, so that its
    // checks, look-ups and reference checks see what the groups before it did.
    // Split commands run in chunks of their own transactions.
    auto runPart = [&](QStringList part) {
        if (!run || part.isEmpty())
            return true;
        // With 250 statements and perGroupNum 100 the chunks start at 0, 100 and 200 and hold 100,
        // 100 and 50. Without splitting, or with perGroupNum 0, the whole part is one chunk.
        const int step = isSplit && perGroupNum > 0 ? perGroupNum : int(part.size());
        // Inside the command's transaction a failed statement fails the
        // command and undoes it all: no savepoint per group is needed.
        const bool own = isTransaction && !m_parser.DB.InTransaction();
        for (int at = 0; at < part.size(); at += step) {
            QStringList chunk = part.mid(at, step);
            QString m;
            // The last argument is the number of statements already in result, from earlier chunks
            // and groups alike: 0 for the first chunk, 100 for the second when chunks hold 100.
            if (!m_parser.ResolveSequences(&response, chunk, own, m, int(result.size()))) {
                // A failure must leave some text, since an empty msg reads as success to the
                // caller.
                msg = m.isEmpty() ? S("执行失败") : m;
                return false;
            }
            result << chunk;
        }
        return true;
    };
    // A group of rows runs its statement once per row of bound values.
    auto isRows = [](const TQMsgPack &group) { return str(group, "method") == QLatin1String("cmd.rows"); };
    // ComputeGroupSQLList has already made sure that sql, columns and rows are present. Splitting
    // does not apply here, and result gets the statement once, however many rows it ran for.
    auto runRows = [&](const TQMsgPack &group, const QStringList &part) {
        const bool own = isTransaction && !m_parser.DB.InTransaction();
        QString m;
        if (!m_parser.DB.ExecRows(str(group, "sql"), num(group, "columns"), group.AsBytes(S("rows")), m,
                                  own)) {
            msg = m.isEmpty() ? S("执行失败") : m;
            return false;
        }
        result << part;
        return true;
    };
    // Without TotalGroup the request is itself the only group, and its answer goes straight into
    // response.
    if (!request.Exists(S("TotalGroup"))) {
        const QStringList part = ComputeGroupSQLList(request, response, msg);
        if (!run)
            return part;
        // The results of runRows and runPart can be ignored here: on failure they have set msg,
        // and no further group depends on them.
        if (msg.isEmpty())
            isRows(request) ? runRows(request, part) : runPart(part);
        return result;
    }
    const int n = request.AsInteger(S("TotalGroup"));
    response.SetInteger(S("TotalGroup"), n);
    // Shared by all groups of the command, so a repeated text is found within one group as well as
    // across groups.
    QSet<QString> seen;
    // Groups count from 1: TotalGroup 3 means Group1, Group2 and Group3. The first missing or
    // failing group ends the loop, and later ones are not built.
    for (int i = 1; i <= n; ++i) {
        const QString name = QStringLiteral("Group%1").arg(i);
        const TQMsgPack *group = request.ItemByName(name);
        if (!group) {
            msg += QStringLiteral("%1-%2:不存在").arg(S("ComputeSQLList"), name);
            break;
        }
        // The answer carries the group's own name, so that the two can be matched in the response.
        TQMsgPack *answer = response.Add(name);
        QString m;
        const QStringList part = ComputeGroupSQLList(*group, *answer, m);
        // A text refuses the group as a whole. part may already hold statements, for instance the
        // first insert of a many2one group whose relateddata is missing, and none of them is run.
        if (!m.isEmpty()) {
            msg += m;
            break;
        }
        // Handled before the duplicate filter: two groups may share one statement text and still
        // bring different rows.
        if (isRows(*group)) {
            if (!run)
                result << part;
            else if (!runRows(*group, part))
                break;
            continue;
        }
        // A statement two groups both produce (the same delete, say) runs
        // once. Tree statements are exempt: two edits of one tree may
        // rightly repeat a text (deleting two siblings one after the
        // other closes the same gap twice).
        const bool tree = group->AsString(S("relatetype")) == QLatin1String("category");
        QStringList fresh;
        for (const QString &s : part) {
            if (tree || !seen.contains(s)) {
                seen.insert(s);
                fresh << s;
            }
        }
        if (!run)
            result << fresh;
        else if (!runPart(fresh))
            break;
    }
    return result;
}

// Checks what the methods have in common, then lets the one for the group's method append its
// statements to list. Those are not run here, but look-ups and the drawing of new ids do happen
// while building. An unknown method gives an empty list and no message.
QStringList TCommandBuilder::ComputeGroupSQLList(const TQMsgPack &group, TQMsgPack &answer, QString &msg)
{
    QStringList list;
    if (!has(group, "modename")) {
        msg += QStringLiteral("%1-%2 不存在").arg(kCompute, S("modename"));
        return list;
    }
    const QString model = str(group, "modename");
    if (!has(group, "method")) {
        msg += ThreePart(model, S("method"));
        return list;
    }
    const QString method = str(group, "method");
    // Names reach the statements: the models must be known to the catalogue
    // and the key column a plain name ("cmd.sql" and "cmd.rows" name no table).
    if (method != QLatin1String("cmd.sql") && method != QLatin1String("cmd.rows")) {
        for (const char *k : {"modename", "moderename"}) {
            // modename is tested in every case, moderename only when the group has it; both take
            // part in choosing the target table.
            if ((has(group, k) || qstrcmp(k, "modename") == 0) && !m_parser.KnownModel(str(group, k))) {
                msg += TMainClientParser::UnknownModelText(str(group, k));
                return list;
            }
        }
        if (has(group, "pkid") && !IsSqlColumnName(str(group, "pkid"))) {
            msg += QStringLiteral("字段名[%1]不合法，操作被拒绝").arg(str(group, "pkid"));
            return list;
        }
    }
    if (method == QLatin1String("cmd.insert"))
        InsertGroupSQL(group, answer, list, msg);
    else if (method == QLatin1String("cmd.update"))
        UpdateGroupSQL(group, answer, list, msg);
    else if (method == QLatin1String("cmd.delete"))
        DeleteGroupSQL(group, answer, list, msg);
    else if (method == QLatin1String("cmd.check"))
        MakeGroupCheckSQL(group, answer, list, msg);
    else if (method == QLatin1String("cmd.sql")) {
        if (has(group, "sql"))
            list << str(group, "sql");
        else
            msg += ThreePart(model, S("sql"));
    } else if (method == QLatin1String("cmd.rows")) {
        // The statement is listed here and run by ComputeSQLList with the
        // group's values.
        for (const char *k : {"sql", "columns", "rows"}) {
            if (!has(group, k)) {
                msg += ThreePart(model, S(k));
                return list;
            }
        }
        list << str(group, "sql");
    }
    return list;
}

// ---- insert -------------------------------------------------------------------

void TCommandBuilder::InsertRelated(const TQMsgPack &group, const QString &table, const QString &target,
                                    const QString &model, TQMsgPack &answer, QStringList &list, QString &msg)
{
    // Builds two rows that refer to each other. Both ids are drawn before the first statement is
    // built, because each insert is given the other row's id: with id 10 and relId 20, the first
    // gets relatid with 20 and the second relatedid with 10.
    const QString rel = S("many2one");
    const QString key = KeyColumn(group);
    int id = 0;
    if (!NewId(table, id)) {
        msg += kNoId;
        return;
    }
    // Only the main row's id is answered; the caller does not learn relId. It is set before the
    // remaining checks, so a refused group can carry an id too.
    answer.SetInteger(S("id"), id);
    if (!has(group, "relatedmode")) {
        msg += FourPart(model, rel, S("relatedmode"));
        return;
    }
    const QString relModel = str(group, "relatedmode");
    for (const char *k : {"relatid", "relatedid"}) {
        if (!has(group, k)) {
            msg += FourPart(relModel, rel, S(k));
            return;
        }
    }
    const QString relTable = TMainClientParser::TableOf(relModel);
    int relId = 0;
    if (!NewId(relTable, relId)) {
        msg += kNoId;
        return;
    }
    if (!has(group, "data")) {
        msg += FourPart(model, rel, S("data"));
        return;
    }
    list << BuildInsertSQL(child(group, "data"), target, key, id, str(group, "relatid"), relId, {}, 0,
                           m_parser.Dialect);
    if (!has(group, "relateddata")) {
        msg += FourPart(relModel, rel, S("relateddata"));
        return;
    }
    list << BuildInsertSQL(child(group, "relateddata"), relTable, S("id"), relId, str(group, "relatedid"), id,
                           {}, 0, m_parser.Dialect);
}

// True means that the insert is finished, either because a row matches checkwhere or because of an
// error, which is then in msg with failed set. False lets the caller insert: there is no
// checkwhere, or no row matches it.
bool TCommandBuilder::CheckWhereFound(const TQMsgPack &group, const QString &target, TQMsgPack &answer,
                                      QStringList &list, QString &msg, bool &failed)
{
    failed = false;
    if (!has(group, "checkwhere"))
        return false;
    const QString where = str(group, "checkwhere");
    int found = 0;
    QString err;
    const int r = Exists(target, where, found, err);
    if (r < 0) {
        msg += err;
        failed = true;
        return true;
    }
    if (r == 0)
        return false;
    // The mere presence of the key asks for the update, whatever its value. Without it the found
    // row stays as it is and only its id is answered.
    if (has(group, "update")) {
        if (!has(group, "data")) {
            msg += FourPart(str(group, "modename"), str(group, "relatetype"), S("data"));
            failed = true;
            return true;
        }
        list << BuildUpdateSQL(child(group, "data"), target, where, {}, m_parser.Dialect);
    }
    answer.SetInteger(S("id"), found);
    // Gets the found row's id where the insert path passes the new one, so dependent data is
    // handled for an existing row as well.
    ComputeOne2ManyByUpdate(group, msg, list, found, found);
    return true;
}

void TCommandBuilder::InsertGroupSQL(const TQMsgPack &group, TQMsgPack &answer, QStringList &list,
                                     QString &msg)
{
    const QString model = str(group, "modename");
    const QString table = TMainClientParser::TableOf(model);
    // Ids are drawn for table, the model's own, while look-ups and statements use target. The two
    // can differ when the group has a moderename, so they must not be swapped.
    const QString target = targetTable(group, "modename", "moderename");
    const QString key = KeyColumn(group);
    const QString rel = str(group, "relatetype");
    const QString dialect = m_parser.Dialect;
    const bool hasData = has(group, "data");
    // Bound even if the group has no data; each branch therefore tests hasData before it builds
    // from this.
    const TQMsgPack &data = child(group, "data");

    if (rel.isEmpty()) {
        // The caller brings the id. With reserveid 42 and the default key the look-up is "id=42":
        // no row means an insert under 42, an existing row is changed only if the group has an
        // update key, and 42 is answered in both cases. Sending the group again thus adds no
        // second row.
        if (has(group, "reserveid")) {
            if (!hasData) {
                msg += ThreePart(model, S("data"));
                return;
            }
            const int id = num(group, "reserveid");
            const QString where = QStringLiteral("%1=%2").arg(key).arg(id);
            int found = 0;
            QString err;
            const int r = Exists(target, where, found, err);
            if (r < 0) {
                msg += QStringLiteral("%1-%2-%3 :%4").arg(kCompute, model, where, err);
                return;
            }
            if (r > 0) {
                if (has(group, "update"))
                    list << BuildUpdateSQL(data, target, where, {}, dialect);
            } else {
                list << BuildInsertSQL(data, target, key, id, {}, 0, {}, 0, dialect);
            }
            answer.SetInteger(S("id"), id);
            return;
        }
        int id = 0;
        if (!NewId(table, id)) {
            msg += kNoId;
            return;
        }
        answer.SetInteger(S("id"), id);
        if (!hasData) {
            msg += ThreePart(model, S("data"));
            return;
        }
        list << BuildInsertSQL(data, target, key, id, {}, 0, {}, 0, dialect);
        return;
    }
    if (rel == QLatin1String("many2one")) {
        InsertRelated(group, table, target, model, answer, list, msg);
        return;
    }
    const bool category = rel == QLatin1String("category");
    if (rel != QLatin1String("one2many") && !category)
        return; // "many2many" and unknown relation types produce nothing

    bool failed = false;
    // Comes before any id is drawn, so a match uses up no new id.
    if (CheckWhereFound(group, target, answer, list, msg, failed))
        return;

    int id = 0;
    if (has(group, "reserveid")) {
        if (!hasData) {
            msg += category ? ThreePart(model, S("data")) : FourPart(model, rel, S("data"));
            return;
        }
        id = num(group, "reserveid");
        if (category) {
            answer.SetInteger(S("id"), id);
            list << BuildInsertSQL(data, target, key, id, {}, 0, {}, 0, dialect);
        } else {
            const QString where = QStringLiteral("%1=%2").arg(key).arg(id);
            int found = 0;
            QString err;
            const int r = Exists(target, where, found, err);
            if (r < 0) {
                msg += QStringLiteral("%1-%2-%3-%4:%5").arg(kCompute, model, rel, where, err);
                return;
            }
            // An existing row is left unchanged here, even with an update key, but the work on its
            // dependent data below still follows.
            if (r == 0)
                list << BuildInsertSQL(data, target, key, id, {}, 0, {}, 0, dialect);
            answer.SetInteger(S("id"), id);
        }
    } else {
        if (!NewId(table, id)) {
            msg += kNoId;
            return;
        }
        if (!hasData) {
            msg += FourPart(model, rel, S("data"));
            return;
        }
        answer.SetInteger(S("id"), id);
        list << BuildInsertSQL(data, target, key, id, {}, 0, {}, 0, dialect);
    }
    if (category) {
        if (!has(group, "categoryid")) {
            msg += FourPart(model, rel, S("categoryid"));
            return;
        }
        // The row's own insert is already in the list, so the statements added here run after it.
        CategoryInsertSQL(target, id, num(group, "categoryid"), list, msg);
        // Relies on msg having been empty when the group began; an older text would end the insert
        // here.
        if (!msg.isEmpty())
            return;
    }
    ComputeOne2ManyByUpdate(group, msg, list, id, id);
}

// ---- update -------------------------------------------------------------------

void TCommandBuilder::UpdateGroupSQL(const TQMsgPack &group, TQMsgPack &answer, QStringList &list,
                                     QString &msg)
{
    const QString model = str(group, "modename");
    const QString target = targetTable(group, "modename", "moderename");
    const QString rel = str(group, "relatetype");
    const QString dialect = m_parser.Dialect;
    // A group without an id is answered with 1, which is then a sign of success and not a row's
    // id.
    const int answerId = has(group, "id") ? num(group, "id") : 1;

    // Shared by groups without a relation and by tree groups, which call it after their moves.
    // Relation types that no branch below names produce neither a statement nor a message.
    auto plain = [&]() {
        for (const char *k : {"where", "data"}) {
            if (!has(group, k)) {
                msg += ThreePart(model, S(k));
                return;
            }
        }
        list << BuildUpdateSQL(child(group, "data"), target, str(group, "where"), {}, dialect);
        answer.SetInteger(S("id"), answerId);
    };

    if (rel.isEmpty()) {
        plain();
    } else if (rel == QLatin1String("many2one")) {
        if (!has(group, "relatedmode")) {
            msg += QStringLiteral("%1-%2-%3 不存在").arg(kCompute, rel, S("relatedmode"));
            return;
        }
        const QString relModel = str(group, "relatedmode");
        for (const char *k : {"where", "data"}) {
            if (!has(group, k)) {
                msg += FourPart(model, rel, S(k));
                return;
            }
        }
        list << BuildUpdateSQL(child(group, "data"), target, str(group, "where"), {}, dialect);
        // The first update is already listed when these keys are tested. If one is missing, the
        // text in msg keeps ComputeSQLList from running it alone.
        for (const char *k : {"relatedwhere", "relateddata"}) {
            if (!has(group, k)) {
                msg += FourPart(relModel, rel, S(k));
                return;
            }
        }
        list << BuildUpdateSQL(child(group, "relateddata"), TMainClientParser::TableOf(relModel),
                               str(group, "relatedwhere"), {}, dialect);
        answer.SetInteger(S("id"), 1);
    } else if (rel == QLatin1String("one2many")) {
        if (!has(group, "id")) {
            msg += FourPart(model, rel, S("id"));
            return;
        }
        const int id = num(group, "id");
        answer.SetInteger(S("id"), id);
        for (const char *k : {"where", "data"}) {
            if (!has(group, k)) {
                msg += FourPart(model, rel, S(k));
                return;
            }
        }
        // The row is picked by where alone; id serves the answer and the dependent data. Both must
        // mean the same row, and nothing here compares them.
        list << BuildUpdateSQL(child(group, "data"), target, str(group, "where"), {}, dialect);
        ComputeOne2ManyByUpdate(group, msg, list, id, id);
    } else if (rel == QLatin1String("category")) {
        if (!has(group, "id")) {
            msg += FourPart(model, rel, S("sysid"));
            return;
        }
        if (!has(group, "descid")) {
            msg += FourPart(model, rel, S("descid"));
            return;
        }
        // Collected apart from list and joined only after the whole move has succeeded. The moves
        // then stand before the update of the row's data, which plain adds.
        QStringList moves;
        if (!CategoryMoveSQL(target, num(group, "id"), num(group, "descid"), moves, msg)) {
            list.clear();
            return;
        }
        list << moves;
        plain();
    }
}

// ---- delete -------------------------------------------------------------------

void TCommandBuilder::DeleteGroupSQL(const TQMsgPack &group, TQMsgPack &answer, QStringList &list,
                                     QString &msg)
{
    const QString model = str(group, "modename");
    const QString target = targetTable(group, "modename", "moderename");
    if (!has(group, "where")) {
        msg += ThreePart(model, S("where"));
        return;
    }
    const QString where = str(group, "where");
    // The first key present decides, in the order relatetype, chkRefTable, action; the later ones
    // are then not looked at. With a relatetype only "category" deletes anything, and it goes by
    // categoryid, although where is required of it too.
    if (has(group, "relatetype")) {
        if (str(group, "relatetype") == QLatin1String("category")) {
            if (CategoryDeleteSQL(target, num(group, "categoryid"), list, msg))
                answer.SetInteger(S("id"), 1);
        }
        return;
    }
    if (has(group, "chkRefTable")) {
        // A true result from CheckReferences keeps the delete out of the list.
        if (!CheckReferences(model, where, msg))
            list << BuildDeleteSQL(target, where);
        answer.SetInteger(S("id"), 1);
        return;
    }
    if (has(group, "action")) {
        // Deletes without calling CheckReferences. The statement names the target table only, and
        // any other action value produces nothing and answers no id.
        if (str(group, "action") == QLatin1String("cascade")) {
            list << BuildDeleteSQL(target, where);
            answer.SetInteger(S("id"), 1);
        }
        return;
    }
    // The default when the group says nothing about references: they are checked, and a true
    // result leaves neither a statement nor an id.
    if (CheckReferences(model, where, msg)) {
        list.clear();
        return;
    }
    list << BuildDeleteSQL(target, where);
    answer.SetInteger(S("id"), 1);
}

// ---- check --------------------------------------------------------------------

void TCommandBuilder::MakeGroupCheckSQL(const TQMsgPack &group, TQMsgPack &answer, QStringList &list,
                                        QString &msg)
{
    const QString model = str(group, "modename");
    const QString table = TMainClientParser::TableOf(model);
    const QString target = targetTable(group, "modename", "moderename");
    const QString checkData = QStringLiteral("%1-%2-%3 不存在").arg(kCheck, model, S("data"));
    if (!has(group, "checkwhere")) {
        msg += QStringLiteral("%1-%2-%3 不存在").arg(kCheck, model, S("checkwhere"));
        return;
    }
    const QString where = str(group, "checkwhere");
    int found = 0;
    QString err;
    // Decides between the two uses of the group: a match can be updated, no match leads to an
    // insert. Both a match and an error return early, so the code after them can count on there
    // being no row.
    const int r = Exists(target, where, found, err);
    if (r > 0) {
        answer.SetInteger(S("id"), found);
        if (has(group, "update")) {
            if (!has(group, "data")) {
                msg += checkData;
                return;
            }
            list << BuildUpdateSQL(child(group, "data"), target, where, {}, m_parser.Dialect);
        }
        return;
    }
    if (r < 0) {
        msg += QStringLiteral("%1-%2-%3 error:%4").arg(kCheck, model, where, err);
        return;
    }
    int id = 0;
    // A reserveid is taken as given, and no new id is drawn for it.
    if (has(group, "reserveid")) {
        id = num(group, "reserveid");
    } else if (!NewId(table, id)) {
        msg += kNoId;
        return;
    }
    // The caller gets an id either way, the found row's or the new one's, and cannot tell from it
    // which case applied.
    answer.SetInteger(S("id"), id);
    if (!has(group, "data")) {
        msg += checkData;
        return;
    }
    list << BuildInsertSQL(child(group, "data"), target, KeyColumn(group), id, {}, 0, {}, 0,
                           m_parser.Dialect);
}
