#pragma once
// What the school-data list tests share: a fresh project, the message
// windows recorded, the forms registered once, and import tables built
// from the lists' own descriptors.
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "schooldata/SchoolDataViews.h"
#include "schooldata/lists/SchoolDataList.h"
#include "shell/baseforms/BaseFormsTestSupport.h"
#include "shell/exchange/ImportExport.h"
#include "support/ProjectFixture.h"

#include <QStringList>

#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class SchoolListFixture : public ProjectFixture
{
public:
    using TRow = QList<QPair<const char *, QVariant>>;

protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        static const bool registered = [] {
            RegisterSchoolDataViews();
            return true;
        }();
        (void)registered;
    }

    // A descriptor's import table holding rows, cells by field name.
    static void fillImport(TImportExport &d, const QList<TRow> &rows)
    {
        ASSERT_TRUE(d.BuildImportTable());
        TQMemTable &t = *d.DataTable;
        for (const TRow &r : rows) {
            t.Append();
            for (const auto &cell : r)
                t.FieldByName(QLatin1String(cell.first))->SetValue(cell.second);
            t.Post();
        }
    }
    // An import table of the list's own import descriptor.
    static std::unique_ptr<TImportExport> importOf(const TfrmSchoolDataList &list, const QList<TRow> &rows)
    {
        auto d = list.MakeExchange(true); // the fields of the import, without "不指定"
        fillImport(*d, rows);
        return d;
    }

    QStringList column(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(sql, r, &msg)) << msg.toStdString();
        QStringList out;
        for (const auto &row : r.Rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Every school table's rows, to compare before and after.
    QStringList snapshot()
    {
        QStringList all;
        for (const char *t : {"school_department", "school_grade", "school_class"})
            all << column(QStringLiteral("select * from %1 order by id").arg(QLatin1String(t)));
        return all;
    }
    static QStringList names(const TQMemTable &t, const char *field = "name")
    {
        QStringList out;
        if (!t.Active())
            return out;
        const int c = t.FieldIndex(QLatin1String(field));
        for (int r = 0; r < t.RecordCount(); ++r)
            out << t.RowValue(r, c).toString();
        return out;
    }

    TMessageRecorder messages;
};

// The names no write may change or misread.
inline const QStringList &HostileNames()
{
    static const QStringList names{QStringLiteral("O'Brien"), QStringLiteral("x'; select 1; --"),
                                   QStringLiteral("/* a */"), QStringLiteral("50%_"),
                                   QStringLiteral("GetSequence(a:b)")};
    return names;
}
