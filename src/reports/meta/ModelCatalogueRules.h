#pragma once
// The rules of the model catalogue lists, apart from their windows: the
// search texts (matched literally), the plain select of a model and the
// check of the custom view texts.
#include <QString>
#include <QStringList>

// Models: kind 0 name equal, 1 model equal, 2 either containing the text.
QString IrModelWhere(int kind, const QString &text);
// Model fields of one model (0: all); kinds 0-7 a column equal to the
// text (name, model, relation, relation_field, display_name,
// display_alias, component_name, complete_name), 8 name or model containing it.
QString ModelFieldsWhere(int modelId, int kind, const QString &text);
// "select a,b from model_table"; empty without fields.
QString ModelSelectText(const QStringList &fieldNames, const QString &model);
// One bullet line "自定义视图%d必须是一条查询语句" per custom view text that
// is given and is not one query.
QString CustomSqlRefusals(const QStringList &texts);
