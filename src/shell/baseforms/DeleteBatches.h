#pragma once
// Where texts of a batched delete: at most 1000 ids per text, written as
// " id IN (5,7) ", and their rewrite for a dependent model.
#include <QList>
#include <QString>
#include <QStringList>

inline constexpr int DeleteBatchSize = 1000;

QStringList BuildIdBatches(const QList<qint64> &ids, int batchSize = DeleteBatchSize);
// Every whole word "id" becomes the child's column (model_id stays).
QString RewriteIdColumn(const QString &where, const QString &column);
