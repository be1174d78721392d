/*
 * Reads, merges and writes the saved column layout of a grid, keyed by module number. ReadRows
 * fetches the stored rows, and Merge lays them over the columns declared in code and reports
 * whether the table needs rewriting. SaveStatements or RestoreStatements then only build SQL text,
 * which Execute runs. Nothing is cached between calls, so the caller carries the rows from one
 * step to the next. Columns are paired by field name throughout, and each stored row can be
 * claimed once.
 */
#include "shell/grids/GridLayoutStore.h"

#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/util/StrUtils.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace GridLayoutStore
{

// A module without saved rows is a success with an empty list; false means that the query failed
// or left the table inactive.
bool ReadRows(const QString &moduleNo, QList<GridSetInfo> &rows, QString &msg)
{
    // Emptied first, so a failed read cannot leave rows of an earlier module behind.
    rows.clear();
    TQMemTable t;
    const TSqlParams params{TSqlParam{QStringLiteral("m"), moduleNo}};
    // The id breaks ties between equal positions, so the order is the same at every read. Merge
    // depends on it: of two rows for one field, the earlier one wins.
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

// Starts from each declared column and lays the saved row over it, so the result has exactly one
// column per definition. With A, B, C declared and C, A saved at 1 and 2, the result is C, A, B at
// 1 to 3, and needsWrite is set because B has no row yet.
MergeResult Merge(const QList<GridSetInfo> &definitions, const QList<GridSetInfo> &saved)
{
    MergeResult out;
    QSet<int> used;
    struct Placed {
        GridSetInfo info;
        bool matched;
        int savedPos;
    };
    QList<Placed> placed;
    for (const GridSetInfo &def : definitions) {
        GridSetInfo rec = def;
        int match = -1;
        for (int i = 0; i < saved.size(); ++i) {
            // A row already claimed is skipped, so two definitions never share one saved row.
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
            // Anything other than 1 counts as hidden, so the result holds just 0 or 1.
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
            placed << Placed{rec, true, int(s.fix_sequence)};
        } else {
            // A newly declared column has no row yet. The position 0 is a filler that the sort
            // never compares, since unmatched entries are ordered by sequence.
            out.needsWrite = true;
            placed << Placed{rec, false, 0};
        }
    }
    // Saved rows left over belong to dropped columns or are duplicates; a write is needed to get
    // rid of them.
    if (used.size() != saved.size())
        out.needsWrite = true;
    // Saved columns in their saved order, new ones after them as declared.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        // Matched columns come first. Among them the saved position decides, and the declared
        // sequence settles equal positions and orders the new columns.
        if (a.matched != b.matched)
            return a.matched;
        if (a.matched && a.savedPos != b.savedPos)
            return a.savedPos < b.savedPos;
        return a.info.sequence < b.info.sequence;
    });
    for (int i = 0; i < placed.size(); ++i) {
        GridSetInfo rec = placed.at(i).info;
        // Catches gaps and repeated positions: rows saved at 1 and 3 end up at 1 and 2, so the
        // second one asks for a write.
        if (placed.at(i).matched && placed.at(i).savedPos != i + 1)
            out.needsWrite = true;
        rec.fix_sequence = i + 1;
        out.columns << rec;
    }
    return out;
}

// Pairs columns with existing rows by field name, not by the id a column carries. With rows 5 (A),
// 6 (B), 7 (A) and columns B, A it updates 6 to position 1 and 5 to position 2, then deletes 7.
QStringList SaveStatements(const QString &moduleNo, const QList<GridSetInfo> &existing,
                           const QList<GridSetInfo> &columns)
{
    QStringList list;
    QSet<int> kept;
    for (int p = 0; p < columns.size(); ++p) {
        const GridSetInfo &c = columns.at(p);
        // 0 stands for "no row found", so this relies on stored ids being positive.
        int id = 0;
        for (const GridSetInfo &e : existing) {
            if (!kept.contains(e.id) && SameTextTrim(e.field_name, c.field_name)) {
                id = e.id;
                break;
            }
        }
        if (id > 0) {
            kept.insert(id);
            list << QStringLiteral(
                        "update gridset set field_name=%1,width=%2,is_show=%3,name=%4,display_name=%5,"
                        "sequence=%6,fix_sequence=%7,font_name=%8,bg_color=%9,align_type=%10 "
                        "where id=%11;")
                        .arg(SqlQuoted(c.field_name))
                        .arg(c.width)
                        .arg(c.is_show == 1 ? 1 : 0)
                        .arg(SqlQuoted(c.name), SqlQuoted(c.display_name))
                        .arg(c.sequence)
                        .arg(p + 1)
                        .arg(SqlQuoted(c.font_name), SqlQuoted(c.bg_color), SqlQuoted(c.align_type))
                        .arg(id);
        } else {
            list << QStringLiteral(
                        "INSERT INTO gridset (moduleno,name,field_name,display_name,sequence,is_show,"
                        "width,fix_sequence,font_name,bg_color,align_type) VALUES "
                        "(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11);")
                        .arg(SqlQuoted(moduleNo), SqlQuoted(c.name), SqlQuoted(c.field_name),
                             SqlQuoted(c.display_name))
                        .arg(c.sequence)
                        .arg(c.is_show == 1 ? 1 : 0)
                        .arg(c.width)
                        .arg(p + 1)
                        .arg(SqlQuoted(c.font_name), SqlQuoted(c.bg_color), SqlQuoted(c.align_type));
        }
    }
    // Whatever no column claimed goes, duplicates included. An empty column list therefore deletes
    // every existing row passed in.
    for (const GridSetInfo &e : existing) {
        if (!kept.contains(e.id))
            list << QStringLiteral("delete from gridset where id=%1;").arg(e.id);
    }
    return list;
}

QStringList RestoreStatements(const QString &moduleNo, const QList<GridSetInfo> &definitions)
{
    QStringList list;
    // Has to stay first in the list: run after the inserts, it would delete the new rows too.
    list << QStringLiteral("delete from gridset where moduleno=%1;").arg(SqlQuoted(moduleNo));
    for (int i = 0; i < definitions.size(); ++i) {
        const GridSetInfo &d = definitions.at(i);
        // Font, colour and alignment are not named, so they fall back to the table's defaults.
        // Both position fields take the place in the list, whatever sequence the definition holds.
        list << QStringLiteral(
                    "INSERT INTO gridset (moduleno,name,field_name,display_name,is_show,width,sequence,"
                    "fix_sequence) VALUES (%1,%2,%3,%4,%5,%6,%7,%8);")
                    .arg(SqlQuoted(moduleNo), SqlQuoted(d.name), SqlQuoted(d.field_name),
                         SqlQuoted(d.display_name))
                    .arg(d.is_show == 1 ? 1 : 0)
                    .arg(d.width)
                    .arg(i + 1)
                    .arg(i + 1);
    }
    return list;
}

bool Execute(const QStringList &statements, QString &msg)
{
    msg.clear();
    // Nothing to do counts as success, without touching the database.
    if (statements.isEmpty())
        return true;
    return LocalExecSQLList(statements, msg, kConnection);
}

} // namespace GridLayoutStore
