#pragma once
// The texts merges and rules keep built from the names of their members: a
// merged class's name and member line, a cross-class consecutive rule's name
// and line, a mutual exclusion's name and object list, a forbidden-slot
// rule's name and object list, a limit's name, and the weekday and period
// lists of limits and weekday exclusions. A rename runs with them: the texts
// it changes are written again in the rename's own transaction.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TRemoteApi;

class TRuleNameCopies
{
public:
    // Builds every text from the members as they are stored now. False when
    // a read failed (msg says why).
    bool Read(TRemoteApi &api, QString &msg);
    // One update per text that differs from what `before` built, in api's
    // document; answers how many.
    int AddUpdates(TRemoteApi &api, const TRuleNameCopies &before) const;

private:
    // (model, id) -> field -> text
    using TKey = QPair<QString, int>;
    QHash<TKey, QHash<QString, QString>> FBuilt;
    // Each limit's stored name and the item of each of its objects, in the
    // order of the objects: a limit's name keeps the order its editor gave.
    struct TLimit {
        QString Stored;
        QStringList Items;
    };
    QHash<int, TLimit> FLimits;
    // A stored list of weekday or period names and the ids of the days or
    // periods its rule's lines hold.
    struct TDayList {
        QString Model, Field, Stored;
        int Id = 0;
        bool Periods = false;
        QList<int> Ids;
    };
    QList<TDayList> FDayLists;
    QHash<int, QString> FWeekdays, FPeriods; // id -> name

    bool readLessonSets(TRemoteApi &api, QString &msg);
    bool readDisables(TRemoteApi &api, QString &msg);
    bool readMutexes(TRemoteApi &api, QString &msg);
    bool readLimits(TRemoteApi &api, QString &msg);
    bool readDayLists(TRemoteApi &api, QString &msg);
    int addDayListUpdates(TRemoteApi &api, const TRuleNameCopies &before) const;
};

// Runs api's document, which may rename courses, teachers, places, classes,
// grades, weekdays or periods, with the stored copies of those names: the
// plan rows' and classes' copies go into the document, the merge and rule
// texts are built again after it and written before the transaction closes.
// Answers the document's result (0 on failure, nothing written then); copies
// gets the number of copies written. When a stored name really changed or a
// copy was written, every open view (the active one too) is told to read its
// names again.
qint64 ExecuteWithNameCopies(TRemoteApi &api, QString &msg, bool showErrors, int &copies);
