#pragma once
// Whether the records a rule is about to point at are still stored: an
// editor opened before another window deleted one of its objects (or the
// rule itself) must not write rows that point at nothing.
#include <QList>
#include <QString>

class TRemoteApi;

// The ids among `ids` that the model no longer holds, in their order; false
// when the read failed (the data layer told why).
bool MissingRecordIds(TRemoteApi &api, const QString &model, const QList<int> &ids, QList<int> &missing);

// "● 【name】已在其他窗口删除，操作被取消" lines for the missing ids (names
// by position in ids/names); empty when none is missing.
QString DeletedElsewhereText(const QList<int> &ids, const QStringList &names, const QList<int> &missing);
