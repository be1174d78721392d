// The road walk: every kind of write the registry of the command processor
// serves (RoadWalkWrites.h) sent as the views send it, on a scheduled
// school with orders of days to come, the week's question answered 否.
// After each, the audit of the whole week finds nothing it did not find
// before; a write turned back or refused left every row of the file as it
// was (the week's tables read again by SQL). A write let through is taken
// back by hand before the next, so that each starts from the same school.
// The first write of each kind the gate turns back is then sent down every
// other road of the processor that writes what it is given (statements,
// or a column's new content), and is turned back there too.
#include "FileChanges.h"
#include "RoadWalkSchool.h"
#include "RoadWalkWrites.h"

#include "core/audit/WeekGateDocument.h"
#include "core/client/DBClient.h"
#include "core/client/SqlToolClient.h"
#include "core/client/WeekQuestion.h"
#include "core/data/QMemTable.h"

#include <iostream>
#include <optional>

namespace
{

// Writes that get past the gate and add a finding, as "<kind> → <finding>".
// A write that leaves a row of the week or an order line standing for no
// class (its class or lesson set to 0, its lesson gone) once got past: the
// gate now judges such a write over the whole week. A leak found later goes
// here with its cause until it is mended; the walk says when one no longer
// leaks.
const QStringList &KnownLeaks()
{
    static const QStringList leaks;
    return leaks;
}

QString KindName(TWeekFindingKind kind)
{
    static const char *const names[] = {"Clash", "Place",      "Extra",        "Closed",   "Merged",
                                        "Fixed", "OrderStale", "OrderTeacher", "OrderSpan"};
    return QString::fromLatin1(names[int(kind)]);
}

enum class TOutcome { TurnedBack, Through, Refused };

// What the walk saw, for the closing note.
struct TTally {
    int TurnedBack = 0;                       // the gate asked, 否 was answered
    int Through = 0;                          // stored
    int Refused = 0;                          // refused by the processor itself
    QMap<QString, QMap<TOutcome, int>> Roads; // the other roads: what each answered, how often
    QStringList RefusedWrites, StoredDownOtherRoads;
    QSet<QString> Kinds, KindsSent;
    QMap<QString, QStringList> Leaks; // "<kind> → <finding kind>" -> the writes and what they added
};

// A road that takes a statement, or a column's new content. SameChange:
// it makes the very change the document made, and must be turned back as
// the document was; a stream stored in the column instead is another
// change, held only to what the audit finds.
struct TOtherRoad {
    const char *Name;
    bool SameChange;
    std::function<std::optional<TOutcome>(const TWalkWrite &w)> Send;
};

} // namespace

class RoadWalk : public RoadWalkSchool
{
protected:
    void SetUp() override
    {
        RoadWalkSchool::SetUp();
        if (HasFatalFailure())
            return;
        // The walk's file need not outlive a power cut: its thousands of
        // commits are not each waited for on the disk.
        QString msg;
        ASSERT_TRUE(con().Exec(QStringLiteral("PRAGMA synchronous=OFF"), &msg)) << msg.toStdString();
        SetWeekQuestion([this](const TWeekFindings &) {
            ++asked;
            return false;
        });
    }
    void TearDown() override
    {
        SetWeekQuestion({});
        RoadWalkSchool::TearDown();
    }

    // After a write: nothing written when it was not stored; when it was,
    // the findings it added noted under `road`, and the write taken back.
    void check(bool stored, const QString &road, const QString &kind, const QString &label, TTally &tally)
    {
        if (!stored) {
            EXPECT_TRUE(changes->Changes().isEmpty()) << "a refused write changed the file";
            EXPECT_EQ(weekDigest(), week) << "a refused write changed the week's rows";
            return;
        }
        for (const TWeekFinding &f : wholeAudit())
            tally.Leaks[road + kind + QStringLiteral(" → ") + KindName(f.Kind)]
                << label + QStringLiteral(": ") + f.Text;
        QString undo;
        ASSERT_TRUE(changes->Undo(undo)) << undo.toStdString();
        ASSERT_EQ(weekDigest(), week) << "the write could not be taken back";
    }

    TOutcome walk(const TWalkWrite &w, TTally &tally)
    {
        SCOPED_TRACE(w.Label.toStdString());
        tally.KindsSent << w.Kind;
        TRemoteApi api;
        w.Build(api);
        const int askedBefore = asked;
        QString msg;
        const bool stored = api.Execute(msg, true, false) > 0;
        const TOutcome o = outcome(stored, asked > askedBefore);
        EXPECT_TRUE(!stored || asked == askedBefore);
        switch (o) {
        case TOutcome::Through:
            ++tally.Through;
            break;
        case TOutcome::TurnedBack:
            ++tally.TurnedBack;
            break;
        case TOutcome::Refused:
            ++tally.Refused;
            tally.RefusedWrites << w.Label + QStringLiteral(": ") + msg;
            break;
        }
        check(stored, QString(), w.Kind, w.Label, tally);
        return o;
    }

    // What a road answered: stored, turned back by the gate (the question
    // asked, or its findings in the answer), or refused otherwise.
    TOutcome outcome(bool stored, bool gate) const
    {
        return stored ? TOutcome::Through : gate ? TOutcome::TurnedBack : TOutcome::Refused;
    }

    QList<TOtherRoad> otherRoads()
    {
        return {
            {"SQL 窗口", true,
             [this](const TWalkWrite &w) {
                 TQMemTable rows;
                 const TSqlToolAnswer a = DBRunSqlTool(w.Sql, true, rows);
                 return outcome(a.Ok, !a.WeekFindings.isEmpty());
             }},
            {"cmd.CommandBySQL", true,
             [this](const TWalkWrite &w) {
                 TQMsgPack doc;
                 doc.SetInteger(QStringLiteral("connectapi"), 1);
                 doc.SetInteger(QStringLiteral("TotalGroup"), 1);
                 doc.SetInteger(QStringLiteral("Group1.TotalSQL"), 1);
                 doc.SetString(QStringLiteral("Group1.SQL1"), w.Sql);
                 const int before = asked;
                 QString msg;
                 const bool stored = DBCommandBySQL(doc, msg);
                 return outcome(stored, asked > before);
             }},
            {"cmd.ExeSQLScript", true,
             [this](const TWalkWrite &w) {
                 TQMsgPack rq = request(QStringLiteral("cmd.ExeSQLScript"));
                 rq.SetString(QStringLiteral("SQL"), w.Sql);
                 const TQMsgPack rs = call(rq);
                 return outcome(rs.ResultOk(), !WeekFindingsOf(rs).isEmpty());
             }},
            {"cmd.sql", true,
             [this](const TWalkWrite &w) {
                 TRemoteApi api;
                 api.AddGroup();
                 api.AddSql(w.Sql);
                 const int before = asked;
                 QString msg;
                 const bool stored = api.Execute(msg, true, false) > 0;
                 return outcome(stored, asked > before);
             }},
            // A column's content replaced by a stream, outside any
            // transaction of the processor's.
            {"cmd.UploadStream", false,
             [this](const TWalkWrite &w) -> std::optional<TOutcome> {
                 if (w.Column.isEmpty())
                     return std::nullopt;
                 TQMsgPack rq = request(QStringLiteral("cmd.UploadStream"));
                 rq.SetInteger(QStringLiteral("id"), int(w.Row));
                 rq.SetString(QStringLiteral("modelname"), w.Model);
                 rq.SetString(QStringLiteral("field_name"), w.Column);
                 rq.SetBytes(QStringLiteral("res_data"), QByteArrayLiteral("7"));
                 const TQMsgPack rs = call(rq);
                 return outcome(rs.ResultOk(), !WeekFindingsOf(rs).isEmpty());
             }},
        };
    }

    QByteArray week;
    std::unique_ptr<TFileChanges> changes;
    int asked = 0;
};

TEST_F(RoadWalk, NoWriteOfTheViewsStoresWhatTheAuditNames)
{
    TRoadWalkWrites registry(con());
    QStringList views;
    const QList<TWalkModel> models = registry.Models(views);
    ASSERT_GT(models.size(), 40);
    // A table the school leaves empty gets a row of its defaults, so that
    // its update and delete have a row to act on.
    QStringList defaults;
    for (const TWalkModel &t : models)
        if (count(t.Table) == 0) {
            exec(QStringLiteral("insert into %1 default values").arg(t.Table));
            defaults << t.Model;
        }
    ASSERT_TRUE(wholeAudit().isEmpty());

    TTally tally;
    QList<TWalkWrite> writes;
    for (const TWalkModel &t : models) {
        for (const QString &k : TRoadWalkWrites::Kinds(t))
            tally.Kinds << k;
        writes << registry.Writes(t);
    }
    ASSERT_GT(writes.size(), 1000);

    week = weekDigest();
    changes = std::make_unique<TFileChanges>(con());
    ASSERT_TRUE(changes->Recording());
    const QList<TOtherRoad> roads = otherRoads();
    QSet<QString> sentDownOtherRoads;
    for (const TWalkWrite &w : writes) {
        const TOutcome result = walk(w, tally);
        if (HasFatalFailure())
            return;
        if (result != TOutcome::TurnedBack || sentDownOtherRoads.contains(w.Kind))
            continue;
        sentDownOtherRoads << w.Kind;
        for (const TOtherRoad &road : roads) {
            SCOPED_TRACE(std::string(road.Name) + ": " + w.Sql.toStdString());
            const std::optional<TOutcome> o = road.Send(w);
            if (!o)
                continue;
            ++tally.Roads[QString::fromUtf8(road.Name)][*o];
            if (road.SameChange) {
                EXPECT_EQ(int(*o), int(TOutcome::TurnedBack)) << "the command document was turned back";
            }
            const QString label =
                road.SameChange
                    ? w.Sql
                    : QStringLiteral("%1 %2 set to a stream where id=%3").arg(w.Model, w.Column).arg(w.Row);
            if (*o == TOutcome::Through)
                tally.StoredDownOtherRoads << QString::fromUtf8(road.Name) + QStringLiteral(": ") + label;
            check(*o == TOutcome::Through, QString::fromUtf8(road.Name) + QStringLiteral(": "), w.Kind, label,
                  tally);
            if (HasFatalFailure())
                return;
        }
    }

    // A walk whose writes were all refused by the processor, or of which
    // the gate turned none back, walked no road.
    EXPECT_GT(tally.Through, 0) << "no write was stored";
    EXPECT_GT(tally.TurnedBack, 0) << "the gate turned no write back";
    QStringList unsent;
    for (const QString &k : tally.Kinds)
        if (!tally.KindsSent.contains(k))
            unsent << k;
    EXPECT_TRUE(unsent.isEmpty()) << unsent.join(QStringLiteral(", ")).toStdString();
    for (auto it = tally.Leaks.cbegin(); it != tally.Leaks.cend(); ++it)
        if (!KnownLeaks().contains(it.key()))
            ADD_FAILURE() << "stored past the gate, and the audit names it:\n  "
                          << it.value().join(QStringLiteral("\n  ")).toStdString();
    for (const QString &leak : KnownLeaks())
        EXPECT_TRUE(tally.Leaks.contains(leak))
            << leak.toStdString() << " no longer gets past the gate: take it off the known leaks";

    // The closing note's figures.
    std::cout << tally.Kinds.size() << " kinds of write of " << models.size() << " models (catalogue views, "
              << "written under no name: " << views.join(QStringLiteral(", ")).toStdString() << "); "
              << writes.size() << " writes: turned back " << tally.TurnedBack << ", let through "
              << tally.Through << ", refused by the processor " << tally.Refused << "; rows of defaults in "
              << defaults.join(QStringLiteral(", ")).toStdString()
              << "\nthe first write turned back of each of " << sentDownOtherRoads.size()
              << " kinds, down the other roads (turned back / let through / refused):";
    for (auto it = tally.Roads.cbegin(); it != tally.Roads.cend(); ++it)
        std::cout << " " << it.key().toStdString() << " " << it.value().value(TOutcome::TurnedBack) << "/"
                  << it.value().value(TOutcome::Through) << "/" << it.value().value(TOutcome::Refused) << ";";
    std::cout << "\n";
    for (const QString &r : tally.RefusedWrites)
        std::cout << "refused: " << r.toStdString() << "\n";
    for (const QString &r : tally.StoredDownOtherRoads)
        std::cout << "stored down " << r.toStdString() << "\n";
    for (auto it = tally.Leaks.cbegin(); it != tally.Leaks.cend(); ++it)
        std::cout << "leak " << it.key().toStdString() << ":\n  "
                  << it.value().join(QStringLiteral("\n  ")).toStdString() << "\n";
}
