// The period and weekday editors and the public periods dialog: what each
// writes, the term's pair of times, Enter, the refusals, and the positions.
#include "../lists/ListFixture.h"

#include "controls/grid/DataGrid.h"
#include "core/data/QField.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "schooldata/calendar/ClassBreakTime.h"
#include "schooldata/calendar/SectionInfo.h"
#include "schooldata/calendar/WeeklyInfo.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace
{
// The literals hold Chinese text, so they are read as UTF-8.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Opens the calendar dialogs on a small day plan and judges them by the rows they leave in the
// database, not by their own state alone. A test sets the term first, then opens the editor, fills
// the boxes and calls the OK handler or presses a key.
class CalendarEditors : public SchoolListFixture
{
protected:
    void SetUp() override
    {
        // The base has to run first, since the SQL below changes the project's tables. Existing
        // periods are switched off and not deleted. The second pair of times lies ten minutes
        // after the first, 08:00 against 08:10 for P1, so a test can tell which pair was used.
        SchoolListFixture::SetUp();
        // Three lessons of the morning are the whole day plan.
        exec(S("update school_section_period set active=0;"
               "insert into school_section_period(id,name,time_type,section_index,is_course,active,"
               "from_time,to_time,from_time_bak,to_time_bak) values"
               "(5001,'P1',2,1,1,1,'08:00','08:45','08:10','08:55'),"
               "(5002,'P2',2,2,1,1,'09:00','09:45','09:10','09:55'),"
               "(5003,'P3',2,3,1,1,'10:00','10:45','10:10','10:55');"));
    }
    void setTerm(const char *term)
    {
        // Deleting first leaves a single row for the key whatever was there. The settings are
        // loaded again after the write so that TSettings knows the new term.
        exec(S("delete from res_config where keyname='asterm';"
               "insert into res_config(keyname,keyvalue) values('asterm','%1');")
                 .arg(QLatin1String(term)));
        TSettings::Load();
    }
    // The period editor as its launcher hands it over: id and the spring pair.
    std::unique_ptr<Tfrmsectioninfo> openPeriod(int id)
    {
        std::unique_ptr<Tfrmsectioninfo> dlg(CreateForm<Tfrmsectioninfo>());
        // Id, mode and texts are set before show(), as the editor expects them from its launcher.
        // An id without a row is allowed: the refusal test passes 0.
        dlg->EditContext->CurrentId = id;
        dlg->EditContext->EditMode = true;
        dlg->edtname->setText(
            value(S("select name from school_section_period where id=%1").arg(id)).toString());
        dlg->edtfromtime->setText(
            value(S("select from_time from school_section_period where id=%1").arg(id)).toString());
        dlg->edttotime->setText(
            value(S("select to_time from school_section_period where id=%1").arg(id)).toString());
        dlg->show();
        return dlg;
    }
    QStringList period(int id)
    {
        return column(S("select name,from_time,to_time,from_time_bak,to_time_bak from school_section_period "
                        "where id=%1")
                          .arg(id));
    }
    static QStringList items(const QComboBox &c)
    {
        QStringList out;
        for (int i = 0; i < c.count(); ++i)
            out << c.itemText(i);
        return out;
    }
    // The public periods, in list order, as "label|name|is_home".
    QStringList publicPeriods()
    {
        // The id breaks ties between periods after the same lesson, so the expected lists have a
        // fixed order.
        return column(
            S("select section_index,name,is_home from school_section_period "
              "where is_course=0 and section_index>0 and active=1 order by time_type,section_index,id"));
    }
};
} // namespace

TEST_F(CalendarEditors, PeriodEditorShowsAndWritesTheTermsPair)
{
    struct TCase {
        const char *Term;
        const char *Shown; // from|to the editor shows
        const char *After; // the row after "9:05"-"09:50" and OK
    };
    // In "spr" the first pair is shown and written, in "fal" the second, and the other pair keeps
    // its values. With no term the first pair is shown, but just the name is saved.
    const TCase cases[] = {
        {"spr", "08:00|08:45", "新名|09:05|09:50|08:10|08:55"},
        {"fal", "08:10|08:55", "新名|08:00|08:45|09:05|09:50"},
        // Another term writes no time.
        {"", "08:00|08:45", "新名|08:00|08:45|08:10|08:55"},
    };
    for (const TCase &c : cases) {
        // Each case overwrites the row, so the start values are put back before the next one.
        exec(S("update school_section_period set name='P1',from_time='08:00',to_time='08:45',"
               "from_time_bak='08:10',to_time_bak='08:55' where id=5001;"));
        setTerm(c.Term);
        auto dlg = openPeriod(5001);
        EXPECT_EQ(dlg->edtfromtime->text() + S("|") + dlg->edttotime->text(), S(c.Shown)) << c.Term;
        dlg->edtname->setText(S("新名"));
        // Typed without the leading zero; the stored value is expected as 09:05.
        dlg->edtfromtime->setText(S("9:05"));
        dlg->edttotime->setText(S("09:50"));
        dlg->btnokClick();
        EXPECT_EQ(dlg->result(), QDialog::Accepted) << c.Term;
        EXPECT_EQ(period(5001), QStringList{S(c.After)}) << c.Term;
    }
}

TEST_F(CalendarEditors, PeriodEditorRefusesAndKeepsTheRow)
{
    setTerm("spr");
    struct TCase {
        int Id;
        const char *Name;
        const char *From;
        const char *Text;
    };
    // Each case has one wrong input, a blank name, an id of 0 or an hour of 25, so the message can
    // come from that check alone.
    const TCase cases[] = {
        {5002, "   ", "09:00", "节次名称不能为空，操作被取消"},
        {0, "P9", "09:00", "节次名称ID无效，操作被取消"},
        {5002, "P9", "25:00", "开始时间【25:00】不是有效时间，操作被取消"},
    };
    const QStringList before = period(5002);
    for (const TCase &c : cases) {
        messages.Boxes.clear();
        auto dlg = openPeriod(c.Id);
        dlg->edtname->setText(S(c.Name));
        dlg->edtfromtime->setText(S(c.From));
        // Enter in a box does not save.
        QTest::keyClick(dlg->edtname, Qt::Key_Return);
        // Had Enter tried to save, the wrong input would already have raised its refusal here.
        EXPECT_TRUE(messages.Boxes.isEmpty());
        dlg->btnokClick();
        EXPECT_EQ(messages.Boxes, QStringList{S(c.Text)});
        // After a refusal the dialog stays open with the typed name, so the user can correct it.
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->edtname->text(), S(c.Name));
        EXPECT_EQ(period(5002), before);
    }
    // Names are stored cleaned: blanks around a name go.
    auto dlg = openPeriod(5002);
    dlg->edtname->setText(S(" 第二节 "));
    dlg->btnokClick();
    EXPECT_EQ(value(S("select name from school_section_period where id=5002")).toString(), S("第二节"));
}

TEST_F(CalendarEditors, LauncherOpensThePeriodEditorOnTheAutumnPair)
{
    setTerm("fal");
    TQMemTable periods;
    TRemoteApi api;
    QString msg;
    // The dataset carries just the first pair of times, as the launcher's caller has it. The
    // editor has to find the autumn pair itself.
    api.AddQueryWhere(S("id in (5001,5002) order by id"));
    api.AddQueryModel(S("school.section.period"));
    api.AddQueryFields(S("id,name,from_time,to_time"));
    ASSERT_TRUE(api.Query({&periods}, msg, false)) << msg.toStdString();
    QString shown;
    // EditSectionPeriod opens the editor and returns when it is closed, so the boxes are read and
    // changed from this handler.
    AnswerNext<Tfrmsectioninfo>([&](Tfrmsectioninfo *d) {
        auto *from = d->findChild<QLineEdit *>(S("edtfromtime"));
        auto *to = d->findChild<QLineEdit *>(S("edttotime"));
        shown = d->findChild<QLineEdit *>(S("edtname"))->text() + S("|") + from->text() + S("|") + to->text();
        to->setText(S("10:00"));
        d->btnokClick();
    });
    EXPECT_TRUE(EditSectionPeriod(2, &periods));
    EXPECT_EQ(shown, S("P2|09:10|09:55"));
    // Just the changed end time moves, from 09:55 to 10:00 in the second pair; the spring times
    // stay as they were.
    EXPECT_EQ(period(5002), QStringList{S("P2|09:00|09:45|09:10|10:00")});
}

TEST_F(CalendarEditors, WeekdayEditorSavesOnEnterAndRefusesBlankNames)
{
    const QString before = value(S("select name from school_section_weekly where id=3")).toString();
    std::unique_ptr<Tfrmweeklyinfo> dlg(CreateForm<Tfrmweeklyinfo>());
    dlg->EditContext->CurrentId = 3;
    dlg->show();
    dlg->edtname->setText(S("  "));
    // Enter saves in this editor, unlike in the period editor, so it also runs the check for a
    // blank name.
    QTest::keyClick(dlg->edtname, Qt::Key_Return);
    EXPECT_EQ(messages.Boxes, QStringList{S("工作日名称不能为空，操作被取消")});
    EXPECT_EQ(value(S("select name from school_section_weekly where id=3")).toString(), before);
    EXPECT_TRUE(dlg->isVisible());
    dlg->edtname->setText(S("周三"));
    QTest::keyClick(dlg->edtname, Qt::Key_Return);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(value(S("select name from school_section_weekly where id=3")).toString(), S("周三"));

    // Opened without an id but given a good name, so the name check passes and the id check is the
    // one that refuses.
    std::unique_ptr<Tfrmweeklyinfo> none(CreateForm<Tfrmweeklyinfo>());
    none->show();
    none->edtname->setText(S("周四"));
    none->btnokClick();
    EXPECT_EQ(messages.Boxes.last(), S("工作日ID无效，操作被取消"));
}

TEST_F(CalendarEditors, PublicPeriodsAreAddedEditedAndDeletedAtOnce)
{
    // An id below 1000 makes this a template row, which the edit further down must leave alone.
    exec(S("insert into school_section_period(id,name,time_type,section_index,is_course,is_home,active) "
           "values(900,'午休',2,3,0,0,1);"));
    std::unique_ptr<Tfrmclassbreaktime> dlg(CreateForm<Tfrmclassbreaktime>());
    dlg->resize(640, 460);
    dlg->show();
    // One item before the first lesson and one after each of the three, so item 0 means before P1
    // and item n means after the nth lesson.
    EXPECT_EQ(items(*dlg->cbbpos), QStringList({S("P1之前"), S("P1之后"), S("P2之后"), S("P3之后")}));
    EXPECT_EQ(dlg->dsmain->RecordCount(), 1);

    // No position: refused, nothing written.
    dlg->cbbtimename->setCurrentText(S("课间操"));
    dlg->btnnewClick();
    EXPECT_EQ(messages.Boxes.value(0), S("插入位置不能为空，操作被取消"));
    EXPECT_EQ(publicPeriods(), QStringList{S("3|午休|0")});

    dlg->cbbpos->setCurrentIndex(2); // after P2
    dlg->btnnewClick();
    dlg->cbbtimename->setCurrentText(S("早读"));
    // Before P1 is stored with section_index 1, the same as after P1 would be; is_home = 1 tells
    // the two apart.
    dlg->cbbpos->setCurrentIndex(0); // before P1
    dlg->btnnewClick();
    // The first box is the earlier refusal, so the two successes are counted from the second on.
    EXPECT_EQ(messages.Boxes.mid(1), QStringList({S("新建成功"), S("新建成功")}))
        << messages.Texts.join(S("\n")).toStdString() << notices.join(S("\n")).toStdString();
    EXPECT_EQ(publicPeriods(), QStringList({S("1|早读|1"), S("2|课间操|0"), S("3|午休|0")}));
    QStringList labels;
    for (int r = 0; r < dlg->dsmain->RecordCount(); ++r)
        labels << dlg->dsmain->RowValue(r, dlg->dsmain->FieldIndex(S("pos_name"))).toString();
    EXPECT_EQ(labels, QStringList({S("上午1之后"), S("上午2之后"), S("上午3之后")}));

    // A click on the period before P1 picks the "之前" item.
    dlg->cbbpos->setCurrentIndex(3);
    const QModelIndex cell = dlg->dbgrdhmain->model()->index(0, dlg->MainGridHelper->FindColumn(S("name")));
    QTest::mouseClick(dlg->dbgrdhmain->viewport(), Qt::LeftButton, {},
                      dlg->dbgrdhmain->visualRect(cell).center());
    EXPECT_EQ(dlg->cbbpos->currentIndex(), 0);
    EXPECT_EQ(dlg->cbbtimename->currentText(), S("早读"));

    // Edit: moved after P3; a template row (id below 1000) is left alone.
    dlg->cbbtimename->setCurrentText(S("眼保健操"));
    // Moving it from before P1 to after P3 changes section_index from 1 to 3 and has to clear
    // is_home as well. It then sorts behind 午休, which has the same index and a lower id.
    dlg->cbbpos->setCurrentIndex(3);
    dlg->btneditClick();
    EXPECT_EQ(messages.Boxes.last(), S("修改保存成功"));
    EXPECT_EQ(publicPeriods(), QStringList({S("2|课间操|0"), S("3|午休|0"), S("3|眼保健操|0")}));
    ASSERT_TRUE(dlg->dsmain->Locate(S("id"), 900));
    messages.Boxes.clear();
    dlg->cbbtimename->setCurrentText(S("改名"));
    dlg->btneditClick();
    // The template row is passed over without a message, so the stored name is what proves that
    // nothing was written.
    EXPECT_TRUE(messages.Boxes.isEmpty());
    EXPECT_EQ(value(S("select name from school_section_period where id=900")).toString(), S("午休"));

    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(dlg.get(), S("schooldata_public_periods"))));

    // Delete: nothing ticked is refused; the ticked rows go.
    dlg->btnDeleteClick();
    EXPECT_EQ(messages.Boxes.last(), S("请勾选要删除项"));
    EXPECT_EQ(publicPeriods().size(), 3);
    ASSERT_TRUE(dlg->dsmain->Locate(S("name"), S("课间操")));
    // The tick is a field of the dataset, and it has to be posted before the delete looks for
    // ticked rows.
    dlg->dsmain->Edit();
    dlg->dsmain->FieldByName(S("checked"))->SetAsInteger(1);
    dlg->dsmain->Post();
    dlg->btnDeleteClick();
    EXPECT_EQ(messages.Boxes.last(), S("删除成功"));
    EXPECT_EQ(publicPeriods(), QStringList({S("3|午休|0"), S("3|眼保健操|0")}));
}
