/*
 * Checks how a TReportTemplate is written to JSON, packed into a Zstandard frame and read back,
 * and how damaged or oversized input is refused. Good templates must compare equal after either
 * trip. Bad ones must return false with an exact Chinese message, which for a faulty member names
 * its path in the document. The size tests work from small text builders and show that the totals
 * for cells, objects, bands and values are limits on the whole template, beyond the limits on a
 * single table. Many of the refusal tests also require the target template to stay empty.
 */
#include "reports/engine/ReportTemplateIO.h"

#include "core/util/Zstd.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace
{
// Sets many members to distinctive values across several band and object kinds, so that a member
// lost in writing or reading makes the round-trip comparison fail. A new template member is
// covered by that test once it gets a non-default value here.
TReportTemplate Sample()
{
    TReportTemplate r;
    r.Page.PaperWidth = 297;
    r.Page.PaperHeight = 210;
    r.Page.Rows = 2;
    r.Page.RowGap = 5;
    TReportBand title;
    title.Kind = TReportBandKind::ReportTitle;
    title.Name = QStringLiteral("ReportTitle1");
    title.Height = 40;
    TReportObject text;
    text.Name = QStringLiteral("Memo1");
    text.Left = 1.5;
    text.Top = 2;
    text.Width = 300;
    text.Height = 30;
    text.Content.Text = QStringLiteral("[学校名称]课程表");
    text.Content.Font.Size = 18;
    text.Content.Font.Bold = true;
    text.Content.Align = Qt::AlignHCenter | Qt::AlignVCenter;
    text.Frame.Sides = fsLeft | fsBottom;
    text.Fill = QColor(0x12, 0x34, 0x56);
    title.Objects.append(text);
    TReportObject line;
    line.Kind = TReportObjectKind::Line;
    line.Width = 100;
    line.LineWidth = 2;
    line.LineColor = Qt::red;
    title.Objects.append(line);
    TReportObject image;
    image.Kind = TReportObjectKind::Image;
    // These bytes are not valid UTF-8, so they come back intact only if the JSON form encodes
    // image data as text.
    image.Image = QByteArray("\x89PNG\r\n\x1a\n", 8);
    image.KeepAspect = false;
    title.Objects.append(image);
    TReportBand master;
    master.Kind = TReportBandKind::MasterData;
    master.DataSet = QStringLiteral("课程表");
    master.StartNewPage = true;
    master.Height = 200;
    TReportObject table;
    table.Kind = TReportObjectKind::Table;
    table.Name = QStringLiteral("TimeTable");
    // The counts come first because EditCell returns null outside the grid, and the calls below
    // dereference its result at once.
    table.Table.SetColumnCount(3);
    table.Table.SetRowCount(2);
    table.Table.SetColumnWidth(0, 40);
    table.Table.SetRowHeight(1, 25);
    table.Table.EditCell(1, 2)->Content.DataSet = QStringLiteral("课程表明细");
    table.Table.EditCell(1, 2)->Content.DataField = QStringLiteral("cell1");
    table.Table.EditCell(0, 0)->Fill = Qt::yellow;
    // JoinCells takes left, top, right, bottom, that is columns first, while EditCell takes the
    // row first. This joins rows 0-1 of columns 0-1 and leaves the bound cell at row 1, column 2
    // outside the join.
    table.Table.JoinCells(0, 0, 1, 1);
    master.Objects.append(table);
    TReportObject diagonal;
    diagonal.Kind = TReportObjectKind::Diagonal;
    diagonal.Name = QStringLiteral("TimeTableCell0");
    // The run of spaces must survive the round trip unchanged.
    diagonal.Content.Text = QStringLiteral("星期;    课程;节次");
    master.Objects.append(diagonal);
    TReportBand detail;
    detail.Kind = TReportBandKind::DetailData;
    detail.DataSet = QStringLiteral("课程表明细");
    detail.MasterField = QStringLiteral("id");
    detail.DetailField = QStringLiteral("order_id");
    // The bands are copied into the list here, so changes made to the local variables after this
    // line would not reach the template.
    r.Bands = {title, master, detail};
    return r;
}

QByteArray Json(const char *text)
{
    return QByteArray(text);
}
} // namespace

// Covers both forms of the same template: plain JSON text, and the packed blob, which must be
// recognisable as a Zstandard frame. Equality is judged by the template's own operator==, so a
// member that operator ignores is not tested here.
TEST(ReportTemplateIO, JsonAndPackedFormsRoundTrip)
{
    const TReportTemplate r = Sample();
    TReportTemplate back;
    QString error;
    ASSERT_TRUE(ReportTemplateFromJson(ReportTemplateToJson(r, true), back, error)) << error.toStdString();
    EXPECT_TRUE(back == r);
    const QByteArray packed = PackReportTemplate(r);
    EXPECT_TRUE(IsZSTDFrame(packed));
    TReportTemplate unpacked;
    ASSERT_TRUE(UnpackReportTemplate(packed, unpacked, error)) << error.toStdString();
    EXPECT_TRUE(unpacked == r);
    QByteArray json;
    // UnpackReportBytes stops at the JSON text, which lets the format name and version be checked
    // as they are stored instead of through the reader.
    ASSERT_TRUE(UnpackReportBytes(packed, json, error));
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(root.value("format").toString(), QStringLiteral("courseschedule-report"));
    EXPECT_EQ(root.value("version").toInt(), 1);
}

// The document gives one band without a kind and one object with just a type and a text. The band
// must read as MasterData, the font as 宋体 and the paper as 210 wide, so changing a default changes
// what existing sparse documents mean.
TEST(ReportTemplateIO, MissingMembersTakeTheirDefaults)
{
    TReportTemplate r;
    QString error;
    ASSERT_TRUE(ReportTemplateFromJson(Json(R"({"format":"courseschedule-report","version":1,
        "bands":[{"objects":[{"type":"text","text":"x"}]}]})"),
                                       r, error))
        << error.toStdString();
    ASSERT_EQ(r.Bands.size(), 1);
    EXPECT_EQ(r.Bands[0].Kind, TReportBandKind::MasterData);
    EXPECT_EQ(r.Bands[0].Objects[0].Content.Font.Family, QStringLiteral("宋体"));
    EXPECT_DOUBLE_EQ(r.Page.PaperWidth, 210);
}

// The blobs fail at successive stages of unpacking: no data, no frame, a frame that does not
// decompress, too much output, and output that is not JSON. Each stage has its own message, so the
// cases also fix the order in which the checks run.
TEST(ReportTemplateIO, RefusesBadBlobsWithAClearText)
{
    const QByteArray json = ReportTemplateToJson(Sample());
    const QByteArray packed = PackReportTemplate(Sample());
    // A few kilobytes that unpack to far more than any template may hold.
    const QByteArray bomb = ZSTDCompressBytes(QByteArray(kReportTemplateMaxBytes + 1024, ' '), 1);
    // Confirms that the blob itself is small, so the refusal must come from the unpacked size and
    // not from the length of the input.
    ASSERT_LT(bomb.size(), 64 * 1024);
    struct Case {
        const char *what;
        QByteArray blob;
        // Compared as a prefix, because a message may go on with details of the failure.
        QString expected;
    } cases[] = {
        {"empty", QByteArray(), QStringLiteral("报表模板为空")},
        {"plain json", json, QStringLiteral("报表模板不是压缩的模板数据")},
        {"truncated", packed.left(packed.size() / 2), QStringLiteral("报表模板数据已损坏")},
        {"magic only", QByteArray("\x28\xB5\x2F\xFD", 4), QStringLiteral("报表模板数据已损坏")},
        {"bomb", bomb, QStringLiteral("报表模板数据过大")},
        {"not json", ZSTDCompressBytes("not a template", 6), QStringLiteral("报表模板不是有效的模板文档")},
    };
    for (const Case &c : cases) {
        TReportTemplate r;
        QString error;
        EXPECT_FALSE(UnpackReportTemplate(c.blob, r, error)) << c.what;
        EXPECT_TRUE(error.startsWith(c.expected)) << c.what << ": " << error.toStdString();
        // A refused blob must leave the target template empty, with no half-read bands in it.
        EXPECT_TRUE(r.IsEmpty()) << c.what;
    }
}

// Three kinds of fault are told apart: a wrong type, a number out of range and a value that is not
// recognised. The path in the message counts array elements from zero, as in
// bands[0].objects[0].font.size. A fraction where a whole number is needed, such as 1.5 rows,
// counts as a wrong type.
TEST(ReportTemplateIO, RefusesDocumentsOfTheWrongShape)
{
    // Some faults show up only in combination. Margins of 150 and 60 use up the default paper
    // width of 210, so [page] as a whole is named rather than one margin. Likewise a cell at row
    // 1, or one spanning two columns, is out of range because its table has a single row and
    // column. Version 1e19 is beyond a signed 64-bit integer, yet it must be printed in full and
    // refused as too new.
    struct Case {
        const char *json;
        QString expected;
    } cases[] = {
        {R"([1,2])", QStringLiteral("报表模板不是有效的模板文档：不是对象")},
        {R"({"format":"fr3","version":1})", QStringLiteral("报表模板的格式[fr3]不可识别")},
        {R"({"version":1})", QStringLiteral("报表模板的格式[]不可识别")},
        {R"({"format":"courseschedule-report","version":"1"})",
         QStringLiteral("报表模板的[version]项类型不对")},
        {R"({"format":"courseschedule-report","version":9})",
         QStringLiteral("报表模板的版本[9]高于本程序支持的版本[1]")},
        {R"({"format":"courseschedule-report","version":1e19})",
         QStringLiteral("报表模板的版本[10000000000000000000]高于本程序支持的版本[1]")},

        {R"({"format":"courseschedule-report","version":1,"bands":{}})",
         QStringLiteral("报表模板的[bands]项类型不对")},
        {R"({"format":"courseschedule-report","version":1,"bands":[3]})",
         QStringLiteral("报表模板的[bands[0]]项类型不对")},
        {R"({"format":"courseschedule-report","version":1,"page":{"paperWidth":"A4"}})",
         QStringLiteral("报表模板的[page.paperWidth]项类型不对")},
        {R"({"format":"courseschedule-report","version":1,"page":{"paperWidth":0}})",
         QStringLiteral("报表模板的[page.paperWidth]项超出范围")},
        {R"({"format":"courseschedule-report","version":1,"page":{"leftMargin":150,"rightMargin":60}})",
         QStringLiteral("报表模板的[page]项超出范围")},
        {R"({"format":"courseschedule-report","version":1,"page":{"rows":1.5}})",
         QStringLiteral("报表模板的[page.rows]项类型不对")},
        {R"({"format":"courseschedule-report","version":1,"bands":[{"kind":"groupHeader"}]})",
         QStringLiteral("报表模板的[bands[0].kind]项的值[groupHeader]无效")},
        {R"({"format":"courseschedule-report","version":1,"bands":[{"objects":[{"left":1}]}]})",
         QStringLiteral("报表模板的[bands[0].objects[0].type]项类型不对")},
        {R"({"format":"courseschedule-report","version":1,"bands":[{"objects":[{"type":"script"}]}]})",
         QStringLiteral("报表模板的[bands[0].objects[0].type]项的值[script]无效")},
        {R"({"format":"courseschedule-report","version":1,"bands":[{"objects":[{"type":"text","left":"x"}]}]})",
         QStringLiteral("报表模板的[bands[0].objects[0].left]项类型不对")},
        {R"({"format":"courseschedule-report","version":1,"bands":[{"objects":[{"type":"text","font":{"size":"big"}}]}]})",
         QStringLiteral("报表模板的[bands[0].objects[0].font.size]项类型不对")},
        {R"({"format":"courseschedule-report","version":1,"bands":[{"objects":[{"type":"text","frame":{"sides":"lx"}}]}]})",
         QStringLiteral("报表模板的[bands[0].objects[0].frame.sides]项的值[lx]无效")},
        {R"({"format":"courseschedule-report","version":1,"bands":[{"objects":[{"type":"text","fill":"#zzz"}]}]})",
         QStringLiteral("报表模板的[bands[0].objects[0].fill]项的值[#zzz]无效")},
        {R"({"format":"courseschedule-report","version":1,"bands":[{"objects":[{"type":"image","image":"@@@"}]}]})",
         QStringLiteral("报表模板的[bands[0].objects[0].image]项的值[@@@]无效")},
        {R"({"format":"courseschedule-report","version":1,"bands":[{"objects":[{"type":"table","columns":[10],"rows":[10],
            "cells":[{"row":1,"col":0}]}]}]})",
         QStringLiteral("报表模板的[bands[0].objects[0].cells[0]]项超出范围")},
        {R"({"format":"courseschedule-report","version":1,"bands":[{"objects":[{"type":"table","columns":[10],"rows":[10],
            "cells":[{"row":0,"col":0,"colSpan":2}]}]}]})",
         QStringLiteral("报表模板的[bands[0].objects[0].cells[0]]项超出范围")},
        {R"({"format":"courseschedule-report","version":1,"bands":[{"objects":[{"type":"table","columns":[-1]}]}]})",
         QStringLiteral("报表模板的[bands[0].objects[0].columns[0]]项超出范围")},
        {R"({"format":"courseschedule-report","version":1,"bands":[{"objects":[{"type":"table","columns":[1e300]}]}]})",
         QStringLiteral("报表模板的[bands[0].objects[0].columns[0]]项超出范围")},
    };
    for (const Case &c : cases) {
        TReportTemplate r;
        QString error;
        EXPECT_FALSE(ReportTemplateFromJson(QByteArray(c.json), r, error)) << c.json;
        // The whole message is compared, so rewording a message or changing how a path is built
        // means updating the table above.
        EXPECT_EQ(error, c.expected) << c.json;
    }
}

// About four kilobytes of text describe 1000 x 1000 = 1,000,000 cells, so the size of the file
// says little about the memory the table would need.
TEST(ReportTemplateIO, RefusesTablesTooLargeToHold)
{
    QByteArray cols = "[";
    for (int i = 0; i < 1000; ++i)
        cols += i ? ",1" : "1";
    cols += "]";
    const QByteArray json =
        R"({"format":"courseschedule-report","version":1,"bands":[{"objects":[{"type":"table","columns":)" +
        cols + R"(,"rows":)" + cols + "}]}]}";
    TReportTemplate r;
    QString error;
    EXPECT_FALSE(ReportTemplateFromJson(json, r, error));
    // 1000 columns would also break the limit on columns of one table, but the cell total is the
    // fault reported, so that check has to come first.
    EXPECT_EQ(error, QStringLiteral("报表模板过大：表格单元格超过5000个，无法读取"));
}

namespace
{
// Joins count copies of value into a JSON array: Numbers(3, "1") gives [1,1,1]. The value is
// pasted in as it stands, so "{}" yields an array of empty objects, and a count of 0 gives [].
QByteArray Numbers(int count, const char *value)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + QByteArray(value);
    return out + "]";
}

// Wraps the text of a bands array in a valid header. The argument is not checked, so the caller
// must pass complete JSON.
QByteArray Document(const QByteArray &bands)
{
    return R"({"format":"courseschedule-report","version":1,"bands":)" + bands + "}";
}

// Makes a table of columns 1 wide and rows 0 high; the sizes do not matter to the tests, which
// care about the counts. The cells argument is raw JSON and defaults to an empty list, so a table
// can have many positions without listing a cell.
QByteArray TableObject(int columns, int rows, const QByteArray &cells = "[]")
{
    return R"({"type":"table","columns":)" + Numbers(columns, "1") + R"(,"rows":)" + Numbers(rows, "0") +
           R"(,"cells":)" + cells + "}";
}
} // namespace

TEST(ReportTemplateIO, RefusesTemplatesTooLargeInAllBeforeBuildingThem)
{
    // Each part within its own bounds, the whole not.
    const QByteArray table = TableObject(50, 51);
    QByteArray smallTables = "[";
    // 7000 tables of one cell pass the 5000 cells while staying below the 10000 objects, so the
    // cell limit is the one that answers.
    for (int i = 0; i < 7000; ++i)
        smallTables += QByteArray(i ? "," : "") + TableObject(1, 1);
    smallTables += "]";
    QByteArray objects = "[";
    for (int i = 0; i < 1000; ++i)
        objects += i ? R"(,{"type":"line"})" : R"({"type":"line"})";
    objects += "]";
    QByteArray manyBands = "[";
    // Eleven bands of 1000 lines make 11000 objects, over the limit of 10000, though neither the
    // bands nor the objects of one band are too many.
    for (int i = 0; i < 11; ++i)
        manyBands += QByteArray(i ? "," : "") + R"({"objects":)" + objects + "}";
    manyBands += "]";
    QByteArray repeats = "[";
    // Each entry covers two positions of a table with 100 x 50 = 5000. Entries 0 to 2499 use them
    // up, so the fault is reported at cells[2500], well before the 6000th.
    for (int i = 0; i < 6000; ++i)
        repeats += i ? R"(,{"row":0,"col":0,"colSpan":2})" : R"({"row":0,"col":0,"colSpan":2})";
    repeats += "]";
    struct Case {
        const char *what;
        QByteArray json;
        QString expected;
    } cases[] = {
        {"cells of two tables", Document(R"([{"objects":[)" + table + "," + table + "]}]"),
         QStringLiteral("报表模板过大：表格单元格超过5000个，无法读取")},
        {"many small tables", Document(R"([{"objects":)" + smallTables + "}]"),
         QStringLiteral("报表模板过大：表格单元格超过5000个，无法读取")},
        {"columns of one table", Document(R"([{"objects":[)" + TableObject(501, 1) + "]}]"),
         QStringLiteral("报表模板的[bands[0].objects[0].columns]项超出范围")},
        {"objects of eleven bands", Document(manyBands),
         QStringLiteral("报表模板过大：对象超过10000个，无法读取")},
        {"bands", Document(Numbers(1001, "{}")), QStringLiteral("报表模板过大：区域超过1000个，无法读取")},
        // Joins of a sound file never overlap: repeated ones cover more
        // positions than the table has.
        {"repeated joins", Document(R"([{"objects":[)" + TableObject(100, 50, repeats) + "]}]"),
         QStringLiteral("报表模板的[bands[0].objects[0].cells[2500]]项超出范围")},
    };
    for (const Case &c : cases) {
        TReportTemplate r;
        QString error;
        EXPECT_FALSE(ReportTemplateFromJson(c.json, r, error)) << c.what;
        EXPECT_EQ(error, c.expected) << c.what;
        // The refusal leaves nothing behind in the target, even where the fault lies deep in the
        // document, as with the repeated joins.
        EXPECT_TRUE(r.IsEmpty()) << c.what;
    }
    // One table of the largest size still reads.
    TReportTemplate r;
    QString error;
    // 10 x 500 = 5000 cells is exactly the limit, which proves that the limit itself is still
    // allowed; a comparison off by one would fail here.
    ASSERT_TRUE(ReportTemplateFromJson(Document(R"([{"objects":[)" + TableObject(10, 500) + "]}]"), r, error))
        << error.toStdString();
    EXPECT_EQ(r.Bands[0].Objects[0].Table.RowCount(), 500);
}

// What a template holds is counted on its text as it is unpacked: past a
// bound it is refused on what was counted so far, whatever follows. Here
// what follows is not even JSON, and the frame is cut short: a template read
// whole would be refused for those.
TEST(ReportTemplateIO, TemplatesPastTheirBoundsAreRefusedOnWhatWasCountedSoFar)
{
    // The 256 KiB of open brackets put plenty of text between the point where a limit is passed
    // and the end of the input, and make the whole impossible to parse.
    const QByteArray broken = QByteArray(",{\"unfinished\":[") + QByteArray(256 * 1024, '[');
    QByteArray bands = "[";
    // The <= writes one band more than kReportMaxBands, the smallest number that must be refused.
    for (int i = 0; i <= kReportMaxBands; ++i)
        bands += "{},";
    const struct {
        const char *what;
        QByteArray json;
        QString refusal;
    } cases[] = {
        {"cells",
         R"({"format":"courseschedule-report","version":1,"bands":[{"objects":[)" + TableObject(100, 51),
         QStringLiteral("报表模板过大：表格单元格超过5000个，无法读取")},
        {"bands, their name written with escapes",
         R"({"format":"courseschedule-report","version":1,"\u0062and\u0073":)" + bands,
         QStringLiteral("报表模板过大：区域超过1000个，无法读取")},
        // Values under names the reader does not know take memory all the same.
        {"values", R"({"format":"courseschedule-report","version":1,"notes":)" + Numbers(2000001, "1"),
         QStringLiteral("报表模板过大：数据项超过2000000个，无法读取")},
    };
    for (const auto &c : cases) {
        const QByteArray json = c.json + broken;
        TReportTemplate r;
        QString error;
        EXPECT_FALSE(ReportTemplateFromJson(json, r, error)) << c.what;
        EXPECT_EQ(error, c.refusal) << c.what;
        QByteArray packed = ZSTDCompressBytes(json, 6);
        // Cutting the last eight bytes leaves the frame without its end. The expected message must
        // therefore come up while data is still being unpacked, before the decoder can report the
        // damage.
        packed.chop(8);
        // Without this the text left by the first call could satisfy the comparison after the
        // second.
        error.clear();
        EXPECT_FALSE(UnpackReportTemplate(packed, r, error)) << c.what;
        EXPECT_EQ(error, c.refusal) << c.what;
        EXPECT_TRUE(r.IsEmpty()) << c.what;
    }
}

// Paper fits when it lies within 841 x 1189 in one of its two orientations. The sides are
// compared, not the area: 1190 x 300 is much smaller than A0 in area and is still refused, as is
// 842 x 1189, which is one millimetre too wide.
TEST(ReportTemplateIO, PagesLargerThanA0AreRefused)
{
    const struct {
        double width, height;
        bool fits;
    } cases[] = {
        {841, 1189, true},  {1189, 841, true},  {210, 297, true},      {842, 1189, false},
        {841, 1190, false}, {1190, 300, false}, {10000, 10000, false},
    };
    for (const auto &c : cases) {
        // The two numbers go in without quotes, since a string in paperWidth would be refused for
        // its type before its size mattered.
        const QByteArray json = QStringLiteral(R"({"format":"courseschedule-report","version":1,)"
                                               R"("page":{"paperWidth":%1,"paperHeight":%2},"bands":[]})")
                                    .arg(c.width)
                                    .arg(c.height)
                                    .toUtf8();
        TReportTemplate r;
        QString error;
        EXPECT_EQ(ReportTemplateFromJson(json, r, error), c.fits) << c.width << " x " << c.height;
        // The reader and ReportPaperFits must agree on each size, so that a page accepted by one
        // is not refused by the other.
        EXPECT_EQ(ReportPaperFits(c.width, c.height), c.fits);
        if (!c.fits) {
            // The reader has to give the same text as the shared function, with the sides in the
            // order they were given.
            EXPECT_EQ(error, ReportPaperTooLargeText(c.width, c.height));
        }
    }
    EXPECT_EQ(ReportPaperTooLargeText(3000, 3000),
              QStringLiteral("报表的纸张大小3000×3000毫米超过A0（841×1189毫米），无法使用"));
}
