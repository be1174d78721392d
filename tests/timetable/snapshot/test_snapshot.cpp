// The snapshot dialog driven as a user drives it, on the demo school after a
// run.
#include "controls/grid/DataGrid.h"
#include "coursedata/TimetableSnapshot.h"
#include "rules/prefix/DialogDriver.h"
#include "rules/prefix/ScheduledDemoFixture.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"
#include "timetable/adjust/Snapshot.h"

#include <QDateTime>
#include <QPushButton>
#include <QTest>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class SnapshotView : public ScheduledDemo
{
protected:
    // The fixture keeps the dialog in view, so the returned reference holds until the next open()
    // or the end of the test. The window check is an EXPECT because GoogleTest allows ASSERT only
    // in functions that return void.
    TfrmSnapshot &open()
    {
        view = std::make_unique<TfrmSnapshot>();
        view->EnsureCreated();
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }
    // Ids in the order of the dialog's table. A closed table reads as an empty list, just as one
    // without rows does.
    QStringList listed()
    {
        QStringList out;
        TQMemTable &t = *view->dsmain;
        for (int r = 0; t.Active() && r < t.RecordCount(); ++r)
            out << t.RowValue(r, t.FieldIndex(S("id"))).toString();
        return out;
    }
    // Locked class ids and locked teacher ids as one text, such as "3,5/8". In SQLite group_concat
    // over no rows is null and null joined to anything stays null, so a test that compares this
    // text needs at least one locked class and one locked teacher.
    QString locks()
    {
        return value(S("select (select group_concat(id) from school_class where is_locked=1)||'/'||"
                       "(select group_concat(id) from course_teacher where is_locked=1)"))
            .toString();
    }
    // Ticks a row through the table itself, which leaves that row the current one. A failed ASSERT
    // ends only this helper, not the test that called it.
    void tickRow(const QString &id)
    {
        TQMemTable &t = *view->dsmain;
        ASSERT_TRUE(t.Locate(S("id"), QVariant(id.toInt())));
        t.Edit();
        t.FieldByName(S("checked"))->SetValue(1);
        t.Post();
    }
    std::unique_ptr<TfrmSnapshot> view;
};

TEST_F(SnapshotView, ATakenSnapshotComesBackWithItsLocks)
{
    // With this row stored, the empty list expected below means that the dialog leaves it out, not
    // that the table has no rows.
    exec(S("insert or ignore into course_timetable_snapshot(id,name) values(1,'初始')"));
    const int a = classIdAt(0), b = classIdAt(1);
    // One lock of each kind, so that both halves of locks() have something to show.
    exec(S("update school_class set is_locked=1 where id=%1;"
           "update course_teacher set is_locked=1 where id=(select min(id) from course_teacher)")
             .arg(a));
    const QString timetable = timetableText(S("schedule_type=2"));
    const QString lockState = locks();

    TfrmSnapshot &w = open();
    EXPECT_TRUE(listed().isEmpty());
    QTest::mouseClick(w.btnsavesnapshot, Qt::LeftButton);
    EXPECT_EQ(boxes, (QStringList{S("确认要对前课表做快照吗？"), S("快照成功")}));
    ASSERT_EQ(listed().size(), 1);
    const QString name = w.dsmain->FieldByName(S("name"))->AsString();
    EXPECT_TRUE(name.startsWith(S("【")) && name.endsWith(S("】课表快照"))) << name.toStdString();
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(&w, S("snapshot_dialog"))));

    // The timetable and the locks change; the snapshot brings both back.
    exec(S("delete from course_timetable where schedule_type=2 and class_id=%1;"
           "update school_class set is_locked=0 where id=%1;"
           "update school_class set is_locked=1 where id=%2")
             .arg(a)
             .arg(b));
    // By now class a has lost its lessons and its lock, and class b is locked instead. This text
    // is what a cancelled restore must leave standing.
    const QString changed = timetableText(S("schedule_type=2"));
    boxes.clear();
    answer = ID::CANCEL;
    QTest::mouseClick(w.btnrestore, Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList{S("确认将快照【%1】恢复到当前课表中吗？建议先备份当前课表").arg(name)});
    EXPECT_EQ(timetableText(S("schedule_type=2")), changed);
    EXPECT_EQ(changedNotices(), 0);

    boxes.clear();
    answer = ID::OK;
    QTest::mouseClick(w.btnrestore, Qt::LeftButton);
    // The question comes first in boxes again, so the result is the second entry.
    EXPECT_EQ(boxes.value(1), S("恢复成功"));
    EXPECT_EQ(timetableText(S("schedule_type=2")), timetable);
    // Equal only if the restore also unlocks class b, besides locking class a again.
    EXPECT_EQ(locks(), lockState);
    // Counted over both clicks: the cancelled one gave no notice, the confirmed one gave a single
    // notice.
    EXPECT_EQ(changedNotices(), 1);
}

TEST_F(SnapshotView, WithoutAScheduledTimetableNothingIsTakenAndNothingRestored)
{
    exec(S("delete from course_timetable where schedule_type=2"));
    TfrmSnapshot &w = open();
    QTest::mouseClick(w.btnsavesnapshot, Qt::LeftButton);
    // The question is asked before the dialog finds that there is nothing to save, so both
    // messages appear.
    EXPECT_EQ(boxes, (QStringList{S("确认要对前课表做快照吗？"), S("当前没有已排课表，无法保存快照")}));
    EXPECT_EQ(count(S("course_timetable_snapshot")), 0);
    EXPECT_TRUE(listed().isEmpty());
    // An empty list: no question at all.
    boxes.clear();
    QTest::mouseClick(w.btnrestore, Qt::LeftButton);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SnapshotView, DeleteTakesTheTickedSnapshotsWithTheirLinesAndLocksOnly)
{
    // One locked class gives each snapshot below one lock row, the count expected at the end for
    // the one that is kept.
    exec(S("update school_class set is_locked=1 where id=%1").arg(classIdAt(0)));
    TRemoteApi api;
    QList<int> ids;
    for (int i = 0; i < 3; ++i) {
        int id = 0;
        // Times one second apart tell the names apart: the third snapshot, with i = 2, carries
        // 08:00:02.
        ASSERT_TRUE(SaveTimetableSnapshot(api, &id, nullptr, QDateTime(QDate(2026, 9, 1), QTime(8, 0, i))));
        ids << id;
    }
    TfrmSnapshot &w = open();
    // The newest snapshot stands first.
    EXPECT_EQ(listed(),
              (QStringList{QString::number(ids[2]), QString::number(ids[1]), QString::number(ids[0])}));
    const int linesOfKept = count(S("course_timetable_snapshot_line"), S("order_id=%1").arg(ids[1]));
    // Without lines here, the later check that the kept snapshot still has them would pass on 0 =
    // 0.
    ASSERT_GT(linesOfKept, 0);

    // Nothing ticked: nothing to ask about and nothing goes (the current row
    // is no choice).
    QTest::mouseClick(w.btnDelSnapshot, Qt::LeftButton);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(count(S("course_timetable_snapshot")), 3);

    // The question names the ticked snapshots in list order.
    auto nameOf = [&w](int id) {
        EXPECT_TRUE(w.dsmain->Locate(S("id"), id));
        return w.dsmain->FieldByName(S("name"))->AsString();
    };
    const QString first = nameOf(ids[2]), second = nameOf(ids[0]);
    EXPECT_TRUE(first.contains(S("08:00:02"))) << first.toStdString();
    // Ticked oldest first, while the question below still names the newest first: its order comes
    // from the list, not from the ticking.
    tickRow(QString::number(ids[0]));
    tickRow(QString::number(ids[2]));
    QTest::mouseClick(w.btnDelSnapshot, Qt::LeftButton);
    EXPECT_EQ(boxes, (QStringList{S("确定要删除[%1]、[%2]这2条记录吗?").arg(first, second), S("删除成功")}));
    EXPECT_EQ(listed(), QStringList{QString::number(ids[1])});
    const QString gone = S("order_id in (%1,%2)").arg(ids[0]).arg(ids[2]);
    EXPECT_EQ(count(S("course_timetable_snapshot_line"), gone), 0);
    EXPECT_EQ(count(S("course_timetable_snapshot_locked"), gone), 0);
    // The kept snapshot lies between the two deleted ones, and its lines and lock must survive.
    EXPECT_EQ(count(S("course_timetable_snapshot_line"), S("order_id=%1").arg(ids[1])), linesOfKept);
    EXPECT_EQ(count(S("course_timetable_snapshot_locked"), S("order_id=%1").arg(ids[1])), 1);
}

TEST_F(SnapshotView, TheLauncherOpensTheDialogAndAnswersFalseOnClose)
{
    RegisterSnapshotView();
    bool shown = false;
    // Set up beforehand, because ShowSnapshots() returns only once the dialog has closed. The flag
    // proves that the dialog did open, since a false answer alone would not.
    WhenModalShows([&](QDialog *d) {
        auto *w = qobject_cast<TfrmSnapshot *>(d);
        ASSERT_NE(w, nullptr);
        shown = true;
        EXPECT_EQ(w->windowTitle(), S("课表历史快照"));
        QTest::mouseClick(w->btncancel, Qt::LeftButton);
    });
    EXPECT_FALSE(ShowSnapshots());
    EXPECT_TRUE(shown);
}

} // namespace
