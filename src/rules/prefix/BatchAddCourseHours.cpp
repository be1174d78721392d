/*
 * Places the ticked lessons at one chosen weekday and period. FormCreate loads the lesson rows and
 * fills the two slot boxes; the search line above the tree finds nodes or ticks them by course
 * name. DoSave checks the slot and the selection, turns the rows of dsmain into lessons and hands
 * them to PlaceLessonsAtSlot. Whether the dialog then closes depends on what was written and what
 * was refused.
 */
#include "rules/prefix/BatchAddCourseHours.h"

#include "controls/LocatorEnter.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "engine/job/SchedulerQueries.h"
#include "grids/schedule/ScheduleCore.h"
#include "rules/prefix/BatchPlacement.h"
#include "rules/prefix/ToolDialogSpecs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// id, name; an empty first row, then the rows of source.
void fillChoice(TQMemTable &list, const TQMemTable &source, QComboBox &box)
{
    list.Close();
    list.ClearFields();
    list.AddField(S("id"), ftInteger);
    list.AddField(S("name"), ftWideString, 32);
    list.Open();
    // The empty row carries id 0, which chosen() also returns for a box without a selection, so
    // both count as no choice.
    list.AppendRecord({0, QString()});
    box.clear();
    box.addItem(QString(), 0);
    const int id = source.FieldIndex(S("id")), name = source.FieldIndex(S("name"));
    // Without an id field the loop does not run and the list keeps just its empty row.
    for (int r = 0; id >= 0 && r < source.RecordCount(); ++r) {
        list.AppendRecord({source.RowValue(r, id), source.RowValue(r, name)});
        box.addItem(source.RowValue(r, name).toString(), source.RowValue(r, id));
    }
    box.setCurrentIndex(-1);
}
} // namespace

Tfrmbatchaddcoursehours::Tfrmbatchaddcoursehours(QWidget *parent)
    : TTickToolDialog(ClassHoursToolSpec(), S("批量添加课时"), parent),
      dsweekly(std::make_unique<TQMemTable>()), dssection(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("frmbatchaddcoursehours"));
    auto *strip = new QWidget(pnlleft);
    strip->setObjectName(QStringLiteral("pnllfttop"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 4, 4, 4);
    auto *label = new QLabel(S("班级课程"), strip);
    edttext = new QLineEdit(strip);
    edttext->setObjectName(QStringLiteral("edttext"));
    edttext->setPlaceholderText(S("课程名称"));
    edttext->setAccessibleName(S("课程名称"));
    label->setBuddy(edttext);
    btnSelcheck = new QPushButton(S("勾选"), strip);
    btnSelcheck->setObjectName(QStringLiteral("btnSelcheck"));
    btnSelcheck->setToolTip(S("勾选名称含所填课程的班级课程"));
    btnSelcheck->setAutoDefault(false);
    row->addWidget(label);
    row->addWidget(edttext, 1);
    row->addWidget(btnSelcheck);
    // Index 0 puts the strip above what the base dialog has already placed on the left.
    LeftLayout->insertWidget(0, strip);

    auto *slotPanel = new QWidget(pnlclient);
    slotPanel->setObjectName(QStringLiteral("pnlslot"));
    auto *slotRow = new QHBoxLayout(slotPanel);
    slotRow->setContentsMargins(4, 0, 4, 0);
    auto *weekLabel = new QLabel(S("工作日"), slotPanel);
    cbbweekly = new QComboBox(slotPanel);
    cbbweekly->setObjectName(QStringLiteral("cbbweekly"));
    cbbweekly->setAccessibleName(S("工作日"));
    weekLabel->setBuddy(cbbweekly);
    auto *sectionLabel = new QLabel(S("节次"), slotPanel);
    cbbsection = new QComboBox(slotPanel);
    cbbsection->setObjectName(QStringLiteral("cbbsection"));
    cbbsection->setAccessibleName(S("节次"));
    sectionLabel->setBuddy(cbbsection);
    slotRow->addWidget(weekLabel);
    slotRow->addWidget(cbbweekly, 1);
    slotRow->addWidget(sectionLabel);
    slotRow->addWidget(cbbsection, 1);
    ClientLayout->addWidget(slotPanel);

    // Enter in the search box only looks for a node; ticking takes a click on the button.
    connect(edttext, &QLineEdit::returnPressed, this, [this] { SearchTree(); });
    KeepEnterInBox(edttext);
    connect(btnSelcheck, &QPushButton::clicked, this, [this] { TickByCourseNames(); });
}

Tfrmbatchaddcoursehours::~Tfrmbatchaddcoursehours() = default;

void Tfrmbatchaddcoursehours::FormCreate()
{
    TTickToolDialog::FormCreate();
    Core = std::make_unique<TScheduleCore>();
    LoadRows();
    fillSlotLists();
}

void Tfrmbatchaddcoursehours::fillSlotLists()
{
    TQMemTable periods, weekdays;
    // The two tables are local: fillChoice copies their rows into the lists and boxes, so nothing
    // refers to them afterwards.
    if (!OpenPeriodsAndWeekdays(*EditContext, periods, weekdays))
        return; // the lists stay empty and OK asks for a choice
    fillChoice(*dsweekly, weekdays, *cbbweekly);
    fillChoice(*dssection, periods, *cbbsection);
}

int Tfrmbatchaddcoursehours::chosen(QComboBox *box) const
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

// Needs at least nine values, since index 8 is assigned and not appended. With "7A" at 7, "Maths"
// at 5 and "Teacher 1" at 6, the name becomes "7A-Maths:Teacher 1". The three texts go into a
// single arg call, so a "%1" inside a name is not replaced in turn.
void Tfrmbatchaddcoursehours::completeRow(int treeRow, QVariantList &values)
{
    Q_UNUSED(treeRow)
    // name: "class-course:teacher".
    values[8] = S("%1-%2:%3").arg(values[7].toString(), values[5].toString(), values[6].toString());
}

void Tfrmbatchaddcoursehours::SearchTree()
{
    ShowNodeContaining(*DBTree, *TreeModel(), *dscategory, edttext->text());
}

void Tfrmbatchaddcoursehours::TickByCourseNames()
{
    // The selection is rebuilt only if TickNodesNamed returns true.
    if (TickNodesNamed(*TreeModel(), *dscategory, edttext->text()))
        RebuildSelection();
}

void Tfrmbatchaddcoursehours::ResetForNew()
{
    EditContext->CurrentId = 0;
}

void Tfrmbatchaddcoursehours::DoSave()
{
    const int weekly = chosen(cbbweekly), period = chosen(cbbsection);
    // Takes weekday before period, while PlaceLessonsAtSlot below takes period before weekday.
    // Both are plain ints, so the compiler will not notice a swap.
    const QStringList checks =
        BatchPlacementChecks(weekly, period, !ChosenIds(QStringLiteral("id")).isEmpty());
    if (showRefusals(checks))
        return;
    QList<TChosenLesson> lessons;
    // The field positions are looked up once, as they are the same for every row.
    const int id = dsmain->FieldIndex(S("class_hours_id")), cls = dsmain->FieldIndex(S("class_id")),
              full = dsmain->FieldIndex(S("class_complete_name")),
              course = dsmain->FieldIndex(S("course_name")), teacher = dsmain->FieldIndex(S("teacher_name"));
    for (int r = 0; r < dsmain->RecordCount(); ++r)
        lessons << TChosenLesson{dsmain->RowValue(r, id).toInt(), dsmain->RowValue(r, cls).toInt(),
                                 dsmain->RowValue(r, full).toString(), dsmain->RowValue(r, course).toString(),
                                 dsmain->RowValue(r, teacher).toString()};
    const TToolOutcome outcome = PlaceLessonsAtSlot(*Core, *EditContext, lessons, period, weekly);
    // Four outcomes follow. Written without refusals closes the dialog at once, and neither
    // written nor refused leaves it open. Written with refusals shows the text and closes, because
    // some lessons are already placed. Refusals alone show the text and keep the dialog open for
    // another slot.
    if (outcome.Written && outcome.Refusals.isEmpty()) {
        AcceptAndClose();
        return;
    }
    if (outcome.Refusals.isEmpty())
        return; // nothing to place, or the data layer reported the failed write
    QString text;
    // The heading with the count appears only if something was written: a Count of 3 and one
    // refusal give the heading with 3 and one bullet line.
    if (outcome.Written)
        text = S("已固排%1个课时，以下课时未能放置：").arg(outcome.Count) + S("\r\n");
    for (const QString &line : outcome.Refusals)
        text += BulletLine(line);
    ShowTextWindow(text);
    if (outcome.Written)
        AcceptAndClose();
}
