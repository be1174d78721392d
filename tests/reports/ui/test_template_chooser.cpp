// The template chooser and the template editor, driven as a user would,
// with the report service's devices recorded.
#include "reports/service/ServiceFixture.h"

#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/notice/Messages.h"
#include "reports/ReportService.h"
#include "reports/engine/ReportTemplateIO.h"
#include "reports/service/ReportSeeds.h"
#include "reports/ui/Tfrmprinttempletinfo.h"
#include "reports/ui/Tfrmselprinttemplet.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace
{

// Drives the template chooser and the template editor by real button clicks and checks the outcome
// in both the form's dataset and the report database. A test first replaces the stored templates
// with its own, whose ids are kept in order of insertion, and then opens the chooser on them.
// Message boxes never appear: a hook records their text and returns the answer the test has set
// beforehand. The editor and the file dialogs are replaced in the same way, by callbacks on the
// chooser. Tests that preview or print with data open the chooser inside the service's own
// request, so that the print under way supplies it.
const QString kClass = QStringLiteral("classtimetable");

class TemplateChooser : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // The hook reads `answer` when a box is raised, so a test sets it before the click that
        // leads to the question. One answer serves every box until it is changed.
        SetMessageWindows({[this](const QString &t, const QString &caption, int) {
                               messages << t;
                               captions << caption;
                               return answer;
                           },
                           {}});
    }
    void TearDown() override
    {
        // The hook captures this fixture and would outlive it, so it is removed before the base
        // class tears down the rest.
        SetMessageWindows({});
        ServiceFixture::TearDown();
    }
    // A missing row and an empty res both give an empty array. Tests that compare the blob of a
    // new row therefore check first that its id is above 0.
    QByteArray blobOf(int id)
    {
        TSqlRows r;
        report().QueryRows(QStringLiteral("select res from reportsource where id=:i"), r, nullptr,
                           {{QStringLiteral("i"), id}});
        return r.Rows.isEmpty() ? QByteArray() : r.Rows.first().value(0).toByteArray();
    }
    // Every template gets the same seed blob, so templates differ in name and id but not in
    // content. A test that needs to see a blob change has to spoil it first.
    int addTemplate(const QString &style, int bdefault)
    {
        const TSqlParams values{{QStringLiteral("category"), kClass},
                                {QStringLiteral("style"), style},
                                {QStringLiteral("bdefault"), bdefault},
                                {QStringLiteral("printername"), QString()},
                                {QStringLiteral("res"), SeedTemplateBlob(kClass)}};
        EXPECT_TRUE(report().Exec(SqlInsertOf(QStringLiteral("reportsource"), values), nullptr, values));
        // Has to follow the insert directly: another insert on this database would change the
        // answer.
        return int(report().LastInsertRowId());
    }
    // Appends to `ids` without clearing it, so ids.at(n) belongs to styles.at(n) only for the
    // first call in a test. All rows are stored with bdefault 0; a test that needs a default sets
    // it afterwards.
    void onlyTemplates(const QStringList &styles)
    {
        report().Exec(QStringLiteral("delete from reportsource"));
        for (const QString &s : styles)
            ids << addTemplate(s, 0);
    }
    // Category name and wanted id are set before LoadCategory, which fills the list. The default 0
    // asks for no particular template. Events are processed once after show, so that the form is
    // laid out before a test clicks at positions on it.
    std::unique_ptr<Tfrmselprinttemplet> open(int selectId = 0)
    {
        std::unique_ptr<Tfrmselprinttemplet> v(CreateForm<Tfrmselprinttemplet>());
        v->CategoryName = S("班级课程表");
        v->SelectId = selectId;
        v->LoadCategory(kClass);
        v->resize(820, 560);
        v->show();
        QCoreApplication::processEvents();
        return v;
    }
    static int rowOf(Tfrmselprinttemplet &v, int id)
    {
        for (int r = 0; r < v.dsTemplet->RecordCount(); ++r)
            if (v.dsTemplet->RowValue(r, v.dsTemplet->FieldIndex(QStringLiteral("id"))).toInt() == id)
                return r;
        return -1;
    }
    // Reads the form's dataset, not the table, so it also sees a tick that has not been saved yet.
    static int defaultAt(Tfrmselprinttemplet &v, int row)
    {
        return v.dsTemplet->RowValue(row, v.dsTemplet->FieldIndex(QStringLiteral("bdefault"))).toInt();
    }
    void press(Tfrmselprinttemplet &v, const char *action)
    {
        QToolButton *b = v.ToolBar->Button(QString::fromLatin1(action));
        // A failed ASSERT leaves only this helper; the calling test carries on and fails again at
        // whatever the click should have caused.
        ASSERT_NE(b, nullptr) << action;
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }

    QStringList messages, captions;
    int answer = ID::OK;
    QList<int> ids;
};

TEST_F(TemplateChooser, OpensOnTheCategorysTemplatesWithTheDefaultSelected)
{
    onlyTemplates({S("竖排"), S("横排"), S("简洁")});
    // None of the three rows is marked as default in the table, so it is the id passed here that
    // must select the second row.
    auto v = open(ids.at(1));
    EXPECT_EQ(v->windowTitle(), S("报表选择器"));
    EXPECT_EQ(v->dsTemplet->RecordCount(), 3);
    EXPECT_EQ(v->CurrentId(), ids.at(1));
    // The chooser lists just the installed printers. The editor's box has one entry more, the
    // default printer at index 0.
    EXPECT_EQ(v->cbbprint->count(), ui->Installed.size());
    for (const char *action : {"asloadtemplate", "ascopytemplet", "asedittemplet", "asdeletetemplate",
                               "asreplacetemplate", "asexporttemplate", "asdesignreport", "asprintpreview",
                               "asprintreport", "assavesettings", "asclosewin"})
        EXPECT_NE(v->ToolBar->Button(QString::fromLatin1(action)), nullptr) << action;
    const QImage shot = Screenshot::save(v.get(), QStringLiteral("template_chooser"));
    EXPECT_TRUE(Screenshot::notBlank(shot));
    answer = ID::CANCEL; // nothing changed: no question on closing
    v->close();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(TemplateChooser, ASecondDefaultTickClearsTheFirstAndSavingMarksExactlyIt)
{
    onlyTemplates({S("一"), S("二"), S("三")});
    auto v = open();
    // SetDefaultTick changes the dataset only. Ticking row 2 has to clear row 0 there, so at most
    // one default can reach the table when the settings are saved.
    v->SetDefaultTick(0, true);
    EXPECT_EQ(defaultAt(*v, 0), 1);
    v->SetDefaultTick(2, true);
    EXPECT_EQ(defaultAt(*v, 0), 0);
    EXPECT_EQ(defaultAt(*v, 2), 1);
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsource where bdefault=1")), 0); // not yet
    EXPECT_TRUE(v->SettingsChanged());
    // closing asks, and OK saves
    v->close();
    EXPECT_EQ(messages.first(), S("是否要保存当前修改的配置，请确认?"));
    EXPECT_EQ(messages.last(), S("保存成功"));
    EXPECT_EQ(reportInt(QStringLiteral("select id from reportsource where bdefault=1")), ids.at(2));
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsource where bdefault=1")), 1);
}

TEST_F(TemplateChooser, SettingsAreSavedForTheCategory)
{
    onlyTemplates({S("一")});
    auto v = open();
    v->chkisdirect->setChecked(true);
    v->chkseltemplate->setChecked(true);
    // The quote would end an SQL literal early if the name were pasted into the statement. Reading
    // back the same text from the one remaining row shows that it travelled as a value.
    v->cbbprint->setCurrentText(S("打印机乙'); drop table reportsetting; --"));
    press(*v, "assavesettings");
    EXPECT_EQ(messages, QStringList{S("保存成功")});
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsetting where category=:c and is_direct=1"
                                       " and bseltemplate=1 and is_setprinter=0"),
                        {{QStringLiteral("c"), kClass}}),
              1);
    TSqlRows r;
    report().QueryRows(QStringLiteral("select printername from reportsetting"), r);
    ASSERT_EQ(r.Rows.size(), 1);
    EXPECT_EQ(r.Rows.first().value(0).toString(), S("打印机乙'); drop table reportsetting; --"));
    // Saving has to take the new values as the unchanged state, or closing would ask about
    // settings that are already stored.
    EXPECT_FALSE(v->SettingsChanged());
    // and read back the next time
    auto again = open();
    EXPECT_TRUE(again->chkisdirect->isChecked());
    EXPECT_TRUE(again->chkseltemplate->isChecked());
    EXPECT_FALSE(again->chkis_setprinter->isChecked());
}

TEST_F(TemplateChooser, PreviewAndDesignStayOpenPrintCloses)
{
    onlyTemplates({S("一"), S("二")});
    // The second template becomes the default, so the request must carry its id although the first
    // one comes earlier in the list.
    report().Exec(QStringLiteral("update reportsource set bdefault=1 where id=%1").arg(ids.at(1)));
    // opened by the print under way, with its data
    ui->OnChooser = [&](const TReportChooserRequest &request) {
        EXPECT_EQ(request.SelectId, ids.at(1));
        auto v = open(request.SelectId);
        press(*v, "asprintpreview");
        ASSERT_EQ(ui->Kinds(), QStringList{QStringLiteral("preview")})
            << ui->Messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ui->Outputs.first().Title, S("班级课程表"));
        EXPECT_EQ(ui->Outputs.first().Doc.Pages.size(), 2);
        // The service has to follow the template used in the chooser, not just the one the print
        // started with.
        EXPECT_EQ(service->CurrentTemplateId(), ids.at(1));
        EXPECT_TRUE(v->isVisible());
        press(*v, "asdesignreport");
        EXPECT_EQ(ui->Designs.size(), 1);
        EXPECT_TRUE(v->isVisible());
        press(*v, "asprintreport");
        EXPECT_EQ(ui->Kinds().last(), QStringLiteral("print"));
        // ChosenId is how the caller learns which template was printed. Printing also hides the
        // form, whereas preview and design leave it open for another try.
        EXPECT_EQ(v->ChosenId, ids.at(1));
        EXPECT_FALSE(v->isVisible());
    };
    printClasses(true);
    // Proves that the callback ran at all; otherwise its checks would be skipped unnoticed. The
    // two outputs are the preview and the print, as a design is recorded in Designs instead.
    EXPECT_EQ(ui->Choosers.size(), 1);
    EXPECT_EQ(ui->Outputs.size(), 2);
}

TEST_F(TemplateChooser, PrintingFromAnEmptyListAsksForATemplate)
{
    onlyTemplates({});
    auto v = open();
    // With no row to print from, the click must end in the message: no output is made and the
    // chooser stays open for another choice.
    press(*v, "asprintreport");
    EXPECT_EQ(messages, QStringList{S("请选择打印模板")});
    EXPECT_TRUE(ui->Outputs.isEmpty());
    EXPECT_TRUE(v->isVisible());
}

TEST_F(TemplateChooser, WithoutPrintersTheChooserOpensAndPreviewsWithoutAWarning)
{
    // Has to happen before the chooser opens, because its printer box is filled from this list.
    ui->Installed.clear();
    onlyTemplates({S("一")});
    // opened by a print under way: the preview needs no printer
    ui->OnChooser = [&](const TReportChooserRequest &request) {
        auto v = open(request.SelectId);
        EXPECT_EQ(v->cbbprint->count(), 0);
        EXPECT_EQ(v->dsTemplet->RecordCount(), 1);
        press(*v, "asprintpreview");
        EXPECT_EQ(ui->Kinds(), QStringList{QStringLiteral("preview")});
        v->close();
    };
    printClasses(true);
    EXPECT_EQ(ui->Choosers.size(), 1);
    // Covers the whole run: opening without printers, the preview, and closing with nothing
    // changed must not raise a single box.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(captions.isEmpty());
}

TEST_F(TemplateChooser, ACopyOfTheDefaultIsNeverDefaultAndKeepsTheBlob)
{
    onlyTemplates({S("默认模板")});
    report().Exec(QStringLiteral("update reportsource set bdefault=1"));
    auto v = open(ids.first());
    // Stands in for running the editor modally; the returned result tells the chooser whether the
    // copy was accepted.
    v->RunEditor = [](Tfrmprinttempletinfo &editor) {
        EXPECT_FALSE(editor.chkDefault->isChecked());
        EXPECT_FALSE(editor.chkDefault->isEnabled());
        EXPECT_FALSE(editor.sfcategory->isEnabled());
        EXPECT_EQ(editor.CategoryCode(), kClass);
        EXPECT_EQ(editor.edtSytle->text(), S("默认模板"));
        // A disabled box can still be ticked from code. The copy must be stored with bdefault 0
        // all the same, so the rule cannot rest on the state of the box.
        editor.chkDefault->setChecked(true); // whatever the box shows
        editor.edtSytle->setText(S("复制的模板"));
        editor.btnokClick();
        return editor.result();
    };
    press(*v, "ascopytemplet");
    ASSERT_EQ(v->dsTemplet->RecordCount(), 2);
    const int copy = reportInt(QStringLiteral("select id from reportsource where style='复制的模板'"));
    EXPECT_GT(copy, 0);
    EXPECT_EQ(reportInt(QStringLiteral("select bdefault from reportsource where id=:i"),
                        {{QStringLiteral("i"), copy}}),
              0);
    // Both rows exist at this point, so equal blobs mean a true copy and not two empty answers.
    EXPECT_EQ(blobOf(copy), blobOf(ids.first()));
}

TEST_F(TemplateChooser, NewAndReplaceTakeOnlyReadableTemplates)
{
    onlyTemplates({S("一")});
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("导出.rdb"));
    const QString bad = dir.filePath(QStringLiteral("坏.rdb"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><TfrxReport/>");
    }
    auto v = open(ids.first());
    // export: the blob exactly as stored, the name forced to .rdb
    v->AskSaveFile = [&](const QString &suggested) {
        EXPECT_EQ(suggested, S("一.rdb"));
        return dir.filePath(QStringLiteral("导出.txt"));
    };
    press(*v, "asexporttemplate");
    QFile exported(good);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = exported.readAll();
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x28\xB5\x2F\xFD", 4)));
    EXPECT_EQ(bytes, blobOf(ids.first()));

    // new: a file that is no template stays out, the editor stays open
    int runs = 0;
    // Both attempts happen in one editor run. The bad file leaves result() at 0, meaning the
    // editor is still open, and the good one then closes it. `runs` staying at 1 shows that the
    // chooser did not start the editor again.
    v->RunEditor = [&](Tfrmprinttempletinfo &editor) {
        ++runs;
        editor.edtSytle->setText(S("新模板"));
        editor.btnBrowser->setText(bad);
        editor.btnokClick();
        EXPECT_EQ(editor.result(), 0);
        editor.btnBrowser->setText(good);
        editor.btnokClick();
        return editor.result();
    };
    press(*v, "asloadtemplate");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(messages, QStringList{S("不是可用的报表模板文件")});
    const int added = reportInt(QStringLiteral("select id from reportsource where style='新模板'"));
    ASSERT_GT(added, 0);
    EXPECT_EQ(blobOf(added), bytes);

    // replace: refused for the bad file, taken for the good one
    messages.clear();
    // The import question is answered with YES here, not with the fixture's usual OK.
    answer = ID::YES;
    v->AskOpenFile = [&] { return bad; };
    press(*v, "asreplacetemplate");
    EXPECT_EQ(messages, (QStringList{S("确定要导入吗?"), S("不是可用的报表模板文件")}));
    messages.clear();
    // The good file holds the very bytes this row already has, so a replace would change nothing
    // visible. One zero byte in their place makes the final comparison mean something.
    report().Exec(QStringLiteral("update reportsource set res=x'00' where id=%1").arg(ids.first()));
    v->LoadCategory(kClass);
    // Replace works on the current row, and the reload may have moved it.
    ASSERT_TRUE(v->dsTemplet->Locate(QStringLiteral("id"), ids.first()));
    v->AskOpenFile = [&] { return good; };
    press(*v, "asreplacetemplate");
    EXPECT_EQ(messages, (QStringList{S("确定要导入吗?"), S("导入成功")}));
    EXPECT_EQ(blobOf(ids.first()), bytes);
    answer = ID::CANCEL;
}

TEST_F(TemplateChooser, DeleteAsksFirst)
{
    onlyTemplates({S("一"), S("二")});
    auto v = open(ids.first());
    // The same click is made twice with different answers: CANCEL must leave both rows, OK must
    // remove one from the table and from the list.
    answer = ID::CANCEL;
    press(*v, "asdeletetemplate");
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsource")), 2);
    answer = ID::OK;
    press(*v, "asdeletetemplate");
    EXPECT_EQ(messages, (QStringList{S("是否删除该记录?"), S("是否删除该记录?")}));
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsource")), 1);
    EXPECT_EQ(v->dsTemplet->RecordCount(), 1);
}

TEST_F(TemplateChooser, TheEditorRefusesAnEmptyName)
{
    std::unique_ptr<Tfrmprinttempletinfo> editor(CreateForm<Tfrmprinttempletinfo>());
    editor->SetCategory(kClass, S("班级课程表"));
    // Blanks alone count as an empty name. The refusal leaves result() at 0, so the editor has not
    // closed.
    editor->edtSytle->setText(QStringLiteral("   "));
    editor->btnokClick();
    EXPECT_EQ(messages, QStringList{S("模板名称不能为空，操作被取消")});
    EXPECT_EQ(editor->result(), 0);
    EXPECT_EQ(editor->cbbprint->itemText(0), S("默认打印机"));
    // Entry 0 is the default printer, so installed printers are shifted by one: index 2 is
    // Installed.at(1). Index 0 gives an empty printer name.
    editor->cbbprint->setCurrentIndex(2);
    EXPECT_EQ(editor->PrinterName(), ui->Installed.at(1));
    editor->cbbprint->setCurrentIndex(0);
    EXPECT_EQ(editor->PrinterName(), QString());
    const QImage shot = Screenshot::save(editor.get(), QStringLiteral("template_editor"));
    EXPECT_TRUE(Screenshot::notBlank(shot));
}

} // namespace
