#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The program's built-in knowledge about the catalogue: the period terms
// entered into the interface texts, the master models with their line models
// (ir_model.except_model) and the display columns of relation fields
// (ir_model_fields.domain and stop). The two catalogue tables are produced
// only on request; rows are appended to a caller's table.

// One master row: `model` and its line models joined by ",".
struct TExceptModelRow {
    QString model;
    QString except_model;
};

// One relation-field row.
struct TModelFieldSQLRow {
    QString domain;   // the tokens joined by ","
    QString wheresql; // " name='f' and (  model='a'  or model='b' ) "
    int stop = 0;
    int sqltype = 0;
};

// Shows a repeated-name message; the program's message box by default.
using TMetadataMessageFn = std::function<void(const QString &)>;
void SetMetadataMessageHandler(TMetadataMessageFn fn); // empty: back to default

// The period-term pairs, each in both directions, for the text lookup.
QList<QPair<QString, QString>> PeriodTermPairs();
// Enters the period terms into the interface texts (GetLangText turns each
// term into the other); the data centre runs it when it is created.
void RegisterPeriodTerms();

void AddExceptModel(QList<TExceptModelRow> &table, const QString &model, const QStringList &lineModels);
void AddModelFieldSQL(QList<TModelFieldSQLRow> &table, const QString &fieldName, const QStringList &models,
                      const QStringList &tokens, bool stop, int sqlType);

void RegisterMasterLineModels(QList<TExceptModelRow> &table);
void RegisterModelFieldJoins(QList<TModelFieldSQLRow> &table);
