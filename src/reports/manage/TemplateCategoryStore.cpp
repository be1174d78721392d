/*
 * Keeps the project's tree of template categories in step with the templates and print settings of
 * the local report store. The link between the two is the category's code, which reportsource and
 * reportsetting hold in their category column. Saving and deleting change the local store in an
 * open transaction, run the project command, and commit once that has succeeded. CheckCategory and
 * CheckCategoryDelete answer an empty text when nothing stands in the way; SaveCategory and
 * DeleteCategory do not call them, so the caller has to do so first.
 */
#include "reports/manage/TemplateCategoryStore.h"

#include "core/client/DBClient.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"

#include <QSet>

#include <algorithm>

namespace
{
const QString kReport = QStringLiteral("asReport");
const QString kModel = QStringLiteral("ir.report.category");

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

int rowOfId(const TQMemTable &tree, int id)
{
    for (int r = 0; r < tree.RecordCount(); ++r)
        if (IntAt(tree, r, "id") == id)
            return r;
    return -1;
}

// Gives the row of the id first, then its descendants as found; an id of 0 yields nothing. With
// rows 3 (parent 2), 2 (parent 1) and 1 in that order, a call for 1 adds 2 on the first pass, 3 on
// the second and stops after a third. The set of ids also ends the loop if parents form a ring.
QList<int> subtreeRows(const TQMemTable &tree, int id)
{
    QList<int> rows;
    const int first = rowOfId(tree, id);
    if (first < 0 || id <= 0)
        return rows;
    QSet<int> ids{id};
    rows << first;
    // Children may come before their parent in the list: repeat until stable.
    for (bool grew = true; grew;) {
        grew = false;
        for (int r = 0; r < tree.RecordCount(); ++r) {
            const int rid = IntAt(tree, r, "id");
            if (rid > 0 && !ids.contains(rid) && ids.contains(IntAt(tree, r, "parent_id"))) {
                ids.insert(rid);
                rows << r;
                grew = true;
            }
        }
    }
    return rows;
}

// The setting row of a code, written inside the caller's transaction.
bool writeSetting(TUniConnection &con, const QString &code, const TCategorySetting &s, QString &msg)
{
    // Looks for a row first to choose between insert and update. Both take the same values;
    // category is a stored value in the insert and the key in the update.
    TSqlRows rows;
    if (!con.QueryRows(QStringLiteral("select id from reportsetting where category=:c limit 1"), rows, &msg,
                       {{QStringLiteral("c"), code}}))
        return false;
    const TSqlParams values{{QStringLiteral("category"), code},
                            {QStringLiteral("bseltemplate"), s.SelTemplate ? 1 : 0},
                            {QStringLiteral("is_direct"), s.Direct ? 1 : 0},
                            {QStringLiteral("is_setprinter"), s.SetPrinter ? 1 : 0},
                            {QStringLiteral("printername"), s.PrinterName}};
    const QString sql =
        rows.Rows.isEmpty()
            ? QStringLiteral(
                  "insert into reportsetting(category,bseltemplate,is_direct,is_setprinter,printername)"
                  " values(:category,:bseltemplate,:is_direct,:is_setprinter,:printername)")
            : QStringLiteral(
                  "update reportsetting set bseltemplate=:bseltemplate,is_direct=:is_direct,"
                  "is_setprinter=:is_setprinter,printername=:printername where category=:category");
    return con.Exec(sql, &msg, values);
}

// Looks at the parent_right of each category, not just of top-level ones, and answers one past the
// largest, or 1 when there are none: rights of 2, 8 and 6 give 9, which SaveCategory turns into
// bounds 9 and 10.
int nextRootLeft()
{
    TQMemTable t;
    QString msg;
    DBGetData(t, kModel, QStringLiteral(" 1=1 "), QStringLiteral("id,parent_right"), msg, false);
    int right = 0;
    if (t.Active())
        for (int r = 0; r < t.RecordCount(); ++r)
            right = std::max(right, IntAt(t, r, "parent_right"));
    return right + 1;
}
} // namespace

QString DuplicateCodeText(const QString &code)
{
    return S("唯一编码[%1]已存在").arg(code);
}

QString CategoryHasTemplatesText(int count)
{
    return S("该分类下还有%1个模板，请先删除").arg(count);
}

bool LoadTemplateCategories(TQMemTable &out, QString &msg)
{
    TQMemTable rows;
    DBGetData(
        rows, kModel, QStringLiteral(" 1=1 order by parent_id,sequence "),
        QStringLiteral("id,name,code,order_id,order_name,parent_id,parent_left,parent_right,level,sequence,"
                       "0 as img_state"),
        msg, false);
    if (!rows.Active())
        return false;
    out.CopyStructure(rows);
    out.Open();
    // The row for all categories does not come from the query: it is made here with id 0 and put
    // first. Values go in by position, so it needs one slot per field, and the four fields set
    // below have to stay in the query's field list.
    QVariantList root;
    for (int f = 0; f < rows.FieldCount(); ++f)
        root << QVariant();
    root[rows.FieldIndex(QStringLiteral("id"))] = 0;
    root[rows.FieldIndex(QStringLiteral("parent_id"))] = 0;
    root[rows.FieldIndex(QStringLiteral("img_state"))] = 0;
    root[rows.FieldIndex(QStringLiteral("name"))] = GetLangText(S("全部"));
    out.AppendRecord(root);
    for (int r = 0; r < rows.RecordCount(); ++r) {
        QVariantList values;
        for (int f = 0; f < rows.FieldCount(); ++f)
            values << rows.RowValue(r, f);
        out.AppendRecord(values);
    }
    out.First();
    return true;
}

bool LoadCategoryTemplates(TQMemTable &out, const QString &code, QString &msg)
{
    QString sql = QStringLiteral(" select id,category,style,remark,bdefault,printername,down_offset"
                                 ",right_offset,edit_time,is_direct,is_setprinter "
                                 ",0 as checked from reportsource where 1=1");
    TSqlParams params;
    // An empty code lists the templates of all categories.
    if (!code.isEmpty()) {
        sql += QStringLiteral(" and category =:c ");
        params << TSqlParam{QStringLiteral("c"), code};
    }
    sql += QStringLiteral(" order by id");
    return LocalOpenSQL(out, sql, msg, kReport, params);
}

// count is 0 on failure too, so look at the answer before using it. No codes means 0 without
// touching the store; otherwise each code gets its own parameter, two codes giving in (:c0,:c1).
bool CountCategoryTemplates(const QStringList &codes, int &count, QString &msg)
{
    count = 0;
    if (codes.isEmpty())
        return true;
    TUniConnection *con = GetLocalConnection(kReport);
    if (!con) {
        msg = S("报表模板库未打开");
        return false;
    }
    QStringList marks;
    TSqlParams params;
    for (int i = 0; i < codes.size(); ++i) {
        marks << QStringLiteral(":c%1").arg(i);
        params << TSqlParam{QStringLiteral("c%1").arg(i), codes[i]};
    }
    TSqlRows rows;
    if (!con->QueryRows(
            QStringLiteral("select count(*) from reportsource where category in (%1)").arg(marks.join(',')),
            rows, &msg, params))
        return false;
    count = rows.Rows.isEmpty() ? 0 : rows.Rows.first().value(0).toInt();
    return true;
}

// Codes come trimmed, as SaveCategory stores them; categories with an empty code are left out, so
// they add nothing to a count or a delete.
QStringList SubtreeCodes(const TQMemTable &tree, int id)
{
    QStringList codes;
    for (int r : subtreeRows(tree, id)) {
        const QString code = TextAt(tree, r, "code").trimmed();
        if (!code.isEmpty())
            codes << code;
    }
    return codes;
}

// Without a row the defaults of TCategorySetting come back. found is false both for no row and for
// a failed read; error, written when the read fails, tells them apart.
TCategorySetting ReadCategorySetting(const QString &code, bool *found, QString *error)
{
    TCategorySetting s;
    TQMemTable t;
    QString msg;
    const bool ok = LocalOpenSQL(t, QStringLiteral("select * from reportsetting where  category=:c "), msg,
                                 kReport, {{QStringLiteral("c"), code.trimmed()}});
    if (!ok && error)
        *error = msg;
    const bool has = ok && HasRecords(&t);
    if (found)
        *found = has;
    if (has) {
        s.PrinterName = TextAt(t, 0, "printername");
        s.Direct = IntAt(t, 0, "is_direct") == 1;
        s.SelTemplate = IntAt(t, 0, "bseltemplate") == 1;
        s.SetPrinter = IntAt(t, 0, "is_setprinter") == 1;
    }
    return s;
}

// Writes one setting by itself, outside SaveCategory's transaction. The code is used as given,
// while ReadCategorySetting trims it, so pass it trimmed.
bool WriteCategorySetting(const QString &code, const TCategorySetting &setting, QString &msg)
{
    TUniConnection *con = GetLocalConnection(kReport);
    if (!con) {
        msg = S("报表模板库未打开");
        return false;
    }
    return writeSetting(*con, code, setting, msg);
}

QString CheckCategory(const TCategoryRecord &record)
{
    QString lines;
    const QString code = record.Code.trimmed();
    if (record.Name.trimmed().isEmpty())
        lines += BulletLine(GetLangText(S("请输入类别名称")));
    if (code.isEmpty()) {
        lines += BulletLine(GetLangText(S("请输入唯一编码")));
    } else {
        TQMemTable t;
        QString msg;
        // Leaving out the record's own id keeps a category from clashing with itself when its code
        // is unchanged.
        DBGetData(t, kModel, QStringLiteral(" code=%1 and id<>%2 ").arg(SqlQuoted(code)).arg(record.Id),
                  QStringLiteral("id"), msg, false);
        // A failed query counts as a complaint, since the code is then not known to be free.
        if (!msg.isEmpty())
            lines += BulletLine(msg);
        else if (HasRecords(&t))
            lines += BulletLine(DuplicateCodeText(code));
    }
    return lines;
}

bool SaveCategory(const TCategoryRecord &record, const QString &oldCode, int &newId, QString &msg)
{
    const QString code = record.Code.trimmed();
    const QString before = oldCode.trimmed();
    TUniConnection *con = GetLocalConnection(kReport);
    if (!con) {
        msg = S("报表模板库未打开");
        return false;
    }
    // The template store first, inside a transaction that the project
    // command decides: both change or neither does.
    if (!con->StartTransaction(&msg))
        return false;
    // The rollback's own message goes to ignored, so msg keeps the reason for the failure.
    auto undo = [&] {
        QString ignored;
        con->Rollback(&ignored);
        return false;
    };
    // A changed code takes the templates and the setting along. A setting already under the new
    // code is deleted before the move, or two rows would share that code. writeSetting below then
    // finds the moved row and updates it, or inserts one if the old code had none.
    if (record.Id > 0 && !before.isEmpty() && before != code) {
        const TSqlParams moved{{QStringLiteral("o"), before}, {QStringLiteral("n"), code}};
        if (!con->Exec(QStringLiteral("update reportsource set category=:n where category=:o"), &msg,
                       moved) ||
            !con->Exec(QStringLiteral("delete from reportsetting where category=:n"), &msg, moved) ||
            !con->Exec(QStringLiteral("update reportsetting set category=:n where category=:o"), &msg, moved))
            return undo();
    }
    if (!writeSetting(*con, code, record.Setting, msg))
        return undo();

    TRemoteApi api;
    api.AddGroup(kModel);
    if (record.Id > 0) {
        api.AddUpdate(QStringLiteral("id=%1").arg(record.Id), record.Id);
    } else {
        api.AddInsert(0, QStringLiteral("category"), record.ParentId);
        api.SetDataInt(QStringLiteral("parent_id"), record.ParentId);
        // A child gets no bounds here; its parent goes into AddInsert instead.
        if (record.ParentId <= 0) {
            // A top-level node gets bounds of its own after the last one.
            const int left = nextRootLeft();
            api.SetDataInt(QStringLiteral("parent_left"), left);
            api.SetDataInt(QStringLiteral("parent_right"), left + 1);
        }
    }
    api.SetDataString(QStringLiteral("name"), record.Name.trimmed());
    api.SetDataString(QStringLiteral("code"), code);
    api.SetDataInt(QStringLiteral("sequence"), record.Sequence);
    api.SetDataInt(QStringLiteral("order_id"), record.OrderId);
    api.SetDataInt(QStringLiteral("level"), record.Level);
    const qint64 id = api.Execute(msg, true, false);
    if (id <= 0) {
        if (msg.isEmpty())
            msg = S("保存失败");
        return undo();
    }
    // Commit comes last, so that a refused command can still be undone in the local store.
    if (!con->Commit(&msg))
        return undo();
    newId = record.Id > 0 ? record.Id : int(id);
    return true;
}

QString CheckCategoryDelete(const TQMemTable &tree, int id)
{
    // 0 is the row for all categories that LoadTemplateCategories adds. It is tested first because
    // the built-in test below could catch it and give the other text.
    if (id == 0)
        return S("该目录不能删除");
    if (id <= kLastBuiltInCategoryId)
        return S("此分类不能删除");
    int count = 0;
    QString msg;
    // Unknown is not none: a category that may still hold templates stays.
    if (!CountCategoryTemplates(SubtreeCodes(tree, id), count, msg))
        return CategoryTemplatesUnreadText(msg);
    if (count > 0)
        return CategoryHasTemplatesText(count);
    return QString();
}

// Removes the settings of the category and its subcategories but no template rows;
// CheckCategoryDelete is what refuses while templates are left. An id missing from tree answers
// false with msg as it was.
bool DeleteCategory(const TQMemTable &tree, int id, QString &msg)
{
    const int row = rowOfId(tree, id);
    if (row < 0 || id <= 0)
        return false;
    TUniConnection *con = GetLocalConnection(kReport);
    if (!con) {
        msg = S("报表模板库未打开");
        return false;
    }
    // The settings go with the categories, inside a transaction that the
    // project command decides: both go or neither does.
    if (!con->StartTransaction(&msg))
        return false;
    auto undo = [&] {
        QString ignored;
        con->Rollback(&ignored);
        return false;
    };
    for (const QString &code : SubtreeCodes(tree, id))
        if (!con->Exec(QStringLiteral("delete from reportsetting where category=:c"), &msg,
                       {{QStringLiteral("c"), code}}))
            return undo();
    TRemoteApi api;
    api.AddGroup(kModel);
    // Bounds count as usable when left is above 0 and right above left: 9 and 10 pass and the one
    // id is sent, while 0 and 0 fall to the list of subtree ids.
    if (IntAt(tree, row, "parent_left") > 0 &&
        IntAt(tree, row, "parent_right") > IntAt(tree, row, "parent_left")) {
        api.AddDelete(QStringLiteral("id=%1").arg(id), true, QStringLiteral("id"), QStringLiteral("category"),
                      id);
    } else {
        // A node without tree bounds: its rows by id.
        QStringList ids;
        for (int r : subtreeRows(tree, id))
            ids << QString::number(IntAt(tree, r, "id"));
        api.AddDelete(QStringLiteral("id in (%1)").arg(ids.join(',')), true, QStringLiteral("id"));
    }
    if (api.Execute(msg, true, false) <= 0) {
        if (msg.isEmpty())
            msg = S("删除失败");
        return undo();
    }
    if (!con->Commit(&msg))
        return undo();
    return true;
}

// Empties the names stored with templates; those stored per category stay until
// ClearCategoryPrinterNames.
bool ClearTemplatePrinterNames(QString &msg)
{
    return LocalExecSQLText(QStringLiteral("update reportsource set printername='' where 1=1 "), msg,
                            kReport);
}

bool ClearCategoryPrinterNames(QString &msg)
{
    return LocalExecSQLText(QStringLiteral("update reportsetting set printername='' where 1=1 "), msg,
                            kReport);
}

QString CategoryTemplatesUnreadText(const QString &reason)
{
    const QString text = GetLangText(S("报表模板读取失败，操作被取消"));
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}
