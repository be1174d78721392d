/*
 * Turns the field rows of a model into a "(select ... from ...) as v_<table>" text and later cuts
 * that text down to what one read needs. BuildViewSQL expands the relation fields into a flat work
 * list, sorts it by depth and writes columns and joins from it, with the alias set keeping out
 * repeats. CheckViewCycles follows the same chains without writing SQL, and both stop with
 * EViewBuildError when a chain returns to a model it is already in. NarrowedViewSQL works only on
 * the pieces saved in TViewParts, so it never expands anything again.
 */
#include "core/model/SqlViewBuilder.h"
#include "core/util/StrUtils.h"

#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>

namespace
{

// A chain of expanded relation fields that comes back to a model it is
// already expanding would never end: the view cannot be built.
[[noreturn]] void raiseCycle(const QString &model, const QString &prefix, const QStringList &chain,
                             const QString &relation)
{
    throw EViewBuildError(QStringLiteral("模型[%1]的关联字段[%2]展开形成循环: %3 -> %4")
                              .arg(model, prefix, chain.join(QStringLiteral(" -> ")), relation));
}

// The fields of the relation a chain of expanded fields enters next, the
// chain grown by it; null when the relation has no fields.
const TModelFieldRows *enterRelation(const TModelFieldTables &mft, QStringList &chain, const QString &model,
                                     const QString &relation, const QString &prefix)
{
    if (relation.isEmpty())
        return nullptr;
    const auto it = mft.constFind(relation);
    if (it == mft.constEnd() || it->isEmpty())
        return nullptr;
    // Tested after the lookup, so a relation without field rows ends the chain quietly. The chain
    // holds just the current path: two sibling fields may both lead to the same model.
    if (chain.contains(relation))
        raiseCycle(model, prefix, chain, relation);
    // The caller must take this entry off again when it is done with the rows; on a null return
    // nothing was added.
    chain.append(relation);
    return &*it;
}

// Where the two characters a, b first stand side by side in s; -1 when
// nowhere. Searched by hand: a general search costs a few hundred
// instructions per call even on a short text, and the catalogue makes
// about a thousand of these at every open.
qsizetype findPair(QStringView s, char16_t a, char16_t b)
{
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        if (s[i].unicode() == a && s[i + 1].unicode() == b)
            return i;
    return -1;
}

// Relations are looked up and compared in this form, so the field tables must be keyed in lower
// case without outer blanks.
QString lowerTrim(const QString &s)
{
    return AsciiLower(s.trimmed());
}

// One row of the work table.
struct WorkRow {
    // The table or join alias that holds the foreign key of this row.
    QString parentpath;
    // The alias wanted for the row's own join: the field name at depth 1, below that the last two
    // field names of the chain.
    QString path;
    QString fieldname;
    int depth = 1;
    QString relation_field;
    QString display_name;
    QString display_alias;
    QString domain;
    QString relation;
    // All field names from the root down, joined by "_" and with "id" left out; unlike `path` it
    // tells apart chains that end alike.
    QString fullpath;
};

class ViewBuild
{
public:
    ViewBuild(const TModelFieldTables &mft, TAliasSet &aliasSet, const QString &model)
        : m_mft(mft), m_set(aliasSet), m_model(model)
    {
        // The model "sale.order" is read from the table "sale_order".
        m_table = QString(model).replace(QLatin1Char('.'), QLatin1Char('_'));
    }

    QString run(const TModelFieldRows &rows, const QString &fields, const QString &joins, TViewParts *parts)
    {
        // The caller's set starts empty for each view. The other members are not reset, so an
        // object is good for one run.
        m_set.clear();

        // The model itself is the root of every expansion chain.
        m_chain.append(lowerTrim(m_model));
        for (const TModelFieldRow &r : rows) {
            const QString name = AsciiLower(r.name);
            WorkRow w;
            w.parentpath = m_table;
            w.path = name;
            w.fieldname = name;
            w.depth = 1;
            w.display_name = r.display_name;
            w.display_alias = r.display_alias;
            w.domain = r.domain;
            w.relation = r.relation;
            w.relation_field = AsciiLower(r.relation_field);
            // The key column adds nothing to a path, here as in expand.
            w.fullpath = name == QLatin1String("id") ? QString() : name;
            m_work.append(w);
            // The row itself is on the list already: `stop` decides only whether the fields of the
            // related model follow.
            if (r.stop == 1)
                expand(lowerTrim(r.relation), QString(), name, name, 1);
        }
        // A join may refer only to aliases joined before it, so parents must come ahead of their
        // children. The sort is stable because the first row to claim a display alias gets it, and
        // row order has to decide that within a depth.
        std::stable_sort(m_work.begin(), m_work.end(),
                         [](const WorkRow &a, const WorkRow &b) { return a.depth < b.depth; });

        for (const WorkRow &w : std::as_const(m_work)) {
            if (w.depth == 1)
                addBaseColumn(w.fieldname, w.domain);
            // Rows of every depth can join, but only the model's own rows add base columns. A
            // relation of one character or none means no join.
            if (w.relation.size() > 1)
                addRelationJoin(w);
        }

        // Extra fields and joins of three characters or fewer count as not given. The whole text
        // goes into the set as well, so a text already taken in as a domain is not parsed twice.
        if (fields.size() > 3) {
            const QString key = AsciiLower(fields);
            if (!m_set.contains(key)) {
                m_set.insert(key);
                m_items += ParseJoinTokenList(m_set, fields);
            }
        }
        if (joins.size() > 3) {
            // The keywords of the first join are supplied here, so `joins` has to begin with the
            // table name.
            m_joins += QStringLiteral(" left outer join ") + joins + QLatin1Char(' ');
            m_joinList.clear(); // joins of its own: F stays whole
        }

        const QString columns = m_items.join(QLatin1Char(','));
        const QString from = m_joins.isEmpty() ? m_table : m_table + QLatin1Char(' ') + m_joins;
        // Left untouched when there are no columns, which is why BuildEntryView resets the parts
        // beforehand.
        if (parts && !m_items.isEmpty()) {
            parts->Columns = m_items;
            parts->From = from;
            parts->Alias = QStringLiteral("v_") + m_table;
            parts->Table = m_table;
            parts->Joins = m_joinList;
        }
        if (!m_items.isEmpty())
            return QStringLiteral("(select %1 from %2) as v_%3").arg(columns, from, m_table);
        if (!m_joins.isEmpty())
            return QStringLiteral("(select  from %1) as v_%2").arg(from, m_table);
        // With neither columns nor joins the view shows the table as it is.
        return QStringLiteral("(select * from %1) as v_%1").arg(m_table);
    }

private:
    void expand(const QString &relation, const QString &parentPath, const QString &fieldName,
                const QString &prefix, int depth)
    {
        const TModelFieldRows *rows = enterRelation(m_mft, m_chain, m_model, relation, prefix);
        if (!rows)
            return;
        for (const TModelFieldRow &r : *rows) {
            const QString rel = lowerTrim(r.relation);
            // Below the first level only fields that lead to a known model are of use; other
            // columns of a joined table come in through display names and domain tokens.
            if (rel.isEmpty() || !m_mft.contains(rel))
                continue;
            const QString f = AsciiLower(r.name);
            const QString full = f == QLatin1String("id") ? prefix : prefix + QLatin1Char('_') + f;
            WorkRow w;
            // For the chain partner_id, country_id, region_id the last row gets parentpath
            // "partner_id_country_id" and path "country_id_region_id". The parentpath equals the
            // path of the level above, which is what lets the join find its parent.
            w.parentpath = parentPath.isEmpty() ? fieldName : parentPath + QLatin1Char('_') + fieldName;
            w.path = fieldName + QLatin1Char('_') + f;
            w.fieldname = f;
            w.depth = depth + 1;
            w.display_name = r.display_name;
            w.display_alias = r.display_alias;
            w.domain = r.domain;
            w.relation = rel;
            w.relation_field = AsciiLower(r.relation_field);
            w.fullpath = full;
            m_work.append(w);
            // Only the current field name is handed down as the parent path, so a path never spans
            // more than two levels.
            if (r.stop == 1)
                expand(rel, fieldName, f, full, depth + 1);
        }
        // Undoes the append in enterRelation, so that the next sibling starts from the same chain.
        m_chain.removeLast();
    }

    void appendTokens(const QString &text) { m_items += ParseJoinTokenList(m_set, text); }

    void addBaseColumn(const QString &field, const QString &domain)
    {
        // A name of one character is skipped, as is a one-character domain below.
        if (field.size() > 1) {
            const QString key = AsciiLower(field);
            if (!m_set.contains(key)) {
                m_set.insert(key);
                m_items.append(m_table + QLatin1Char('.') + field);
            }
        }
        if (domain.size() > 1) {
            const QString key = AsciiLower(domain);
            if (!m_set.contains(key)) {
                m_set.insert(key);
                appendTokens(domain);
            }
        }
    }

    void addRelationJoin(const WorkRow &w)
    {
        // Chains that end in the same two fields share a path. The second row with the path
        // "partner_id_country_id" is given the alias "partner_id_country_id_2", used when its
        // display alias is already taken.
        const int count = ++m_pathCounters[w.path];
        const QString alias = count == 1 ? w.path : QStringLiteral("%1_%2").arg(w.path).arg(count);

        // Lets a deeper row find the alias of its parent by the full chain; the first row to
        // register a key keeps it.
        const QString mapKey = w.fullpath + QLatin1Char('_') + w.fieldname;
        if (!m_aliasMap.contains(mapKey))
            m_aliasMap.insert(mapKey, alias);

        const QString joined = QString(w.relation).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString key = w.relation_field.isEmpty() ? QStringLiteral("id") : w.relation_field;

        QString join, joinAlias, joinParent;
        const QString aliasKey = AsciiLower(w.display_alias);
        // The first row with a display alias gets the column under that name and joins under its
        // plain path.
        if (!m_set.contains(aliasKey)) {
            m_set.insert(aliasKey);
            // The foreign key of a deeper row is not among the base columns, so it is added here,
            // once per field name.
            if (w.depth > 1 && w.fieldname.size() > 1) {
                const QString fk = AsciiLower(w.fieldname);
                if (!m_set.contains(fk)) {
                    m_set.insert(fk);
                    m_items.append(QStringLiteral("coalesce(%1.%2,0) as %2").arg(w.parentpath, w.fieldname));
                }
            }
            // A left join without a match yields null: ids then read as 0, other display columns
            // as an empty text.
            if (w.display_name == QLatin1String("id"))
                m_items.append(
                    QStringLiteral("coalesce(%1.%2,0) as %3").arg(w.path, w.display_name, w.display_alias));
            else
                m_items.append(
                    QStringLiteral("coalesce(%1.%2,'') as %3").arg(w.path, w.display_name, w.display_alias));
            if (w.domain.size() > 1) {
                const QString dk = AsciiLower(w.domain);
                if (!m_set.contains(dk)) {
                    m_set.insert(dk);
                    QString domain = w.domain;
                    // Tokens of a deeper field address its own join.
                    if (w.depth > 1)
                        domain.replace(w.fieldname + QLatin1Char('.'), w.path + QLatin1Char('.'));
                    appendTokens(domain);
                }
            }
            // With country_id below partner_id this gives "left outer join res_country as
            // partner_id_country_id on (partner_id_country_id.id = partner_id.country_id)" for the
            // relation res.country and no relation field.
            join = QStringLiteral(" left outer join %1 as %2 on (%2.%3 = %4.%5) ")
                       .arg(joined, w.path, key, w.parentpath, w.fieldname);
            joinAlias = w.path;
            joinParent = w.parentpath;
        } else {
            // The display alias is taken: derive one from the full path.
            const QStringList parts = w.fullpath.split(QStringLiteral("_id"), Qt::SkipEmptyParts);
            // The fullpath "partner_id_country_id" splits into "partner" and "_country". The first
            // part plus "_country_id_name" loses its "_id" and becomes "partner_country_name"; the
            // id column beside it is named "partner_country_id".
            QString derived = parts.isEmpty() ? w.fullpath : parts.first();
            derived += QStringLiteral("_%1_name").arg(w.fieldname);
            derived.remove(QStringLiteral("_id"));
            // A row that displays the id adds no column in this branch, but its join is still
            // written.
            if (w.display_name != QLatin1String("id")) {
                m_items.append(
                    QStringLiteral("coalesce(%1.%2,'') as %3").arg(alias, w.display_name, derived));
                m_items.append(QStringLiteral("coalesce(%1.id,'') as %2")
                                   .arg(alias, QString(derived).replace(QStringLiteral("_name"),
                                                                        QStringLiteral("_id"))));
            }
            // Rebuilds the key under which the parent row was registered. For
            // "partner_id_country_id" the loop gives "partner_id" and the path without
            // "_country_id" gives "partner_id" again, so the key is "partner_id_partner_id". When
            // it is not found, as for a depth 1 row, the parentpath is used.
            QString parentKey;
            for (int i = 0; i + 1 < parts.size(); ++i)
                parentKey += parts.at(i) + QStringLiteral("_id");
            parentKey += QLatin1Char('_');
            parentKey += QString(w.path).remove(QLatin1Char('_') + w.fieldname);
            const QString parentAlias = m_aliasMap.value(parentKey, w.parentpath);
            join = QStringLiteral(" left outer join %1 as %2 on (%2.%3 = %4.%5) ")
                       .arg(joined, alias, key, parentAlias, w.fieldname);
            joinAlias = alias;
            joinParent = parentAlias;
        }
        // The text includes the alias, so only a join repeated word for word is dropped.
        if (!m_set.contains(join)) {
            m_set.insert(join);
            m_joins += join;
            // Kept in step with m_joins, in the same order, so that NarrowedViewSQL can put a
            // shorter list together.
            m_joinList.append({join, joined, key, joinAlias, joinParent});
        }
    }

    const TModelFieldTables &m_mft;
    // One set for field names, display aliases, token aliases, whole domain texts and join texts;
    // whichever comes first blocks an equal key of another kind.
    TAliasSet &m_set;
    QString m_model;
    QString m_table;
    QStringList m_items; // the select list, one column at a time
    QString m_joins;
    QList<TViewJoin> m_joinList;
    QList<WorkRow> m_work;
    // How many rows have used each path so far.
    QHash<QString, int> m_pathCounters;
    QHash<QString, QString> m_aliasMap;
    // The models being expanded at the moment, root first.
    QStringList m_chain;
};

} // namespace

QString ParseJoinTokens(TAliasSet &aliasSet, const QString &text)
{
    return ParseJoinTokenList(aliasSet, text).join(QLatin1Char(','));
}

// Reads a text such as "[t.x as y],[t.z as w]" and ignores what stands between the brackets.
// Accepted aliases are added to the set, so later calls with the same set skip them.
QStringList ParseJoinTokenList(TAliasSet &aliasSet, const QString &text)
{
    QStringList result;
    int pos = 0;
    while (true) {
        const int open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            break;
        const int close = text.indexOf(QLatin1Char(']'), open + 1);
        // A bracket that is never closed takes the rest of the text, and the loop then ends.
        QString token = close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1);
        pos = close < 0 ? text.size() : close + 1;

        token = token.trimmed();
        if (token.isEmpty())
            continue;
        // A "]" would end the token, so square brackets inside one are written doubled as "{{" and
        // "}}".
        if (findPair(token, u'{', u'{') >= 0 || findPair(token, u'}', u'}') >= 0) {
            token.replace(QStringLiteral("{{"), QStringLiteral("["));
            token.replace(QStringLiteral("}}"), QStringLiteral("]"));
        }
        // A token without a lower-case "as" is dropped. The trimmed text after the first one is
        // the key: "t.x as y" is held under "y".
        const int as = int(findPair(token, u'a', u's'));
        if (as < 0)
            continue;
        const QString key = AsciiLower(token.mid(as + 2).trimmed());
        if (key.isEmpty() || aliasSet.contains(key))
            continue;
        aliasSet.insert(key);
        result.append(token);
    }
    return result;
}

// The marker %%||%% stands for text concatenation and becomes the operator of the dialect, while
// "dbo." stays for SQL Server alone. Dialect names must match exactly, in lower case.
QString FixSQLDialect(const QString &sql, const QString &dialect)
{
    QString r = sql;
    if (dialect == QLatin1String("sql server")) {
        r.replace(QStringLiteral("%%||%%"), QStringLiteral("+"));
    } else if (dialect == QLatin1String("postgresql") || dialect == QLatin1String("oracle")) {
        r.remove(QStringLiteral("dbo."));
        r.replace(QStringLiteral("%%||%%"), QStringLiteral("||"));
    } else {
        r.remove(QStringLiteral("dbo."));
    }
    return r;
}

namespace
{

// The walk of ViewBuild::expand, keeping only the chain.
class CycleCheck
{
public:
    CycleCheck(const TModelFieldTables &mft, const QString &model) : m_mft(mft), m_model(model) {}

    void run(const TModelFieldRows &rows)
    {
        // The same root as in ViewBuild::run, so a relation back to the model itself is found as
        // well.
        m_chain.append(lowerTrim(m_model));
        for (const TModelFieldRow &r : rows)
            if (r.stop == 1) {
                const QString name = AsciiLower(r.name);
                walk(lowerTrim(r.relation), name);
            }
    }

private:
    void walk(const QString &relation, const QString &prefix)
    {
        const TModelFieldRows *rows = enterRelation(m_mft, m_chain, m_model, relation, prefix);
        if (!rows)
            return;
        for (const TModelFieldRow &r : *rows) {
            // Fields that are not expanded cannot lengthen a chain, so they are passed over.
            if (r.stop != 1)
                continue;
            const QString rel = lowerTrim(r.relation);
            if (rel.isEmpty() || !m_mft.contains(rel))
                continue;
            const QString f = AsciiLower(r.name);
            walk(rel, f == QLatin1String("id") ? prefix : prefix + QLatin1Char('_') + f);
        }
        m_chain.removeLast();
    }

    const TModelFieldTables &m_mft;
    QString m_model;
    QStringList m_chain;
};

} // namespace

// Throws EViewBuildError at the first cycle and otherwise returns without a result, so the rows
// can be checked before a view is built from them.
void CheckViewCycles(const TModelFieldRows &rows, const TModelFieldTables &modelFieldTables,
                     const QString &model)
{
    CycleCheck(modelFieldTables, model).run(rows);
}

QString BuildViewSQL(const TModelFieldRows &rows, const TModelFieldTables &modelFieldTables,
                     TAliasSet &aliasSet, const QString &model, const QString &fields, const QString &joins,
                     TViewParts *parts)
{
    // A new builder for each call, as it holds the state of one view. `parts` may be null when
    // only the text is wanted.
    ViewBuild b(modelFieldTables, aliasSet, model);
    return b.run(rows, fields, joins, parts);
}

namespace
{

// Characters beyond ASCII count as word characters, so a column name in Chinese stays in one
// piece.
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
           u > 0x7F;
}

// The name a select-list column goes by: its last word ("t.x" -> "x",
// "coalesce(a.b,'') as y" -> "y"); empty when it ends in anything else.
QStringView lastWord(QStringView item)
{
    qsizetype at = item.size();
    while (at > 0 && isWordChar(item[at - 1]))
        --at;
    return item.mid(at);
}

// The words of a text, as they stand.
void addWords(QVarLengthArray<QStringView, 32> &words, QStringView text)
{
    // The words are views into the text, which has to outlive the list. Keywords and function
    // names are collected too; they can only cause a column more to be kept.
    for (qsizetype i = 0; i < text.size();) {
        if (!isWordChar(text[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && isWordChar(text[i]))
            ++i;
        words.append(text.mid(start, i - start));
    }
}

// Equal but for the case of ASCII letters, as SQLite compares names.
bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    // Only A to Z are shifted to lower case; other characters must be equal as they stand.
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// A word of the text from `at` on; its end, or `at` when none stands there.
qsizetype wordEnd(QStringView text, qsizetype at)
{
    while (at < text.size() && isWordChar(text[at]))
        ++at;
    return at;
}

// The table or join alias a select-list column reads, when the column is
// one the builder writes: "a.x" or "coalesce(a.x,D) as y" with D a number
// or ''. False for anything else (a token may read any join).
bool plainSource(QStringView item, QStringView &alias)
{
    // For "coalesce(partner_id.name,'') as partner_name" the alias is "partner_id". The tests are
    // strict about blanks and order, because a form that is wrongly accepted could cost a join the
    // column needs.
    static constexpr QStringView open = u"coalesce(";
    const bool wrapped = item.startsWith(open);
    const qsizetype start = wrapped ? open.size() : 0;
    const qsizetype dot = wordEnd(item, start);
    if (dot == start || dot >= item.size() || item[dot] != u'.')
        return false;
    const qsizetype end = wordEnd(item, dot + 1);
    if (end == dot + 1)
        return false;
    // Set before the remaining tests, so it has a meaning only when the result is true.
    alias = item.mid(start, dot - start);
    // Without the wrapper nothing may follow the name: "t.x" passes, "t.x as y" does not.
    if (!wrapped)
        return end == item.size();
    if (end >= item.size() || item[end] != u',')
        return false;
    qsizetype at = end + 1;
    if (item.mid(at).startsWith(u"''")) {
        at += 2;
    } else {
        const qsizetype from = at;
        while (at < item.size() && (item[at].isDigit() || item[at] == u'.'))
            ++at;
        if (at == from)
            return false;
    }
    if (!item.mid(at).startsWith(u") as "))
        return false;
    // The length of ") as "; the output name after it must reach the end of the item.
    at += 5;
    const qsizetype name = wordEnd(item, at);
    return name > at && name == item.size();
}

// The joins a read of `kept` needs, in their order: every join that is not
// unique, every join a kept column reads and the joins these hang from. All
// of them when a kept column is not one plainSource knows.
QList<const TViewJoin *> neededJoins(const TViewParts &parts, const QStringList &kept)
{
    QList<const TViewJoin *> all;
    // The pointers lead into `parts`, which must outlive the result.
    for (const TViewJoin &j : parts.Joins)
        all.append(&j);
    QVarLengthArray<QStringView, 16> wanted;
    for (const QString &item : kept) {
        QStringView alias;
        if (!plainSource(item, alias))
            return all;
        wanted.append(alias);
    }
    // A left join on a unique key matches one row at most, so leaving it out does not change how
    // many rows come back. Without that guarantee the join can multiply rows and has to stay.
    for (const TViewJoin &j : parts.Joins)
        if (!j.Unique)
            wanted.append(j.Alias);
    // A needed join needs the one it hangs from: repeated until nothing is
    // added (a few dozen joins at most).
    QVarLengthArray<bool, 32> need(parts.Joins.size(), false);
    // If only "country_id_region_id" is wanted, the first pass adds its parent
    // "partner_id_country_id", the second adds "partner_id" and the third adds that one's parent,
    // the table. A join is marked once, so the loop ends.
    for (bool added = true; added;) {
        added = false;
        for (qsizetype i = 0; i < parts.Joins.size(); ++i) {
            const TViewJoin &j = parts.Joins.at(i);
            if (need[i] || std::find(wanted.cbegin(), wanted.cend(), QStringView(j.Alias)) == wanted.cend())
                continue;
            need[i] = true;
            wanted.append(j.Parent);
            added = true;
        }
    }
    QList<const TViewJoin *> out;
    // Taken in list order, not in the order found, since a join may only name aliases that stand
    // before it.
    for (qsizetype i = 0; i < parts.Joins.size(); ++i)
        if (need[i])
            out.append(&parts.Joins.at(i));
    return out;
}

} // namespace

QString NarrowedViewSQL(const TViewParts &parts, const QString &dialect, QStringView columns,
                        QStringView where)
{
    // An empty result means there is no narrower view to offer, here because no pieces were saved.
    if (parts.Columns.isEmpty())
        return QString();
    QStringList kept;
    // A star anywhere, even in count(*), keeps every column; joins that no column reads may still
    // be dropped below.
    if (columns.contains(u'*')) {
        kept = parts.Columns;
    } else {
        // A few words against a few dozen columns: compared one by one.
        QVarLengthArray<QStringView, 32> words;
        addWords(words, columns);
        addWords(words, where);
        for (const QString &item : parts.Columns) {
            const QStringView name = lastWord(item);
            // A column without a readable name cannot be matched against the words, so it is kept
            // in any case.
            bool named = name.isEmpty();
            for (qsizetype w = 0; !named && w < words.size(); ++w)
                named = sameName(name, words[w]);
            if (named)
                kept.append(item);
        }
        // A select list may not be empty.
        if (kept.isEmpty())
            return QString();
    }
    QString from = parts.From;
    // With no saved joins, as after custom join text, the FROM part stays whole and only columns
    // are cut.
    const QList<const TViewJoin *> joins =
        parts.Joins.isEmpty() ? QList<const TViewJoin *>() : neededJoins(parts, kept);
    // The FROM part is put together anew only when a join fell away. The saved texts begin and end
    // with a blank, so they can be strung together directly.
    if (joins.size() < parts.Joins.size()) {
        from = parts.Table;
        if (!joins.isEmpty())
            from += QLatin1Char(' ');
        for (const TViewJoin *j : joins)
            from += j->Text;
    } else if (kept.size() == parts.Columns.size()) {
        // Every column and every join is still there, so the result would equal the full view.
        return QString();
    }
    const QString view =
        QStringLiteral("(select %1 from %2) as %3").arg(kept.join(QLatin1Char(',')), from, parts.Alias);
    // The pieces were saved before the dialect rewrite, so the shortened text has to go through it
    // too.
    return dialect.isEmpty() ? view : FixSQLDialect(view, dialect);
}

// Exposed for the catalogue: the lowered custom SQL trimmed of control characters.
QString NormaliseCustomSQL(const QString &sql)
{
    return TrimControl(AsciiLower(sql));
}
