// A new school from nothing to a printed timetable, as a new user walks it:
// the program's long-lived objects made as the program body makes them, in
// a fresh data folder; every step goes through the main window's menu and
// the dialogs it opens. The teaching plan is a workbook that LibreOffice
// wrote from the flat-ODS source kept beside this file.
#include "ProgramSandbox.h"
#include "app/ProgramSetup.h"
#include "app/ProgramViews.h"
#include "core/AppPaths.h"
#include "core/data/QMemTable.h"
#include "core/db/UniConnection.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/lang/LangText.h"
#include "core/model/ModelTables.h"
#include "core/notice/Messages.h"
#include "core/parser/MainClientParser.h"
#include "core/service/DBControl.h"
#include "core/settings/Settings.h"
#include "core/ui/WorkbookDialogs.h"
#include "core/xls/WorkbookHooks.h"
#include "reports/ReportService.h"
#include "reports/ui/TfrmReportPreview.h"
#include "schooldata/calendar/ClassBreakTime.h"
#include "schooldata/calendar/SettingPlanTime.h"
#include "shell/StartupProject.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/frmMain.h"
#include "shell/images/ShellImages.h"
#include "shell/menu/MenuApi.h"
#include "shell/menu/MenuPainter.h"
#include "shell/pages/QPages.h"
#include "shell/session/LoginDialog.h"
#include "shell/session/MenuCommands.h"
#include "shell/session/ProjectFiles.h"
#include "shell/session/frmEditPassword.h"
#include "support/Screenshot.h"
#include "support/test_env.h"
#include "timetable/TimetableQueryView.h"
#include "timetable/frmAutoCourseSchedule.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QString planSource()
{
    return QStringLiteral(CS_TESTS_DIR "/app/fixtures/teaching-plan.fods");
}

// soffice converts in a profile of its own, so a user's running office is
// neither used nor disturbed. Answers the xlsx written, empty on failure.
QString convertWithLibreOffice(const QString &source, const QString &folder, QString &log)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStandardPaths::findExecutable(QStringLiteral("soffice")),
            {QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/profile"),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
             QStringLiteral("--outdir"), folder, source});
    if (!p.waitForFinished(180000))
        p.kill();
    log = QString::fromLocal8Bit(p.readAll());
    const QString out =
        folder + QLatin1Char('/') + QFileInfo(source).completeBaseName() + QStringLiteral(".xlsx");
    return QFileInfo::exists(out) ? out : QString();
}

QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(60000);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The built program started on `project` with "--login" in a home of its
// own: true when the login went through (the file association is written
// right after it) and the program then ended in order on SIGTERM.
bool builtProgramOpens(const QString &project, QString &said)
{
    const ProgramSandbox::TSandbox box;
    QProcess p;
    p.setProcessEnvironment(box.env());
    p.start(ProgramSandbox::ProgramPath(), {project, QStringLiteral("--login")});
    if (!p.waitForStarted())
        return false;
    const QString associated = box.home.path() + QStringLiteral("/config/mimeapps.list");
    const bool in = QTest::qWaitFor([&] { return QFileInfo::exists(associated); }, 30000);
    p.terminate();
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished();
    }
    said = QString::fromLocal8Bit(p.readAllStandardError());
    return in && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The message boxes the user reads: recorded, answered OK. A Qt message box
// a step shows by itself is read and closed the same way, so nothing waits.
struct Reader {
    QStringList texts;
    QTimer closer;
    Reader()
    {
        SetMessageWindows({[this](const QString &t, const QString &, int) {
                               texts << t;
                               return 1; // OK
                           },
                           [this](const QString &t, const QString &) { texts << t; }});
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        closer.start(50);
    }
    ~Reader() { SetMessageWindows({}); }
    QString since(int from) const { return texts.mid(from).join(QLatin1Char('|')); }
};

// The program's long-lived objects in the program body's order, in a data
// folder of their own, and back in reverse order.
class WholePath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        AppPaths::setRoot(home.path());
        SequenceCache().Clear();
        TranslateLCLStrings(QStringLiteral("zh_CN"));
        dbControl = std::make_unique<TDBControl>();
        InstallProgramServices(*dbControl);
        reportService = std::make_unique<TReportService>();
        main = std::make_unique<TfrmMain>();
        savedWorkbookDialogs = WorkbookDialogs();
    }
    void TearDown() override
    {
        watchers.clear();
        SetProjectFileDialogs({});
        SetWorkbookDialogs(savedWorkbookDialogs);
        main.reset();
        reportService.reset();
        CloseProject();
        dbControl.reset();
        SetCurrentProjectFile(QString());
        AppPaths::setRoot(TestEnv::root());
    }

    // A menu item of the main window, chosen as the user chooses it.
    void choose(int menuId)
    {
        QAction *item = main->MenuApi().FindMenuItem(menuId);
        ASSERT_NE(item, nullptr) << menuId;
        ASSERT_TRUE(item->isEnabled()) << menuId;
        item->trigger();
        QApplication::processEvents();
    }
    template <class T> T *page()
    {
        T *found = nullptr;
        const bool shown =
            QTest::qWaitFor([&] { return (found = main->findChild<T *>()) && found->isVisible(); }, 10000);
        return shown ? found : nullptr;
    }
    // Runs `act` once on the first modal window of type T that comes up; the
    // caller then starts what shows it. Modal loops nest, so each dialog has
    // a watcher of its own; one whose dialog never came goes with the test.
    template <class T> void whenModal(std::function<void(T *)> act)
    {
        QTimer *poll = watchers.emplace_back(std::make_unique<QTimer>()).get();
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
            T *w = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!w || !w->isVisible())
                return;
            poll->stop();
            act(w);
        });
        poll->start(20);
    }
    void picture(QWidget *w, const char *name)
    {
        EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(w, QString::fromLatin1(name)))) << name;
    }

    QTemporaryDir home;
    std::unique_ptr<TDBControl> dbControl;
    std::unique_ptr<TReportService> reportService;
    std::unique_ptr<TfrmMain> main;
    TWorkbookDialogs savedWorkbookDialogs;
    std::vector<std::unique_ptr<QTimer>> watchers;
};

// Plain SQL on the closed project file.
class ProjectFile
{
public:
    explicit ProjectFile(const QString &path)
    {
        TDBControl::ConfigureProjectConnection(m_con, path);
        EXPECT_TRUE(m_con.Connect()) << path.toStdString();
    }
    QList<QVariantList> rows(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(m_con.QueryRows(sql, r, &msg)) << msg.toStdString() << " " << sql.toStdString();
        return r.Rows;
    }
    QVariant value(const QString &sql)
    {
        const QList<QVariantList> r = rows(sql);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }

private:
    TUniConnection m_con;
};

} // namespace

TEST_F(WholePath, ANewSchoolFromNothingToAPrintedClassTimetable)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "soffice is missing (Debian: libreoffice-calc-nogui): the teaching-plan workbook "
                        "cannot be made from its flat-ODS source";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is missing (Debian: poppler-utils)";
    Reader reader;
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    QString log;
    const QString workbook = convertWithLibreOffice(planSource(), work.path(), log);
    ASSERT_FALSE(workbook.isEmpty()) << log.toStdString();

    // First start: the demo project is preselected, its password empty.
    QString msg;
    const QString demo = StartupPresetFile(QString(), msg);
    ASSERT_EQ(demo, DemoProjectPath()) << msg.toStdString();
    QString preselected;
    whenModal<Tfrmlogin>([&](Tfrmlogin *d) {
        preselected = d->edttimetable->text();
        picture(d, "whole_path_0_login");
        QTest::mouseClick(d->btnok, Qt::LeftButton);
    });
    ASSERT_TRUE(LoginAtStartup(*main, demo)) << reader.since(0).toStdString();
    EXPECT_TRUE(preselected.contains(S("演示课表"))) << preselected.toStdString();
    main->resize(1280, 800);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    picture(main.get(), "whole_path_1_demo");

    // 新建课表: a new file beside the demo, logged into at once.
    const QString project = home.filePath(S("第一中学.qvx"));
    SetProjectFileDialogs(
        {[&](const QString &) { return project; }, [&](const QString &) { return project; }});
    whenModal<Tfrmlogin>([&](Tfrmlogin *d) {
        preselected = d->edttimetable->text();
        QTest::mouseClick(d->btnok, Qt::LeftButton);
    });
    choose(100001);
    EXPECT_TRUE(preselected.contains(S("第一中学"))) << preselected.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentProjectFile() == project; }, 20000))
        << reader.since(0).toStdString();
    ASSERT_TRUE(QFileInfo::exists(project));
    EXPECT_TRUE(main->windowTitle().contains(S("第一中学"))) << main->windowTitle().toStdString();
    picture(main.get(), "whole_path_2_new_project");

    // 学校基本信息: name, term, 5 days of 4 + 4 periods, a break after the second.
    int breakAdded = -1;
    QString positionAfterSecond;
    whenModal<TfrmSetttingPlanTime>([&](TfrmSetttingPlanTime *d) {
        d->edtschoolname->setText(S("第一中学"));
        d->edtschoolshortname->setText(S("一中"));
        d->edtyear->setValue(2026);
        d->rbfal->setChecked(true);
        d->edtMorningSessionCountSelfStudy->setValue(0);
        d->edtEveningSessionCountSelfStudy->setValue(0);
        d->edtMorningSessionCount->setValue(4);
        d->edtAfternoonSessionCount->setValue(4);
        d->edtEveningSessionCount->setValue(0);
        whenModal<Tfrmclassbreaktime>([&](Tfrmclassbreaktime *b) {
            b->cbbtimename->setCurrentText(S("大课间"));
            // The positions: before the first period, then after each one.
            b->cbbpos->setCurrentIndex(2);
            positionAfterSecond = b->cbbpos->currentText();
            const int before = reader.texts.size();
            QTest::mouseClick(b->btnnew, Qt::LeftButton);
            breakAdded = reader.since(before) == S("新建成功") ? 1 : 0;
            b->resize(640, 460);
            picture(b, "whole_path_4_public_periods");
            b->close();
        });
        QTest::mouseClick(d->btnbreaktime, Qt::LeftButton);
        d->resize(1000, 740);
        picture(d, "whole_path_3_school_settings");
        QTest::mouseClick(d->btnok, Qt::LeftButton);
    });
    choose(100101);
    EXPECT_EQ(breakAdded, 1) << reader.since(0).toStdString();
    EXPECT_TRUE(positionAfterSecond.contains(QLatin1Char('2'))) << positionAfterSecond.toStdString();
    EXPECT_EQ(TSettings::GetStr(QStringLiteral("asschoolname")), S("第一中学"));
    EXPECT_EQ(TSettings::GetStr(QStringLiteral("astermname")), S("2026~2027学年第一学期"));
    // The status bar follows the school's week.
    EXPECT_TRUE(main->StatusPanel(2)->text().contains(S("【5×8】")))
        << main->StatusPanel(2)->text().toStdString();

    // 一键导入以上信息: the LibreOffice workbook.
    TWorkbookDialogs dialogs = savedWorkbookDialogs;
    dialogs.OpenFileName = [&](const QString &, const QString &, const QString &) { return workbook; };
    SetWorkbookDialogs(dialogs);
    const int beforeImport = reader.texts.size();
    choose(100112);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    const QString importSaid = reader.since(beforeImport);
    EXPECT_FALSE(main->windowTitle().startsWith(S("发生错误"))) << main->windowTitle().toStdString();
    // A success says how many plan rows it added.
    EXPECT_TRUE(importSaid.contains(QStringLiteral("60"))) << importSaid.toStdString();
    picture(main.get(), "whole_path_5_imported");

    // 开始排课 on every class.
    choose(100691);
    Tfrmautocourseschedule *run = page<Tfrmautocourseschedule>();
    ASSERT_NE(run, nullptr);
    const QModelIndexList all = run->DBTree->model()->match(
        run->DBTree->model()->index(0, 0), Qt::DisplayRole, S("全部"), 1, Qt::MatchRecursive);
    ASSERT_FALSE(all.isEmpty());
    run->SetTicked(all.first().data(TMemTreeModel::KeyRole).toString(), true);
    const int beforeRun = reader.texts.size();
    QTest::mouseClick(run->btnStartSchedule, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 300000));
    EXPECT_FALSE(reader.since(beforeRun).contains(S("请勾选"))) << reader.since(beforeRun).toStdString();
    picture(main.get(), "whole_path_6_scheduled");

    // 班级课程表: one class, printed and exported from the preview to PDF.
    choose(101141);
    Tfrmclassschedulequery *query = page<Tfrmclassschedulequery>();
    ASSERT_NE(query, nullptr);
    const QModelIndexList grade = query->DBTree->model()->match(
        query->DBTree->model()->index(0, 0), Qt::DisplayRole, S("初二"), 1, Qt::MatchRecursive);
    ASSERT_FALSE(grade.isEmpty());
    const QModelIndex cls = grade.first().model()->index(1, 0, grade.first()); // its 2班
    ASSERT_TRUE(cls.isValid());
    ASSERT_EQ(cls.data().toString(), S("2班"));
    query->DBTree->setCurrentIndex(cls);
    QTest::mouseClick(query->btnquery, Qt::LeftButton);
    const int classId = query->dscategory->FieldByName(QStringLiteral("class_id"))->AsInteger();
    // The plan under the sheet names the class with its own grade.
    EXPECT_EQ(query->lblInfo->text().toStdString(), "初二2班");
    picture(main.get(), "whole_path_7_class_timetable");

    const QString pdf = work.filePath(S("初二2班课程表.pdf"));
    int pages = -1;
    bool exported = false;
    QString exportSaid;
    whenModal<TfrmReportPreview>([&](TfrmReportPreview *p) {
        pages = p->PageCount();
        p->AskExportFile = [&](TReportExportFormat, const QString &) { return pdf; };
        p->ShowInfo = [&](const QString &text) { exportSaid = text; };
        exported = p->ExportTo(TReportExportFormat::Pdf);
        p->resize(900, 700);
        picture(p, "whole_path_8_print_preview");
        p->close();
    });
    QToolButton *print = query->ToolBar->Button(QStringLiteral("asprint"));
    ASSERT_NE(print, nullptr);
    QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(6, print->height() / 2));
    EXPECT_TRUE(exported) << reader.since(0).toStdString();
    EXPECT_EQ(exportSaid, S("已导出到文件：") + QDir::toNativeSeparators(pdf));
    EXPECT_EQ(pages, 1);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(pdfPages(pdf), 1);
    const QString printed = pdfText(pdf);

    main->close();
    CloseProject();
    EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("-journal")));
    // The file the path made is one the built program logs into.
    if (QFileInfo::exists(ProgramSandbox::ProgramPath())) {
        QString said;
        EXPECT_TRUE(builtProgramOpens(project, said)) << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("-journal")));
    }
    // The project file, read with plain SQL.
    ProjectFile f(project);
    EXPECT_EQ(f.value(S("select count(*) from school_class")).toInt(), 6);
    EXPECT_EQ(f.value(S("select count(*) from course_course where is_public_course=0")).toInt(), 10);
    EXPECT_EQ(f.value(S("select count(*) from course_teacher")).toInt(), 18);
    // The merged teacher cell covers 初一 2班's 语文 too.
    EXPECT_EQ(
        f.value(S("select t.name from course_class_hours_line l join course_class_hours h on h.id=l.order_id"
                  " join school_class c on c.id=h.class_id join school_grade g on g.id=c.grade_id"
                  " join course_course k on k.id=l.course_id join course_teacher t on t.id=l.teacher_id"
                  " where g.name='初一' and c.name='2班' and k.name='语文'"))
            .toString(),
        S("赵文"));
    // Every planned period placed.
    const int planned = f.value(S("select sum(weekly_class_hours) from course_class_hours")).toInt();
    EXPECT_EQ(planned, 6 * 32);
    EXPECT_EQ(f.value(S("select count(*) from course_timetable where schedule_type=2 and class_hours_id>0"))
                  .toInt(),
              planned);
    // One double period a class: the two physics periods of a day stand side by side.
    EXPECT_EQ(
        f.value(S("with phys as (select tt.class_id, tt.weekly_id, p.time_type, p.section_index"
                  " from course_timetable tt join course_class_hours_line l on l.order_id=tt.class_hours_id"
                  " join course_course k on k.id=l.course_id"
                  " join school_section_period p on p.id=tt.section_period_id"
                  " where tt.schedule_type=2 and k.name='物理')"
                  " select count(distinct a.class_id) from phys a join phys b on b.class_id=a.class_id"
                  " and b.weekly_id=a.weekly_id and b.time_type=a.time_type"
                  " and b.section_index=a.section_index+1"))
            .toInt(),
        6);
    // No clash: a class, or a teacher, in one slot once.
    EXPECT_EQ(
        f.value(S("select count(*) from (select class_id, weekly_id, section_period_id from course_timetable"
                  " where schedule_type=2 and class_hours_id>0"
                  " group by class_id, weekly_id, section_period_id having count(*)>1)"))
            .toInt(),
        0);
    EXPECT_EQ(
        f.value(S("select count(*) from (select l.teacher_id, tt.weekly_id, tt.section_period_id"
                  " from course_timetable tt join course_class_hours_line l on l.order_id=tt.class_hours_id"
                  " where tt.schedule_type=2 and l.teacher_id>0"
                  " group by l.teacher_id, tt.weekly_id, tt.section_period_id"
                  " having count(distinct tt.class_id)>1)"))
            .toInt(),
        0);
    // Every class on all five days.
    const QList<QVariantList> days =
        f.rows(S("select c.id, count(distinct tt.weekly_id) from school_class c"
                 " left join course_timetable tt on tt.class_id=c.id"
                 " and tt.schedule_type=2 and tt.class_hours_id>0 group by c.id"));
    ASSERT_EQ(days.size(), 6);
    for (const QVariantList &d : days)
        EXPECT_EQ(d.value(1).toInt(), 5) << "class " << d.value(0).toInt();
    // Nothing placed in the break.
    EXPECT_EQ(f.value(S("select count(*) from course_timetable tt join school_section_period p"
                        " on p.id=tt.section_period_id where tt.schedule_type=2 and p.is_course=0"))
                  .toInt(),
              0);

    // The printed page holds the class's courses and teachers.
    ASSERT_GT(classId, 0);
    const QList<QVariantList> lessons =
        f.rows(S("select distinct k.name, t.name from course_timetable tt"
                 " join course_class_hours_line l on l.order_id=tt.class_hours_id"
                 " join course_course k on k.id=l.course_id"
                 " left join course_teacher t on t.id=l.teacher_id"
                 " where tt.schedule_type=2 and tt.class_id=%1")
                   .arg(classId));
    EXPECT_EQ(lessons.size(), 10);
    // Its heading, the school's week and break, and every lesson.
    for (const char *text :
         {"第一中学", "2班", "2026~2027学年第一学期", "星期一", "星期五", "第4节", "大课间"})
        EXPECT_TRUE(printed.contains(S(text))) << text << "\n" << printed.toStdString();
    // The heading names the class in full, grade and class.
    EXPECT_TRUE(printed.contains(QRegularExpression(S("第一中学\\s+初二2班\\s+课程表"))))
        << printed.toStdString();
    for (const char *text : {"星期六", "第5节"})
        EXPECT_FALSE(printed.contains(S(text))) << text;
    for (const QVariantList &l : lessons) {
        EXPECT_TRUE(printed.contains(l.value(0).toString())) << l.value(0).toString().toStdString();
        EXPECT_TRUE(printed.contains(l.value(1).toString())) << l.value(1).toString().toStdString();
    }
}

TEST_F(WholePath, TheEmptyPasswordHintGoesOnceThePasswordIsSet)
{
    Reader reader;
    QString msg;
    const QString demo = StartupPresetFile(QString(), msg);
    ASSERT_EQ(demo, DemoProjectPath()) << msg.toStdString();
    bool hint = false;
    whenModal<Tfrmlogin>([&](Tfrmlogin *d) {
        hint = d->lblWarning1->isVisible();
        QTest::mouseClick(d->btnok, Qt::LeftButton);
    });
    ASSERT_TRUE(LoginAtStartup(*main, demo)) << reader.since(0).toStdString();
    EXPECT_TRUE(hint);

    // 新建课表, then 修改密码 there, as the user types it.
    const QString project = home.filePath(S("第二中学.qvx"));
    SetProjectFileDialogs(
        {[&](const QString &) { return project; }, [&](const QString &) { return project; }});
    whenModal<Tfrmlogin>([&](Tfrmlogin *d) {
        hint = d->lblWarning1->isVisible();
        QTest::mouseClick(d->btnok, Qt::LeftButton);
    });
    choose(100001);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentProjectFile() == project; }, 20000))
        << reader.since(0).toStdString();
    EXPECT_TRUE(hint);
    const QString password = S("qs-2026");
    whenModal<Tfrmeditpassword>([&](Tfrmeditpassword *d) {
        QTest::keyClicks(d->edtNewPassword, password);
        QTest::keyClicks(d->edtConfirmPassword, password);
        QTest::mouseClick(d->btnok, Qt::LeftButton);
    });
    const int before = reader.texts.size();
    choose(100085);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.since(before).contains(S("密码修改成功")); }, 10000))
        << reader.since(before).toStdString();

    // 注销: the login offers the project just left, without the hint, and
    // its new password lets in.
    QString preselected;
    hint = true;
    whenModal<Tfrmlogin>([&](Tfrmlogin *d) {
        hint = d->lblWarning1->isVisible();
        preselected = d->edttimetable->toolTip();
        d->edtpassword->setText(password);
        QTest::mouseClick(d->btnok, Qt::LeftButton);
    });
    QAction *logOff = nullptr;
    for (QAction *a : main->findChildren<QAction *>())
        if (a->text() == S("注销"))
            logOff = a;
    ASSERT_NE(logOff, nullptr);
    logOff->trigger();
    EXPECT_EQ(preselected, project);
    EXPECT_FALSE(hint);
    EXPECT_EQ(CurrentProjectFile(), project);
}
