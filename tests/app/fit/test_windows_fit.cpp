// Every view and dialog on the most common school laptop screen, 1366 × 768:
// the program runs logged into the demo school on an offscreen screen of
// that size; no window is larger than the screen's available area, a page
// never widens the main window, every button lies inside its window, and
// no Latin word stands among the texts a user reads.
#include "../DialogClasses.h"
#include "../LaptopScreen.h"
#include "app/ProgramSetup.h"
#include "app/ProgramViews.h"
#include "controls/grid/DataGrid.h"
#include "core/AppPaths.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/lang/LangText.h"
#include "core/model/ModelTables.h"
#include "core/notice/Messages.h"
#include "core/parser/MainClientParser.h"
#include "core/service/DBControl.h"
#include "core/ui/TaskDialog.h"
#include "reports/ReportService.h"
#include "reports/designer/TfrmReportDesigner.h"
#include "reports/ui/ReportPageView.h"
#include "reports/ui/TfrmReportPreview.h"
#include "shell/StartupProject.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/baseforms/frmBaseInfoV.h"
#include "shell/frmMain.h"
#include "shell/images/ShellImages.h"
#include "shell/menu/MenuApi.h"
#include "shell/menu/MenuPainter.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/LoginDialog.h"
#include "shell/session/MenuCommands.h"
#include "shell/session/ProjectFiles.h"
#include "support/Screenshot.h"
#include "support/test_env.h"
#include "timetable/TimetableQueryView.h"
#include "timetable/TimetableSheet.h"
#include "timetable/TimetableSheetView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace
{

// Message boxes a step shows by itself are read and closed.
struct Reader {
    QStringList texts;
    QTimer closer;
    Reader()
    {
        SetMessageWindows({[this](const QString &t, const QString &, int) {
                               texts << t;
                               return 1;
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
};

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString describe(const QWidget *w)
{
    QString s = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        s += QLatin1Char(' ') + w->objectName();
    if (auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        s += QStringLiteral(" \"%1\"").arg(b->text());
    return s;
}

// The part of the button one can reach: clipped by every parent up to the
// window, except that a scroll area's content is reached by scrolling. A
// button shown is whole inside that chain.
bool reachable(const QAbstractButton *b)
{
    QRect r = b->rect();
    for (const QWidget *w = b; !w->isWindow(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        r.translate(w->pos());
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
        if (area && area->viewport() == parent) {
            r = parent->rect(); // scrolled into view when needed
            continue;
        }
        if (!parent->rect().contains(r))
            return false;
    }
    return true;
}

// Every shown button of the window that is not inside it.
QStringList buttonsOutside(QWidget *window)
{
    QStringList out;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(window) || b->window() != window)
            continue;
        if (!reachable(b))
            out << describe(b) + QStringLiteral(" at ") +
                       QStringLiteral("%1,%2 %3×%4")
                           .arg(b->mapTo(window, QPoint()).x())
                           .arg(b->mapTo(window, QPoint()).y())
                           .arg(b->width())
                           .arg(b->height());
    }
    return out;
}

QString sizeText(const QSize &s)
{
    return QStringLiteral("%1×%2").arg(s.width()).arg(s.height());
}

// The faults of one window shown on the screen, "" when none.
QString windowFaults(QWidget *window)
{
    QStringList faults;
    const QRect frame = window->frameGeometry();
    if (!available().contains(frame))
        faults << QStringLiteral("frame %1 at %2,%3 outside the available %4")
                      .arg(sizeText(frame.size()))
                      .arg(frame.x())
                      .arg(frame.y())
                      .arg(sizeText(available().size()));
    const QStringList outside = buttonsOutside(window);
    if (!outside.isEmpty())
        faults << QStringLiteral("buttons outside: ") + outside.join(QStringLiteral("; "));
    return faults.join(QStringLiteral(" | "));
}

// Latin words among the texts a user reads in the window: captions, labels,
// buttons, tabs, group titles and column headers. Format names and the
// program's own name stand as they are.
QStringList latinWords(QWidget *window)
{
    static const QSet<QString> allowed = {
        QStringLiteral("PDF"), QStringLiteral("XLSX"), QStringLiteral("XLS"), QStringLiteral("DOCX"),
        QStringLiteral("CSV"), QStringLiteral("ODS"), QStringLiteral("XML"), QStringLiteral("JPEG"),
        QStringLiteral("JPG"), QStringLiteral("BMP"), QStringLiteral("TIFF"), QStringLiteral("PNG"),
        QStringLiteral("SQL"), QStringLiteral("Excel"), QStringLiteral("Lumetra"), QStringLiteral("or"),
        QStringLiteral("qvx"), QStringLiteral("rdb"), QStringLiteral("xlsx"), QStringLiteral("xls"),
        // Keys as the keyboard names them, the record number and centimetres.
        QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("Alt"), QStringLiteral("SPACE"),
        QStringLiteral("Enter"), QStringLiteral("Esc"), QStringLiteral("Del"), QStringLiteral("ID"),
        QStringLiteral("CM")};
    QStringList texts{window->windowTitle()};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto *l = qobject_cast<QLabel *>(w))
            texts << QTextDocumentFragment::fromHtml(l->text()).toPlainText();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            texts << g->title();
        else if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
        else if (auto *h = qobject_cast<QHeaderView *>(w); h && h->model())
            for (int i = 0; i < h->count(); ++i)
                if (!h->isSectionHidden(i))
                    texts << h->model()->headerData(i, h->orientation()).toString();
    }
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    // A path (the project file's, in the window's caption) is the user's data.
    static const QRegularExpression path(QStringLiteral("/\\S*"));
    QStringList found;
    for (QString t : std::as_const(texts))
        for (auto it = word.globalMatch(t.remove(path)); it.hasNext();) {
            const QString w = it.next().captured();
            if (!allowed.contains(w) && !found.contains(w))
                found << w;
        }
    return found;
}

// Enter in the first field presses the default button (确认, 确定 or 登录;
// its own work is cut off first so nothing is saved), Esc closes the
// dialog. "" when both hold.
int enterTried = 0;
QString keyFaults(QDialog *d)
{
    QStringList faults;
    QAbstractButton *ok = nullptr;
    for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(d) && b->isEnabled() &&
            QStringList{QStringLiteral("确认"), QStringLiteral("确定"), QStringLiteral("登录")}.contains(
                b->text()))
            ok = b;
    QLineEdit *field = nullptr;
    for (QLineEdit *e : d->findChildren<QLineEdit *>()) {
        bool inGrid = false;
        for (QWidget *p = e->parentWidget(); p && p != d; p = p->parentWidget())
            inGrid = inGrid || qobject_cast<QAbstractItemView *>(p);
        // A picker's own edit keeps Enter for its list, and so does a
        // search box: Enter there searches and presses nothing.
        if (!field && !inGrid && e->metaObject() == &QLineEdit::staticMetaObject && e->isVisibleTo(d) &&
            e->isEnabled() && !e->isReadOnly() && !e->property("csEnterStays").toBool())
            field = e;
    }
    if (ok && field) {
        ++enterTried;
        QObject::disconnect(ok, &QAbstractButton::clicked, nullptr, nullptr);
        int pressed = 0;
        QObject::connect(ok, &QAbstractButton::clicked, [&pressed] { ++pressed; });
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        if (pressed != 1)
            faults << QStringLiteral("Enter in %3 pressed %1 %2 times")
                          .arg(ok->text())
                          .arg(pressed)
                          .arg(describe(field) + QLatin1Char('/') + describe(field->parentWidget()));
    }
    if (d->isVisible()) {
        QWidget *focus = d->focusWidget();
        QTest::keyClick(focus ? focus : d, Qt::Key_Escape);
        if (d->isVisible())
            faults << QStringLiteral("Esc leaves it open");
    }
    return faults.join(QStringLiteral(" | "));
}

// Tool-bar buttons of the window whose caption does not fit the button,
// and how many were looked at; a button the bar moved to its overflow
// menu is hidden and fine.
QStringList cutToolCaptions(QWidget *window, int &looked)
{
    QStringList out;
    for (QToolButton *b : window->findChildren<QToolButton *>()) {
        if (!qobject_cast<QToolBar *>(b->parentWidget()) || !b->isVisibleTo(window) || b->text().isEmpty())
            continue;
        ++looked;
        QString text = b->text();
        text.remove(QLatin1Char('&'));
        int needed = b->fontMetrics().horizontalAdvance(text);
        if (b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !b->icon().isNull())
            needed += b->iconSize().width();
        int room = b->width();
        if (b->popupMode() == QToolButton::MenuButtonPopup)
            room -= b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, b);
        if (needed > room)
            out << QStringLiteral("%1 %2>%3").arg(describe(b)).arg(needed).arg(room);
    }
    return out;
}

class WindowsFit : public DemoProgramTest
{
protected:
    void SetUp() override
    {
        DemoProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        startSize = main->frameGeometry().size();
    }
    // The faults of the modal dialog `open` shows ("" when none); `look`
    // sees it before it closes.
    QString dialogFaults(const std::function<void()> &open, QSize &size,
                         const std::function<void(QDialog *)> &look = {})
    {
        QString faults = QStringLiteral("did not open");
        whenModal<QDialog>([&](QDialog *d) {
            QApplication::processEvents();
            size = d->frameGeometry().size();
            faults = windowFaults(d);
            if (const QStringList latin = latinWords(d); !latin.isEmpty())
                faults += (faults.isEmpty() ? QString() : QStringLiteral(" | ")) +
                          QStringLiteral("Latin words: ") + latin.join(QLatin1Char(' '));
            if (look)
                look(d);
            const QString keys = keyFaults(d);
            if (!keys.isEmpty())
                faults += (faults.isEmpty() ? QString() : QStringLiteral(" | ")) + keys;
            if (d->isVisible())
                d->reject();
        });
        open();
        QApplication::processEvents();
        return faults;
    }
    void picture(QWidget *w, const char *name)
    {
        EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(w, QString::fromLatin1(name)))) << name;
    }

    QSize startSize;
};

} // namespace

TEST_F(WindowsFit, TheMainWindowStartsFillingTheScreen)
{
    EXPECT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
    EXPECT_TRUE(available().contains(main->frameGeometry())) << sizeText(startSize).toStdString();
    // Filling: at most the frame's margins short of the available area.
    EXPECT_GE(startSize.width(), available().width() - 16) << sizeText(startSize).toStdString();
    EXPECT_GE(startSize.height(), available().height() - 48) << sizeText(startSize).toStdString();
}

// Every registered view as a page: the main window keeps its size and the
// page's buttons lie inside it.
TEST_F(WindowsFit, EveryPageFitsTheMainWindow)
{
    Reader reader;
    TQMemTable menu;
    ASSERT_TRUE(TMenuApi::LoadLocalMenu(menu));
    QHash<int, int> showType;
    for (menu.First(); !menu.Eof(); menu.Next())
        showType.insert(menu.FieldByName(QStringLiteral("ui_view_id"))->AsInteger(),
                        menu.FieldByName(QStringLiteral("show_type"))->AsInteger());
    QStringList faults, sizes;
    int pages = 0;
    for (int id : RegisteredViewIds()) {
        const TUIData *view = FindViewData(id);
        if (!view || view->FormClass.isEmpty() ||
            showType.value(id, MenuShow::Page - 1) != MenuShow::Page - 1)
            continue;
        QWidget *form = OpenViewPage(id);
        if (!form)
            continue;
        if (qobject_cast<TfrmBaseInfoV *>(form)) // a dialog registered by id, tested below
            continue;
        ++pages;
        QTest::qWait(50);
        const QSize size = main->frameGeometry().size();
        sizes << QStringLiteral("%1 %2: %3").arg(id).arg(view->Caption, sizeText(size));
        QString f = windowFaults(main.get());
        if (const QStringList latin = latinWords(main.get()); !latin.isEmpty())
            f += QStringLiteral(" | Latin words: ") + latin.join(QLatin1Char(' '));
        if (size.width() > startSize.width() || size.height() > startSize.height())
            f += QStringLiteral(" | the main window grew to ") + sizeText(size);
        if (!f.isEmpty())
            faults << QStringLiteral("%1 %2: %3").arg(id).arg(view->Caption, f);
        if (id == 101101)
            picture(main.get(), "fit_1366_101101_class_teacher_adjust");
        else if (id == 100301)
            picture(main.get(), "fit_1366_100301_class_rules");
        else if (id == 100691)
            picture(main.get(), "fit_1366_100691_auto_schedule");
        main->Pages()->CloseAllButFirst();
        QApplication::processEvents();
        main->resize(startSize - (main->frameGeometry().size() - main->size()));
    }
    std::printf("%s\n", qPrintable(sizes.join(QLatin1Char('\n'))));
    EXPECT_GT(pages, 40);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Every dialog the commands, the modal menu items and the tool bars open by
// class name.
TEST_F(WindowsFit, EveryDialogFitsTheScreen)
{
    Reader reader;
    QStringList faults, sizes;
    for (const char *cls : kDialogClasses) {
        if (!HasViewClass(QString::fromLatin1(cls)))
            continue;
        QSize size;
        const QString f = dialogFaults([cls] { ShowClassModal(cls, false); }, size,
                                       [&](QDialog *d) {
                                           if (QByteArray(cls) == "TfrmSetttingPlanTime")
                                               picture(d, "fit_1366_school_settings");
                                       });
        sizes << QStringLiteral("%1: %2").arg(QString::fromLatin1(cls), sizeText(size));
        if (!f.isEmpty())
            faults << QStringLiteral("%1: %2").arg(QString::fromLatin1(cls), f);
    }
    std::printf("%s\n", qPrintable(sizes.join(QLatin1Char('\n'))));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(enterTried, 5);
}

// The report designer and the print preview of a class timetable.
TEST_F(WindowsFit, TheDesignerAndThePrintPreviewFitTheScreen)
{
    Reader reader;
    Tfrmclassschedulequery *query = qobject_cast<Tfrmclassschedulequery *>(OpenViewPage(101141));
    ASSERT_NE(query, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return query->isVisible(); }, 10000));
    QApplication::processEvents();
    // The first class: the first leaf of the tree.
    QModelIndex cls = query->DBTree->model()->index(0, 0);
    while (query->DBTree->model()->rowCount(cls) > 0)
        cls = query->DBTree->model()->index(0, 0, cls);
    ASSERT_TRUE(cls.isValid());
    query->DBTree->setCurrentIndex(cls);
    QTest::mouseClick(query->btnquery, Qt::LeftButton);

    QSize previewSize;
    const QString preview = dialogFaults(
        [&] {
            QToolButton *print = query->ToolBar->Button(QStringLiteral("asprint"));
            ASSERT_NE(print, nullptr);
            QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(6, print->height() / 2));
        },
        previewSize,
        [&](QDialog *d) {
            picture(d, "fit_1366_print_preview");
            // The whole page, at the window's size.
            auto *p = qobject_cast<TfrmReportPreview *>(d);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(p->PageArea()->viewport()->rect().contains(p->PageView()->geometry()));
            EXPECT_LT(p->PageView()->Zoom(), 1.0);
        });
    std::printf("TfrmReportPreview: %s\n", qPrintable(sizeText(previewSize)));
    EXPECT_TRUE(preview.isEmpty()) << preview.toStdString();

    QSize designerSize;
    const QString designer = dialogFaults(
        [&] {
            std::unique_ptr<QWidget> form(CreateViewForm(QStringLiteral("TfrmReportDesigner"), 0));
            auto *d = qobject_cast<TfrmReportDesigner *>(form.get());
            ASSERT_NE(d, nullptr);
            d->exec();
        },
        designerSize, [&](QDialog *d) { picture(d, "fit_1366_report_designer"); });
    std::printf("TfrmReportDesigner: %s\n", qPrintable(sizeText(designerSize)));
    EXPECT_TRUE(designer.isEmpty()) << designer.toStdString();
}

// The size and place the user leaves the window at come back at the next
// start; a place off every screen comes back onto the screen.
TEST_F(WindowsFit, TheMainWindowOpensWhereItWasLeft)
{
    main->setWindowState(Qt::WindowNoState);
    main->setGeometry(100, 80, 900, 600);
    QApplication::processEvents();
    main->close();
    TfrmMain again;
    again.ShowAtStart();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.size(), QSize(900, 600));
    // The place, give or take what the platform counts of the frame.
    EXPECT_NEAR(again.geometry().x(), 100, 20);
    EXPECT_NEAR(again.geometry().y(), 80, 20);

    again.setGeometry(3000, 2000, 900, 600);
    QApplication::processEvents();
    again.close();
    TfrmMain third;
    third.ShowAtStart();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&third));
    EXPECT_TRUE(available().contains(third.frameGeometry()))
        << third.frameGeometry().x() << "," << third.frameGeometry().y();
    EXPECT_EQ(third.size(), QSize(900, 600));
}

// One class's week on the laptop screen: the sheet's rows shrink until the
// last period shows without scrolling, none below the lines a lesson cell
// shows (course and teacher); a lower window keeps the rows readable and
// scrolls, and the full height shows the week again.
TEST_F(WindowsFit, TheClassTimetableShowsTheWholeWeek)
{
    Reader reader;
    auto *query = qobject_cast<Tfrmclassschedulequery *>(OpenViewPage(101141));
    ASSERT_NE(query, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return query->isVisible(); }, 10000));
    QModelIndex cls = query->DBTree->model()->index(0, 0);
    while (query->DBTree->model()->rowCount(cls) > 0)
        cls = query->DBTree->model()->index(0, 0, cls);
    query->DBTree->setCurrentIndex(cls);
    QTest::mouseClick(query->btnquery, Qt::LeftButton);
    QApplication::processEvents();

    TTimetableSheetView *grid = query->FGrid;
    const int periods = query->dsSection->RecordCount();
    const int weekdays = query->dsWeekly->RecordCount();
    ASSERT_GT(periods, 5);
    // Title, term, a gap and the weekday header come before the periods.
    const int firstPeriod = 5, lastPeriod = 4 + periods;
    ASSERT_EQ(query->Sheet->Text(4, 3), QStringLiteral("星期一"));
    ASSERT_FALSE(query->Sheet->Text(lastPeriod, 2).isEmpty());
    const TCellShow show = query->DisplayFlags();
    const int lines = int(show.Course) + int(show.Teacher) + int(show.Place);
    ASSERT_EQ(lines, 2);
    auto lowRows = [&] {
        QStringList low;
        for (int r = firstPeriod; r <= lastPeriod; ++r) {
            const QFont f = grid->model()->index(r, 3).data(Qt::FontRole).value<QFont>();
            const int needed = lines * QFontMetrics(f).lineSpacing();
            if (grid->rowHeight(r) < needed)
                low << QStringLiteral("%1: %2 < %3").arg(r).arg(grid->rowHeight(r)).arg(needed);
        }
        return low.join(QStringLiteral(", ")).toStdString();
    };
    auto weekShown = [&] {
        const QRect last = grid->visualRect(grid->model()->index(lastPeriod, 2 + weekdays));
        return !last.isEmpty() && grid->viewport()->rect().contains(last);
    };
    // Beside the week, every line of the class's plan, each column whole.
    auto planShown = [&] {
        QAbstractItemView *plan = query->LowerGrid;
        const int rows = plan->model()->rowCount(), columns = plan->model()->columnCount();
        for (int c = 0; c < columns; ++c) {
            const QRect cell = plan->visualRect(plan->model()->index(rows - 1, c));
            if (!cell.isEmpty() && !plan->viewport()->rect().contains(cell))
                return false;
        }
        return rows > 5 && plan->isVisible() &&
               plan->mapToGlobal(QPoint()).y() < grid->mapToGlobal(grid->rect().center()).y();
    };
    EXPECT_TRUE(weekShown()) << grid->viewport()->height() << " in " << sizeText(main->size()).toStdString();
    EXPECT_TRUE(planShown());
    EXPECT_EQ(lowRows(), "");
    EXPECT_EQ(query->Sheet->RowHeight(lastPeriod), 72); // printing and export keep the sheet's own
    picture(main.get(), "fit_1366_101141_class_query");

    main->resize(main->width(), 560);
    QApplication::processEvents();
    EXPECT_EQ(lowRows(), "");
    EXPECT_FALSE(weekShown());
    EXPECT_GT(grid->verticalScrollBar()->maximum(), 0);
    picture(main.get(), "fit_1366_101141_class_query_low");

    main->resize(startSize - (main->frameGeometry().size() - main->size()));
    QApplication::processEvents();
    EXPECT_TRUE(weekShown()) << grid->viewport()->height() << " in " << sizeText(main->size()).toStdString();

    // The window the program opens on a 1366 x 768 screen whose frame it
    // cannot see (it leaves room for a title bar and borders).
    main->resize(1358, 732);
    QApplication::processEvents();
    EXPECT_TRUE(weekShown()) << grid->viewport()->height() << " in " << sizeText(main->size()).toStdString();
    EXPECT_TRUE(planShown());
    EXPECT_EQ(lowRows(), "");
    picture(main.get(), "fit_1358_101141_class_query");
}

// The metadata views' tool bars (models, model fields, report fields) and
// the SQL window show every caption whole, or move a button to the
// overflow menu.
TEST_F(WindowsFit, ToolBarCaptionsOfTheMetadataViewsAreWhole)
{
    Reader reader;
    QStringList faults;
    for (int id : {100076, 100077, 100079}) {
        QWidget *form = OpenViewPage(id);
        ASSERT_NE(form, nullptr) << id;
        QTest::qWait(50);
        int looked = 0;
        const QStringList cut = cutToolCaptions(main.get(), looked);
        EXPECT_GE(looked, 5) << id;
        if (!cut.isEmpty())
            faults << QStringLiteral("%1: %2").arg(id).arg(cut.join(QStringLiteral("; ")));
        if (id == 100077) {
            auto *sql = form->findChild<QAbstractButton *>(QStringLiteral("btnSQL"));
            ASSERT_NE(sql, nullptr);
            QSize size;
            int inTool = 0;
            const QString f =
                dialogFaults([sql] { QTest::mouseClick(sql, Qt::LeftButton); }, size,
                             [&](QDialog *d) {
                                 const QStringList c = cutToolCaptions(d, inTool);
                                 if (!c.isEmpty())
                                     faults << QStringLiteral("SQL: ") + c.join(QStringLiteral("; "));
                                 picture(d, "fit_1366_sql_tool");
                             });
            EXPECT_TRUE(f.isEmpty()) << f.toStdString();
            EXPECT_EQ(inTool, 3);
        }
        if (id == 100079)
            picture(main.get(), "fit_1366_100079_report_fields");
        main->Pages()->CloseAllButFirst();
        QApplication::processEvents();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// "单双周" (odd and even weeks) stands whole wherever a page shows it: in
// the swap page's texts, and as the column title of the teaching plan.
TEST_F(WindowsFit, OddAndEvenWeeksStandWhole)
{
    Reader reader;
    const QString word = QStringLiteral("单双周");
    QStringList faults;
    int shown = 0;
    for (int id : {101161, 100111}) {
        QWidget *form = OpenViewPage(id);
        ASSERT_NE(form, nullptr) << id;
        QTest::qWait(50);
        auto check = [&](const QWidget *w, const QString &text, int room) {
            if (!text.contains(word))
                return;
            ++shown;
            const int needed = w->fontMetrics().horizontalAdvance(text);
            if (needed > room)
                faults << QStringLiteral("%1 %2: \"%3\" %4>%5")
                              .arg(id)
                              .arg(describe(w), text)
                              .arg(needed)
                              .arg(room);
        };
        for (QWidget *w : form->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(form))
                continue;
            if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap())
                check(l, l->text(), l->contentsRect().width());
            else if (auto *h = qobject_cast<QHeaderView *>(w); h && h->model())
                for (int i = 0; i < h->count(); ++i)
                    if (!h->isSectionHidden(i))
                        check(h,
                              h->model()
                                  ->headerData(i, h->orientation())
                                  .toString()
                                  .section(QLatin1Char('|'), -1),
                              h->sectionSize(i));
        }
        main->Pages()->CloseAllButFirst();
        QApplication::processEvents();
    }
    EXPECT_GE(shown, 1);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
