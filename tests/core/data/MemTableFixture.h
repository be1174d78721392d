#pragma once

#include "core/data/QMemTable.h"

#include <QStringList>
#include <QVariantList>

#include <memory>

// A small people table: id, name, age, score, active, birthday.
inline std::unique_ptr<TQMemTable> MakePeople()
{
    auto t = std::make_unique<TQMemTable>();
    t->AddField(QStringLiteral("id"), ftInteger);
    t->AddField(QStringLiteral("name"), ftWideString, 32);
    t->AddField(QStringLiteral("age"), ftInteger);
    t->AddField(QStringLiteral("score"), ftFloat);
    t->AddField(QStringLiteral("active"), ftBoolean);
    t->AddField(QStringLiteral("birthday"), ftDate);
    t->Open();
    return t;
}

inline void AddPerson(TQMemTable &t, int id, const QString &name, const QVariant &age,
                      const QVariant &score = QVariant(), const QVariant &active = QVariant())
{
    t.AppendRecord({id, name, age, score, active});
}

// The ids of the visible rows in order; the cursor is left where it was.
inline QList<int> Ids(TQMemTable &t)
{
    QList<int> ids;
    const int f = t.FieldIndex(QStringLiteral("id"));
    for (int r = 0; r < t.RecordCount(); ++r)
        ids << t.RowValue(r, f).toInt();
    return ids;
}
