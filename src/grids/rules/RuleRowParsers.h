#pragma once
// Pure readers of the cells of rule workbooks: object lists in their one-
// and two-group forms, name lists, the "是否班内" cell and the day part of a
// limit rule. No database, no widgets: the imports look the names up.
#include <QString>
#include <QStringList>

// The objects of an exclusion rule's object cell. Names are kept exactly as
// written between the markers; empty names are dropped.
struct TMutexObjectText {
    bool TwoGroups = false;
    QStringList Group1; // the only group of a one-group rule
    QStringList Group2;
};
// "<a>|<b>" (one group) or "<kind>组1:<a,b>|<kind>组2:<c>" (two groups).
// In a two-group list "\," is a comma and "\\" a backslash of a name.
TMutexObjectText ParseMutexObjectText(const QString &text, const QString &kindWord);
// One group of a two-group cell: the names joined by ",", each "\" and ","
// inside a name written with a "\" before it. A "\" before any other
// character reads as written, so cells without escapes read as before.
QString JoinGroupNames(const QStringList &names);

// Pieces of a list cell cut at sep, each trimmed, empty pieces dropped.
QStringList SplitNameList(const QString &text, QChar sep);

// The "是否班内" cell: "是" after trimming.
bool ParseIsClassText(const QString &text);

// The stored day part of a limit rule's "正课排课时段" cell ("任意", "上午",
// "下午", "晚上" or the stored words); false for anything else.
bool ParseDayPart(const QString &text, QString &stored);

// What an import wrote and which rows it left out ("第%d行：…").
struct TRuleImportReport {
    bool Ok = false;
    int Written = 0;
    QStringList Notes;
    QString NotesText() const { return Notes.join(QLatin1Char('\n')); }
};
