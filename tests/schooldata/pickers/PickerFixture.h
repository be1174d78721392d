#pragma once
// A small school for the tick-tree pickers: one department with two
// grades, three classes (two with a class teacher), two teacher groups with
// three teachers, three courses, two places and five lessons; the message
// windows recorded and the forms registered once.
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "schooldata/SchoolDataViews.h"
#include "schooldata/pickers/SelCheckedPickers.h"
#include "shell/baseforms/BaseFormsTestSupport.h"
#include "support/ProjectFixture.h"

#include <QStringList>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class PickerFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        static const bool registered = [] {
            RegisterSchoolDataViews();
            return true;
        }();
        (void)registered;
        exec(QStringLiteral(
            "insert into school_department(id,name,sequence) values(1001,'初中部',1);"
            "insert into school_grade(id,name,dept_id,sequence) "
            "values(1101,'初一',1001,1),(1102,'初二',1001,2);"
            "insert into course_teacher_group(id,name,sequence) values(1301,'语文组',1),(1302,'数学组',2);"
            "insert into course_teacher(id,name,teacher_group_id,sequence) values(1401,'张三',1301,1),"
            "(1402,'李四',1302,2),(1403,'王五',1301,3);"
            "insert into school_class(id,name,complete_name,grade_id,sequence,class_teacher_id) values"
            "(1201,'一班','初一一班',1101,1,1401),(1202,'二班','初一二班',1101,2,0),"
            "(1203,'三班','初二三班',1102,3,1402);"
            "insert into course_course(id,name,sequence) "
            "values(1601,'语文',1),(1602,'数学',2),(1603,'英语',3);"
            "insert into course_place(id,name,sequence) values(1501,'实验室',1),(1502,'操场',2);"
            "insert into course_class_hours(id,class_id,name,course_all_name,teacher_all_name,sequence) "
            "values"
            "(1701,1201,'一班语文','语文','张三',1),(1702,1201,'一班数学','数学','李四',2),"
            "(1703,1201,'一班英语','英语','王五',3),(1704,1202,'二班语文','语文','张三',4),"
            "(1705,1203,'三班数学','数学','李四',5);"));
    }

    // A picker of type T, created and its tree loaded.
    template <class T> static std::unique_ptr<T> open()
    {
        std::unique_ptr<T> p(CreateForm<T>());
        p->LoadTree();
        return p;
    }
    // The node of the tree row whose field holds value.
    static QModelIndex node(TfrmSelCheckedBase &p, const char *field, const QVariant &value)
    {
        const QVariant key = p.dscategory->Lookup(QLatin1String(field), {value}, QStringLiteral("id"));
        return p.TreeModel()->IndexOfKey(key);
    }
    static QModelIndex nodeNamed(TfrmSelCheckedBase &p, const QString &name) { return node(p, "name", name); }
    static Qt::CheckState state(const QModelIndex &i)
    {
        return Qt::CheckState(i.data(Qt::CheckStateRole).toInt());
    }
    // Ticks (or unticks) a node as a click would, then lets the queued
    // rebuild run.
    static bool tick(TfrmSelCheckedBase &p, const QModelIndex &i, bool on = true)
    {
        const bool done = p.TreeModel()->setData(i, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        WaitUntil([&p] { return !p.RebuildPending(); });
        return done;
    }
    // One field of every row, in order.
    static QStringList values(const TQMemTable &t, const char *field)
    {
        QStringList out;
        const int c = t.FieldIndex(QLatin1String(field));
        if (!t.Active() || c < 0)
            return out;
        for (int r = 0; r < t.RecordCount(); ++r)
            out << t.RowValue(r, c).toString();
        return out;
    }
    // The names of the nodes shown ticked (a parent when all its children
    // are), tree rows in table order.
    static QStringList tickedNames(TfrmSelCheckedBase &p)
    {
        QStringList out;
        const TQMemTable &t = *p.dscategory;
        for (int r = 0; r < t.RecordCount(); ++r)
            if (state(p.TreeModel()->IndexOfTableRow(r)) == Qt::Checked)
                out << t.RowValue(r, t.FieldIndex(QStringLiteral("name"))).toString();
        return out;
    }
    // A caller table with "id" and one key column.
    static void callerRows(TQMemTable &t, const char *keyField, const QList<QPair<int, int>> &idAndKey)
    {
        t.AddField(QStringLiteral("id"), ftInteger);
        t.AddField(QLatin1String(keyField), ftInteger);
        t.Open();
        for (const auto &[id, key] : idAndKey)
            t.AppendRecord({id, key});
        t.First();
    }

    TMessageRecorder messages;
};
