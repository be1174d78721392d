#pragma once
// A SQL text cut into its statements without handing it to the database:
// SQLite applies some statements (setting PRAGMAs) while it prepares them,
// so the text is read here first. Quotes and comments are read as SQLite
// reads them; a statement ends at a ';' that sqlite3_complete agrees ends
// it (a trigger body holds several).
#include <QByteArray>
#include <QList>
#include <QString>

// The statements of a UTF-8 text, each with its ';' if it has one and
// without the blanks around it; pieces holding only comments are left out.
QList<QByteArray> SplitSqlStatements(const QByteArray &text);

// A statement as it is shown to the user: comments taken out, the blanks
// between two words at most one line break with the next line's indent.
// Quoted texts stay as they are.
QString SqlWithoutComments(const QByteArray &statement);

// The first word of a statement, after blanks and comments, in lower case.
QString SqlFirstKeyword(const QByteArray &statement);
