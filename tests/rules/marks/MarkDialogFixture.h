#pragma once
// A template project with self-study periods switched on (morning reading
// 101-102, evening study 501), three class rules (1500 "1班", 1501 "2班",
// 1503 "3班", inactive) and a teacher rule (1502), the first two with marks
// at one period of every kind; a period exclusion (2500) with marks in both
// period groups and two further ones of its kind. The bulk mark dialogs are
// registered; message windows are recorded.
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/model/ModelCatalogue.h"
#include "core/notice/Messages.h"
#include "rules/marks/MarkViews.h"
#include "shell/baseforms/BaseForm.h"
#include "shell/baseforms/BaseFormsTestSupport.h"
#include "shell/registry/ViewRegistry.h"
#include "support/ProjectFixture.h"

#include <QStringList>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class MarkDialogFixture : public ProjectFixture
{
protected:
    static constexpr int kClass1 = 1500, kClass2 = 1501, kTeacher = 1502, kClass3 = 1503;
    static constexpr int kPeriodRule = 2500, kPeriodRule2 = 2501, kPeriodRule3 = 2502;
    static constexpr int kMorning = 101, kRegular = 201, kAfternoon = 301, kEvening = 501;

    void SetUp() override
    {
        ProjectFixture::SetUp();
        static const bool registered = [] {
            RegisterMarkViews();
            return true;
        }();
        (void)registered;
        exec(QStringLiteral(
            "update res_config set keyvalue='2' where keyname='asmorningsessioncountselfstudy';"
            "update res_config set keyvalue='1' where keyname='aseveningsessioncountselfstudy';"
            "update school_section_period set active=1 where id in (101,102,501);"
            "insert into course_disable(id,name,disable_type,sequence,active) values"
            " (1500,'1班',1002,1,1),(1501,'2班',1002,2,1),(1502,'张老师',1006,1,1),(1503,'3班',1002,3,0);"
            "insert into course_mutex(id,name,mutex_type,sequence) values"
            " (2500,'语文|数学',2202,1),(2501,'英语|物理',2202,2),(2502,'化学|生物',2202,3),"
            " (2600,'其它',2201,1);"));
        for (int rule : {kClass1, kClass2, kTeacher})
            for (int period : {kMorning, kRegular, kAfternoon, kEvening})
                exec(QStringLiteral("insert into course_disable_line(order_id,section_period_id,weekly_id,"
                                    "is_schedule) values(%1,%2,%3,1);")
                         .arg(rule)
                         .arg(period)
                         .arg(period / 100));
        for (int group : {1, 2})
            for (int period : {kMorning, kRegular})
                exec(QStringLiteral("insert into course_mutex_line(order_id,group_index,section_period_id,"
                                    "weekly_id,is_mutex) values(%1,%2,%3,%2,1);")
                         .arg(kPeriodRule)
                         .arg(group)
                         .arg(period));
    }

    // A dialog of the class, created and set up as its launcher does.
    template <class T> std::unique_ptr<T> create(const char *formClass)
    {
        std::unique_ptr<QWidget> form(CreateViewForm(QString::fromLatin1(formClass), 0));
        auto *dialog = dynamic_cast<T *>(form.get());
        EXPECT_NE(dialog, nullptr) << formClass;
        if (!dialog)
            return nullptr;
        form.release();
        dialog->EnsureCreated();
        return std::unique_ptr<T>(dialog);
    }

    // Ticks the group rows whose id is listed.
    static void tick(TQMemTable &groups, const QList<int> &ids)
    {
        for (int r = 1; r <= groups.RecordCount(); ++r) {
            groups.SetRecNo(r);
            if (!ids.contains(groups.FieldByName(QStringLiteral("id"))->AsInteger()))
                continue;
            groups.Edit();
            groups.FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
            groups.Post();
        }
    }
    static QStringList names(const TQMemTable &t)
    {
        QStringList out;
        if (!t.Active())
            return out;
        const int c = t.FieldIndex(QStringLiteral("name"));
        for (int r = 0; r < t.RecordCount(); ++r)
            out << t.RowValue(r, c).toString();
        return out;
    }
    // "period/weekday=value" of a rule's lines, ordered by slot.
    QStringList lines(const char *table, const char *value, int rule, const QString &extra = QString())
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(QStringLiteral("select section_period_id,weekly_id,%1%2 from %3 where "
                                                   "order_id=%4 order by %5section_period_id,weekly_id")
                                        .arg(QLatin1String(value), extra, QLatin1String(table))
                                        .arg(rule)
                                        .arg(extra.isEmpty() ? QString() : QStringLiteral("group_index,")),
                                    r, &msg))
            << msg.toStdString();
        QStringList out;
        for (const QVariantList &row : r.Rows) {
            QString s = QStringLiteral("%1/%2=%3")
                            .arg(row.value(0).toInt())
                            .arg(row.value(1).toInt())
                            .arg(row.value(2).toInt());
            if (row.size() > 3)
                s += QStringLiteral("#%1").arg(row.value(3).toInt());
            out << s;
        }
        return out;
    }
    // Reads of the model fail from now on (its view names a column its
    // table lacks); the slot marks, which join the table itself, still read
    // and write.
    void breakReadsOf(const char *model)
    {
        exec(QStringLiteral("insert into ir_model_fields(model,model_id,name,ttype) select model,id,"
                            "'gone_column','integer' from ir_model where model='%1';")
                 .arg(QLatin1String(model)));
        QString msg;
        ASSERT_TRUE(InitModelMetadata(&con(), 1, &msg)) << msg.toStdString();
    }
    QStringList disableLines(int rule) { return lines("course_disable_line", "is_schedule", rule); }
    QStringList mutexLines(int rule)
    {
        return lines("course_mutex_line", "is_mutex", rule, QStringLiteral(",group_index"));
    }

    TMessageRecorder messages;
};
