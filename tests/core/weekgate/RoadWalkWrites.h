#pragma once
// The writes of the road walk, from the registry the command processor
// serves: every model of the project's catalogue with a table in the file
// gives an insert, a delete and an update of each of its columns — the
// statements any command document of the views comes down to. Each kind is
// sent with arguments drawn from the school: rows spread over the table and
// the rows its dated orders stand on; values the column holds elsewhere
// (and 0, and for a teacher the teachers the orders book), or one it does
// not hold when it holds one value everywhere.
#include "core/db/UniConnection.h"
#include "core/model/ModelTables.h"
#include "core/parser/MainClientParser.h"
#include "core/remote/RemoteApi.h"

#include <QMap>
#include <QSet>
#include <QVariant>
#include <gtest/gtest.h>

#include <functional>

struct TWalkColumn {
    QString Name;
    bool Text = false;
};

// A model of the catalogue with a table in the file.
struct TWalkModel {
    QString Model, Table, Key;
    QList<TWalkColumn> Columns; // without the key
};

// One write: its kind (the model and what it does), the words that name it
// with its arguments, the command document the views would send, and the
// same change as one SQL statement for the roads that take statements.
struct TWalkWrite {
    QString Kind, Label;
    std::function<void(TRemoteApi &)> Build;
    QString Sql;
    // An update's model, row and column; empty for the others.
    QString Model, Column;
    qint64 Row = 0;
};

class TRoadWalkWrites
{
public:
    explicit TRoadWalkWrites(TUniConnection &con) : m_con(con) {}

    // The catalogue's models whose table the file holds, in name order; the
    // other entries (views of a model) go to `views`.
    QList<TWalkModel> Models(QStringList &views)
    {
        const auto tables = ModelTablesOf(1);
        QStringList models = tables ? tables->Models() : QStringList();
        models.sort();
        QList<TWalkModel> out;
        for (const QString &m : models) {
            TWalkModel t{m, TMainClientParser::TableOf(m), QString(), {}};
            for (const QVariantList &c :
                 rows(QStringLiteral("select name, lower(type), pk from pragma_table_info('%1') order by cid")
                          .arg(t.Table))) {
                const QString type = c[1].toString();
                if (c[2].toInt() > 0)
                    t.Key = c[0].toString();
                else
                    t.Columns << TWalkColumn{c[0].toString(), type.contains(QLatin1String("text")) ||
                                                                  type.contains(QLatin1String("char"))};
            }
            if (t.Columns.isEmpty() && t.Key.isEmpty()) {
                views << m;
                continue;
            }
            if (t.Key.isEmpty())
                t.Key = QStringLiteral("rowid");
            out << t;
        }
        return out;
    }

    // Every kind of write of the model.
    static QStringList Kinds(const TWalkModel &t)
    {
        QStringList kinds{t.Model + QStringLiteral(" insert"), t.Model + QStringLiteral(" delete")};
        for (const TWalkColumn &c : t.Columns)
            kinds << t.Model + QStringLiteral(" update ") + c.Name;
        return kinds;
    }

    QList<TWalkWrite> Writes(const TWalkModel &t)
    {
        QList<qint64> all;
        for (const QVariantList &r : rows(QStringLiteral("select %1 from %2 order by 1").arg(t.Key, t.Table)))
            all << r[0].toLongLong();
        QList<qint64> drawn = Spread(all, 4);
        for (qint64 id : focusRows(t.Table))
            if (!drawn.contains(id))
                drawn << id;

        QMap<QString, QVariantList> values;
        for (const TWalkColumn &c : t.Columns)
            values[c.Name] = valuesOf(t, c);

        QList<TWalkWrite> out;
        const QString insert = t.Model + QStringLiteral(" insert"),
                      remove = t.Model + QStringLiteral(" delete");
        for (qint64 id : drawn) {
            const QString where = QStringLiteral("%1=%2").arg(t.Key).arg(id);
            TSqlRows row;
            if (!m_con.QueryRows(QStringLiteral("select * from %1 where %2").arg(t.Table, where), row) ||
                row.Rows.isEmpty())
                continue;
            QVariantMap now;
            for (int i = 0; i < row.Columns.size(); ++i)
                now[row.Columns.at(i)] = row.Rows.first().value(i);

            QStringList names, literals;
            for (const TWalkColumn &c : t.Columns)
                if (!now.value(c.Name).isNull()) {
                    names << c.Name;
                    literals << Literal(now.value(c.Name));
                }
            out << TWalkWrite{
                insert,
                insert + QStringLiteral(" copy of ") + where,
                [t, now](TRemoteApi &a) {
                    a.AddGroup(t.Model);
                    a.AddInsert();
                    for (const TWalkColumn &c : t.Columns)
                        if (!now.value(c.Name).isNull())
                            SetData(a, c.Name, now.value(c.Name));
                },
                QStringLiteral("insert into %1(%2) values(%3)")
                    .arg(t.Table, names.join(QLatin1Char(',')), literals.join(QLatin1Char(','))),
                {},
                {}};
            out << TWalkWrite{remove,
                              remove + QLatin1Char(' ') + where,
                              [t, where](TRemoteApi &a) {
                                  a.AddGroup(t.Model);
                                  a.AddDelete(where);
                              },
                              QStringLiteral("delete from %1 where %2").arg(t.Table, where),
                              {},
                              {}};
            for (const TWalkColumn &c : t.Columns) {
                const QVariant held = now.value(c.Name);
                QVariantList to = values.value(c.Name);
                to.removeAll(held);
                if (to.isEmpty()) // one value everywhere: another one
                    to << (c.Text ? QVariant(held.toString() + QStringLiteral("改"))
                                  : QVariant(held.toLongLong() + 1));
                const QString kind = t.Model + QStringLiteral(" update ") + c.Name;
                for (const QVariant &v : to)
                    out << TWalkWrite{kind,
                                      kind + QStringLiteral("=%1 where %2").arg(Literal(v), where),
                                      [t, c, v, where, id](TRemoteApi &a) {
                                          a.AddGroup(t.Model);
                                          a.AddUpdate(where, int(id));
                                          SetData(a, c.Name, v);
                                      },
                                      QStringLiteral("update %1 set %2=%3 where %4")
                                          .arg(t.Table, c.Name, Literal(v), where),
                                      t.Model,
                                      c.Name,
                                      id};
            }
        }
        return out;
    }

    // A value as SQL: numbers as they are, texts quoted.
    static QString Literal(const QVariant &v)
    {
        if (v.typeId() == QMetaType::QString)
            return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
        return v.toString();
    }

private:
    // What `sql` reads; a failed read fails the test, since the walk would
    // leave out what it should have drawn.
    QList<QVariantList> rows(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        const bool read = m_con.QueryRows(sql, r, &msg);
        EXPECT_TRUE(read) << msg.toStdString() << "\n" << sql.toStdString();
        return read ? r.Rows : QList<QVariantList>();
    }

    // `count` of the items, spread evenly from the first to the last.
    template <class T> static QList<T> Spread(const QList<T> &items, int count)
    {
        if (items.size() <= count)
            return items;
        if (count == 1)
            return {items.last()};
        QList<T> out;
        for (int i = 0; i < count; ++i)
            out << items.at(int(qint64(i) * (items.size() - 1) / (count - 1)));
        return out;
    }

    static void SetData(TRemoteApi &api, const QString &column, const QVariant &v)
    {
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            api.SetDataInt(column, v.toInt());
            break;
        case QMetaType::Double:
            api.SetDataFloat(column, v.toDouble());
            break;
        default:
            api.SetDataString(column, v.toString());
            break;
        }
    }

    static QString teachersSql()
    {
        return QStringLiteral("select src_teacher_id from course_timetable_adjust_line union select "
                              "dest_teacher_id from course_timetable_adjust_line union select src_teacher_id "
                              "from course_timetable_takeover_line union select dest_teacher_id from "
                              "course_timetable_takeover_line");
    }

    // The rows of the table the dated orders stand on: their lessons in the
    // week and in the plan, and their teachers.
    QList<qint64> focusRows(const QString &table)
    {
        const QString lessons = QStringLiteral(
            "select src_class_hours_id from course_timetable_adjust_line union select "
            "dest_class_hours_id from course_timetable_adjust_line union select class_hours_id "
            "from course_timetable_takeover_line");
        const QMap<QString, QString> focus = {
            {QStringLiteral("course_timetable"),
             QStringLiteral(
                 "select w.id from course_timetable w join course_timetable_adjust_line l on "
                 "w.class_id=l.src_class_id and ((w.weekly_id=l.src_weekly_id and "
                 "w.section_period_id=l.src_section_period_id) or (w.weekly_id=l.dest_weekly_id and "
                 "w.section_period_id=l.dest_section_period_id)) union select w.id from "
                 "course_timetable w join course_timetable_takeover_line t on "
                 "w.class_hours_id=t.class_hours_id and w.weekly_id=t.weekly_id and "
                 "w.section_period_id=t.section_period_id")},
            {QStringLiteral("course_class_hours"), lessons},
            {QStringLiteral("course_class_hours_line"),
             QStringLiteral("select id from course_class_hours_line where order_id in (%1)").arg(lessons)},
            {QStringLiteral("course_teacher"), teachersSql()},
            // The lessons fixed by hand.
            {QStringLiteral("course_timetable_fixed"),
             QStringLiteral("select id from course_timetable where schedule_type=1")},
            // A line of a lesson that stands where another class has a
            // lesson in a place: its place set to that one fills it.
            {QStringLiteral("course_class_hours_line_placed"),
             QStringLiteral(
                 "select min(l.id) from course_class_hours_line l join course_timetable w on "
                 "w.class_hours_id=l.order_id join course_timetable o on o.weekly_id=w.weekly_id and "
                 "o.section_period_id=w.section_period_id and o.class_id<>w.class_id join "
                 "course_class_hours_line p on p.order_id=o.class_hours_id and p.place_id>0 and "
                 "p.place_id<>l.place_id")},
        };
        QList<qint64> ids;
        for (const QString &sql : {focus.value(table), focus.value(table + QStringLiteral("_fixed")),
                                   focus.value(table + QStringLiteral("_placed"))})
            if (!sql.isEmpty())
                for (const QVariantList &r : rows(sql))
                    if (!r[0].isNull())
                        ids << r[0].toLongLong();
        return ids;
    }

    QVariantList valuesOf(const TWalkModel &t, const TWalkColumn &c)
    {
        QVariantList v;
        for (const QVariantList &r :
             rows(QStringLiteral("select distinct %1 from %2 where %1 is not null order by 1")
                      .arg(c.Name, t.Table)))
            v << r[0];
        v = Spread(v, c.Text ? 1 : 4);
        if (!c.Text && !v.contains(QVariant(qlonglong(0))))
            v << QVariant(qlonglong(0));
        if (c.Name.endsWith(QLatin1String("teacher_id")))
            for (const QVariantList &r : rows(teachersSql()))
                if (!v.contains(r[0]))
                    v << r[0];
        return v;
    }

    TUniConnection &m_con;
};
