#pragma once
#include <QString>

class TQMsgPack;

// Statement texts of the command processor and the rules that turn values of
// a command's values node ("data", "relateddata", a record's "data") into SQL.
//
// Values and quoting:
//  - a text value is always written as a quoted literal (single quotes
//    doubled), whatever it contains: a name such as O'Brien, 50%_off or a
//    text holding "select" is stored as that text;
//  - an integer or float value is written as its decimal form ("." as the
//    separator), a Boolean as 1 or 0, a null as NULL, bytes as a blob literal;
//  - an EXPRESSION value is the only way to put raw SQL into a statement. Our
//    own builders mark one with SetExprValue(): the value is then a node
//    holding one child "__expr" with the expression text. Only such values go
//    through the rewrite forms:
//       "GetServersDateTime", "GetServersDateTime(+n)", "GetServersDateTime(-n)"
//             -> current local date-time (plus/minus n days), quoted;
//       a value holding "+" and the column's own name ("qty+2")
//             -> update: qty=qty+2; insert: the rest without the name and "+";
//       "(assignment)<expr>" (update only) -> <expr> unquoted;
//       a value holding "select" -> written unquoted as a sub-select, except
//             ir_model_fields.domain and ir_model.custom_sql1..3, which hold
//             SQL texts and are quoted;
//       anything else -> quoted; a quoted "GetSequence(<code>:<field>)"
//             is then replaced by a document number when the command runs.
//    A plain text (and any text quoted with QuotedStr) that happens to spell
//    "GetSequence" is written so that it is never taken for such a
//    placeholder.
//    Outside text (typed by a user, read from a workbook) must never be
//    handed to SetExprValue.

// Marks `name` under `values` as an expression value (see above).
void SetExprValue(TQMsgPack &values, const QString &name, const QString &expr);
// True when the node is an expression value; its text in *expr.
bool IsExprValue(const TQMsgPack &value, QString *expr = nullptr);

// A text as a quoted SQL literal: 'O''Brien'. prefix goes before the quote
// ("N" for SQL Server, empty for SQLite). A text spelling "GetSequence" comes
// back as a concatenation of literals with the same value, so that no outside
// text in a condition is ever taken for a document-number placeholder.
QString QuotedStr(const QString &text, const QString &prefix = QString());
// The same literal appended to out (long lists of keys build one text).
void AppendQuotedStr(QString &out, const QString &text, const QString &prefix = QString());
// A LIKE pattern that matches the text literally ('\' is the escape
// character): write  col like '<LikeEscape(text)>' escape '\'  or use
// LikeContains().
QString LikeEscape(const QString &text);
// " like '%<text>%' escape '\'" for the column, the text matched literally.
QString LikeContains(const QString &column, const QString &text);

// Current local date-time "yyyy-MM-dd hh:mm:ss" shifted by days (the server
// time of the value rules); replaces every GetServersDateTime form in text.
QString ReplaceServerDateTime(const QString &text);

// SQL form of one value of a values node for column `column` of `table`
// (rules above). isUpdate: the form of an update assignment's right side
// (the increment form then yields the full "qty+2"). The Dialect decides the
// text prefix ("sql server": N).
QString SqlValueText(const TQMsgPack &value, const QString &column, const QString &table, bool isUpdate,
                     const QString &dialect = QStringLiteral("sqlite"));

// "insert into <table> (<key>,[link,][extra,]cols) Values (<id>,...);".
// The table is lower-cased; an empty link/extra column leaves that pair out.
QString BuildInsertSQL(const TQMsgPack &values, const QString &table, const QString &keyColumn, qint64 id,
                       const QString &linkColumn = QString(), qint64 linkValue = 0,
                       const QString &extraColumn = QString(), qint64 extraValue = 0,
                       const QString &dialect = QStringLiteral("sqlite"));
// "update <table> set a=..,b=..[,extra] where <condition>;" (table lower-cased).
QString BuildUpdateSQL(const TQMsgPack &values, const QString &table, const QString &condition,
                       const QString &extraAssignment = QString(),
                       const QString &dialect = QStringLiteral("sqlite"));
// "delete from <table> where <condition>;" (table as given).
QString BuildDeleteSQL(const QString &table, const QString &condition);
