// The audit of the stored week on a scheduled project, as the week gate runs
// it twice for every write that touches the week (the touched scope before
// and after): the whole week, one class's scope (the first class, the
// median and the slowest of all classes), and the scope of one class's rows
// found from the row ids (AddRowsToScope); the checker of written weeks
// beside it; then the same with swaps and substitutions of weeks to come. Each figure is the least of several
// runs, reads included. A sample school holds no timetable: schedule a copy first, e.g.
//   bench_scheduling_job ../shared/sample-schools/pbs.qvx --out /tmp/pbs-run.qvx
//   bench_week_audit /tmp/pbs-run.qvx
#include "core/AppPaths.h"
#include "core/audit/WeekAudit.h"
#include "core/audit/WrittenCheck.h"
#include "core/db/UniConnection.h"
#include "core/service/DBControl.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

// Swaps and substitutions put in for the figures with orders.
constexpr int kOrders = 30;

double leastMs(int runs, const std::function<void()> &run)
{
    double best = 1e12;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

QList<QVariantList> rows(TUniConnection &con, const QString &sql)
{
    TSqlRows r;
    QString msg;
    if (!con.QueryRows(sql, r, &msg))
        std::fprintf(stderr, "%s\n", qPrintable(msg));
    return r.Rows;
}

bool run(TUniConnection &con)
{
    QString msg;
    TWeekFindings found;
    TWeekScope whole;
    whole.Whole = true;
    bool ok = true;
    auto audit = [&](const TWeekScope &scope) { ok = AuditWeek(con, scope, found, msg) && ok; };
    const double wholeMs = leastMs(5, [&] { audit(whole); });
    const int wholeFindings = int(found.size());
    const double checkerMs = leastMs(5, [&] { written::CheckWrittenWeek(con); });

    std::vector<std::pair<double, int>> perClass; // ms, class
    for (const QVariantList &r :
         rows(con, QStringLiteral("select distinct class_id from course_timetable where schedule_type=2 and "
                                  "class_hours_id>0 order by class_id"))) {
        TWeekScope one;
        one.Classes.insert(r.value(0).toInt());
        perClass.push_back({leastMs(5, [&] { audit(one); }), r.value(0).toInt()});
    }
    if (perClass.empty()) {
        std::fprintf(stderr, "the project holds no scheduled week\n");
        return false;
    }
    const double firstMs = perClass.front().first;
    std::sort(perClass.begin(), perClass.end());
    const auto median = perClass[perClass.size() / 2], slowest = perClass.back();

    TChangedRows changed;
    for (const QVariantList &r :
         rows(con, QStringLiteral("select id from course_timetable where schedule_type=2 and class_id=%1")
                       .arg(slowest.second)))
        changed[QStringLiteral("course_timetable")].insert(r.value(0).toLongLong());
    TWeekScope touched;
    const double scopeMs = leastMs(5, [&] {
        touched = TWeekScope();
        ok = AddRowsToScope(con, changed, touched, msg) && ok;
    });

    // Dated orders of weeks to come: a swap of two lessons of a class each
    // week, and a substitution by the teacher of another lesson.
    const QDate monday = QDate::currentDate().addDays(8 - QDate::currentDate().dayOfWeek());
    const QList<QVariantList> picks = rows(
        con, QStringLiteral("select t.class_id, t.id, t.weekly_id, t.section_period_id, t.class_hours_id, "
                            "(select teacher_id from course_class_hours_line where order_id=t.class_hours_id "
                            "limit 1) from course_timetable t where t.schedule_type=2 and t.class_hours_id>0 "
                            "and t.weekly_id in (1,2) order by t.class_id, t.weekly_id, t.id"));
    int orders = 0;
    for (int i = 0; i + 1 < picks.size() && orders < kOrders; ++i) {
        const QVariantList &a = picks[i], &b = picks[i + 1];
        if (a.value(0) != b.value(0) || a.value(2).toInt() != 1 || b.value(2).toInt() != 2)
            continue;
        const QDate from = monday.addDays(7 * orders);
        QString sql =
            QStringLiteral(
                "insert into course_timetable_adjust_order(from_time,to_time) values('%1','%2');"
                "insert into course_timetable_adjust_line(order_id,src_class_id,src_class_hours_id,"
                "src_weekly_id,src_section_period_id,dest_class_id,dest_class_hours_id,dest_weekly_id,"
                "dest_section_period_id) values(last_insert_rowid(),%3,%4,1,%5,%3,%6,2,%7);")
                .arg(from.toString(Qt::ISODate), from.addDays(6).toString(Qt::ISODate))
                .arg(a.value(0).toInt())
                .arg(a.value(4).toInt())
                .arg(a.value(3).toInt())
                .arg(b.value(4).toInt())
                .arg(b.value(3).toInt());
        const QVariantList &other = picks[(i + picks.size() / 2) % picks.size()];
        sql +=
            QStringLiteral("insert into course_timetable_takeover_order(takeover_time) values('%1');"
                           "insert into course_timetable_takeover_line(order_id,section_period_id,weekly_id,"
                           "class_hours_id,src_teacher_id,dest_teacher_id) values(last_insert_rowid(),%2,2,"
                           "%3,%4,%5);")
                .arg(from.addDays(1).toString(Qt::ISODate))
                .arg(b.value(3).toInt())
                .arg(b.value(4).toInt())
                .arg(b.value(5).toInt())
                .arg(other.value(5).toInt());
        ok = con.ExecScript(sql, &msg) && ok;
        ++orders;
    }
    const double wholeOrdersMs = leastMs(5, [&] { audit(whole); });
    const int orderFindings = int(found.size());
    std::vector<double> withOrders;
    for (const auto &[ms, classId] : perClass) {
        TWeekScope one;
        one.Classes.insert(classId);
        withOrders.push_back(leastMs(5, [&] { audit(one); }));
    }
    std::sort(withOrders.begin(), withOrders.end());

    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return false;
    }
    std::printf("whole week: %.1f ms (%d findings); the checker of written weeks: %.1f ms\n", wholeMs,
                wholeFindings, checkerMs);
    std::printf("one class (%zu classes): first %.1f ms, median %.1f ms, slowest %.1f ms (class %d)\n",
                perClass.size(), firstMs, median.first, slowest.first, slowest.second);
    std::printf("scope of the slowest class's %lld rows: %.2f ms (%lld classes)\n",
                (long long)changed.value(QStringLiteral("course_timetable")).size(), scopeMs,
                (long long)touched.Classes.size());
    std::printf("with %d swaps and %d substitutions of weeks to come: whole week %.1f ms (%d findings), one "
                "class median %.1f ms, slowest %.1f ms\n",
                orders, orders, wholeOrdersMs, orderFindings, withOrders[withOrders.size() / 2],
                withOrders.back());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_week_audit <scheduled project file>\n");
        return 2;
    }
    QTemporaryDir dir;
    AppPaths::setRoot(dir.path());
    const QString copy = dir.filePath(QStringLiteral("school.qvx"));
    TDBControl dc;
    QString msg;
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), copy) || !dc.OpenProjectDatabase(copy, 1, msg)) {
        std::fprintf(stderr, "cannot open %s %s\n", argv[1], qPrintable(msg));
        return 1;
    }
    std::printf("%s\n", argv[1]);
    const bool ok = run(*dc.ProjectConnection(1));
    dc.CloseProjectDatabase(1);
    return ok ? 0 : 1;
}
