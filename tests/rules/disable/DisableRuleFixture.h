/*
 * Gives the forbidden-slot tests a common set of stored objects and the texts they expect back.
 * SetUp inserts the objects and routes message windows into a list; TearDown takes that routing
 * out again. The label and picker helpers share the index 0-3 and repeat the inserted ids and
 * names in their own tables, so a picked table can be merged into an editor and the saved rule
 * compared with the labels. A change to a seeded id or name therefore has to be made in those
 * helpers too.
 */
#pragma once
// A template project with four of each object a forbidden-slot kind can
// group: classes 2001-2004 ("初一1班"… with class teachers), their 语文
// lessons 7001-7004, courses 3001-3004 (3005 "班会" public), teachers
// 4001-4004 of group 5001, teacher groups 5001-5004 and places 6001-6004;
// weekdays across the columns. Message boxes and text windows are captured
// and answered by `answer`.
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "grids/rules/DisableRules.h"
#include "rules/disable/DisableKinds.h"
#include "support/ProjectFixture.h"

#include <QStringList>

class DisableRuleFixture : public ProjectFixture
{
protected:
    static QString S(const char *s) { return QString::fromUtf8(s); }

    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The two config keys are deleted before they are inserted, so a row the template already
        // holds for them cannot remain beside the new one.
        exec(S(
            "delete from res_config where keyname in ('ascoursegrid','asweektype');"
            "insert into res_config(keyname,keyvalue) "
            "values('ascoursegrid','datecol'),('asweektype','weekly');"
            "insert into school_department(id,name) values(1001,'初中部');"
            "insert into school_grade(id,name,dept_id) values(1001,'初一',1001);"
            "insert into course_teacher_group(id,name) values(5001,'语文组'),(5002,'数学组'),(5003,'英语组'),"
            " (5004,'物理组');"
            "insert into course_teacher(id,name,teacher_group_id) "
            "values(4001,'张老师',5001),(4002,'李老师',5001),"
            " (4003,'王老师',5001),(4004,'赵老师',5001);"
            "insert into course_course(id,name,is_public_course) values(3001,'语文',0),(3002,'数学',0),"
            " (3003,'英语',0),(3004,'物理',0),(3005,'班会',1);"
            "insert into course_place(id,name) "
            "values(6001,'101室'),(6002,'102室'),(6003,'103室'),(6004,'104室');"));
        // Index i ties the ids together: i = 2 gives class 2003, named 3班 and 初一3班, with class
        // teacher 4003 and lesson 7003. The lesson rows carry the same course and teacher text for
        // all four classes.
        for (int i = 0; i < 4; ++i)
            exec(S("insert into school_class(id,name,complete_name,grade_id,class_teacher_id,sequence)"
                   " values(%1,'%2班','初一%2班',1001,%3,%2);"
                   "insert into course_class_hours(id,name,class_id,course_all_name,teacher_all_name)"
                   " values(%4,'语文',%1,'语文','张老师');")
                     .arg(2001 + i)
                     .arg(i + 1)
                     .arg(4001 + i)
                     .arg(7001 + i));
        // The handlers capture this and read answer when a box opens, so a test can change the
        // reply between two calls. Both kinds of window append to the same list, in the order they
        // appear.
        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return answer;
        };
        windows.TextWindow = [this](const QString &text, const QString &) { boxes << text; };
        SetMessageWindows(windows);
    }
    void TearDown() override
    {
        // Replaces the handlers that point into this fixture before the base class is torn down
        // and the object goes away.
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }

    // The label of object i (0-3) of a kind, as a rule's name is built from.
    static QString label(int code, int i)
    {
        // These arrays have four entries and i is not checked, so callers must stay within 0-3.
        static const char *const teachers[] = {"张老师", "李老师", "王老师", "赵老师"};
        static const char *const courses[] = {"语文", "数学", "英语", "物理"};
        static const char *const groups[] = {"语文组", "数学组", "英语组", "物理组"};
        const QString cls = S("初一%1班").arg(i + 1);
        switch (code) {
        case DisableKind::Class:
            return cls;
        case DisableKind::ClassHours:
            // Lessons use the short class name, giving 1班-语文 for i = 0, while the class teacher
            // label below starts from the full name, as in 初一1班-张老师.
            return S("%1班-语文").arg(i + 1);
        case DisableKind::Course:
            return S(courses[i]);
        case DisableKind::ClassTeacher:
            return cls + QLatin1Char('-') + S(teachers[i]);
        case DisableKind::Teacher:
            return S(teachers[i]);
        case DisableKind::TeacherGroup:
            return S(groups[i]);
        default:
            return S("%1室").arg(101 + i);
        }
    }

    // The first n objects of a kind as its picker hands them back.
    static void picked(int code, int n, TQMemTable &out)
    {
        // The id column is named after the kind, so the same lookup the rules code uses supplies
        // the name here.
        QString field;
        GetDisableObjectField(code, field);
        // Closing and clearing first lets a caller pass a table that was used before; the columns
        // must be defined before Open.
        out.Close();
        out.ClearFields();
        out.AddField(QStringLiteral("checked"), ftInteger);
        out.AddField(QStringLiteral("id"), ftInteger);
        out.AddField(field, ftInteger);
        const QStringList texts{QStringLiteral("class_name"),         QStringLiteral("class_complete_name"),
                                QStringLiteral("dept_name"),          QStringLiteral("grade_name"),
                                QStringLiteral("course_name"),        QStringLiteral("class_hours_name"),
                                QStringLiteral("class_teacher_name"), QStringLiteral("teacher_name"),
                                QStringLiteral("teacher_group_name"), QStringLiteral("place_name")};
        // Skips a name that is already a column, so the list can be extended without creating a
        // duplicate field.
        for (const QString &t : texts)
            if (!out.FindField(t))
                out.AddField(t, ftWideString, 32);
        out.AddField(QStringLiteral("class_teacher_id"), ftInteger);
        out.Open();
        // Code 1002 takes entry 1, so its objects are 2001, 2002 and so on. Entry 4 repeats 2001
        // because a class teacher object is identified by its class. A code outside 1001-1008
        // would read past the array.
        static const int base[] = {0, 2001, 7001, 3001, 2001, 4001, 5001, 6001}; // by code - 1001
        static const char *const teachers[] = {"张老师", "李老师", "王老师", "赵老师"};
        static const char *const courses[] = {"语文", "数学", "英语", "物理"};
        static const char *const groups[] = {"语文组", "数学组", "英语组", "物理组"};
        for (int i = 0; i < n; ++i) {
            out.Append();
            auto set = [&out](const QString &f, const QVariant &v) { out.FieldByName(f)->SetValue(v); };
            set(QStringLiteral("checked"), 0);
            set(QStringLiteral("id"), base[code - 1001] + i);
            set(field, base[code - 1001] + i);
            set(QStringLiteral("class_name"), S("%1班").arg(i + 1));
            set(QStringLiteral("class_complete_name"), S("初一%1班").arg(i + 1));
            set(QStringLiteral("dept_name"), S("初中部"));
            set(QStringLiteral("grade_name"), S("初一"));
            set(QStringLiteral("course_name"), code == DisableKind::ClassHours ? S("语文") : S(courses[i]));
            set(QStringLiteral("class_hours_name"), S("语文"));
            set(QStringLiteral("class_teacher_id"), 4001 + i);
            set(QStringLiteral("class_teacher_name"), S(teachers[i]));
            set(QStringLiteral("teacher_name"), S(teachers[i]));
            set(QStringLiteral("teacher_group_name"),
                code == DisableKind::Teacher ? S("语文组") : S(groups[i]));
            set(QStringLiteral("place_name"), S("%1室").arg(101 + i));
            out.Post();
        }
    }

    // Joins the columns of a row with | so that a whole row compares as one string; a null column
    // becomes empty text. A failed query is reported as a test failure but does not stop the test.
    QStringList rows(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(sql, r, &msg)) << msg.toStdString();
        QStringList out;
        for (const QVariantList &row : r.Rows) {
            QStringList values;
            for (const QVariant &v : row)
                values << v.toString();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    QStringList boxes;
    // The reply given to message boxes until a test sets another one, such as ID::CANCEL to
    // decline a question.
    int answer = ID::OK;
};
