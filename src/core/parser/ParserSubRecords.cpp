// Sub-records of command groups: child rows that point back to the record
// one level up ("TotalSubGroup" / "SubGroup%d" / "subdata" / "Rec%d").
#include "core/api/QMsgPack.h"
#include "core/db/SqlIdent.h"
#include "core/parser/CommandBuilder.h"
#include "core/parser/GroupKeys.h"
#include "core/parser/MainClientParser.h"
#include "core/parser/StatementText.h"

using namespace GroupKeys;

namespace
{

const QString kSub = QStringLiteral("ComputeOne2ManyByUpdate");
const QString kSubdata = QStringLiteral("subdata");

} // namespace

// Walks the sub-groups of one node and appends their statements to list; SubRecord calls back here
// for each record's own sub-groups, so the depth follows the data. Errors are reported through msg
// alone, which must be empty on entry, since any text in it stops the walk after the first record.
// Statements appended before an error stay in list, so the caller has to look at msg before using
// them.
void TCommandBuilder::ComputeOne2ManyByUpdate(const TQMsgPack &node, QString &msg, QStringList &list,
                                              int parentId, int mainId)
{
    // A node without sub-groups is no error; this is where the recursion ends.
    if (!has(node, "TotalSubGroup"))
        return;
    const int groups = num(node, "TotalSubGroup");
    for (int m = 1; m <= groups; ++m) {
        const QString name = QStringLiteral("SubGroup%1").arg(m);
        const TQMsgPack *sub = node.ItemByName(name);
        if (!sub) {
            msg += QStringLiteral("%1-%2 不存在").arg(kSub, name);
            return;
        }
        for (const char *k : {"submodename", "relatid"}) {
            if (!has(*sub, k)) {
                msg += QStringLiteral("%1-%2 不存在").arg(kSub, S(k));
                return;
            }
        }
        const QString model = str(*sub, "submodename");
        // submodename must be known even when submoderename is given too, because the ids are
        // drawn from its table.
        if (!m_parser.KnownModel(model) ||
            (has(*sub, "submoderename") && !m_parser.KnownModel(str(*sub, "submoderename")))) {
            msg += TMainClientParser::UnknownModelText(m_parser.KnownModel(model) ? str(*sub, "submoderename")
                                                                                  : model);
            return;
        }
        // New ids are counted on the table of submodename, while the statements go to target,
        // which also takes submoderename into account.
        const QString idTable = TMainClientParser::TableOf(model);
        const QString target = targetTable(*sub, "submodename", "submoderename");
        const QString link = str(*sub, "relatid");
        // An empty mainCol means the group names no column for mainId.
        const QString mainCol = has(*sub, "mainid") ? str(*sub, "mainid") : QString();
        const TQMsgPack *data = sub->ItemByName(kSubdata);
        if (!data) {
            msg += QStringLiteral("%1-%2-%3 不存在").arg(kSub, model, kSubdata);
            return;
        }
        if (!has(*data, "TotalRec")) {
            msg += QStringLiteral("%1-%2-%3-%4 不存在").arg(kSub, model, kSubdata, S("TotalRec"));
            return;
        }
        const int recs = num(*data, "TotalRec");
        for (int k = 1; k <= recs; ++k) {
            const QString recName = QStringLiteral("Rec%1").arg(k);
            const TQMsgPack *rec = data->ItemByName(recName);
            if (!rec) {
                msg += QStringLiteral("%1-%2-%3-%4 不存在").arg(kSub, model, kSubdata, recName);
                return;
            }
            if (!has(*rec, "method")) {
                msg += QStringLiteral("%1-%2-%3-%4 不存在").arg(kSub, model, kSubdata, S("method"));
                return;
            }
            SubRecord(*rec, model, idTable, target, link, mainCol, parentId, mainId, list, msg);
            // SubRecord has no return value; a non-empty msg is its only sign of failure, and it
            // ends all remaining records and groups.
            if (!msg.isEmpty())
                return;
        }
    }
}

// Turns one record into statements according to its method, then descends into its sub-groups with
// recId as their parent. Each branch must leave recId at the id the children should point to, and
// either return or set msg when it cannot go on.
void TCommandBuilder::SubRecord(const TQMsgPack &rec, const QString &model, const QString &idTable,
                                const QString &target, const QString &link, const QString &mainCol,
                                int parentId, int mainId, QStringList &list, QString &msg)
{
    const QString method = str(rec, "method");
    // The name of the key column, "id" unless the record gives pkid; inserts and the back link
    // both use it.
    const QString key = has(rec, "pkid") ? str(rec, "pkid") : S("id");
    const QString dialect = m_parser.Dialect;
    // Reports a missing entry in msg and returns false, so a branch only has to return.
    auto require = [&](const char *k) {
        if (has(rec, k))
            return true;
        msg += QStringLiteral("%1-%2-%3-%4-%5 不存在").arg(kSub, model, kSubdata, method, S(k));
        return false;
    };
    auto lookupError = [&](const QString &condition, const QString &err) {
        msg += QStringLiteral("%1-%2-%3-%4-%5:%6").arg(kSub, model, kSubdata, method, condition, err);
    };
    // Writes the record's id into a column of the parent's row: with backid "line_id", recId 12,
    // parentId 5 and key "id", line_id becomes 12 on the row of backmodename's table whose id is
    // 5. A backid of fewer than two characters counts as none.
    auto backLink = [&](int recId) {
        const QString backId = str(rec, "backid");
        if (has(rec, "backid") && backId.size() > 1)
            list << QStringLiteral("update %1 set %2=%3 where %4=%5")
                        .arg(SqlIdent(TMainClientParser::TableOf(str(rec, "backmodename"))), SqlIdent(backId))
                        .arg(recId)
                        .arg(SqlIdent(key))
                        .arg(parentId);
    };
    // A reserved id, else a new one; false (message set) when neither.
    auto takeId = [&](int &id, const QString &failText) {
        // NewId is not called for a reserved id. Both paths finish by requiring "data", so after a
        // true result the insert can read it.
        if (has(rec, "reserveid")) {
            id = num(rec, "reserveid");
            return require("data");
        }
        if (!NewId(idTable, id)) {
            msg += failText;
            return false;
        }
        return require("data");
    };

    // The id handed to the record's own sub-groups; records that have no id
    // of their own (updates, deletes) pass on the id they name, if any.
    int recId = num(rec, "id");

    if (method == QLatin1String("cmd.insert")) {
        const bool reserved = has(rec, "reserveid");
        if (!takeId(recId, S("ComputeOne2ManyByUpdate cmd.insert获得系统ID失败")))
            return;
        list << BuildInsertSQL(child(rec, "data"), target, key, recId, link, parentId, mainCol, mainId,
                               dialect);
        // No back link is queued here for a reserved id; the insert of "cmd.check" below queues
        // one in either case.
        if (!reserved)
            backLink(recId);
    } else if (method == QLatin1String("cmd.update")) {
        if (!require("relatedwhere") || !require("data"))
            return;
        // extraset also puts the row under this parent: with link "class_id" and parentId 7 the
        // update additionally sets class_id=7. Without a link column there is nothing to set.
        const QString extra = has(rec, "extraset") && !link.isEmpty()
                                  ? QStringLiteral("%1=%2").arg(link).arg(parentId)
                                  : QString();
        list << BuildUpdateSQL(child(rec, "data"), target, str(rec, "relatedwhere"), extra, dialect);
    } else if (method == QLatin1String("cmd.delete")) {
        if (!require("relatedwhere"))
            return;
        const QString where = str(rec, "relatedwhere");
        // References are checked only when the record carries chkRefTable. A true result leaves
        // the delete out, and any text the check puts into msg stops the walk.
        if (!has(rec, "chkRefTable") || !CheckReferences(model, where, msg))
            list << BuildDeleteSQL(target, where);
    } else if (method == QLatin1String("cmd.related") || method == QLatin1String("cmd.check")) {
        // The row the condition finds is the record (updated when asked);
        // without one a row is inserted, linked to the record's "id" value
        // ("cmd.related") or to the parent ("cmd.check", with its back link).
        const bool related = method == QLatin1String("cmd.related");
        // "cmd.related" needs its condition and an id to link to; "cmd.check" needs only
        // checkwhere, as its link value is parentId.
        if (related ? !require("relatedwhere") || !require("id") : !require("checkwhere"))
            return;
        // The check's own condition is bracketed: an "or" in it must not
        // reach the rows of another parent.
        const QString where =
            related ? str(rec, "relatedwhere")
                    : QStringLiteral("(%1) and %2=%3 ").arg(str(rec, "checkwhere"), link).arg(parentId);
        int found = 0;
        QString err;
        // Negative means the lookup failed, positive that a row was found with its id in found,
        // zero that there is none. For "cmd.check" with checkwhere "a=1 or b=2", link "class_id"
        // and parentId 7, the condition searched is "(a=1 or b=2) and class_id=7".
        const int r = Exists(target, where, found, err);
        if (r < 0) {
            lookupError(where, err);
            return;
        }
        if (r > 0) {
            if (has(rec, "update")) {
                if (!require("data"))
                    return;
                // No extra assignment is passed, so the link column changes only if "data" itself
                // contains it.
                list << BuildUpdateSQL(child(rec, "data"), target, where, {}, dialect);
            }
            // Sub-groups hang from the row that was found, whatever "id" the record names.
            recId = found;
        } else {
            if (!takeId(recId, S("获得系统ID失败")))
                return;
            // Unlike "cmd.insert", this insert passes no main column and 0 for its value, so
            // mainCol has no effect here.
            list << BuildInsertSQL(child(rec, "data"), target, key, recId, link,
                                   related ? num(rec, "id") : parentId, {}, 0, dialect);
            if (!related)
                backLink(recId);
        }
    } else {
        // An unknown method sets no message: the record and its sub-groups are skipped and the
        // caller goes on with the next record.
        return;
    }
    // The children come after their own record in list. If this record was inserted as 31 under
    // parentId 7, they get parentId 31, while mainId is passed down unchanged.
    if (msg.isEmpty())
        ComputeOne2ManyByUpdate(rec, msg, list, recId, mainId);
}
