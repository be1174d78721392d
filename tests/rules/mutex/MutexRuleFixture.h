/*
 * Gives each test a seeded project in which exclusion rules can be stored, shown in a grid and
 * read back. SetUp writes the data first and then routes message windows into lists kept by the
 * fixture; TearDown removes that routing before the project goes. Rules are written and read with
 * plain SQL, so what a dialog or grid saved is checked against the tables and not through the code
 * under test. The grid helpers work on the cells in memory instead, so a test can tell a mark that
 * is shown from one that is stored.
 */
#pragma once
// A template project with one class, weekdays across the grid columns, a
// school-wide "禁排" on Wednesday's 2nd morning lesson (202), three
// teachers, four courses and two places. Message boxes and text windows
// are captured; boxes are answered by `answer`. Template day: 上午
// 201-204, 下午 301-303; weekdays 1-5.
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "grids/course/CourseCellData.h"
#include "grids/kinds/MutexGrid.h"
#include "grids/rules/MutexRules.h"
#include "rules/mutex/MutexRuleKinds.h"
#include "support/ProjectFixture.h"

#include <QApplication>
#include <QTimer>

#include <functional>

class MutexRuleFixture : public ProjectFixture
{
protected:
    // These repeat the slot written as (1,202,3,1) in SetUp, so the two places have to change
    // together.
    static constexpr int kSchoolPeriod = 202, kSchoolDay = 3;

    void SetUp() override
    {
        ProjectFixture::SetUp();
        addSchool();
        // The two settings are deleted before they are inserted, so each key ends with one value
        // whatever the base project holds.
        exec(
            QStringLiteral("delete from res_config where keyname in ('ascoursegrid','asweektype');"
                           "insert into res_config(keyname,keyvalue) "
                           "values('ascoursegrid','datecol'),('asweektype','weekly');"
                           "insert into course_course(id,name) values(3003,'英语'),(3004,'物理');"
                           "insert into course_teacher(id,name) values(4003,'王老师');"
                           "insert into course_place(id,name) values(5001,'操场'),(5002,'机房');"
                           "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
                           " values(1,202,3,1);"));
        TMessageWindows windows;
        // `answer` is read when a box appears, not when this is installed, so a test can change it
        // between two boxes.
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return answer;
        };
        windows.TextWindow = [this](const QString &text, const QString &) { texts << text; };
        SetMessageWindows(windows);
    }
    void TearDown() override
    {
        // The installed functions hold a pointer to this fixture, so they must be gone before it
        // is destroyed.
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }

    static QString U(const char *text) { return QString::fromUtf8(text); }
    // mutexType must be a kind that FindMutexRuleKind knows, because its result is dereferenced at
    // once.
    static const TMutexRuleKind &kind(int mutexType) { return *FindMutexRuleKind(mutexType); }

    // A stored rule with its objects (group index per object) and slot rows
    // "period:weekday:group".
    void addRule(int id, int mutexType, const QString &name, int sequence,
                 const QList<QPair<int, int>> &objects, const QStringList &lines = {}, int isGlobal = 0,
                 int isGroup = 0)
    {
        // The kind decides which column of course_mutex_object holds the object's id, so one
        // helper serves teachers, courses and the other kinds.
        QString field;
        GetMutexObjectField(mutexType, field);
        // The name fills both name and mutex_object_list. It goes into the text as it stands, so
        // it must not contain an apostrophe or a marker such as %3, which a later arg call would
        // replace.
        QString sql = QStringLiteral("insert into course_mutex(id,name,mutex_object_list,mutex_type,sequence,"
                                     "is_global,is_group,active) values(%1,'%2','%2',%3,%4,%5,%6,1);")
                          .arg(id)
                          .arg(name)
                          .arg(mutexType)
                          .arg(sequence)
                          .arg(isGlobal)
                          .arg(isGroup);
        // Each pair is the object id followed by its group index, the reverse of the column order.
        // {4003, 1} is therefore stored as group 1, object 4003.
        for (const auto &o : objects)
            sql +=
                QStringLiteral("insert into course_mutex_object(order_id,group_index,%1) values(%2,%3,%4);")
                    .arg(field)
                    .arg(id)
                    .arg(o.second)
                    .arg(o.first);
        for (const QString &l : lines) {
            // "202:3:1" is period 202 on Wednesday in group 1, and "202:3" falls back to group 0.
            // Period and weekday have to be given.
            const QStringList p = l.split(QLatin1Char(':'));
            sql += QStringLiteral(
                       "insert into course_mutex_line(order_id,group_index,section_period_id,weekly_id,"
                       "is_mutex) values(%1,%2,%3,%4,1);")
                       .arg(id)
                       .arg(p.value(2, QStringLiteral("0")), p.at(0), p.at(1));
        }
        exec(sql);
    }

    // Rows as a picker hands them back: the kind's id and name columns.
    static void pickedRows(int mutexType, const QList<QPair<int, QString>> &objects, TQMemTable &rows)
    {
        QString field;
        GetMutexObjectField(mutexType, field);
        // Closing and clearing the columns lets a test fill the same table again for another kind,
        // whose columns have other names.
        rows.Close();
        rows.ClearFields();
        rows.AddField(QStringLiteral("id"), ftInteger);
        rows.AddField(field, ftInteger);
        rows.AddField(MutexObjectNameField(field), ftWideString, 32);
        rows.Open();
        // The id goes in twice, once under "id" and once under the kind's own column, as either
        // may be read.
        for (const auto &o : objects)
            rows.AppendRecord({o.first, o.first, o.second});
    }

    // A rule's stored is_mutex of a slot in a group; -1 without a row.
    int stored(int rule, int period, int weekday, int group = 0)
    {
        const QVariant v = value(QStringLiteral("select is_mutex from course_mutex_line where order_id=%1 and"
                                                " section_period_id=%2 and weekly_id=%3 and group_index=%4")
                                     .arg(rule)
                                     .arg(period)
                                     .arg(weekday)
                                     .arg(group));
        // -1 keeps a slot without a row apart from a row stored with 0.
        return v.isValid() ? v.toInt() : -1;
    }
    // "id:group_index" of a rule's objects by object id.
    QStringList objectsOf(int rule, int mutexType)
    {
        QString field;
        GetMutexObjectField(mutexType, field);
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(QStringLiteral("select %1, group_index from course_mutex_object where"
                                                   " order_id=%2 order by %1")
                                        .arg(field)
                                        .arg(rule),
                                    r, &msg));
        QStringList out;
        // Object 4003 in group 1 is given as "4003:1".
        for (const QVariantList &row : r.Rows)
            out << QStringLiteral("%1:%2").arg(row.value(0).toInt()).arg(row.value(1).toInt());
        return out;
    }

    static void toggle(TMutexGrid *g, int period, int weekday)
    {
        int p = 0, w = 0;
        // The caller gives ids, but the grid works with positions, so they are translated first. A
        // failed assertion leaves only this helper; the test itself goes on.
        ASSERT_TRUE(g->GetCellData().IdsToIndexes(period, weekday, p, w));
        // The weekday position comes first here, the other way round from IdsToIndexes.
        g->ToggleAt(w, p, 2);
    }
    static int mark(TMutexGrid *g, int period, int weekday)
    {
        TCourseGridData rec;
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(g->GetCellData().GetCellByKey(period, weekday, rec));
        return rec.is_mutex;
    }

    // Runs act on the next modal dialog once it is shown.
    static void onModal(std::function<void(QWidget *)> act)
    {
        // The timer fires only when an event loop runs, so this must be called before the dialog
        // opens; the dialog's own loop then runs `act`. It is captured by value since onModal has
        // returned by then.
        QTimer::singleShot(0, [act] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w) {
                // No modal window is up yet, so it tries again on the next pass of the loop.
                onModal(act);
                return;
            }
            act(w);
        });
    }

    // Filled in the order the boxes appear and not emptied in between, so a test that expects
    // several dialogs sees all their texts.
    QStringList boxes;
    QStringList texts;
    int answer = ID::OK;
};
