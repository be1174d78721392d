#pragma once
// Texts of report objects: literal text with expressions in square
// brackets. An expression is a field "source.field" (either part may be in
// double quotes), a variable name, a function call "Name(arg, ...)", a
// number, a 'string', and these joined by + - * / and parentheses; + joins
// texts when either side is not a number. No script runs.
#include "reports/engine/ReportData.h"

#include <QHash>
#include <QString>
#include <QVariant>

struct TReportEvalContext {
    const TReportData *Data = nullptr;
    // Current row of each positioned source (key: lower-case name); a
    // source without one reads its first row.
    QHash<QString, int> Rows;
    QString DefaultSource; // for a DataField without a DataSet
};

// The value of one expression (without brackets). False with a message.
bool EvaluateReportExpression(const QString &expression, const TReportEvalContext &context, QVariant &value,
                              QString &error);
// The text with every [expression] replaced by its value's text. A "[" with
// no closing "]" stays as it is.
bool ExpandReportText(const QString &text, const TReportEvalContext &context, QString &out, QString &error);
// The value of a field of a source, positioned as the context says.
bool ReportFieldValue(const QString &source, const QString &field, const TReportEvalContext &context,
                      QVariant &value, QString &error);
// How a value prints.
QString ReportValueText(const QVariant &value);
