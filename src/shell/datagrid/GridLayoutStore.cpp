/*
 * Lays saved column rows over declared columns and turns layouts back into SQL. ReadRows loads a
 * module's rows, Merge combines them with the definitions, and SaveStatements, RestoreStatements
 * and EditorStatements only build lists of bound statements without touching the database. Execute
 * is the one writer here and runs such a list in a single transaction. SaveStatements finds row
 * ids itself by field name, while EditorStatements uses the ids in the records it is given, so
 * those records must come from stored rows.
 */
#include "shell/datagrid/GridLayoutStore.h"

#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/util/StrUtils.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace GridLayoutStore
{

bool ReadRows(const QString &moduleNo, QList<GridSetInfo> &rows, QString &msg)
{
    rows.clear();
    TQMemTable t;
    const TSqlParams params{TSqlParam{QStringLiteral("m"), moduleNo}};
    // Rows sharing a fix_sequence come in id order, so the result is repeatable, and Merge, which
    // takes the first match, settles on the lower id of two such duplicates.
    const QString sql = QStringLiteral(
        "select id,moduleno,name,field_name,display_name,is_show,width,sequence,rec_no,fix_sequence,"
        "font_name,bg_color,align_type from gridset where moduleno=:m order by fix_sequence ASC, id ASC");
    if (!LocalOpenSQL(t, sql, msg, kConnection, params) || !t.Active())
        return false;
    for (t.First(); !t.Eof(); t.Next()) {
        GridSetInfo r;
        r.id = t.FieldByName(QStringLiteral("id"))->AsInteger();
        r.moduleno = t.FieldByName(QStringLiteral("moduleno"))->AsString();
        r.name = t.FieldByName(QStringLiteral("name"))->AsString();
        r.field_name = t.FieldByName(QStringLiteral("field_name"))->AsString();
        r.display_name = t.FieldByName(QStringLiteral("display_name"))->AsString();
        r.is_show = t.FieldByName(QStringLiteral("is_show"))->AsInteger();
        r.width = t.FieldByName(QStringLiteral("width"))->AsInteger();
        r.sequence = t.FieldByName(QStringLiteral("sequence"))->AsInteger();
        r.rec_no = t.FieldByName(QStringLiteral("rec_no"))->AsInteger();
        r.fix_sequence = t.FieldByName(QStringLiteral("fix_sequence"))->AsInteger();
        r.font_name = t.FieldByName(QStringLiteral("font_name"))->AsString();
        r.bg_color = t.FieldByName(QStringLiteral("bg_color"))->AsString();
        r.align_type = t.FieldByName(QStringLiteral("align_type"))->AsString();
        rows << r;
    }
    return true;
}

// Lets each definition take the first unused saved row of the same field, then sorts and
// renumbers. Definitions A, B, C with saved rows C at position 1 and A at position 2 give C, A, B
// numbered 1, 2, 3; needsWrite is set because B had no row.
MergeResult Merge(const QList<GridSetInfo> &definitions, const QList<GridSetInfo> &saved)
{
    MergeResult out;
    // Indexes of the saved rows already taken, so that two definitions of one field cannot share a
    // row.
    QSet<int> used;
    struct Placed {
        GridSetInfo info;
        bool matched;
        int savedPos;
    };
    QList<Placed> placed;
    for (const GridSetInfo &def : definitions) {
        // Starting from the definition keeps name, field_name and sequence as declared; only what
        // the user can change is taken from the saved row.
        GridSetInfo rec = def;
        int match = -1;
        for (int i = 0; i < saved.size(); ++i) {
            if (!used.contains(i) && SameTextTrim(saved.at(i).field_name, def.field_name)) {
                match = i;
                break;
            }
        }
        if (match >= 0) {
            used.insert(match);
            const GridSetInfo &s = saved.at(match);
            rec.display_name = s.display_name;
            rec.id = s.id;
            rec.is_show = s.is_show == 1 ? 1 : 0;
            // A width no one could see or grab keeps the declared width.
            if (s.width >= 8 && s.width <= 4000)
                rec.width = s.width;
            rec.font_name = s.font_name;
            rec.bg_color = s.bg_color;
            rec.align_type = s.align_type;
            // A reordered layout is the user's; a changed declaration is rewritten.
            if (s.sequence != def.sequence || s.name != def.name)
                out.needsWrite = true;
            // The saved position is kept beside the record because rec.fix_sequence still holds
            // the declared value until the renumbering below.
            placed << Placed{rec, true, int(s.fix_sequence)};
        } else {
            out.needsWrite = true;
            placed << Placed{rec, false, 0};
        }
    }
    // A saved row that was not taken belongs to a dropped column or is a duplicate. Writing the
    // layout lets SaveStatements delete it.
    if (used.size() != saved.size())
        out.needsWrite = true;
    // Saved columns in their saved order, new ones after them as declared.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        // Matched columns go ahead of new ones. Equal saved positions fall back to the declared
        // sequence, and the stable sort keeps declaration order for what is still equal.
        if (a.matched != b.matched)
            return a.matched;
        if (a.matched && a.savedPos != b.savedPos)
            return a.savedPos < b.savedPos;
        return a.info.sequence < b.info.sequence;
    });
    // Closes gaps in the positions: saved positions 1, 2, 4 become 1, 2, 3, and the third column
    // raises needsWrite since 4 differs from 3.
    for (int i = 0; i < placed.size(); ++i) {
        GridSetInfo rec = placed.at(i).info;
        if (placed.at(i).matched && placed.at(i).savedPos != i + 1)
            out.needsWrite = true;
        rec.fix_sequence = i + 1;
        out.columns << rec;
    }
    return out;
}

namespace
{

// A text as a bound value; empty, never NULL, as the rows always held.
TSqlParam Text(const char *name, const QString &value)
{
    return TSqlParam{QLatin1String(name), value.isNull() ? QStringLiteral("") : value};
}

TSqlParam Int(const char *name, int value)
{
    return TSqlParam{QLatin1String(name), value};
}

int Shown(const GridSetInfo &c)
{
    return c.is_show == 1 ? 1 : 0;
}

} // namespace

// Pairs columns with existing rows by field name, not by the id in the column. Existing rows 5
// (A), 6 (B), 7 (A) with columns B, A give an update of 6 at position 1, an update of 5 at
// position 2 and a delete of 7.
Statements SaveStatements(const QString &moduleNo, const QList<GridSetInfo> &existing,
                          const QList<GridSetInfo> &columns)
{
    static const QString update = QStringLiteral(
        "update gridset set field_name=:field,width=:width,is_show=:show,name=:name,display_name=:title,"
        "sequence=:seq,fix_sequence=:pos,font_name=:font,bg_color=:bg,align_type=:align where id=:id");
    static const QString insert = QStringLiteral(
        "insert into gridset (moduleno,name,field_name,display_name,sequence,is_show,width,fix_sequence,"
        "font_name,bg_color,align_type) values (:module,:name,:field,:title,:seq,:show,:width,:pos,:font,:bg,"
        ":align)");
    Statements list;
    QSet<int> kept;
    for (int p = 0; p < columns.size(); ++p) {
        const GridSetInfo &c = columns.at(p);
        int id = 0;
        for (const GridSetInfo &e : existing) {
            // A row already given to an earlier column is passed over, otherwise two columns of
            // one field would update the same row and one would be lost.
            if (!kept.contains(e.id) && SameTextTrim(e.field_name, c.field_name)) {
                id = e.id;
                break;
            }
        }
        // These names must match the placeholders of both statements. The update additionally
        // needs :id and the insert :module, which the branches below append.
        TSqlParams values{
            Text("field", c.field_name), Int("width", c.width),         Int("show", Shown(c)),
            Text("name", c.name),        Text("title", c.display_name), Int("seq", c.sequence),
            Int("pos", p + 1),           Text("font", c.font_name),     Text("bg", c.bg_color),
            Text("align", c.align_type),
        };
        // An id of 0 means that no existing row was found, so the column is inserted.
        if (id > 0) {
            kept.insert(id);
            values << Int("id", id);
            list << Statement{update, values};
        } else {
            values << Text("module", moduleNo);
            list << Statement{insert, values};
        }
    }
    for (const GridSetInfo &e : existing) {
        if (!kept.contains(e.id))
            list << Statement{QStringLiteral("delete from gridset where id=:id"), {Int("id", e.id)}};
    }
    return list;
}

// The delete must come first, or it would remove the new rows as well. Font, background and
// alignment are left out of the insert and so fall to the table's defaults. The rows are created
// anew, so ids read before a restore must be read again.
Statements RestoreStatements(const QString &moduleNo, const QList<GridSetInfo> &definitions)
{
    Statements list;
    list << Statement{QStringLiteral("delete from gridset where moduleno=:module"),
                      {Text("module", moduleNo)}};
    for (int i = 0; i < definitions.size(); ++i) {
        const GridSetInfo &d = definitions.at(i);
        list << Statement{QStringLiteral("insert into gridset (moduleno,name,field_name,display_name,is_show,"
                                         "width,sequence,fix_sequence) values (:module,:name,:field,:title,"
                                         ":show,:width,:seq,:pos)"),
                          {Text("module", moduleNo), Text("name", d.name), Text("field", d.field_name),
                           Text("title", d.display_name), Int("show", Shown(d)), Int("width", d.width),
                           Int("seq", i + 1), Int("pos", i + 1)}};
    }
    return list;
}

Statements EditorStatements(const QList<GridSetInfo> &shown, const QList<GridSetInfo> &hidden)
{
    Statements list;
    // One counter runs through both loops: three shown and two hidden rows get positions 1 to 3
    // and 4 to 5.
    int n = 1;
    for (const GridSetInfo &r : shown) {
        // A negative width is stored as 0. Merge later replaces a width below 8 with the declared
        // one.
        list << Statement{QStringLiteral("update gridset set is_show=1,width=:width,fix_sequence=:pos,"
                                         "display_name=:title,font_name=:font,bg_color=:bg,align_type=:align "
                                         "where id=:id"),
                          {Int("width", qMax(0, r.width)), Int("pos", n++), Text("title", r.display_name),
                           Text("font", r.font_name), Text("bg", r.bg_color), Text("align", r.align_type),
                           Int("id", r.id)}};
    }
    for (const GridSetInfo &r : hidden) {
        // Only visibility and position change, so a hidden column keeps its stored width, title
        // and look for when it is shown again.
        list << Statement{QStringLiteral("update gridset set is_show=0,fix_sequence=:pos where id=:id"),
                          {Int("pos", n++), Int("id", r.id)}};
    }
    return list;
}

bool Execute(const Statements &statements, QString &msg)
{
    msg.clear();
    // Nothing to do counts as success and does not need the connection.
    if (statements.isEmpty())
        return true;
    TUniConnection *con = GetLocalConnection(kConnection);
    if (!con)
        return false;
    // Lives until the function returns, so it covers the whole transaction including a rollback.
    TUniConnection::Guard hold(*con);
    if (!con->StartTransaction(&msg))
        return false;
    for (const Statement &s : statements) {
        if (!con->Exec(s.sql, &msg, s.params)) {
            // Undoes the statements that already ran; msg keeps the text of the one that failed.
            con->Rollback();
            return false;
        }
    }
    // A failed commit is rolled back too, so that the connection is not left inside an open
    // transaction.
    if (!con->Commit(&msg)) {
        con->Rollback();
        return false;
    }
    return true;
}

} // namespace GridLayoutStore
