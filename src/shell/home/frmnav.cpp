/*
 * Builds the home page from two static tables: kTabs creates the tabs, and the rows of Table()
 * then fill each tab's link column and tile grid. Rows refer to tabs by position, so all tabs must
 * exist before any row is processed. The constructor does this once; afterwards resizeEvent only
 * sets the tab control's dimensions.
 */
#include "frmnav.h"

#include "FunListControl.h"
#include "TabControl.h"
#include "VerticalButtonGroup.h"
#include "shell/registry/ViewRegistry.h"

#include <QVBoxLayout>

namespace
{
// Caption holds UTF-8 text, the other two plain ASCII picture names; buildNavigation decodes them
// accordingly.
struct TabDef {
    const char *Caption;
    const char *Image;
    const char *Section;
};
// A tab's position here is the number that Entry::Tab refers to, so reordering these rows means
// renumbering the entries in Table().
const TabDef kTabs[] = {
    {"排课调课", "SCHEDULECOURSE", "NAV_SCHEDULE"},
    {"基础资料", "BASESETTING", "NAV_BASIC"},
    {"排课规则", "SCHEDULERULE", "NAV_RULE"},
    {"教务统计", "REPORT", "NAV_REPORT"},
};
} // namespace

const QList<Tfrmnav::Entry> &Tfrmnav::Table()
{
    // Built on the first call and shared by every page. Within a tab, row order is the order in
    // which tiles or links are added, so gap rows matter: removing one moves up the tiles after
    // it. ViewId is no unique key, since 100101 stands on tabs 0 and 1 and 100301 on tabs 0 and 2.
    // GroupEnd splits the links of tab 0 into groups of one, three and four.
    static const QList<Entry> table = {
        // Tab 0 tiles: school data and plan, rules, fixed lessons, automatic scheduling, adjustment.
        {0, false, "SCHOOL", 100101, 2, false},
        {0, false, "CLASSDISABLE", 100301, 0, false},
        {0, false, "CLASSTEACHERPRESCHEDULE", 100601, 0, false},
        {0, false, "", 0, 0, false},
        {0, false, "CLASSTEACHERSCHEDULE", 101101, 0, false},
        {0, false, "OPENIMPORT", 100112, 2, false},
        {0, false, "CLASSMERGE", 100121, 2, false},
        {0, false, "CLASSPRESCHEDULE", 100602, 0, false},
        {0, false, "AUTOSCHEDULE", 100691, 0, false},
        {0, false, "CLASSSCHEDULE", 101102, 0, false},
        {0, false, "CLASSHOURS", 100111, 0, false},
        {0, false, "COURSECROSS", 100122, 2, false},
        {0, false, "TEACHERPRESCHEDULE", 100603, 0, false},
        {0, false, "", 0, 0, false},
        {0, false, "TEACHERSCHEDULE", 101103, 0, false},
        // Tab 0 links.
        {0, true, "STAR", 100118, 2, true},
        {0, true, "STAR", 101141, 0, false},
        {0, true, "STAR", 101142, 0, false},
        {0, true, "STAR", 101143, 0, true},
        {0, true, "STAR", 101166, 0, false},
        {0, true, "STAR", 101167, 0, false},
        {0, true, "STAR", 101161, 0, false},
        {0, true, "STAR", 101162, 0, false},
        // Tab 1 tiles.
        {1, false, "SCHOOL", 100101, 2, false},
        {1, false, "CLASS", 100104, 2, false},
        {1, false, "", 0, 0, false},
        {1, false, "", 0, 0, false},
        {1, false, "", 0, 0, false},
        {1, false, "TEACHER", 100102, 2, false},
        {1, false, "COURSE", 100103, 2, false},
        {1, false, "OPENIMPORT", 100112, 2, false},
        {1, false, "CLASSMERGE", 100121, 2, false},
        {1, false, "COURSECROSS", 100122, 2, false},
        {1, false, "PLACE", 100105, 2, false},
        {1, false, "CLASSHOURS", 100111, 0, false},
        {1, false, "", 0, 0, false},
        {1, false, "", 0, 0, false},
        {1, false, "", 0, 0, false},
        {1, false, "", 0, 0, false},
        // Tab 2 tiles.
        {2, false, "CLASSDISABLE", 100301, 0, false},
        {2, false, "CLASSHOURSDISABLE", 100302, 0, false},
        {2, false, "COURSEDISABLE", 100303, 0, false},
        {2, false, "TEACHERGROUPDISABLE", 100304, 0, false},
        {2, false, "TEACHERDISABLE", 100305, 0, false},
        {2, false, "CLASSTEAHCERDISABLE", 100306, 0, false},
        {2, false, "PLACEDISABLE", 100307, 0, false},
        {2, false, "TEACHERMUTEX", 100311, 0, false},
        {2, false, "COURSEMUTEX", 100312, 0, false},
        {2, false, "PLACEMUTEX", 100313, 0, false},
        {2, false, "TEACHERSESECTIONMUTEX", 100314, 0, false},
        {2, false, "COURSESECTIONMUTEX", 100315, 0, false},
        {2, false, "PLACESESECTIONMUTEX", 100316, 0, false},
        {2, false, "TEACHERLIMIT", 100321, 2, false},
        {2, false, "CLASSHOURSLIMIT", 100322, 2, false},
        // Tab 3 tiles.
        {3, false, "CLASSHOURSCOUNT", 102101, 0, false},
        {3, false, "TEACHERHOURSCOUNT", 102102, 0, false},
        {3, false, "PLACEHOURSCOUNT", 102103, 0, false},
        {3, false, "TEACHERHOURSCOUNT", 102151, 0, false},
        {3, false, "TEACHERHOURSQUERY", 102152, 0, false},
        {3, false, "", 0, 0, false},
        {3, false, "", 0, 0, false},
        {3, false, "", 0, 0, false},
        {3, false, "", 0, 0, false},
        {3, false, "", 0, 0, false},
        {3, false, "", 0, 0, false},
        {3, false, "", 0, 0, false},
        {3, false, "", 0, 0, false},
        {3, false, "", 0, 0, false},
        {3, false, "", 0, 0, false},
    };
    return table;
}

Tfrmnav::Tfrmnav(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmnav"));
    setWindowTitle(QStringLiteral("业务导航"));
    // Closing the page destroys it together with its children, so a pointer to it must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt holds back the resize event of a widget not yet shown, so resizeEvent runs only after
    // buildNavigation has set FTab.
    resize(1398, 700);
    buildNavigation();
}

void Tfrmnav::buildNavigation()
{
    FTab = new TBGRATabControl(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTab);
    // These two widths last until the first resizeEvent, which sets 120 and 200 instead.
    FTab->SetTabWidth(150);
    FTab->SetRightWidth(180);
    // ButtonHeight and TitleImageHeight are plain fields that trigger no layout when assigned; the
    // Relayout at the end takes them into account.
    FTab->ButtonHeight = 90;
    FTab->TitleImageHeight = 80;
    for (const TabDef &t : kTabs)
        FTab->AddTab(QString::fromUtf8(t.Caption), QString::fromLatin1(t.Image),
                     QString::fromLatin1(t.Section));
    // Tab() indexes the tab list directly, so every Tab value in the table must be below the
    // number of rows in kTabs.
    for (const Entry &e : Table())
        if (e.Link)
            FTab->Tab(e.Tab).LinkList->AddButton(e.ViewId, e.Kind, e.GroupEnd);
    // Tabs 1, 2, 0, 3: the order their grids were first filled in.
    for (int tab : {1, 2, 0, 3}) {
        TFunListControl *grid = FTab->Tab(tab).TileGrid;
        // The whole table is scanned for each tab, so rows of different tabs may be mixed; only
        // their order within one tab counts. Gap rows are passed to AddFunction as well, with view
        // 0.
        for (const Entry &e : Table())
            if (e.Tab == tab && !e.Link)
                grid->AddFunction(QString::fromLatin1(e.Image), e.ViewId, e.Kind);
        // Called only after the grid has received all its entries.
        grid->BuildButtons(5, 100, 120, 100);
    }
    FTab->Relayout();
}

void Tfrmnav::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Applied on every resize, so a title height or width set elsewhere lasts only until the next
    // one. To change these dimensions for good, change them here.
    FTab->SetTitleHeight(72);
    FTab->SetTabWidth(120);
    FTab->SetRightWidth(200);
    FTab->SetRightButtonWidth(120);
}

void RegisterNavigationView()
{
    // Hands over a factory, not a page: each call creates a new Tfrmnav under the given parent. It
    // has to run before the class name is first looked up.
    RegisterViewClass(QStringLiteral("Tfrmnav"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmnav(parent); });
}
