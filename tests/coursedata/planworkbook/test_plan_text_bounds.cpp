// What the plan reader keeps is bounded by what the import writes, not by the
// bytes of the file: a name longer than the records hold is refused with its
// row and column, and one text many rows share counts once per row.
#include "../../core/xls/XlsTestUtil.h"
#include "core/data/QMemTable.h"
#include "coursedata/TeachingPlanWorkbook.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QByteArray Ref(int col, int row)
{
    return QByteArray(1, char('A' + col - 1)) + QByteArray::number(row);
}

QByteArray Text(int col, int row, const QString &text)
{
    return "<c r=\"" + Ref(col, row) + "\" t=\"inlineStr\"><is><t>" + text.toHtmlEscaped().toUtf8() +
           "</t></is></c>";
}

// A cell showing shared string 0.
QByteArray Shared(int col, int row)
{
    return "<c r=\"" + Ref(col, row) + "\" t=\"s\"><v>0</v></c>";
}

QByteArray Row(int r, const QByteArray &cells)
{
    return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>";
}

// A sheet of rows given cell by cell (empty cells left out), `shared` the
// text of shared string 0.
QByteArray Xlsx(const QList<QStringList> &rows, const QString &shared = QString(),
                const QByteArray &more = QByteArray())
{
    QByteArray data;
    for (int r = 0; r < rows.size(); ++r) {
        QByteArray cells;
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                cells += Text(c + 1, r + 1, rows[r][c]);
        data += Row(r + 1, cells);
    }
    const QByteArray sst = shared.isEmpty() ? QByteArray() : "<si><t>" + shared.toUtf8() + "</t></si>";
    return XlsTest::Zip(XlsTest::MinimalParts(data + more, sst));
}

const QStringList kListHeader{S("学部"),     S("年级"),     S("班级"),   S("班主任"),
                              S("课程名称"), S("任课教师"), S("教研组"), S("周课时")};

// `count` list rows whose column `col` shows shared string 0, after the header.
QByteArray FannedOutList(int col, int count, const QString &shared)
{
    QByteArray data;
    for (int r = 2; r <= count + 1; ++r) {
        QByteArray cells;
        const QStringList row{S("高中部"), S("高一"),   S("%1班").arg(r), QString(),
                              S("语文"),   S("张老师"), S("语文组"),      S("5")};
        for (int c = 1; c <= row.size(); ++c) {
            if (c == col)
                cells += Shared(c, r);
            else if (!row[c - 1].isEmpty())
                cells += Text(c, r, row[c - 1]);
        }
        data += Row(r, cells);
    }
    QByteArray header;
    for (int c = 0; c < kListHeader.size(); ++c)
        header += Text(c + 1, 1, kListHeader[c]);
    return XlsTest::Zip(
        XlsTest::MinimalParts(Row(1, header) + data, "<si><t>" + shared.toUtf8() + "</t></si>"));
}

struct TRead {
    bool Ok = false;
    int Rows = 0;
    QString Msg;
};

TRead Read(const QByteArray &file)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.xlsx"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
        return {};
    f.close();
    TQMemTable table;
    int kind = 0;
    TRead r;
    r.Ok = ReadTeachingPlanFile(path, table, kind, r.Msg);
    r.Rows = r.Ok ? table.RecordCount() : 0;
    return r;
}

QStringList ListRow(int col, const QString &text)
{
    QStringList row{S("高中部"), S("高一"),   S("1班"),    S("王老师"),
                    S("语文"),   S("张老师"), S("语文组"), S("5")};
    row[col - 1] = text;
    return row;
}

TEST(PlanTextBounds, NamesLongerThanTheRecordsHoldAreRefusedWithRowAndColumn)
{
    const QString n32(32, QChar(0x540D)), n33(33, QChar(0x540D));
    const QStringList crossHeader{S("学部"), S("年级"), S("班级"), S("班主任"), S("语文"), S("课时")};
    const QStringList crossRow{S("高中部"), S("高一"), S("1班"), S("王老师"), S("张老师"), S("5")};
    auto cross = [&](int col, const QString &text, bool header) {
        QStringList h = crossHeader, r = crossRow;
        (header ? h : r)[col - 1] = text;
        return Xlsx({h, r, crossRow});
    };
    const struct {
        const char *what;
        QByteArray file;
        const char *refused; // nullptr: read
    } cases[] = {
        {"list: a group of 32 characters", Xlsx({kListHeader, ListRow(7, n32)}), nullptr},
        {"list: a group of 33", Xlsx({kListHeader, ListRow(1, S("x")), ListRow(7, n33)}),
         "第3行第7列（教研组）的名称超过32个字符"},
        {"list: a department of 33", Xlsx({kListHeader, ListRow(1, n33)}), "第2行第1列（学部）"},
        {"list: a class of 33", Xlsx({kListHeader, ListRow(3, n33)}), "第2行第3列（班级）"},
        {"list: the second of two teachers", Xlsx({kListHeader, ListRow(6, S("张老师&") + n33)}),
         "第2行第6列（任课教师）"},
        {"list: two names of 32 joined", Xlsx({kListHeader, ListRow(5, n32 + S("&") + n32)}), nullptr},
        {"list: a long title in the header row",
         Xlsx({[&] {
                   QStringList h = kListHeader;
                   h[0] = n33;
                   return h;
               }(),
               ListRow(1, S("x"))}),
         nullptr},
        {"list: a long text in a number column", Xlsx({kListHeader, ListRow(8, n33)}), nullptr},
        {"cross-tab: a course of 33 in the header", cross(5, n33, true), "第1行第5列（课程）"},
        {"cross-tab: a long title over the class column", cross(3, n33, true), nullptr},
        {"cross-tab: a teacher of 33", cross(5, n33, false), "第2行第5列（任课教师）"},
        {"cross-tab: a teacher of 32 marked for single weeks", cross(5, n32 + S("(单)"), false), nullptr},
        {"cross-tab: a class teacher of 33", cross(4, n33, false), "第2行第4列（班主任）"},
    };
    for (const auto &c : cases) {
        const TRead r = Read(c.file);
        EXPECT_EQ(r.Ok, c.refused == nullptr) << c.what << ": " << r.Msg.toStdString();
        if (c.refused) {
            EXPECT_TRUE(r.Msg.startsWith(S(c.refused))) << c.what << ": " << r.Msg.toStdString();
        }
    }
}

// The hostile shape: a few kilobytes whose one long group text is shown by a
// thousand rows. The first row naming it is refused; nothing is kept.
TEST(PlanTextBounds, ALongGroupSharedByManyRowsIsRefusedAtItsFirstRow)
{
    const QByteArray file = FannedOutList(7, 1000, QString(60000, QChar(0x957F)));
    ASSERT_LT(file.size(), 100 * 1024);
    const TRead r = Read(file);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Msg.startsWith(S("第2行第7列（教研组）的名称超过32个字符，无法导入：")))
        << r.Msg.toStdString();
    // The name is quoted cut to what a name may hold.
    EXPECT_LT(r.Msg.size(), 100);
}

// The shared sample of that shape: its 60,000-character group is refused at
// its first row.
TEST(PlanTextBounds, TheSharedFannedOutSampleIsRefused)
{
    QFile f(XlsTest::Fixture(QStringLiteral("hostile/p08e_fanout_group_1000x60k.xlsx")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const TRead r = Read(f.readAll());
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Msg.startsWith(S("第2行第7列（教研组）的名称超过32个字符"))) << r.Msg.toStdString();
}

// Text no name check sees (a number column) still counts once per row that
// shows it: past the bound the sheet is refused while it is read.
TEST(PlanTextBounds, SharedTextCountsOncePerRow)
{
    const QString tenThousand(10000, QLatin1Char('9'));
    const TRead inside = Read(FannedOutList(8, 700, tenThousand));
    EXPECT_TRUE(inside.Ok) << inside.Msg.toStdString();
    EXPECT_EQ(inside.Rows, 700);
    const TRead past = Read(FannedOutList(8, 1000, tenThousand));
    EXPECT_FALSE(past.Ok);
    EXPECT_TRUE(past.Msg.startsWith(S("第1个工作表的文字太多，无法作为教学计划读取")))
        << past.Msg.toStdString();
    EXPECT_TRUE(past.Msg.contains(S("8000000"))) << past.Msg.toStdString();
}

} // namespace
