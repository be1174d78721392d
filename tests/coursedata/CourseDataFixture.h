#pragma once
// A fresh project with a data object, plan tables filled in code as the
// workbook reader fills them, and imports run through a real task runner so
// that their reports can be read back.
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/task/QwThread.h"
#include "coursedata/TeachingPlanImport.h"
#include "coursedata/TeachingPlanWorkbook.h"
#include "support/ProjectFixture.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

class CourseDataFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        api = std::make_unique<TRemoteApi>();
    }
    void TearDown() override
    {
        api.reset();
        ProjectFixture::TearDown();
    }

    // A list-layout table; each row gives the columns from the first, the
    // missing ones empty (NULL, as the reader leaves an empty cell).
    static void listTable(TQMemTable &t, const QList<QStringList> &rows)
    {
        CreateTeachingPlanTable(t, TeachingPlanKind::List);
        for (const QStringList &cells : rows) {
            t.Append();
            for (int c = 0; c < cells.size() && c < t.FieldCount(); ++c) {
                if (cells[c].isEmpty())
                    continue;
                if (t.Field(c)->DataType() == ftBoolean)
                    t.Field(c)->SetValue(cells[c].contains(QStringLiteral("是")));
                else
                    t.Field(c)->SetAsString(cells[c]);
            }
            t.Post();
        }
        t.First();
    }
    // A cross-tab table: the header row first, then one row per class.
    static void crossTable(TQMemTable &t, int pairs, const QList<QStringList> &rows)
    {
        CreateTeachingPlanTable(t, TeachingPlanKind::CrossTab, pairs);
        for (const QStringList &cells : rows) {
            t.Append();
            for (int c = 0; c < cells.size() && c < t.FieldCount(); ++c)
                if (!cells[c].isEmpty())
                    t.Field(c)->SetAsString(cells[c]);
            t.Post();
        }
        t.First();
    }

    struct Run {
        TPlanImportResult result;
        QStringList texts;
        QList<int> progress;
    };
    // Runs an import on a task runner (here, on this thread) and collects
    // its reports; `stop` asks the task to stop before the import starts.
    Run import(const TQMemTable &table, bool crossTab, bool stop = false)
    {
        Run run;
        TQwthread task;
        task.OnMessage = [&run](quint16 code, const QVariant &data) {
            if (code == 12)
                run.texts << data.toString();
            else if (code == 11)
                run.progress << data.toList().value(1).toInt();
        };
        task.OnExecute = [&]() {
            if (stop)
                task.SetStop(true);
            run.result = crossTab ? ImportTeachingPlanCrossTab(*api, table, &task, acceptedClashes)
                                  : ImportTeachingPlan(*api, table, &task, acceptedClashes);
        };
        task.RunHere();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return run;
    }
    Run importList(const QList<QStringList> &rows, bool stop = false)
    {
        TQMemTable t;
        listTable(t, rows);
        return import(t, false, stop);
    }
    Run importCross(int pairs, const QList<QStringList> &rows, bool stop = false)
    {
        TQMemTable t;
        crossTable(t, pairs, rows);
        return import(t, true, stop);
    }

    // Every row of a table, ordered by id, as text: for comparing states.
    QString dump(const QString &table)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(QStringLiteral("select * from %1 order by id").arg(table), r, &msg))
            << msg.toStdString();
        QStringList lines;
        for (const auto &row : r.Rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            lines << cells.join(QLatin1Char('|'));
        }
        return lines.join(QLatin1Char('\n'));
    }
    // The tables an import may write.
    QString dumpPlanTables()
    {
        QString all;
        for (const char *t :
             {"course_teacher_group", "course_teacher", "school_department", "school_grade", "school_class",
              "course_course", "course_place", "course_class_hours", "course_class_hours_line"})
            all += QString::fromLatin1(t) + QStringLiteral(":\n") + dump(QString::fromLatin1(t)) +
                   QStringLiteral("\n");
        return all;
    }
    QString text(const QString &sql) { return value(sql).toString(); }
    int number(const QString &sql) { return value(sql).toInt(); }

    std::unique_ptr<TRemoteApi> api;
    // The clash keys the imports are run as answered 是 to.
    QStringList acceptedClashes;
};
