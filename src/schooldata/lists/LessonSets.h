#pragma once
// Records whose lines are a set of lessons of the teaching plan (merged
// classes, cross-class rules): the set as one comparable key, and the
// stored records by that key, so an import updates the record of the same
// set instead of adding another.
#include <QHash>
#include <QList>
#include <QString>

#include <QMap>

#include <functional>
#include <vector>

struct TImportOutcome;
class TQMemTable;
class TRemoteApi;

// The ids sorted, each once, joined by ",".
QString LessonSetKey(QList<int> ids);

// One query of model: the rows matching where (fixed SQL), the given fields.
bool QueryModelRows(TRemoteApi &api, const QString &model, const QString &where, const QString &fields,
                    TQMemTable &out, QString &msg);

// The stored records of lineModel (order_id, class_hours_id) by their set
// of lessons; of equal sets the lowest record id. Lines are read in
// "order_id,<lineOrder>".
bool StoredLessonSets(TRemoteApi &api, const QString &lineModel, const QString &lineOrder,
                      QHash<QString, int> &byKey, QString &msg);

// One command document: the record of model (insert when id is 0, else
// update id) with the values writeValues sets, code, sequence and active,
// and exactly the given lessons as its lines in lineModel (order_id): a
// lesson listed twice is one line, lines of lessons no longer listed are
// deleted, the others kept. numbered: the lines get sequence 1, 2, … in
// list order. Answers the record id, 0 when the write failed (the data
// layer told why).
int SaveLessonSetRecord(TRemoteApi &api, const QString &model, const QString &lineModel, int id,
                        const std::function<void(TRemoteApi &)> &writeValues, int sequence, bool active,
                        const QList<int> &classHoursIds, bool numbered);

// The rows of a lesson-set import, gathered before one command writes
// them: a set equal to a stored record updates that record, one equal to an
// earlier row takes that row's values, any other adds a record.
class TLessonSetImport
{
public:
    using TValues = std::function<void(TRemoteApi &)>;

    // storedByKey: as StoredLessonSets answers it.
    explicit TLessonSetImport(QHash<QString, int> storedByKey);
    void Add(const QList<int> &lessons, TValues values);
    // One command document: the new records of model (empty code, active)
    // with their lessons as lines in lineModel, each once (numbered: with
    // sequence 1, 2, …); a stored record keeps its order, state and lines.
    // Sets out's counts, or its message when the write failed.
    void Write(TRemoteApi &api, const QString &model, const QString &lineModel, bool numbered,
               TImportOutcome &out) const;

private:
    struct TPending {
        TValues Values;
        QList<int> Lessons;
    };
    QHash<QString, int> m_stored;
    std::vector<TPending> m_pending;    // new records, in row order
    QHash<QString, int> m_pendingByKey; // index into m_pending
    QMap<int, TValues> m_updates;       // stored id -> values
};

// One command document deleting the checked records (idWhere) and their
// lines (orderWhere) in lineModel.
bool DeleteWithLines(TRemoteApi &api, const QString &model, const QString &lineModel, const QString &idWhere,
                     const QString &orderWhere);

// Tells an import's outcome as the list does; when nothing was written,
// only the rows and parts left out are told. True when the list should
// load again.
bool ReportLessonSetImport(const TImportOutcome &outcome);
