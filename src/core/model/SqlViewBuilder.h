#pragma once
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <stdexcept>

// Builds the FROM expression of a model: a sub-select that joins the model's
// table to the tables of its relation fields so that lists show names beside
// bare ids. Pure text work; the catalogue (ModelCatalogue.h) feeds it the
// rows of ir_model_fields.

// One row of ir_model_fields as the builder reads it.
struct TModelFieldRow {
    QString name;           // column in the model's table
    QString relation;       // related model, empty for a plain column
    QString relation_field; // key column of the related table, empty = id
    QString display_name;   // column of the related table that is shown
    QString display_alias;  // output name of the shown value
    QString domain;         // extra bracket tokens added with this field
    int stop = 0;           // 1: expand the related model one level deeper
};

using TModelFieldRows = QList<TModelFieldRow>;

// Lower-cased, trimmed model name -> that model's field rows.
using TModelFieldTables = QHash<QString, TModelFieldRows>;

// Every output name, field name, domain text and join clause already used in
// one build, so that none is added twice.
using TAliasSet = QSet<QString>;

// Raised when a model's view cannot be built (a chain of expanded relation
// fields that comes back to a model already being expanded).
class EViewBuildError : public std::runtime_error
{
public:
    explicit EViewBuildError(const QString &msg) : std::runtime_error(msg.toStdString()), m_msg(msg) {}
    const QString &message() const { return m_msg; }

private:
    QString m_msg;
};

// One join the builder adds: " left outer join Table as Alias on
// (Alias.Key = Parent.field) ". Unique: Key is unique in Table, so the join
// matches at most one row and a read that uses none of its columns can leave
// it out (the catalogue decides; the builder never sets it).
struct TViewJoin {
    QString Text;
    QString Table;
    QString Key;
    QString Alias;
    QString Parent;
    bool Unique = false;
};

// The pieces of a view "(select C from F) as A" with a column list, before
// the dialect is applied: the columns of C one by one, F and A. F is Table
// followed by the texts of Joins, or, when the model names joins of its own
// (then Joins is empty), taken whole.
struct TViewParts {
    QStringList Columns;
    QString From;
    QString Alias;
    QString Table;
    QList<TViewJoin> Joins;
};

// The FROM expression of `model`: "(select C from T J) as v_T",
// "(select C from T) as v_T" or "(select * from T) as v_T"; its pieces go
// to `parts` when given and C is not empty.
// `aliasSet` is emptied first. Throws EViewBuildError on a relation cycle.
QString BuildViewSQL(const TModelFieldRows &rows, const TModelFieldTables &modelFieldTables,
                     TAliasSet &aliasSet, const QString &model, const QString &fields, const QString &joins,
                     TViewParts *parts = nullptr);

// Throws the EViewBuildError BuildViewSQL would throw for the model, without
// building its view.
void CheckViewCycles(const TModelFieldRows &rows, const TModelFieldTables &modelFieldTables,
                     const QString &model);

// The view for a read that names only some of its columns: the same view
// with only the columns whose names are words of the read's column list or
// condition (and any column that ends in no name), the dialect applied
// unless empty. A unique join that no kept column reads is left out when
// every kept column is a plain or a defaulted column of a join; every other
// join stays, so the rows are the view's own. Empty when the read would keep
// the whole view ("*" keeps every column).
QString NarrowedViewSQL(const TViewParts &parts, const QString &dialect, QStringView columns,
                        QStringView where);

// The accepted bracket tokens of `text`, joined by commas. Each accepted
// token's key (the text after its first "as") is added to `aliasSet`.
QString ParseJoinTokens(TAliasSet &aliasSet, const QString &text);
// The same tokens one by one.
QStringList ParseJoinTokenList(TAliasSet &aliasSet, const QString &text);

// Rewrites "dbo." and "%%||%%" for the connection's dialect (lower case).
QString FixSQLDialect(const QString &sql, const QString &dialect);

// A custom SQL text as the catalogue keeps it: ASCII letters lower-cased,
// characters below 33 trimmed at both ends.
QString NormaliseCustomSQL(const QString &sql);
