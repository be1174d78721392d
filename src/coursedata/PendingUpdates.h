#pragma once
// The updates by id a command document about to run makes: what a write
// that renames records carries, for the stored copies of their names to
// follow in the same document.
#include <QList>
#include <QString>

class TQMsgPack;

struct TPendingUpdate {
    QString Model;                   // the record's model, "course.teacher"
    int Id = 0;                      // the record's id
    const TQMsgPack *Data = nullptr; // the fields the update writes
};

// The document's groups of method cmd.update that name a record and write
// fields, in the document's order.
QList<TPendingUpdate> PendingUpdates(const TQMsgPack &request);
