// The report service behind "asPrintAPI": dispatch, data sources, the
// choice of template, offsets, printers, print counts, designing and the
// refusals, recorded instead of shown.
#include "ServiceFixture.h"

#include "core/api/QMsgPack.h"
#include "core/db/ReportSource.h"
#include "core/lang/LangText.h"
#include "core/util/Zstd.h"
#include "reports/service/TimetableLayout.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <utility>

namespace
{

// Requests, template rows and settings meet only through this category code, so a test that clears
// or adds templates has to use the same one it prints with.
const QString kClass = QStringLiteral("classtimetable");

// The inherited helpers print the school's own two classes. The two helpers added here send
// hand-made tables instead, so a test can take away the rows or rename a key column and see how
// the service answers.
class ReportServiceApi : public ServiceFixture
{
protected:
    // A master-detail request built by hand.
    void sendMasterDetail(const QString &api, TQMemTable *master, TQMemTable *detail,
                          const QString &exportFile = QString())
    {
        // The request carries pointers to the caller's tables. This helper neither fills nor frees
        // them, so they must live at least until DoPrintAPI returns.
        TQMsgPack rq;
        rq.SetString(QStringLiteral("cmd.apiname"), api);
        rq.SetString(QStringLiteral("cmd.TemplatCateg"), kClass);
        rq.SetString(QStringLiteral("cmd.printtitle"), S("课程表"));
        rq.SetObject(QStringLiteral("cmd.dsOrder"), master);
        rq.SetObject(QStringLiteral("cmd.dsLine"), detail);
        rq.SetString(QStringLiteral("cmd.ExportFileName"), exportFile);
        // The answer starts empty, so whatever a test reads from it afterwards belongs to this
        // request and not to the one before.
        last = TQMsgPack();
        service->DoPrintAPI(rq, last);
    }
    // Master with id and name, detail with order_id and cell1 (rows as given).
    static void tables(TQMemTable &master, TQMemTable &detail, int rows, bool masterId = true,
                       bool detailOrder = true)
    {
        // A missing key is made by renaming the column, not by leaving it out. The table keeps two
        // columns, and the two-value records below fit in each variant.
        master.AddField(masterId ? QStringLiteral("id") : QStringLiteral("key"), ftInteger);
        master.AddField(QStringLiteral("name"), ftWideString, 32);
        master.Open();
        detail.AddField(detailOrder ? QStringLiteral("order_id") : QStringLiteral("owner"), ftInteger);
        detail.AddField(QStringLiteral("cell1"), ftWideMemo);
        detail.Open();
        // Each master row gets one detail row with the same key: rows = 2 gives 2001 "1班" and 2002
        // "2班", each with one "语文". With rows = 0 both tables stay open but empty.
        for (int i = 1; i <= rows; ++i) {
            master.AppendRecord({2000 + i, QStringLiteral("%1班").arg(i)});
            detail.AppendRecord({2000 + i, S("语文")});
        }
    }
};

// One request is sent per spelling: mixed case, lower case with blanks around it, and upper case.
// All three have to reach the same print.
TEST_F(ReportServiceApi, NamesAreMatchedTrimmedAndWithoutRegardToCase)
{
    for (const char *api : {"asPrintMSData", " asprintmsdata ", "ASPRINTMSDATA"}) {
        SCOPED_TRACE(api);
        // The recorder keeps adding to its list. Without the clearing, the second spelling would
        // find two previews where exactly one is expected.
        ui->Outputs.clear();
        printClassesAs(QString::fromLatin1(api));
        ASSERT_EQ(ui->Kinds(), QStringList{QStringLiteral("preview")});
        EXPECT_EQ(ui->Outputs.first().Doc.Pages.size(), 2); // one page per class
    }
    ui->Outputs.clear();
    // An unknown name is no error to the service: nothing is shown, and the answer comes back
    // without a single value in it.
    printClassesAs(QStringLiteral("asPrintNothing"));
    EXPECT_TRUE(ui->Outputs.isEmpty());
    EXPECT_EQ(last.Count(), 0);
}

TEST_F(ReportServiceApi, TheDefaultTemplatePreviewsTheClassTimetables)
{
    // Called without arguments the print neither asks for the chooser nor carries count
    // statements, so the seeded default template leads straight to a preview.
    printClasses();
    ASSERT_EQ(ui->Kinds(), QStringList{QStringLiteral("preview")});
    const TReportRecorder::TOutput &out = ui->Outputs.first();
    EXPECT_EQ(out.Title, S("课程表"));
    const QStringList page1 = pageTexts(out.Doc, 0);
    // The title is one text with the school's name in front of the class, and
    // QStringList::contains compares whole texts. Joining the page first allows a search for just
    // the part after the school's name.
    EXPECT_TRUE(page1.join(QLatin1Char('|')).contains(S(" 初一(1)班 课程表")))
        << page1.join(QLatin1Char('|')).toStdString();
    // Here the unjoined list is searched, so a caption of its own must read exactly "第1节", without
    // times or other additions.
    EXPECT_TRUE(page1.contains(S("第1节")));
    EXPECT_TRUE(page1.join(QLatin1Char('|')).contains(S("语文")));
    EXPECT_TRUE(pageTexts(out.Doc, 1).join(QLatin1Char('|')).contains(S(" 初一(2)班 课程表")));
    EXPECT_TRUE(ui->Messages.isEmpty()) << ui->Messages.join(QLatin1Char('\n')).toStdString();
    // nothing of the print stays behind
    EXPECT_EQ(service->DataSourceCount(), 0);
    EXPECT_EQ(service->SlaveFields()->RecordCount(), 0);
}

// Missing rows are a quiet end without any message, while a missing key column is reported by the
// table it belongs to. In neither case may an output or a chooser appear.
TEST_F(ReportServiceApi, EmptyTablesPrintNothingAndBadTablesAreNamed)
{
    // A false masterId or detailOrder renames that key column through tables(). Only one of them
    // is false in a case, so the message points to one cause.
    struct TCase {
        const char *name;
        int rows;
        bool masterId, detailOrder;
        QStringList messages;
    } cases[] = {
        {"empty", 0, true, true, {}},
        {"no id", 1, false, true, {S("主表未发现ID")}},
        {"no order_id", 1, true, false, {S("从表未发现order_id")}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        ui->Messages.clear();
        TQMemTable master, detail;
        tables(master, detail, c.rows, c.masterId, c.detailOrder);
        // The detail fields are declared again for each case, so no case depends on what the
        // previous request left in the list.
        PrintApiInitSlaveFields();
        PrintApiAddSlaveField(QStringLiteral("cell1"), QStringLiteral("cell1"), QStringLiteral("ftWideMemo"),
                              0);
        sendMasterDetail(QStringLiteral("asPrintMSData"), &master, &detail);
        EXPECT_TRUE(ui->Outputs.isEmpty());
        EXPECT_TRUE(ui->Choosers.isEmpty());
        EXPECT_EQ(ui->Messages, c.messages);
    }
    // an empty detail alone also prints nothing
    TQMemTable master, detail;
    tables(master, detail, 1);
    // EmptyDataSet drops the rows but keeps the columns. The order_id column is therefore still
    // there, and only the lack of detail lines can stop this print, although the master has its
    // row.
    detail.EmptyDataSet();
    sendMasterDetail(QStringLiteral("asPrintMSData"), &master, &detail);
    EXPECT_TRUE(ui->Outputs.isEmpty());
}

// The cases fix an order of precedence. The chooser opens if the caller asks, if the setting
// demands it or if no template is the default; otherwise a direct mark on either the setting or
// the template prints, and without one a preview is shown.
TEST_F(ReportServiceApi, TheSettingAndTheTemplatesChooseBetweenChooserPreviewAndPrint)
{
    struct TCase {
        const char *name;
        int bsel, settingDirect, defaultMark, templateDirect;
        bool show;
        QString expected; // "chooser" or an output kind
    } cases[] = {
        {"no default", 0, 0, 0, 0, false, QStringLiteral("chooser")},
        {"default", 0, 0, 1, 0, false, QStringLiteral("preview")},
        {"setting direct", 0, 1, 1, 0, false, QStringLiteral("print")},
        {"template direct", 0, 0, 1, 1, false, QStringLiteral("print")},
        {"always choose", 1, 0, 1, 0, false, QStringLiteral("chooser")},
        {"caller asks", 0, 0, 1, 0, true, QStringLiteral("chooser")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        clearTemplates(kClass);
        // The first template is never the default. With defaultMark 0 there are thus two templates
        // and no default among them, which leaves the choice to the user.
        addTemplate(kClass, S("模板一"), 0);
        // Only this second template carries the marks under test, and its id is kept because the
        // chooser is expected to preselect it.
        const int id = addTemplate(kClass, S("模板二"), c.defaultMark,
                                   {{QStringLiteral("is_direct"), c.templateDirect}});
        setReportSetting(kClass, c.bsel, c.settingDirect, 0);
        ui->Outputs.clear();
        ui->Choosers.clear();
        printClasses(c.show);
        if (c.expected == QLatin1String("chooser")) {
            ASSERT_EQ(ui->Choosers.size(), 1);
            EXPECT_TRUE(ui->Outputs.isEmpty());
            EXPECT_EQ(ui->Choosers.first().CategoryCode, kClass);
            EXPECT_EQ(ui->Choosers.first().CategoryName, S("班级课程表"));
            // A chooser opened in spite of a default still points to that default, as in "always
            // choose" and "caller asks". Without a default it gets 0.
            EXPECT_EQ(ui->Choosers.first().SelectId, c.defaultMark ? id : 0);
        } else {
            EXPECT_TRUE(ui->Choosers.isEmpty());
            EXPECT_EQ(ui->Kinds(), QStringList{c.expected});
        }
    }
}

// The chooser runs inside the print request. A report started from it has to find the caller's two
// data sources, and they may be released only after it has closed.
TEST_F(ReportServiceApi, TheChooserPrintsWithTheCallersDataStillInPlace)
{
    clearTemplates(kClass);
    const int id = addTemplate(kClass, S("模板"), 0);
    // The callback is called while printClasses is still on the stack, so it sees the service in
    // the middle of a request, with the master at index 0 and the detail at index 1.
    ui->OnChooser = [&](const TReportChooserRequest &) {
        EXPECT_EQ(service->DataSourceCount(), 2);
        EXPECT_EQ(service->DataSourceName(0), S("课程表"));
        EXPECT_EQ(service->DataSourceName(1), S("课程表明细"));
        // The first of the three flags is false here and a preview follows; the printer test below
        // passes true in the same place and gets a print.
        EXPECT_TRUE(
            PrintApiShowOrDesignReport(id, S("班级课程表"), false, false, false, QString(), QString()));
    };
    printClasses();
    ASSERT_EQ(ui->Kinds(), QStringList{QStringLiteral("preview")});
    EXPECT_EQ(ui->Outputs.first().Doc.Pages.size(), 2);
    EXPECT_EQ(service->DataSourceCount(), 0);
}

// An export does not stop to ask. Where a preview without a default template would open the
// chooser, the export takes the first template of the category.
TEST_F(ReportServiceApi, ExportTakesTheDefaultElseTheFirstAndSaysWhenThereIsNone)
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("课表.pdf"));
    struct TCase {
        const char *name;
        int firstDefault, secondDefault;
        int expected; // index of the template used
    } cases[] = {{"default second", 0, 1, 1}, {"no default", 0, 0, 0}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        clearTemplates(kClass);
        // A braced list is evaluated from left to right, so ids[0] is the template added first. In
        // "default second" the expected index 1 therefore means the template "二".
        const int ids[] = {addTemplate(kClass, S("一"), c.firstDefault),
                           addTemplate(kClass, S("二"), c.secondDefault)};
        ui->Outputs.clear();
        printClassesAs(QStringLiteral("asPrintMSPDFData"), false, QString(), file);
        ASSERT_EQ(ui->Kinds(), QStringList{QStringLiteral("export")})
            << ui->Messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ui->Outputs.first().File, file);
        EXPECT_EQ(ui->Outputs.first().Doc.Pages.size(), 2);
        // The two templates have the same content, so the pages cannot tell which was used. Only
        // the id the service remembers can.
        EXPECT_EQ(service->CurrentTemplateId(), ids[c.expected]);
    }
    // none at all: said and answered, nothing written
    clearTemplates(kClass);
    ui->Outputs.clear();
    printClassesAs(QStringLiteral("asPrintMSPDFData"), false, QString(), file);
    EXPECT_TRUE(ui->Outputs.isEmpty());
    // The text holds the category's code and not its readable name. The same words must reach both
    // the screen and the answer, because a caller may look only at the answer.
    const QString text = S("未找到【classtimetable】报表模板，请检查打印报表");
    EXPECT_EQ(ui->Messages, QStringList{text});
    EXPECT_FALSE(last.ResultOk());
    EXPECT_EQ(last.ResultMsg(), text);
}

// Two templates that differ only in their offsets are printed from the same data, and the position
// of the first item is compared page by page.
TEST_F(ReportServiceApi, OffsetsShiftEveryPageAndThePdfCarriesItsAuthorship)
{
    clearTemplates(kClass);
    const int plain = addTemplate(kClass, S("无偏移"), 1);
    // The offsets are given in centimetres: right_offset 1.0 has to move the items by 10 mm and
    // down_offset 0.5 by 5 mm, as the checks below expect.
    const int moved = addTemplate(
        kClass, S("偏移"), 0, {{QStringLiteral("down_offset"), 0.5}, {QStringLiteral("right_offset"), 1.0}});
    setSetting("ascompany", S("某某软件"));
    UserInfo().username = S("教务处");
    // Both reports are started from one chooser, so they share one set of data sources. The order
    // of the calls decides the order in Outputs: plain first, moved second.
    ui->OnChooser = [&](const TReportChooserRequest &) {
        PrintApiShowOrDesignReport(plain, S("课表"), false, false, false, QString(), QString());
        PrintApiShowOrDesignReport(moved, S("课表"), false, false, false, QString(), QString());
    };
    // The default template alone would lead to a preview without a chooser. Passing true forces
    // the chooser open, and with it the callback above.
    printClasses(true);
    ASSERT_EQ(ui->Outputs.size(), 2) << ui->Kinds().join(QLatin1Char(',')).toStdString()
                                     << ui->Choosers.size();
    const TReportDocument &a = ui->Outputs.at(0).Doc, &b = ui->Outputs.at(1).Doc;
    // The page counts must agree before the loop, which uses one index for both documents.
    ASSERT_EQ(a.Pages.size(), b.Pages.size());
    for (int p = 0; p < a.Pages.size(); ++p) {
        ASSERT_FALSE(a.Pages.at(p).Items.isEmpty());
        const QRectF ra = a.Pages.at(p).Items.first().Rect, rb = b.Pages.at(p).Items.first().Rect;
        EXPECT_NEAR(rb.left() - ra.left(), 10 * kReportUnitsPerMm, 0.01);
        EXPECT_NEAR(rb.top() - ra.top(), 5 * kReportUnitsPerMm, 0.01);
    }
    const TReportExportInfo &info = ui->Outputs.first().Info;
    // The title is the one given to PrintApiShowOrDesignReport, "课表", and not the title of the
    // request. The user name serves as creator and author, the company setting as producer.
    EXPECT_EQ(info.Title, S("课表"));
    EXPECT_EQ(info.Creator, S("教务处"));
    EXPECT_EQ(info.Author, S("教务处"));
    EXPECT_EQ(info.Producer, S("某某软件"));
}

TEST_F(ReportServiceApi, TheTemplatesPrinterWinsThenTheRequestsThenTheCurrentOne)
{
    // Each case drops one more candidate. In "template not installed" the printer "旧打印机" is passed
    // over and the requested "打印机乙" is used; in "neither installed" both names fail and the
    // current printer "打印机甲" remains.
    struct TCase {
        const char *name;
        QString templatePrinter, requested, expected;
        bool dialog;
    } cases[] = {
        {"template", S("打印机乙"), S("打印机甲"), S("打印机乙"), false},
        {"template not installed", S("旧打印机"), S("打印机乙"), S("打印机乙"), false},
        {"neither installed", S("旧打印机"), S("另一台"), S("打印机甲"), false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        clearTemplates(kClass);
        const int id =
            addTemplate(kClass, S("模板"), 1, {{QStringLiteral("printername"), c.templatePrinter}});
        ui->Outputs.clear();
        ui->OnChooser = [&](const TReportChooserRequest &) {
            // The first flag asks for a print in place of a preview, and the requested printer
            // travels with this call and not with the request to the service.
            PrintApiShowOrDesignReport(id, S("课表"), true, false, false, c.requested, QString());
        };
        printClasses(true);
        ASSERT_EQ(ui->Kinds(), QStringList{QStringLiteral("print")});
        EXPECT_EQ(ui->Outputs.first().PrinterName, c.expected);
        EXPECT_EQ(ui->Outputs.first().ShowDialog, c.dialog);
    }
    // no printer at all: the dialog decides
    ui->Default.clear();
    ui->Installed.clear();
    ui->Outputs.clear();
    printClasses(true);
    ASSERT_EQ(ui->Outputs.size(), 1);
    EXPECT_TRUE(ui->Outputs.first().ShowDialog);
}

// Every broken blob is stored as the default template and printed in the normal way. It must end
// in exactly one message and no output at all.
TEST_F(ReportServiceApi, BrokenTemplatesAreRefusedWithTheirReason)
{
    // The good seed is unpacked to JSON first, so that single details can be broken in the text
    // and packed again. A failure then comes from that detail and not from the packing.
    QByteArray json;
    {
        const QByteArray seed = SeedTemplateBlob(kClass);
        QString error;
        ASSERT_TRUE(UnpackReportBytes(seed, json, error)) << error.toStdString();
    }
    QByteArray unknownField = json;
    // The data source in the new placeholder exists and only its field does not, so the refusal
    // has to come from looking up the field.
    unknownField.replace("[学期名称]", "[课程表.no_such_field]");
    QByteArray wrongKind = json;
    wrongKind.replace("\"type\":\"table\"", "\"type\":\"text\"");
    // QByteArray::replace changes nothing if the text is not found. Without this check the "wrong
    // kind" case could end up testing an intact template.
    ASSERT_NE(wrongKind, json);
    // 64 MiB of blanks shrink to a very small frame. The stored size therefore says nothing about
    // how much memory the unpacking would need.
    const QByteArray bomb = ZSTDCompressBytes(QByteArray(64 * 1024 * 1024, ' '), 6);
    const QByteArray seed = SeedTemplateBlob(kClass);
    struct TCase {
        const char *name;
        QByteArray res;
        QString message; // how the reason begins (empty: any)
    } cases[] = {
        {"plain stream", json, S("请先设置模板!")},
        {"empty", QByteArray(), S("请先设置模板!")},
        {"truncated", seed.left(seed.size() / 2), QString()},
        {"bomb", bomb, QString()},
        {"not json", ZSTDCompressBytes("{\"format\": 3", 6), QString()},
        {"unknown field", ZSTDCompressBytes(unknownField, 6), S("模板引用了不存在的字段：")},
        {"wrong kind", ZSTDCompressBytes(wrongKind, 6), S("模板对象[TimeTable]类型不符")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        clearTemplates(kClass);
        // The last argument replaces the blob of the row. The 1 makes it the default, so the print
        // goes to this template without a chooser.
        addTemplate(kClass, S("坏模板"), 1, {}, &c.res);
        ui->Outputs.clear();
        ui->Messages.clear();
        printClasses();
        EXPECT_TRUE(ui->Outputs.isEmpty());
        // One message exactly: a refusal may be neither silent nor reported a second time further
        // up the call chain.
        ASSERT_EQ(ui->Messages.size(), 1);
        EXPECT_TRUE(ui->Messages.first().startsWith(c.message)) << ui->Messages.first().toStdString();
    }
}

// Filling is tried twice on copies of one template, first with the calendar in place and then with
// its period table gone. The untouched original serves as the measure for the failed copy.
TEST_F(ReportServiceApi, ATimetableTemplateNeedsTheCalendar)
{
    TReportTemplate report;
    QString error;
    ASSERT_TRUE(UnpackReportTemplate(SeedTemplateBlob(kClass), report, error)) << error.toStdString();
    ASSERT_NE(report.FindObject(QStringLiteral("TimeTable")), nullptr);
    {
        TReportTemplate filled = report;
        EXPECT_TRUE(FillTimetableObject(filled, error)) << error.toStdString();
        // The table gets its rows from the school's periods when it is filled, so only a lower
        // bound is checked here. The exact layout is tested without a database in the layout
        // tests.
        EXPECT_GT(filled.FindObject(QStringLiteral("TimeTable"))->Table.RowCount(), 8);
    }
    // Without its periods the table would print empty: refused, unchanged.
    exec(QStringLiteral("alter table school_section_period rename to school_section_period_gone;"));
    TReportTemplate failed = report;
    // The text is emptied first, so the check below proves that the failing call itself gave a
    // reason.
    error.clear();
    EXPECT_FALSE(FillTimetableObject(failed, error));
    EXPECT_FALSE(error.isEmpty());
    const TReportTable &before = report.FindObject(QStringLiteral("TimeTable"))->Table;
    const TReportTable &after = failed.FindObject(QStringLiteral("TimeTable"))->Table;
    EXPECT_EQ(after.RowCount(), before.RowCount());
    EXPECT_EQ(after.ColumnCount(), before.ColumnCount());
    // and the print says why instead of printing
    ui->Messages.clear();
    ui->Outputs.clear();
    TQMemTable master, detail;
    // One master row with a matching detail row is enough data to print, so the missing calendar
    // is the only thing left that can stop it.
    tables(master, detail, 1);
    PrintApiInitSlaveFields();
    PrintApiAddSlaveField(QStringLiteral("cell1"), QStringLiteral("cell1"), QStringLiteral("ftWideMemo"), 0);
    sendMasterDetail(QStringLiteral("asPrintMSData"), &master, &detail);
    EXPECT_TRUE(ui->Outputs.isEmpty());
    EXPECT_EQ(ui->Messages.size(), 1);
}

// The statements are checked as a whole before the first of them runs. If a line is refused or
// fails in the database, the page is not sent either.
TEST_F(ReportServiceApi, PrintCountStatementsRunOnlyWhenEachLineIsOneUpdate)
{
    clearTemplates(kClass);
    // A direct template takes each case straight to the printer, where the statements are run,
    // with neither a chooser nor a preview in between.
    addTemplate(kClass, S("直接"), 1, {{QStringLiteral("is_direct"), 1}});
    // The cases share one database and build on each other. The sequence goes to 7 and then 8, and
    // the refused statements have to leave that 8 standing, so changing their order changes the
    // expected values.
    struct TCase {
        const char *name;
        QString sql;
        bool sent;
        QString textWindow;
        int remark; // school_class 2001's sequence afterwards
    } cases[] = {
        {"upper case", S("UPDATE school_class SET sequence=7 WHERE id=2001"), true, QString(), 7},
        {"two lines",
         S("update school_class set sequence=8 where id=2001\r\nupdate school_class set sequence=9 "
           "where id=2002"),
         true, QString(), 8},
        {"insert", S("insert into course_course(id,name) values(3999,'x')"), false,
         S("● 更新打印的SQL非法！\r\n"), 8},
        {"update then delete", S("update school_class set sequence=1; delete from school_class"), false,
         S("● 更新打印的SQL非法！\r\n"), 8},
        {"fails when run", S("update school_class set id=null where id=2001"), false,
         S("● 打印更新失败，操作被取消\r\n"), 8},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        ui->Outputs.clear();
        ui->TextWindows.clear();
        printClasses(false, c.sql);
        ASSERT_EQ(ui->Kinds(), QStringList{QStringLiteral("print")});
        // The print is recorded in every case. Sent tells whether it really went out, which must
        // not happen when its count could not be updated.
        EXPECT_EQ(ui->Outputs.first().Sent, c.sent);
        EXPECT_EQ(ui->TextWindows, c.textWindow.isEmpty() ? QStringList() : QStringList{c.textWindow});
        // In "update then delete" the first half alone would be acceptable. A value of 1 here
        // would show that it had run before the rest was looked at.
        EXPECT_EQ(value(QStringLiteral("select sequence from school_class where id=2001")).toInt(), c.remark);
        // Both classes still being there shows that the delete did not run, and the missing row
        // 3999 shows the same for the insert.
        EXPECT_EQ(count(QStringLiteral("school_class")), 2);
        EXPECT_EQ(count(QStringLiteral("course_course"), QStringLiteral("id=3999")), 0);
    }
    // The second line of the "two lines" case wrote this value, so both lines were run and not
    // only the first.
    EXPECT_EQ(value(QStringLiteral("select sequence from school_class where id=2002")).toInt(), 9);
}

TEST_F(ReportServiceApi, ThePreviewsPrintButtonCountsToo)
{
    // The recorder now acts as a user who presses print inside the preview. The output keeps the
    // kind "preview" but counts as sent.
    ui->PrintFromPreview = true;
    printClasses(false, S("update school_class set sequence=5 where id=2002"));
    ASSERT_EQ(ui->Kinds(), QStringList{QStringLiteral("preview")});
    EXPECT_TRUE(ui->Outputs.first().Sent);
    EXPECT_EQ(value(QStringLiteral("select sequence from school_class where id=2002")).toInt(), 5);
    // the statements of one print do not follow the next one
    ui->Outputs.clear();
    // The value is moved away from 5 first. If the old statement ran again with the second print,
    // which also prints from its preview, the 5 would return.
    exec(QStringLiteral("update school_class set sequence=2 where id=2002"));
    printClasses();
    ASSERT_EQ(ui->Outputs.size(), 1);
    EXPECT_EQ(value(QStringLiteral("select sequence from school_class where id=2002")).toInt(), 2);
}

// SaveDesign gets no id. It writes to the row remembered from the last design call, so opening a
// template has to come before saving it.
TEST_F(ReportServiceApi, ADesignedTemplateIsSavedCompressedIntoItsRow)
{
    clearTemplates(kClass);
    const int first = addTemplate(kClass, S("一"), 1);
    const int second = addTemplate(kClass, S("二"), 0);
    TReportTemplate edited;
    QString msg;
    EXPECT_FALSE(service->SaveDesign(edited, msg)); // nothing opened for design yet

    EXPECT_TRUE(PrintApiDesignReport(kClass, second));
    ASSERT_EQ(ui->Designs.size(), 1);
    EXPECT_EQ(ui->Designs.first(), qMakePair(second, S("设计报表-【】")));
    // The condition is still set after the design call has returned, and that is what lets
    // SaveDesign find the row of the second template.
    EXPECT_EQ(service->DesignCondition(), QStringLiteral("id=%1").arg(second));

    QString error;
    ASSERT_TRUE(UnpackReportTemplate(SeedTemplateBlob(kClass), edited, error));
    // One edited value is enough to follow the template through packing, storing and loading; the
    // comparison below covers all the rest of it too.
    edited.Page.LeftMargin = 25;
    ASSERT_TRUE(service->SaveDesign(edited, msg)) << msg.toStdString();
    // The loader writes the blob into this device, so it has to be open for writing before the
    // call.
    QBuffer blob;
    blob.open(QIODevice::ReadWrite);
    QString printer;
    double d = 0, r = 0;
    int direct = 0, setPrinter = 0;
    ASSERT_TRUE(ReportSourceLoad(QStringLiteral("id=%1").arg(second), false, msg, printer, &blob, d, r,
                                 direct, setPrinter));
    // The row must hold a compressed frame. Plain JSON in it would be refused at the next print,
    // as the "plain stream" case shows.
    EXPECT_TRUE(IsZSTDFrame(blob.data()));
    TReportTemplate back;
    ASSERT_TRUE(UnpackReportTemplate(blob.data(), back, error)) << error.toStdString();
    EXPECT_EQ(back, edited);
    // the other template is untouched
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsource where id=:i and res=:r"),
                        {{QStringLiteral("i"), first}, {QStringLiteral("r"), SeedTemplateBlob(kClass)}}),
              1);
}

// The form's definition is checked before the designer opens. A refusal gives one message, opens
// no designer and leaves no data source behind.
TEST_F(ReportServiceApi, DesigningNeedsFormTablesWithFields)
{
    clearTemplates(kClass);
    const int id = addTemplate(kClass, S("一"), 1);
    // The setups add up, since nothing restores the form between cases. The second must set
    // tablenum back to 2 or the first refusal would come again, and the third still has no detail
    // fields, so the bad type in the first table is reported before that.
    struct TCase {
        const char *name;
        QString setup;
        QString message;
    } cases[] = {
        {"no tables", QStringLiteral("update ir_report_form set tablenum=0 where id=1"),
         S("表单数量必须大于0")},
        {"detail without fields",
         QStringLiteral("update ir_report_form set tablenum=2 where id=1;"
                        "delete from ir_report_fields where order_id=1 and table_index=1"),
         S("报表单据[班级课程表]第2个表没有字段定义")},
        {"unknown field type",
         QStringLiteral(
             "update ir_report_fields set fieldtype='ftNoSuch' where order_id=1 and fieldname='name'"),
         S("报表字段[name]的类型[ftNoSuch]无效，操作被取消")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        exec(c.setup);
        ui->Messages.clear();
        PrintApiDesignReport(kClass, id);
        EXPECT_EQ(ui->Messages, QStringList{c.message});
        EXPECT_TRUE(ui->Designs.isEmpty());
        EXPECT_EQ(service->DataSourceCount(), 0);
    }
}

// The fallback name is made of the form's id and the table's index: form 1 and table 1 give "1-1".
// The master keeps its own name.
TEST_F(ReportServiceApi, AnEmptyTableNameOfTheFormBecomesFormAndIndex)
{
    exec(QStringLiteral("update ir_report_form set slave='' where id=1"));
    clearTemplates(kClass);
    const int id = addTemplate(kClass, S("一"), 1);
    PrintApiDesignReport(kClass, id);
    ASSERT_EQ(ui->Designs.size(), 1);
    // the design call has cleared them again; the names are those of the last print
    TQMemTable master, detail;
    // The names can only be seen while a print is running, so they are checked from inside the
    // chooser.
    ui->OnChooser = [&](const TReportChooserRequest &) {
        EXPECT_EQ(service->DataSourceName(0), S("课程表"));
        EXPECT_EQ(service->DataSourceName(1), QStringLiteral("1-1"));
        EXPECT_TRUE(service->DataSourceAliases(1).contains(QStringLiteral("order_id=单据ID")));
    };
    printClasses(true);
    // The checks on the names live in the callback. If the chooser never opened they would be
    // skipped without notice, so its opening is checked here.
    EXPECT_EQ(ui->Choosers.size(), 1);
}

// Seeding happens when a service is constructed and looks at each category by itself. A category
// that still has templates is left alone.
TEST_F(ReportServiceApi, BuiltInTemplatesAreSeededOncePerCategory)
{
    const QStringList codes = SeedTemplateCodes();
    EXPECT_EQ(codes.size(), 7);
    for (const QString &code : codes) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(
            reportInt(QStringLiteral("select count(*) from reportsource where category=:c and bdefault=1"
                                     " and style='默认模板'"),
                      {{QStringLiteral("c"), code}}),
            1);
        TReportTemplate report;
        QString error;
        EXPECT_TRUE(UnpackReportTemplate(SeedTemplateBlob(code), report, error)) << error.toStdString();
    }
    // a second start adds nothing; a category emptied by the user gets its seed back
    clearTemplates(kClass);
    // Constructing the service is all it takes. Clearing left six of the seven rows, and the total
    // of 7 shows that one was added and the other six were not doubled.
    TReportService second;
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsource")), 7);
}

// Only a template that is still exactly as it was seeded may be changed at a start. A template
// with an edit of any kind belongs to the user and keeps its old title.
TEST_F(ReportServiceApi, ClassTimetablesStillAsAnEarlierVersionSeededThemGetTheFullClassName)
{
    QByteArray earlierJson;
    QString error;
    ASSERT_TRUE(UnpackReportBytes(SeedTemplateBlob(kClass), earlierJson, error)) << error.toStdString();
    // If the seed's title ever changes, the replacement below would find nothing and the test
    // would run on today's seed. This check stops it before that.
    ASSERT_TRUE(earlierJson.contains(QStringLiteral("[课程表.class_complete_name] 课程表").toUtf8()));
    earlierJson.replace(QStringLiteral("[课程表.class_complete_name] 课程表").toUtf8(),
                        QStringLiteral("[课程表.name] 课程表").toUtf8());
    TReportTemplate earlier;
    ASSERT_TRUE(ReportTemplateFromJson(earlierJson, earlier, error)) << error.toStdString();
    TReportTemplate edited = earlier;
    // The edit touches the term line and not the title. It shows that one change elsewhere is
    // enough to keep the title from being mended.
    edited.FindObject(QStringLiteral("Term"))->Content.Text = S("[学期名称] 教务处");
    const QByteArray earlierBlob = PackReportTemplate(earlier), editedBlob = PackReportTemplate(edited);
    clearTemplates(kClass);
    const int asSeeded = addTemplate(kClass, S("默认模板"), 1, {}, &earlierBlob);
    const int changed = addTemplate(kClass, S("教务处"), 0, {}, &editedBlob);
    TReportService next; // a start of this version
    // The helper returns a value, and GoogleTest's ASSERT macros only work in functions returning
    // void, so it uses EXPECT. The test for rows comes first in the condition, which keeps first()
    // away from an empty list.
    auto titleOf = [&](int id) {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(
            report().QueryRows(QStringLiteral("select res from reportsource where id=%1").arg(id), r, &msg));
        TReportTemplate t;
        QString e;
        EXPECT_TRUE(!r.Rows.isEmpty() && UnpackReportTemplate(r.Rows.first().value(0).toByteArray(), t, e));
        return t.FindObject(QStringLiteral("Title")) ? t.FindObject(QStringLiteral("Title"))->Content.Text
                                                     : QString();
    };
    EXPECT_EQ(titleOf(asSeeded), S("[学校名称] [课程表.class_complete_name] 课程表"));
    EXPECT_EQ(titleOf(changed), S("[学校名称] [课程表.name] 课程表"));
    // Still two rows: the title was replaced inside its row, and no further seed was added beside
    // it.
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsource where category=:c"),
                        {{QStringLiteral("c"), kClass}}),
              2);
}

// The notice is mended in two places that belong together: the caption and the text below it.
// Changing only one would print a range of days under a caption for the first day.
TEST_F(ReportServiceApi, SwapNoticesStillAsAnEarlierVersionSeededThemGetTheLastDay)
{
    const QString code = QStringLiteral("timetableadjustnotice");
    QByteArray json;
    QString error;
    ASSERT_TRUE(UnpackReportBytes(SeedTemplateBlob(code), json, error)) << error.toStdString();
    ASSERT_TRUE(json.contains(QStringLiteral("[detail.from_time]~[detail.to_time]").toUtf8()));
    // The earlier seed printed the first day alone under "开始日期".
    json.replace(QStringLiteral("\"[detail.from_time]~[detail.to_time]\"").toUtf8(),
                 QStringLiteral("\"[detail.from_time]\"").toUtf8());
    json.replace(QStringLiteral("\"调课日期\"").toUtf8(), QStringLiteral("\"开始日期\"").toUtf8());
    TReportTemplate earlier;
    ASSERT_TRUE(ReportTemplateFromJson(json, earlier, error)) << error.toStdString();
    const QByteArray blob = PackReportTemplate(earlier);
    clearTemplates(code);
    const int id = addTemplate(code, S("默认模板"), 1, {}, &blob);
    TReportService next; // a start of this version
    TSqlRows r;
    QString msg;
    ASSERT_TRUE(
        report().QueryRows(QStringLiteral("select res from reportsource where id=%1").arg(id), r, &msg));
    ASSERT_FALSE(r.Rows.isEmpty());
    TReportTemplate mended;
    ASSERT_TRUE(UnpackReportTemplate(r.Rows.first().value(0).toByteArray(), mended, error));
    // H0 is the caption and D0 the data text; each must read as in today's seed after the start.
    for (const auto &[object, text] :
         {std::pair{"H0", "调课日期"}, std::pair{"D0", "[detail.from_time]~[detail.to_time]"}}) {
        const auto *o = mended.FindObject(QString::fromLatin1(object));
        ASSERT_NE(o, nullptr) << object;
        EXPECT_EQ(o->Content.Text, S(text)) << object;
    }
}

// The class name is checked on every page, in the title as well as in the page's name. One of the
// classes has its own full name and the other has to have it put together.
TEST_F(ReportServiceApi, EveryClassTimetablePageNamesItsClassInFull)
{
    // A class without a full name of its own is named by grade and class.
    exec(QStringLiteral("update school_class set complete_name='' where id=2001"));
    printClasses();
    ASSERT_EQ(ui->Kinds(), QStringList{QStringLiteral("preview")});
    const TReportDocument &doc = ui->Outputs.first().Doc;
    // Class 2001 lost its full name, so the grade "初一" and the class "1班" are joined to "初一1班".
    // Class 2002 keeps the stored "初一(2)班", brackets included.
    const QStringList expected = {S("初一1班"), S("初一(2)班")};
    ASSERT_EQ(doc.Pages.size(), expected.size());
    for (int k = 0; k < expected.size(); ++k) {
        const QStringList texts = pageTexts(doc, k);
        // The whole title has to match, with or without the blank that parts it from the school's
        // name. A second class name or a leftover placeholder in the line would fail.
        EXPECT_TRUE(texts.contains(S(" ") + expected[k] + S(" 课程表")) ||
                    texts.contains(expected[k] + S(" 课程表")))
            << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(doc.Pages[k].Name, expected[k]); // its sheet's name in a workbook
    }
}

} // namespace

namespace
{

// A one-table template: a line per row of the form's master table.
QByteArray listTemplate()
{
    TReportTemplate t;
    TReportBand band;
    band.Kind = TReportBandKind::MasterData;
    // The band is tied to the data source by the name in the form, "课程表", and not by the title of
    // the request. The placeholder in the text below uses the same name.
    band.DataSet = S("课程表");
    band.Height = 8 * kReportUnitsPerMm;
    TReportObject text;
    text.Name = QStringLiteral("Name");
    text.Width = 60 * kReportUnitsPerMm;
    text.Height = 8 * kReportUnitsPerMm;
    text.Content.Text = S("[课程表.name]");
    // Objects and bands are copied when they are added, so the text must be complete before it
    // joins the band, and the band before it joins the template.
    band.Objects << text;
    t.Bands << band;
    return PackReportTemplate(t);
}

// The one-table calls need no detail table. They must sort the rows by the field named in the
// request, whether the result is shown or exported.
TEST_F(ReportServiceApi, OneTablePrintsInTheOrderAskedAndExports)
{
    clearTemplates(kClass);
    const QByteArray res = listTemplate();
    addTemplate(kClass, S("名单"), 1, {}, &res);
    TQMemTable names;
    names.AddField(QStringLiteral("id"), ftInteger);
    names.AddField(QStringLiteral("name"), ftWideString, 32);
    names.Open();
    names.AppendRecord({1, S("乙")});
    names.AppendRecord({2, S("甲")});
    names.AppendRecord({3, S("丙")});
    QTemporaryDir dir;
    for (const char *api : {"asPrintData", "asPrintPDFData"}) {
        SCOPED_TRACE(api);
        ui->Outputs.clear();
        TQMsgPack rq, rs;
        rq.SetString(QStringLiteral("cmd.apiname"), QString::fromLatin1(api));
        rq.SetString(QStringLiteral("cmd.TemplatCateg"), kClass);
        rq.SetString(QStringLiteral("cmd.printtitle"), S("名单"));
        rq.SetObject(QStringLiteral("cmd.dsOrder"), &names);
        rq.SetString(QStringLiteral("cmd.MasterIndexFieldNames"), QStringLiteral("name"));
        // The file name is sent with both calls, but only the PDF call may act on it;
        // "asPrintData" still has to give a preview.
        rq.SetString(QStringLiteral("cmd.ExportFileName"), dir.filePath(QStringLiteral("名单.pdf")));
        service->DoPrintAPI(rq, rs);
        ASSERT_EQ(ui->Outputs.size(), 1) << ui->Messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ui->Outputs.first().Kind, QLatin1String(api) == QLatin1String("asPrintData")
                                                ? QStringLiteral("preview")
                                                : QStringLiteral("export"));
        // The rows come out by pinyin: bing, jia, yi. Sorting by code point would put 乙 (U+4E59)
        // before 甲 (U+7532), and the order of entry would begin with 乙.
        EXPECT_EQ(pageTexts(ui->Outputs.first().Doc, 0), (QStringList{S("丙"), S("甲"), S("乙")}));
    }
    EXPECT_EQ(service->DataSourceCount(), 0);
}

// The translation is asked for by the mark on a single field of the master table, so the class
// name in the title is the text that has to change.
TEST_F(ReportServiceApi, TranslatedFieldsStayTranslatedInMasterDetailPrints)
{
    SetLangText(S("初一(1)班"), S("初一一班"));
    exec(QStringLiteral("update ir_report_fields set translate=1 where order_id=1 and table_index=0 and "
                        "fieldname='class_complete_name'"));
    printClasses();
    // The text table outlives this test, so the name is mapped back to itself. This stands before
    // the first ASSERT, because a failing ASSERT leaves the test at once and would pass the
    // translation on to later ones.
    SetLangText(S("初一(1)班"), S("初一(1)班"));
    ASSERT_EQ(ui->Kinds(), QStringList{QStringLiteral("preview")});
    const QString page = pageTexts(ui->Outputs.first().Doc, 0).join(QLatin1Char('|'));
    EXPECT_TRUE(page.contains(S(" 初一一班 课程表"))) << page.toStdString();
}

} // namespace
