// A walk of every view the menus open, on the most common school laptop
// screen (1366 × 768), after the engine's run and three renames made through
// the lists' own editors: a course to "道德与法治", a class to a name that
// begins like another's ("初一(10)班实验班" beside 初一(1)班) and a teacher
// whom rules name to "教师甲". The merge and rule texts stored with their
// members carry the new names (read by SQL). Every list,
// tree and grid a view shows draws the names it holds whole or cut only
// where no other name begins the same way, the old names are gone from
// every text, and the class, teacher and place timetables export to
// workbooks whose rows hold their lines and print without a broken name.
// CS_WALK_SCHOOL names another school to walk the same way (a copy is
// walked; the test is skipped without it).
#include "../DemoProgramTest.h"
#include "CellFaults.h"
#include "ClosedMessages.h"
#include "controls/grid/DataGrid.h"
#include "core/db/UniConnection.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/notice/Messages.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "grids/base/WeekGridUI.h"
#include "grids/schedule/ScheduleGrid.h"
#include "grids/schedule/ScheduleGridUI.h"
#include "reports/ReportRecorder.h"
#include "reports/output/ReportExport.h"
#include "rules/side/HandScheduleView.h"
#include "rules/side/TimetableSide.h"
#include "schooldata/lists/SchoolDataInfo.h"
#include "schooldata/lists/SchoolDataList.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "support/Screenshot.h"
#include "support/WorkbookLines.h"
#include "timetable/TimetableQueryView.h"
#include "timetable/TimetableSheet.h"
#include "timetable/TimetableSheetView.h"
#include "timetable/frmAutoCourseSchedule.h"
#include "timetable/stats/SchoolHoursViews.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace
{

const bool laptopScreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" CS_TESTS_DIR "/app/fit/fixtures/screen-1366x768.json");
    return true;
}();

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The menu items that leave the school (new, open, save as, recent files,
// its folder, log off, quit) or read a workbook from outside.
const QList<int> kLeavesTheSchool = {100001, 100002, 100003, 100006, 100009, 100087, 100089, 100112};

// A text of an item view as its style draws it: whole, or what shows of it.
struct TDrawnText {
    QPointer<const QWidget> View;
    QString Text;
    QString Shown; // the lines that show, the last one as elided
    bool Whole = true;
};

// The application's style that also notes every item text it draws: the
// text laid out in the room the style gives it, as the style lays it out.
class TDrawRecorder : public QProxyStyle
{
public:
    mutable QList<TDrawnText> Drawn;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_ItemViewItem)
            if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
                item && !item->text.trimmed().isEmpty())
                Drawn << measure(*item, widget);
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    TDrawnText measure(const QStyleOptionViewItem &item, const QWidget *widget) const
    {
        const QRect rect = subElementRect(SE_ItemViewItemText, &item, widget);
        const int margin = pixelMetric(PM_FocusFrameHMargin, &item, widget) + 1;
        const qreal room = rect.width() - 2 * margin;
        QString text = item.text;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(text, item.font);
        QTextOption wrap;
        wrap.setWrapMode(item.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap
                                                                        : QTextOption::ManualWrap);
        layout.setTextOption(wrap);
        const QFontMetricsF metrics(item.font);
        QStringList lines;
        qreal height = 0, widest = 0;
        bool tall = false;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room);
            const qreal bottom = height + line.height();
            if (!lines.isEmpty() && bottom > rect.height()) {
                tall = true;
                break;
            }
            height = bottom;
            widest = std::max(widest, line.naturalTextWidth());
            lines << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        }
        layout.endLayout();
        TDrawnText d{widget, item.text, lines.join(QLatin1Char('\n')), !tall && widest <= room};
        if (!d.Whole && !lines.isEmpty()) {
            const Qt::TextElideMode mode =
                item.textElideMode == Qt::ElideNone ? Qt::ElideRight : item.textElideMode;
            lines.last() =
                metrics.elidedText(tall ? lines.last() + QStringLiteral("…") : lines.last(), mode, room);
            d.Shown = lines.join(QLatin1Char('\n'));
        }
        return d;
    }
};

QString withoutBreaks(QString s)
{
    return s.remove(QLatin1Char('\n')).remove(QChar::LineSeparator).remove(QLatin1Char('\r'));
}

// The names a drawn text shows cut: the name it begins with when the part
// that shows begins another name too, when it was renamed, or when it is
// the whole text. A list of names may end inside a later name.
QStringList cutNames(const TDrawnText &d, const QStringList &names, const QStringList &renamed)
{
    QStringList faults;
    if (d.Whole)
        return faults;
    const QString text = withoutBreaks(d.Text);
    QString shown = withoutBreaks(d.Shown);
    const QString ellipsis = QStringLiteral("…");
    if (shown.endsWith(ellipsis))
        shown.chop(ellipsis.size());
    // What shows is where the text begins; an elision elsewhere shows less.
    const int visible = text.startsWith(shown) ? int(shown.size()) : 0;
    for (const QString &name : names)
        for (int at = int(text.indexOf(name)); at >= 0; at = int(text.indexOf(name, at + 1))) {
            if (visible <= at || visible >= at + name.size())
                continue;
            // A name inside a longer one (a class in its full name) counts once.
            bool inside = false;
            for (const QString &longer : names)
                for (int from = int(text.indexOf(longer)); !inside && from >= 0 && from <= at;
                     from = int(text.indexOf(longer, from + 1)))
                    inside = longer.size() > name.size() && from + longer.size() >= at + name.size();
            if (inside)
                continue;
            // A list may end inside a later name: its first one shows.
            static const QRegularExpression nameBefore(QStringLiteral("\\S"));
            if (text.left(at).contains(nameBefore))
                continue;
            const QString part = text.mid(at, visible - at);
            bool shared = false;
            for (const QString &other : names)
                shared = shared || (other != name && other.startsWith(part));
            if (shared || renamed.contains(name) || text.trimmed() == name)
                faults << QStringLiteral("\"%1\" shows as \"%2…\" in \"%3\"").arg(name, part, d.Shown);
        }
    return faults;
}

// Whether the text still names an old name: what stays of it once every
// current name that holds the old one is taken out.
bool namesOld(QString text, const QString &old, const QStringList &current)
{
    if (!text.contains(old))
        return false;
    for (const QString &name : current)
        if (name != old && name.contains(old))
            text.replace(name, QStringLiteral("\x01"));
    return text.contains(old);
}

// Every text of a model, rows of trees included (at most `most` cells).
void modelTexts(const QAbstractItemModel *m, const QModelIndex &parent, QStringList &texts, int most)
{
    for (int r = 0; r < m->rowCount(parent) && texts.size() < most; ++r)
        for (int c = 0; c < m->columnCount(parent); ++c) {
            const QModelIndex i = m->index(r, c, parent);
            texts << i.data(Qt::DisplayRole).toString();
            if (c == 0 && m->hasChildren(i))
                modelTexts(m, i, texts, most);
        }
}

// Every text a user reads in the window: its title, labels, buttons, group
// titles, tabs, fields, choices and the cells and headers of its views.
QStringList windowTexts(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto *l = qobject_cast<QLabel *>(w))
            texts << l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            texts << g->title();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            texts << e->text();
        else if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        else if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model())
            modelTexts(v->model(), v->rootIndex(), texts, 20000);
        if (auto *h = qobject_cast<QHeaderView *>(w); h && h->model())
            for (int i = 0; i < h->count(); ++i)
                texts << h->model()->headerData(i, h->orientation()).toString();
    }
    return texts;
}

// The node of a tree whose text is `name`, else its first leaf.
QModelIndex nodeOf(QTreeView *tree, const QString &name)
{
    QAbstractItemModel *m = tree->model();
    if (!name.isEmpty()) {
        const QModelIndexList found =
            m->match(m->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchExactly);
        if (!found.isEmpty())
            return found.first();
    }
    QModelIndex node = m->index(0, 0);
    while (m->rowCount(node) > 0)
        node = m->index(0, 0, node);
    return node;
}

// A PDF's pages: its page objects.
int pdfPages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    const QString bytes = QString::fromLatin1(f.readAll());
    int n = 0;
    for (auto it = page.globalMatch(bytes); it.hasNext(); it.next())
        ++n;
    return n;
}

class MenuWalk : public DemoProgramTest
{
protected:
    void SetUp() override
    {
        DemoProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        main->resize(1358, 732);
        QApplication::processEvents();
        ASSERT_TRUE(QDir().mkpath(Screenshot::folder() + QStringLiteral("/walk")));
        TWorkbookDialogs d;
        d.OpenFile = [](const QString &) { return true; };
        d.HasSpreadsheetProgram = [] { return true; };
        SetWorkbookDialogs(d);
    }
    void TearDown() override
    {
        SetWorkbookDialogs({});
        DemoProgramTest::TearDown();
    }
    QString projectFile(QString &msg) override
    {
        if (other.isEmpty())
            return DemoProgramTest::projectFile(msg);
        const QString copy = home.filePath(QFileInfo(other).fileName());
        if (!QFile::copy(other, copy)) {
            msg = QStringLiteral("cannot copy ") + other;
            return QString();
        }
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return copy;
    }

    QList<QVariantList> rows(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(dbControl->ProjectConnection(1)->QueryRows(sql, r, &msg)) << msg.toStdString();
        return r.Rows;
    }
    QVariant value(const QString &sql)
    {
        const QList<QVariantList> r = rows(sql);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }

    // 开始排课 on every class.
    void scheduleEverything()
    {
        auto *run = qobject_cast<Tfrmautocourseschedule *>(OpenViewPage(100691));
        ASSERT_NE(run, nullptr);
        QTest::qWait(50);
        const QModelIndexList all = run->DBTree->model()->match(
            run->DBTree->model()->index(0, 0), Qt::DisplayRole, S("全部"), 1, Qt::MatchRecursive);
        ASSERT_FALSE(all.isEmpty());
        run->SetTicked(all.first().data(TMemTreeModel::KeyRole).toString(), true);
        QTest::mouseClick(run->btnStartSchedule, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 1800000));
        main->Pages()->CloseAllButFirst();
        QApplication::processEvents();
        ASSERT_GT(
            value(QStringLiteral("select count(*) from course_timetable where schedule_type = 2")).toInt(),
            0);
    }

    // The menu item of that view.
    QAction *menuItem(int uiId)
    {
        for (QAction *entry : main->menuBar()->actions())
            if (entry->menu())
                for (QAction *a : entry->menu()->actions())
                    if (!a->isSeparator() && a->data().toInt() == uiId)
                        return a;
        return nullptr;
    }

    // Renames the record through its list's editor, as a user does: the
    // list from its menu item, the record's editor, the new name, OK.
    void renameThroughList(int uiId, int id, const QString &name)
    {
        QAction *item = menuItem(uiId);
        ASSERT_NE(item, nullptr) << uiId;
        bool saved = false;
        whenModal<TfrmSchoolDataList>([&](TfrmSchoolDataList *list) {
            list->LocateId(id);
            if (list->CurrentId() == id) {
                whenModal<TfrmSchoolDataInfo>([&](TfrmSchoolDataInfo *editor) {
                    editor->edtname->setText(name);
                    QTest::mouseClick(editor->btnok, Qt::LeftButton);
                    saved = !editor->isVisible();
                    if (!saved)
                        editor->reject();
                });
                list->Actions.Call(S("asedit"));
            }
            list->close();
        });
        item->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(saved) << uiId << " " << id;
    }

    // The course with 政治 (else the one with the most plan lines) becomes
    // 道德与法治; 初一(2)班 (else the second class of the first class's grade)
    // takes a name that begins like the first class's.
    void renameCourseAndClass()
    {
        int course = value(S("select id from course_course where name = '政治'")).toInt();
        if (course <= 0)
            course = value(QStringLiteral("select course_id from course_class_hours_line group by course_id"
                                          " order by count(*) desc, course_id limit 1"))
                         .toInt();
        ASSERT_GT(course, 0);
        oldNames
            << value(QStringLiteral("select name from course_course where id = %1").arg(course)).toString();
        newCourse = S("道德与法治");
        renameThroughList(100103, course, newCourse);
        ASSERT_FALSE(HasFatalFailure());

        int cls = value(S("select id from school_class where complete_name = '初一(2)班'")).toInt();
        QString name = S("(10)班实验班");
        if (cls <= 0) {
            const QList<QVariantList> first = rows(QStringLiteral(
                "select a.name, b.id from school_class a join school_class b on b.grade_id = a.grade_id"
                " and b.id <> a.id where a.active = 1 and b.active = 1"
                " order by a.sequence, a.id, b.sequence, b.id limit 1"));
            ASSERT_EQ(first.size(), 1);
            cls = first.first().value(1).toInt();
            name = first.first().value(0).toString() + S("实验班");
        }
        oldNames << value(QStringLiteral("select complete_name from school_class where id = %1").arg(cls))
                        .toString();
        renameThroughList(100104, cls, name);
        ASSERT_FALSE(HasFatalFailure());
        newClass =
            value(QStringLiteral("select complete_name from school_class where id = %1").arg(cls)).toString();
        newClassId = cls;
        renamed = {newCourse, newClass, name};
        ASSERT_TRUE(newClass.endsWith(name)) << newClass.toStdString();
        newClassShort = name;
        renamedCourseId = course;
        // A teacher whom the most kinds of rules name (a weekday exclusion,
        // a limit), of the renamed class where one is, else of its course;
        // renamed too.
        const QString teaches = QStringLiteral("(select l.teacher_id from course_class_hours h"
                                               " join course_class_hours_line l on l.order_id = h.id"
                                               " where h.class_id = %1)")
                                    .arg(cls);
        const QList<QVariantList> teacher =
            rows(QStringLiteral(
                     "select t.id, t.name from course_teacher t"
                     " where t.id in (select teacher_id from course_class_hours_line)"
                     " order by (t.id in (select teacher_id from course_mutex_object))"
                     " + (t.id in (select teacher_id from course_limit_object)) desc,"
                     " t.id in %1 desc,"
                     " t.id in (select teacher_id from course_class_hours_line where course_id = %2) desc,"
                     " t.id limit 1")
                     .arg(teaches)
                     .arg(course));
        ASSERT_EQ(teacher.size(), 1);
        teacherId = teacher.first().value(0).toInt();
        oldNames << teacher.first().value(1).toString();
        teacherName = S("教师甲");
        renameThroughList(100102, teacherId, teacherName);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(
            value(QStringLiteral("select name from course_teacher where id = %1").arg(teacherId)).toString(),
            teacherName);
        renamed << teacherName;
    }

    // The texts merges and rules store built from their members' names,
    // read by SQL: each one whose members hold a renamed course, class or
    // teacher carries the new name, and none names an old one. Answers how
    // many texts held a renamed member.
    int checkStoredNameTexts()
    {
        struct TCheck {
            QString Sql;  // the texts of the rows holding the member
            QString Name; // the member's new name
        };
        const QString merges =
            QStringLiteral("select name || char(10) || merge_class_line from course_class_merge"
                           " where id in (select m.order_id from course_class_merge_line m"
                           " join course_class_hours h on h.id = m.class_hours_id ");
        const QString disables =
            QStringLiteral("select name || char(10) || disable_object_list from course_disable"
                           " where id in (select order_id from course_disable_object where ");
        const QList<TCheck> checks = {
            {merges + QStringLiteral("where h.class_id = %1)").arg(newClassId), newClassShort},
            {merges +
                 QStringLiteral("join course_class_hours_line l on l.order_id = h.id where l.course_id = %1)")
                     .arg(renamedCourseId),
             newCourse},
            {QStringLiteral("select name || char(10) || mutex_object_list from course_mutex"
                            " where id in (select order_id from course_mutex_object where teacher_id = %1)")
                 .arg(teacherId),
             teacherName},
            {QStringLiteral("select name || char(10) || mutex_object_list from course_mutex"
                            " where id in (select order_id from course_mutex_object where course_id = %1)")
                 .arg(renamedCourseId),
             newCourse},
            {QStringLiteral("select name from course_limit"
                            " where id in (select order_id from course_limit_object where teacher_id = %1)")
                 .arg(teacherId),
             teacherName},
            {disables + QStringLiteral("teacher_id = %1)").arg(teacherId), teacherName},
            {disables + QStringLiteral("course_id = %1)").arg(renamedCourseId), newCourse},
            {disables + QStringLiteral("class_id = %1)").arg(newClassId), newClassShort},
        };
        int held = 0;
        for (const TCheck &c : checks)
            for (const QVariantList &r : rows(c.Sql)) {
                ++held;
                EXPECT_TRUE(r.value(0).toString().contains(c.Name))
                    << c.Name.toStdString() << " missing from \"" << r.value(0).toString().toStdString()
                    << "\"";
            }
        for (const char *sql : {"select name || char(10) || merge_class_line from course_class_merge",
                                "select name || char(10) || mutex_object_list from course_mutex",
                                "select name || char(10) || disable_object_list from course_disable",
                                "select name from course_limit"})
            for (const QVariantList &r : rows(QString::fromLatin1(sql)))
                for (const QString &old : std::as_const(oldNames))
                    EXPECT_FALSE(namesOld(r.value(0).toString(), old, names))
                        << old.toStdString() << " still in \"" << r.value(0).toString().toStdString() << "\"";
        return held;
    }

    void readNames()
    {
        names.clear();
        for (const char *sql : {"select complete_name from school_class", "select name from school_class",
                                "select name from course_course", "select name from course_teacher",
                                "select name from course_place", "select name from course_teacher_group",
                                "select name from school_grade"})
            for (const QVariantList &r : rows(QString::fromLatin1(sql)))
                if (const QString n = r.value(0).toString().trimmed(); !n.isEmpty() && !names.contains(n))
                    names << n;
        for (const QString &old : std::as_const(oldNames))
            EXPECT_FALSE(names.contains(old)) << old.toStdString();
    }

    // The view as a user leaves it to read: the renamed class and its
    // teacher chosen, the query run.
    void prepare(QWidget *window)
    {
        for (THandScheduleView *hand : window->findChildren<THandScheduleView *>()) {
            for (TTimetableSide *side : {hand->ClassSide, hand->TeacherSide})
                if (side && side->SelectObject(side->IsClassSide() ? newClassId : teacherId))
                    side->LoadLessons();
        }
        for (TTimetableQueryView *query : window->findChildren<TTimetableQueryView *>()) {
            if (!query->DBTree)
                continue;
            // The class tree names a class by its own name.
            const QString name = query->KeyField() == QStringLiteral("class_id")     ? newClassShort
                                 : query->KeyField() == QStringLiteral("teacher_id") ? teacherName
                                                                                     : QString();
            query->DBTree->setCurrentIndex(nodeOf(query->DBTree, name));
        }
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->text() == S("查询") && b->isVisibleTo(window) && b->isEnabled())
                QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }

    // The sheet scrolled through as a reader does, a view at a time: its
    // rows take their height as they come into view.
    static void readThrough(TTimetableSheetView *sheet)
    {
        const int rows = sheet->model()->rowCount();
        for (int r = 0; r < rows;) {
            sheet->scrollTo(sheet->model()->index(r, 0), QAbstractItemView::PositionAtTop);
            QApplication::processEvents();
            const int last = sheet->rowAt(sheet->viewport()->height() - 1);
            r = last > r ? last : r + 1;
        }
        sheet->scrollToTop();
        QApplication::processEvents();
    }

    // What is wrong with the names the window shows; its picture saved.
    void look(QWidget *window, const QString &name)
    {
        prepare(window);
        const QList<QAbstractItemView *> views = window->findChildren<QAbstractItemView *>();
        for (QAbstractItemView *v : views)
            if (!qobject_cast<QHeaderView *>(v) && v->style() != &recorder)
                v->setStyle(&recorder);
        recorder.Drawn.clear();
        EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(window, shots + name))) << name.toStdString();
        for (const TDrawnText &d : std::as_const(recorder.Drawn)) {
            ++drawn;
            for (const QString &f : cutNames(d, names, renamed))
                faults << name + QLatin1Char(' ') + (d.View ? d.View->objectName() : QString()) +
                              QLatin1Char(' ') + f;
        }
        // The week grids and sheets that draw their own cells.
        QStringList texts;
        int cells = 0, lastShown = 0;
        for (TScheduleGrid *grid : window->findChildren<TScheduleGrid *>())
            if (grid->isVisibleTo(window))
                for (const QString &f :
                     WeekGridFaults(grid, grid->GetGridUI(), cells, texts) + RuleCellFaults(grid))
                    faults << name + QLatin1Char(' ') + f;
        for (TTimetableQueryView *query : window->findChildren<TTimetableQueryView *>())
            if (query->isVisibleTo(window)) {
                readThrough(query->FGrid);
                for (const QString &f : SheetFaults(query->FGrid, *query->Sheet, cells, texts, lastShown))
                    faults << name + QLatin1Char(' ') + f;
            }
        for (TSchoolHoursView *table : window->findChildren<TSchoolHoursView *>())
            if (table->isVisibleTo(window))
                for (const QString &f : MasterTableFaults(table, cells, texts))
                    faults << name + QLatin1Char(' ') + f;
        gridCells += cells;
        texts += windowTexts(window);
        for (const QString &t : std::as_const(texts)) {
            for (const QString &old : std::as_const(oldNames))
                if (namesOld(t, old, names))
                    faults << QStringLiteral("%1 still says %2: \"%3\"").arg(name, old, t.left(200));
            shownRenamed = shownRenamed || t.contains(newCourse) || t.contains(newClass);
        }
    }

    // Every item of every menu that shows a view (or those of `only`): a
    // page looked at in the main window, a dialog looked at and closed.
    void walk(const QList<int> &only = {})
    {
        QList<QAction *> items;
        for (QAction *entry : main->menuBar()->actions())
            if (entry->menu())
                for (QAction *a : entry->menu()->actions())
                    if (!a->isSeparator() && a->data().toInt() > 0 &&
                        !kLeavesTheSchool.contains(a->data().toInt()) &&
                        (only.isEmpty() || only.contains(a->data().toInt())))
                        items << a;
        for (QAction *a : std::as_const(items)) {
            const QString name = QStringLiteral("%1_%2").arg(a->data().toInt()).arg(a->text());
            bool dialog = false;
            QPointer<QTimer> poll = new QTimer;
            QObject::connect(poll, &QTimer::timeout, [&, poll] {
                QWidget *w = QApplication::activeModalWidget();
                if (!w || !w->isVisible() || qobject_cast<QMessageBox *>(w) ||
                    qobject_cast<TfrmTaskDialog *>(w))
                    return;
                poll->stop();
                dialog = true;
                QApplication::processEvents();
                look(w, name);
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
                else
                    w->close();
            });
            poll->start(30);
            a->trigger();
            QTest::qWait(30);
            delete poll;
            if (!dialog)
                look(main.get(), name);
            ++walked;
            main->Pages()->CloseAllButFirst();
            QApplication::processEvents();
            if (HasFatalFailure())
                return;
        }
    }

    // The class, teacher and place timetables of every object: the
    // workbook each query view exports, read back, and the print, checked
    // and written as a PDF.
    void exportTimetables()
    {
        auto recorded = std::make_unique<TReportRecorder>();
        TReportRecorder *ui = recorded.get();
        reportService->SetUi(std::move(recorded));
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        for (int id : {101141, 101142, 101143}) {
            auto *query = qobject_cast<TTimetableQueryView *>(OpenViewPage(id));
            ASSERT_NE(query, nullptr) << id;
            ASSERT_TRUE(QTest::qWaitFor([&] { return query->isVisible(); }, 10000));
            // Every object: the tree's top node.
            query->DBTree->setCurrentIndex(query->DBTree->model()->index(0, 0));
            QTest::mouseClick(query->btnquery, Qt::LeftButton);
            QApplication::processEvents();

            query->Workbook->Folder = out.path();
            QToolButton *exportButton = query->ToolBar->Button(QStringLiteral("asexport"));
            ASSERT_NE(exportButton, nullptr);
            QTest::mouseClick(exportButton, Qt::LeftButton);
            const QString book = query->Workbook->SavedFileName();
            // A school whose lessons name no place has no place timetable to write.
            if (id == 101143 &&
                value(QStringLiteral("select count(*) from course_class_hours_line where place_id > 0"))
                        .toInt() == 0) {
                EXPECT_TRUE(book.isEmpty()) << book.toStdString();
                std::printf("%d: no place timetable\n", id);
                main->Pages()->CloseAllButFirst();
                continue;
            }
            ASSERT_TRUE(QFileInfo(book).isFile()) << id;
            TXLShelper back;
            ASSERT_TRUE(back.LoadFromFile(book)) << back.LastError().toStdString();
            back.SelectSheet(1);
            int checked = 0;
            for (const QString &f : RowsShortOfLines(back, checked))
                faults << QStringLiteral("%1 workbook %2").arg(id).arg(f);
            EXPECT_GT(checked, 20) << id;
            QStringList texts;
            for (int r = 1; r <= back.UsedRowCount(); ++r)
                for (int c = 1; c <= back.UsedColCount(); ++c)
                    texts << back.GetCellText(r, c);

            ui->Outputs.clear();
            QToolButton *print = query->ToolBar->Button(QStringLiteral("asprint"));
            ASSERT_NE(print, nullptr);
            QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(6, print->height() / 2));
            ASSERT_EQ(ui->Outputs.size(), 1) << id;
            const TReportDocument &doc = ui->Outputs.first().Doc;
            int cells = 0;
            for (const QString &f : PrintFaults(doc, cells, texts))
                faults << QStringLiteral("%1 print %2").arg(id).arg(f);
            const QString pdf = out.filePath(QStringLiteral("%1.pdf").arg(id));
            const TReportExportResult written = ExportReport(doc, TReportExportFormat::Pdf, pdf);
            ASSERT_TRUE(written.Ok) << written.Error.toStdString();
            EXPECT_EQ(pdfPages(pdf), doc.Pages.size()) << id;
            for (const QString &t : std::as_const(texts))
                for (const QString &old : std::as_const(oldNames))
                    if (namesOld(t, old, names))
                        faults << QStringLiteral("%1 export still says %2: \"%3\"")
                                      .arg(id)
                                      .arg(old, t.left(200));
            std::printf("%d: workbook %d rows, %d texts; print %lld pages, PDF %d pages\n", id,
                        back.UsedRowCount(), checked, qlonglong(doc.Pages.size()), pdfPages(pdf));
            pages << int(doc.Pages.size());
            main->Pages()->CloseAllButFirst();
            QApplication::processEvents();
        }
    }

    void walkAndExport()
    {
        TClosedMessages reader;
        std::printf("%s: %d classes\n", qPrintable(CurrentProjectFile()),
                    value(QStringLiteral("select count(*) from school_class")).toInt());
        scheduleEverything();
        ASSERT_FALSE(HasFatalFailure());
        renameCourseAndClass();
        ASSERT_FALSE(HasFatalFailure());
        readNames();
        const int held = checkStoredNameTexts();
        std::printf("%d merge and rule texts hold a renamed course, class or teacher\n", held);
        // The demo's merges and rules name them.
        if (other.isEmpty()) {
            EXPECT_GT(held, 0);
        }
        walk();
        ASSERT_FALSE(HasFatalFailure());
        exportTimetables();
        ASSERT_FALSE(HasFatalFailure());
        std::printf("%d views walked, %d item texts and %d grid cells drawn, %s renamed %s and %s\n", walked,
                    drawn, gridCells, qPrintable(oldNames.join(QLatin1Char('/'))), qPrintable(newCourse),
                    qPrintable(newClass));
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n"
                                      << faults.mid(0, 80).join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shownRenamed);
        EXPECT_GT(drawn, 1000);
    }

    QString other; // a school named by the environment
    TDrawRecorder recorder;
    QStringList names, oldNames, renamed, faults;
    QString newCourse, newClass, newClassShort, teacherName;
    QString shots = QStringLiteral("walk/"); // where the pictures go, and how they begin
    int newClassId = 0, teacherId = 0, renamedCourseId = 0;
    int walked = 0, drawn = 0, gridCells = 0;
    QList<int> pages;
    bool shownRenamed = false;
};

} // namespace

TEST_F(MenuWalk, EveryMenuViewShowsTheRenamedNamesWhole)
{
    walkAndExport();
    EXPECT_GE(walked, 50);
    EXPECT_EQ(pages.size(), 3);
}

// Names longer than the views' usual room: a class of a long name deep in
// the class trees, a course of a long Latin name in the teaching plan. The
// trees and the plan's name column widen to show them whole.
TEST_F(MenuWalk, LongNamesShowWholeInTheTreesAndThePlan)
{
    TClosedMessages reader;
    const int cls = value(S("select id from school_class where complete_name = '初一(3)班'")).toInt();
    const int course = value(S("select id from course_course where name = '地理'")).toInt();
    ASSERT_GT(cls, 0);
    ASSERT_GT(course, 0);
    renameThroughList(100104, cls, S("(11)班金属加工与焊接实验"));
    ASSERT_FALSE(HasFatalFailure());
    renameThroughList(100103, course, QStringLiteral("Religious & Moral Education"));
    ASSERT_FALSE(HasFatalFailure());
    renamed = {S("初一(11)班金属加工与焊接实验"), QStringLiteral("Religious & Moral Education")};
    shots = QStringLiteral("walk/long_");
    readNames();
    walk({100111, 100691, 101141});
    EXPECT_EQ(walked, 3);
    EXPECT_GT(drawn, 100);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

class OtherSchoolWalk : public MenuWalk
{
protected:
    void SetUp() override
    {
        other = qEnvironmentVariable("CS_WALK_SCHOOL");
        if (other.isEmpty())
            GTEST_SKIP() << "CS_WALK_SCHOOL names no school";
        MenuWalk::SetUp();
    }
};

TEST_F(OtherSchoolWalk, EveryMenuViewShowsTheRenamedNamesWhole)
{
    walkAndExport();
}
