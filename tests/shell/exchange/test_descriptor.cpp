// The exchange descriptors: declared fields, display names, data tables and
// their field tags, tool-button routing.
#include "ExchangeTestSupport.h"
#include "core/data/QMemTable.h"
#include "shell/baseforms/RegProc.h"
#include "shell/exchange/ImportExport.h"
#include "shell/exchange/ImportExportField.h"
#include "shell/exchange/ImportValueRules.h"

using namespace exchange_test;

namespace
{

// Declares fields on the two descriptor classes and checks what is derived from them: display
// names in FieldList, and column types, sizes and tags in DataTable. The usual path is AddField
// for each field, then a build call, then a look at DataTable, which is expected open after a
// successful build and closed after a failed one. Messages and questions are caught by the
// fixture, which records their text and returns a preset answer. Rows read through RowValue count
// from 0, whereas SetRecNo counts from 1.
QString displayName(TQMemTable &list, int row)
{
    return list.RowValue(row, list.FieldIndex(QStringLiteral("displayname"))).toString();
}

class DescriptorTest : public ExchangeFixture
{
};

} // namespace

TEST_F(DescriptorTest, RequiredFieldsAreStarredOnlyForImports)
{
    // The constructor flag selects the direction: false imports, true exports. Both objects get
    // identical fields, so a difference in display names can come only from that flag.
    TImportExport import(false);
    TImportExport exporting(true);
    for (TImportExport *d : {&import, &exporting}) {
        d->AddField(QStringLiteral("不指定"), QString(), QStringLiteral("ftWideString"), 32, false, false,
                    false, false, false, 0);
        d->AddField(QStringLiteral("教师姓名"), QStringLiteral(" name "), QStringLiteral("ftWideString"), 32,
                    true, false, false, false, false, 0);
    }
    EXPECT_EQ(displayName(*import.FieldList, 1), QStringLiteral("*教师姓名"));
    EXPECT_EQ(displayName(*exporting.FieldList, 1), QStringLiteral("教师姓名"));
    EXPECT_EQ(import.FieldList->RowValue(1, 0).toString(), QStringLiteral("name")) << "trimmed, case kept";
    import.RefreshDisplayNames();
    // The first field is not required and so has no star even in the import; the names keep the
    // order of declaration.
    EXPECT_EQ(import.DisplayNames, (QStringList{"不指定", "*教师姓名"}));

    import.FieldList->Close();
    import.AddField(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("ftString"), 8, false, false,
                    false, false, false, 0);
    import.FieldList->Open();
    // Reopening before counting shows that closing kept the two earlier rows and that the third
    // field was dropped, not held back.
    EXPECT_EQ(import.FieldList->RecordCount(), 2) << "a closed field list takes no field";
}

TEST_F(DescriptorTest, BuiltTableTypesAndTags)
{
    TImportExport d(true);
    struct Case {
        const char *name;
        const char *type;
        bool translate, relation, count;
        int align;
        TFieldType expectType;
        int expectTag;
    };
    // The expected tags show which property wins. Boolean gives 2 and its column is built as
    // ftWideString; count gives 4 for hours although translate is set too; relation gives 3 for
    // grade_id despite its align of 5. With translate alone, title carries its align, 12, and big,
    // with nothing set, gets 0.
    const Case cases[] = {
        {"ok", "ftBoolean", false, false, false, 0, ftWideString, 2},
        {"hours", "ftFloat", true, false, true, 0, ftFloat, 4},
        {"title", "ftString", true, false, false, 12, ftString, 12},
        {"grade_id", "ftInteger", false, true, false, 5, ftInteger, 3},
        {"big", "ftLargeint", false, false, false, 0, ftLargeint, 0},
    };
    for (const Case &c : cases)
        d.AddField(QString::fromUtf8(c.name), QString::fromUtf8(c.name), QString::fromUtf8(c.type), 20, true,
                   false, c.translate, c.relation, c.count, c.align);
    ASSERT_TRUE(d.BuildImportTable());
    ASSERT_TRUE(d.DataTable->Active());
    for (const Case &c : cases) {
        const TField *f = d.DataTable->FindField(QString::fromUtf8(c.name));
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->DataType(), c.expectType) << c.name;
        EXPECT_EQ(f->Tag, c.expectTag) << c.name;
    }
    // The declared size was 20, but a Boolean column gets its own size of 16.
    EXPECT_EQ(d.DataTable->FindField(QStringLiteral("ok"))->Size(), 16);
}

TEST_F(DescriptorTest, UnknownTypesAreEachReportedAndTheTableStaysClosed)
{
    TImportExport d(true);
    d.AddField(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("ftDate"), 0, true, false, false,
               false, false, 0);
    d.AddField(QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("ftString"), 8, true, false, false,
               false, false, 0);
    d.AddField(QStringLiteral("c"), QStringLiteral("c"), QStringLiteral("ftDate"), 0, true, false, false,
               false, false, 0);
    d.AddField(QStringLiteral("e"), QStringLiteral("e"), QStringLiteral("ftstring"), 8, true, false, false,
               false, false, 0);
    EXPECT_FALSE(d.BuildImportTable());
    EXPECT_FALSE(d.DataTable->Active());
    // The build goes on past the first bad type, so one run names a, c and e in declaration order.
    // Field e fails because this match is case-sensitive, and the valid field b does not save the
    // table.
    EXPECT_EQ(messages, (QStringList{"a字段类型有误或者不存在[ftDate]", "c字段类型有误或者不存在[ftDate]",
                                     "e字段类型有误或者不存在[ftstring]"}));
    EXPECT_EQ(ImportRules::AcceptedType(QStringLiteral(" ftstring "), false), ftString)
        << "the dialog is lenient";
}

TEST_F(DescriptorTest, PackedTagOfTheSmallDescriptor)
{
    TImportExportField d(true);
    d.AddField(QStringLiteral("课时"), QStringLiteral("hours"), QStringLiteral("ftFloat"), 0, false, false,
               true, false, true, 2, 80);
    d.AddField(QStringLiteral("启用"), QStringLiteral("active"), QStringLiteral("ftBoolean"), 0, false, false,
               false, true, false, 0x1FF, 0x12345);
    ASSERT_TRUE(d.BuildDataTable());
    // The tag packs three values: the kind in the top 8 bits, the second last argument in the next
    // 8 and the last argument in the low 16. For hours that is 1, 2 and 80, or 0x01020050. The
    // unsigned cast keeps the shifts free of sign extension.
    const quint32 hours = quint32(d.DataTable->FindField(QStringLiteral("hours"))->Tag);
    EXPECT_EQ(hours >> 24, 1u) << "translate wins over count";
    EXPECT_EQ((hours >> 16) & 0xFF, 2u);
    EXPECT_EQ(hours & 0xFFFF, 80u);
    // Oversized arguments are cut to their own bits and do not spill into the neighbouring part:
    // 0x1FF becomes 0xFF and 0x12345 becomes 0x2345, giving 0x02FF2345.
    const quint32 active = quint32(d.DataTable->FindField(QStringLiteral("active"))->Tag);
    EXPECT_EQ(active >> 24, 2u) << "Boolean before relation";
    EXPECT_EQ((active >> 16) & 0xFF, 0xFFu);
    EXPECT_EQ(active & 0xFFFF, 0x2345u);
    EXPECT_EQ(displayName(*d.FieldList, 0), QStringLiteral("课时"));
}

TEST_F(DescriptorTest, ExportOfOneRecordAsksFirst)
{
    TImportExport d(true);
    d.AddField(QStringLiteral("名称"), QStringLiteral("name"), QStringLiteral("ftString"), 20, true, false,
               false, false, false, 0);
    ASSERT_TRUE(d.BuildImportTable());
    d.DataTable->AppendRecord({QStringLiteral("一年级")});
    // Must be set before the call, because the fixture answers OK by default. With a single record
    // in the table the question appears, and cancelling it makes the dialog call return false.
    answer = ID::CANCEL;
    EXPECT_FALSE(d.ShowExportDialog());
    EXPECT_EQ(messages, QStringList{"是否仅导出当前单笔记录?"});
}

TEST_F(DescriptorTest, ToolClicksGoToTheRegistryFirst)
{
    TImportExport d(false);
    TRegProc actions;
    QStringList ran;
    // Registered as asCheck but clicked as ascheck, so the lookup has to ignore case. A registry
    // hit ends the routing; only the unregistered asother reaches OnToolClick.
    actions.Register(QStringLiteral("asCheck"), [&]() { ran << QStringLiteral("registry"); });
    d.ActionRegistry = &actions;
    d.OnToolClick = [&](const QString &name) { ran << name; };
    d.ToolButtonClick(QStringLiteral("ascheck"));
    d.ToolButtonClick(QStringLiteral("asother"));
    EXPECT_EQ(ran, (QStringList{"registry", "asother"}));
}

TEST_F(DescriptorTest, CheckedRowsOrTheCurrentOne)
{
    TQMemTable list;
    list.AddField(QStringLiteral("name"), ftWideString, 20);
    list.AddField(QStringLiteral("checked"), ftInteger);
    list.Open();
    // Neither row is checked, which forces the fallback to the current record.
    list.AppendRecord({QStringLiteral("甲"), 0});
    list.AppendRecord({QStringLiteral("乙"), 0});
    TImportExport d(true);
    d.AddField(QStringLiteral("名称"), QStringLiteral("name"), QStringLiteral("ftString"), 20, true, false,
               false, false, false, 0);
    ASSERT_TRUE(d.BuildImportTable());
    // Record 2 is the second row, so the only row copied into DataTable, at index 0 there, must be
    // 乙.
    list.SetRecNo(2);
    EXPECT_TRUE(d.LoadCheckedRows(&list));
    ASSERT_EQ(d.DataTable->RecordCount(), 1);
    EXPECT_EQ(d.DataTable->RowValue(0, 0).toString(), QStringLiteral("乙"));
    // A source table that was never opened is refused with false.
    TQMemTable closed;
    EXPECT_FALSE(d.LoadCheckedRows(&closed));
}
