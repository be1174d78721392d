/*
 * Edits the school's basic plan settings: names, term, weekdays, lessons per part of the day, and
 * the blocked or public-course cells of a week grid. BuildControls makes the inputs; FormCreate
 * then adds SectionGrid, the course list and the stored settings, in that order. A change of
 * layout, weekdays or counts goes through ApplyCalendar, which passes the inputs to the grid and
 * renews the summary row. FLoading is set while code fills the inputs, so their signals do not
 * start that path. The grid calls back for the mark to place and after each change, and DoSave
 * puts all inputs into TSettings before the grid saves.
 */
#include "schooldata/calendar/SettingPlanTime.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "core/util/StrUtils.h"
#include "grids/course/CourseCellData.h"
#include "grids/kinds/SectionGrid.h"
#include "schooldata/calendar/PlanSummary.h"
#include "shell/session/MenuCommands.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

QSpinBox *spin(QWidget *parent, const char *name, const char *label, int low, int high, int start)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    // Range before value: QSpinBox clamps a value to its current range, and its default range ends
    // at 99, below the years used here.
    s->setRange(low, high);
    s->setValue(start);
    // The visible caption is a separate QLabel, so the box carries the name itself for screen
    // readers.
    s->setAccessibleName(S(label));
    return s;
}

QRadioButton *radio(QWidget *parent, const char *name, const char *caption)
{
    auto *r = new QRadioButton(S(caption), parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

QLineEdit *edit(QWidget *parent, const char *name, const char *label)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAccessibleName(S(label));
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const char *caption, const char *hint = nullptr)
{
    auto *b = new QPushButton(S(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Keeps Enter in one of the text boxes from pressing this button when the window is a QDialog.
    b->setAutoDefault(false);
    if (hint)
        b->setToolTip(S(hint));
    return b;
}

// Two radios of which one is on.
void pair(QWidget *owner, QRadioButton *a, QRadioButton *b)
{
    // Radios with the same parent exclude each other as one set unless they are grouped. The term
    // pair and the layout pair both sit on pnlclient, so without groups choosing a layout would
    // switch the term off.
    auto *group = new QButtonGroup(owner);
    group->addButton(a);
    group->addButton(b);
}
} // namespace

TfrmSetttingPlanTime::TfrmSetttingPlanTime(QWidget *parent)
    : TfrmBaseInfoV(parent), FCourses(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("frmSetttingPlanTime"));
    setWindowTitle(S("学校基本设置"));
    resize(1200, 860);
    chkContinue->hide();
    // Runs before SectionGrid exists; the handlers connected there can fire earlier than
    // FormCreate, which is why ApplyCalendar and UpdateSummary test the pointer.
    BuildControls();
}

TfrmSetttingPlanTime::~TfrmSetttingPlanTime() = default;

void TfrmSetttingPlanTime::BuildControls()
{
    QWidget *p = pnlclient;
    auto *top = new QGridLayout;
    top->setHorizontalSpacing(10);
    edtschoolname = edit(p, "edtschoolname", "学校名称");
    edtschoolshortname = edit(p, "edtschoolshortname", "学校简称");
    edttermname = edit(p, "edttermname", "学期名称");
    top->addWidget(new QLabel(S("学校名称"), p), 0, 0);
    top->addWidget(edtschoolname, 0, 1);
    top->addWidget(new QLabel(S("学校简称"), p), 0, 2);
    top->addWidget(edtschoolshortname, 0, 3);
    top->addWidget(new QLabel(S("学期名称"), p), 0, 4);
    top->addWidget(edttermname, 0, 5);

    edtyear = spin(p, "edtyear", "学期", 2020, 2050, 2020);
    rbspr = radio(p, "rbspr", "春季");
    rbfal = radio(p, "rbfal", "秋季");
    // The defaults are set before the handlers are connected further down, so they trigger
    // nothing. They also stay in force when a stored setting holds no known value.
    rbfal->setChecked(true);
    pair(this, rbspr, rbfal);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(edtyear);
    yearRow->addWidget(new QLabel(S("年"), p));
    yearRow->addWidget(rbspr);
    yearRow->addWidget(rbfal);
    yearRow->addStretch(1);
    top->addWidget(new QLabel(S("学期"), p), 1, 0);
    top->addLayout(yearRow, 1, 1);
    rbdatecol = radio(p, "rbdatecol", "工作日横向");
    rbdaterow = radio(p, "rbdaterow", "工作日纵向");
    rbdatecol->setChecked(true);
    pair(this, rbdatecol, rbdaterow);
    auto *layoutRow = new QHBoxLayout;
    layoutRow->addWidget(rbdatecol);
    layoutRow->addWidget(rbdaterow);
    layoutRow->addStretch(1);
    top->addWidget(new QLabel(S("课表布局"), p), 1, 2);
    top->addLayout(layoutRow, 1, 3);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);
    top->setColumnStretch(5, 1);
    ClientLayout->addLayout(top);

    auto *groups = new QHBoxLayout;
    auto *days = new QGroupBox(S("工作日"), p);
    auto *daysLayout = new QHBoxLayout(days);
    clbWeekly = new QListWidget(days);
    clbWeekly->setObjectName(QStringLiteral("clbWeekly"));
    clbWeekly->setAccessibleName(S("工作日"));
    clbWeekly->setFlow(QListView::LeftToRight);
    clbWeekly->setWrapping(true);
    clbWeekly->setMaximumHeight(64);
    rbWeekly = radio(days, "rbWeekly", "星期");
    rbweekend = radio(days, "rbweekend", "大周");
    rbWeekly->setChecked(true);
    pair(this, rbWeekly, rbweekend);
    auto *weekRadios = new QVBoxLayout;
    weekRadios->addWidget(rbWeekly);
    weekRadios->addWidget(rbweekend);
    daysLayout->addWidget(clbWeekly, 1);
    daysLayout->addLayout(weekRadios);
    groups->addWidget(days, 3);

    auto *study = new QGroupBox(S("排课时段上课节数"), p);
    auto *studyLayout = new QGridLayout(study);
    edtMorningSessionCountSelfStudy = spin(study, "edtMorningSessionCountSelfStudy", "早读节数", 0, 6, 0);
    edtEveningSessionCountSelfStudy = spin(study, "edtEveningSessionCountSelfStudy", "晚修节数", 0, 6, 0);
    studyLayout->addWidget(new QLabel(S("早读节数"), study), 0, 0);
    studyLayout->addWidget(edtMorningSessionCountSelfStudy, 0, 1);
    studyLayout->addWidget(new QLabel(S("晚修节数"), study), 1, 0);
    studyLayout->addWidget(edtEveningSessionCountSelfStudy, 1, 1);
    auto *note = new QLabel(S("*晚修指晚自习"), study);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    studyLayout->addWidget(note, 0, 2, 2, 1);
    groups->addWidget(study, 2);

    auto *regular = new QGroupBox(S("正课上课设置"), p);
    auto *regularLayout = new QGridLayout(regular);
    edtMorningSessionCount = spin(regular, "edtMorningSessionCount", "上午节数", 1, 8, 4);
    edtAfternoonSessionCount = spin(regular, "edtAfternoonSessionCount", "下午节数", 0, 6, 3);
    edtEveningSessionCount = spin(regular, "edtEveningSessionCount", "晚上节数", 0, 6, 0);
    regularLayout->addWidget(new QLabel(S("上午节数"), regular), 0, 0);
    regularLayout->addWidget(edtMorningSessionCount, 0, 1);
    regularLayout->addWidget(new QLabel(S("下午节数"), regular), 0, 2);
    regularLayout->addWidget(edtAfternoonSessionCount, 0, 3);
    regularLayout->addWidget(new QLabel(S("晚上节数"), regular), 0, 4);
    regularLayout->addWidget(edtEveningSessionCount, 0, 5);
    groups->addWidget(regular, 3);
    ClientLayout->addLayout(groups);

    pgcmain = new QTabWidget(p);
    auto *tab = new QWidget(pgcmain);
    auto *tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    rbdisable = radio(tab, "rbdisable", "禁 排");
    rbcourse = radio(tab, "rbcourse", "公共课程");
    rbdisable->setChecked(true);
    pair(this, rbdisable, rbcourse);
    cbbcourse = new QComboBox(tab);
    cbbcourse->setObjectName(QStringLiteral("cbbcourse"));
    cbbcourse->setAccessibleName(S("公共课程"));
    cbbcourse->setMinimumWidth(160);
    btnpubliccourse = button(tab, "btnpubliccourse", "公共课程");
    btnbreaktime = button(tab, "btnbreaktime", "公共时段");
    btnSectionTimeSetting = button(tab, "btnSectionTimeSetting", "节次时间");
    btnUndo = button(tab, "btnUndo", "撤销", "撤销到上一步");
    btnRedo = button(tab, "btnRedo", "恢复", "恢复到上一步");
    btnClearAll = button(tab, "btnClearAll", "清空", "清空");
    bar->addWidget(rbdisable);
    bar->addWidget(rbcourse);
    bar->addWidget(cbbcourse);
    bar->addStretch(1);
    for (QPushButton *b :
         {btnpubliccourse, btnbreaktime, btnSectionTimeSetting, btnUndo, btnRedo, btnClearAll})
        bar->addWidget(b);
    tabLayout->addLayout(bar);
    pnlmainmid = new QWidget(tab);
    pnlmainmid->setObjectName(QStringLiteral("pnlmainmid"));
    auto *mid = new QVBoxLayout(pnlmainmid);
    mid->setContentsMargins(0, 0, 0, 0);
    tabLayout->addWidget(pnlmainmid, 1);
    pgcmain->addTab(tab, S("授课时段"));
    ClientLayout->addWidget(pgcmain, 1);

    lbgridcellhint =
        new QLabel(S("友情提醒：鼠标“双击”单元格选择、取消禁排功能，快捷键：空格（SPACE）可自由切换，"
                     "拖曳禁排单元格可以移动位置。Ctrl+Z(撤销) Ctrl+Y(恢复)"),
                   pnlbtm);
    lbgridcellhint->setObjectName(QStringLiteral("lbgridcellhint"));
    lbgridcellhint->setWordWrap(true);
    lbgridcellhint->setFont(bold);
    lbgridcellhint->setStyleSheet(QStringLiteral("color: red;"));
    // The hint belongs in the button row of the bottom panel, expected as the second item of its
    // layout. Each step is tested, so with another structure the label is not placed in the row
    // but no null pointer is used.
    if (auto *outer = qobject_cast<QVBoxLayout *>(pnlbtm->layout()))
        if (QLayoutItem *item = outer->itemAt(1))
            if (auto *row = qobject_cast<QHBoxLayout *>(item->layout()))
                row->insertWidget(1, lbgridcellhint, 1);

    // LoadSettings sets these boxes one after another. Without the FLoading test each change would
    // rebuild the calendar from a mix of old and new counts.
    for (QSpinBox *s : {edtMorningSessionCountSelfStudy, edtMorningSessionCount, edtAfternoonSessionCount,
                        edtEveningSessionCount, edtEveningSessionCountSelfStudy})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            if (!FLoading)
                ApplyCalendar(true);
        });
    // Switching a pair fires toggled twice, once for the radio going off and once for the one
    // going on; testing on makes the calendar apply once.
    for (QRadioButton *r : {rbdatecol, rbdaterow, rbWeekly, rbweekend})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !FLoading)
                ApplyCalendar(true);
        });
    // itemChanged fires for changes made by code too, hence the flag. False leaves the weekday
    // list as it is, so the tick just made is not overwritten by a refill.
    connect(clbWeekly, &QListWidget::itemChanged, this, [this] {
        if (!FLoading)
            ApplyCalendar(false);
    });
    // A new year or term replaces the term name, including one typed by hand, so a name of the
    // user's own has to be entered after these.
    connect(edtyear, &QSpinBox::valueChanged, this, [this] {
        if (!FLoading)
            UpdateTermName();
    });
    for (QRadioButton *r : {rbspr, rbfal})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !FLoading)
                UpdateTermName();
        });
    connect(btnSectionTimeSetting, &QPushButton::clicked, this, [this] { btnSectionTimeSettingClick(); });
    connect(btnbreaktime, &QPushButton::clicked, this, [this] { btnbreaktimeClick(); });
    connect(btnpubliccourse, &QPushButton::clicked, this, [this] { btnpubliccourseClick(); });
}

void TfrmSetttingPlanTime::FormCreate()
{
    TfrmBaseInfoV::FormCreate();
    SectionGrid = new TSectionGrid(pnlmainmid);
    pnlmainmid->layout()->addWidget(SectionGrid);
    {
        // Filling the list can emit itemChanged, which would apply the calendar before the stored
        // settings are read.
        QScopedValueRollback<bool> guard(FLoading, true);
        SectionGrid->LoadWeekdayList(clbWeekly, false);
    }
    SectionGrid->ResetSize();
    // The callbacks are set before LoadSettings, whose ApplyCalendar call may already make the
    // grid use them.
    SectionGrid->OnChange = [this](TCourseGrid *) { GridChanged(); };
    SectionGrid->OnGetMarkType = [this](int &value, QString &text) { GetMarkType(value, text); };
    SectionGrid->OnHeaderEdited = [this](TCourseGrid *) { ApplyCalendar(true); };
    SectionGrid->OnCellClick = [this](TCourseGrid *) { GridCellClicked(); };
    SectionGrid->SetShowTotals(true);
    connect(btnUndo, &QPushButton::clicked, this, [this] { SectionGrid->Undo(); });
    connect(btnRedo, &QPushButton::clicked, this, [this] { SectionGrid->Redo(); });
    connect(btnClearAll, &QPushButton::clicked, this, [this] { SectionGrid->ClearAllRules(); });
    // The table must be open before LoadPublicCourses empties and fills it. LoadSettings comes
    // last because it ends by applying the calendar to the finished grid.
    InitCourseTable();
    LoadPublicCourses();
    LoadSettings();
}

// Fills the inputs with signals muted and applies the calendar once at the end. An unknown or
// empty text for layout, week type or term leaves its radios as they are. Numbers are clamped by
// the spin boxes: a stored morning count of 0 shows as 1, and one of 9 shows as 8.
void TfrmSetttingPlanTime::LoadSettings()
{
    {
        QScopedValueRollback<bool> guard(FLoading, true);
        TSettings::Load();
        edtschoolname->setText(TSettings::GetStr(QStringLiteral("asschoolname")));
        edtschoolshortname->setText(TSettings::GetStr(QStringLiteral("asschoolshortname")));
        const QString termName = TSettings::GetStr(QStringLiteral("astermname"));
        edttermname->setText(termName);
        const QString grid = TSettings::GetStr(QStringLiteral("ascoursegrid"));
        if (grid == QLatin1String("datecol"))
            rbdatecol->setChecked(true);
        else if (grid == QLatin1String("daterow"))
            rbdaterow->setChecked(true);
        const QString week = TSettings::GetStr(QStringLiteral("asweektype"));
        if (week == QLatin1String("weekly"))
            rbWeekly->setChecked(true);
        else if (week == QLatin1String("weekend"))
            rbweekend->setChecked(true);
        edtyear->setValue(TSettings::GetInt(QStringLiteral("asyear")));
        const QString term = TSettings::GetStr(QStringLiteral("asterm"));
        if (term == QLatin1String("spr"))
            rbspr->setChecked(true);
        else if (term == QLatin1String("fal"))
            rbfal->setChecked(true);
        edtMorningSessionCountSelfStudy->setValue(
            TSettings::GetInt(QStringLiteral("asmorningsessioncountselfstudy")));
        edtMorningSessionCount->setValue(TSettings::GetInt(QStringLiteral("asmorningsessioncount")));
        edtAfternoonSessionCount->setValue(TSettings::GetInt(QStringLiteral("asafternoonsessioncount")));
        edtEveningSessionCount->setValue(TSettings::GetInt(QStringLiteral("aseveningsessioncount")));
        edtEveningSessionCountSelfStudy->setValue(
            TSettings::GetInt(QStringLiteral("aseveningsessioncountselfstudy")));
        // A stored term keeps its year and name; a new project starts in
        // this year.
        if (termName.isEmpty()) {
            // FLoading mutes the year's handler here, so the term name has to be made by a direct
            // call. The year is still held within 2020 to 2050.
            edtyear->setValue(QDate::currentDate().year());
            UpdateTermName();
        }
    }
    // Outside the guarded block, so it runs after every input has its value and FLoading is back
    // to its former state.
    ApplyCalendar(true);
}

// Brings the grid in line with the inputs. reloadWeekdays is true when the week set may have
// changed and false when only a tick did. Layout and summary follow, since both depend on the plan
// just applied.
void TfrmSetttingPlanTime::ApplyCalendar(bool reloadWeekdays)
{
    if (!SectionGrid)
        return;
    {
        // Refilling the weekday list is no tick of the user's.
        QScopedValueRollback<bool> guard(FLoading, true);
        SectionGrid->ApplyPlanSettings(edtMorningSessionCountSelfStudy->value(),
                                       edtEveningSessionCountSelfStudy->value(),
                                       edtMorningSessionCount->value(), edtAfternoonSessionCount->value(),
                                       edtEveningSessionCount->value(), clbWeekly, rbdatecol->isChecked(),
                                       reloadWeekdays, rbweekend->isChecked());
    }
    SectionGrid->UpdateLayout();
    UpdateSummary();
}

int TfrmSetttingPlanTime::CountCheckedWeekdays() const
{
    int n = 0;
    for (int i = 0; i < clbWeekly->count(); ++i)
        if (clbWeekly->item(i)->checkState() == Qt::Checked)
            ++n;
    return n;
}

// Collects the five counts, the ticked days and the grid's marked cells by kind, and shows the
// resulting text in the total row. It has to run after each change to one of these, so both
// ApplyCalendar and GridChanged call it.
void TfrmSetttingPlanTime::UpdateSummary()
{
    if (!SectionGrid)
        return;
    TPlanSummaryInput in;
    in.MorningReading = edtMorningSessionCountSelfStudy->value();
    in.Morning = edtMorningSessionCount->value();
    in.Afternoon = edtAfternoonSessionCount->value();
    in.Evening = edtEveningSessionCount->value();
    in.NightStudy = edtEveningSessionCountSelfStudy->value();
    in.Days = CountCheckedWeekdays();
    const TCourseCellData &cells = SectionGrid->GetCellData();
    in.Marked1 = cells.CountRuleCellsByKind(1);
    in.Marked2 = cells.CountRuleCellsByKind(2);
    in.Marked3 = cells.CountRuleCellsByKind(3);
    FSummary = PlanSummaryText(in);
    SectionGrid->SetTotalRowText(FSummary);
}

void TfrmSetttingPlanTime::UpdateTermName()
{
    edttermname->setText(TermNameFor(edtyear->value(), rbspr->isChecked()));
}

// Undo and redo are enabled from the grid's own history, so the buttons are right only as long as
// each change of that history reaches this callback.
void TfrmSetttingPlanTime::GridChanged()
{
    btnUndo->setEnabled(SectionGrid->CanUndo());
    btnRedo->setEnabled(SectionGrid->CanRedo());
    UpdateSummary();
}

// Answers the grid's question which mark to place. Blocking gives 1 and leaves text untouched; a
// course gives the id and name of the chosen entry. With no current cell both values stay as the
// grid passed them.
void TfrmSetttingPlanTime::GetMarkType(int &value, QString &text) const
{
    TCourseGridData rec;
    if (!SectionGrid->GetCurrentCell(rec))
        return;
    if (rbdisable->isChecked()) {
        value = 1;
    } else if (rbcourse->isChecked()) {
        bool numeric = false;
        const int key = cbbcourse->currentData().toInt(&numeric);
        // Data that is no number gives 0, the id of the blank entry.
        value = numeric ? key : 0;
        text = cbbcourse->currentText();
    }
}

// Works the other way round from GetMarkType: the clicked cell sets the radios and the course box,
// so the next mark repeats what that cell holds.
void TfrmSetttingPlanTime::GridCellClicked()
{
    TCourseGridData rec;
    if (!SectionGrid->GetCurrentCell(rec))
        return;
    const QString text = SectionGrid->GetCellData().DisplayText(rec).trimmed();
    // An empty cell keeps the present choice, so the user can pick a mark first and then click
    // free cells.
    if (text.isEmpty())
        return;
    if (text == QStringLiteral("禁排")) {
        rbdisable->setChecked(true);
        return;
    }
    const QVariant id = FCourses->Lookup(QStringLiteral("course_name"), {text}, QStringLiteral("course_id"));
    // A course with id 7 as third entry gives index 2. A name that is not in the table becomes id
    // 0 and so selects the blank entry; an id missing from the box falls back to it as well.
    const int index = cbbcourse->findData(id.isValid() ? id.toInt() : 0);
    cbbcourse->setCurrentIndex(index < 0 ? 0 : index);
    rbcourse->setChecked(true);
}

void TfrmSetttingPlanTime::InitCourseTable()
{
    FCourses->Close();
    FCourses->SetFieldDefs({{QStringLiteral("course_id"), ftInteger, 0, false},
                            {QStringLiteral("course_name"), ftWideString, 32, false}});
    FCourses->Open();
}

// Fills FCourses and the box in the same order, with the box carrying the id as item data for
// GetMarkType and GridCellClicked. It can be called again at any time after InitCourseTable and
// then resets the selection to the blank entry.
void TfrmSetttingPlanTime::LoadPublicCourses()
{
    FCourses->EmptyDataSet();
    // Added before the query, so entry 0 exists even when the query fails or finds no course, and
    // the fallbacks to index 0 hold.
    FCourses->AppendRecord({0, QString()});
    TQMemTable answer;
    TRemoteApi &api = *EditContext;
    api.ClearQuery();
    api.AddQueryModel(QStringLiteral("course.course"));
    api.AddQueryWhere(QStringLiteral("is_public_course =1 "));
    api.AddQueryFields(QStringLiteral("id,name"));
    QString msg;
    if (api.Query({&answer}, msg, true)) {
        const int fid = answer.FieldIndex(QStringLiteral("id"));
        const int fname = answer.FieldIndex(QStringLiteral("name"));
        for (int i = 0; i < answer.RecordCount(); ++i)
            FCourses->AppendRecord({answer.RowValue(i, fid).toInt(), answer.RowValue(i, fname).toString()});
    }
    FCourses->First();
    cbbcourse->clear();
    for (int i = 0; i < FCourses->RecordCount(); ++i)
        cbbcourse->addItem(FCourses->RowValue(i, 1).toString(), FCourses->RowValue(i, 0).toInt());
    cbbcourse->setCurrentIndex(0);
    // The grid's cell data keeps courses of its own, which are reloaded too so that both sides
    // know the same ones.
    if (SectionGrid)
        SectionGrid->GetCellData().LoadCourses();
}

// Returns the shown counts as settings for the two editors that save the calendar first, and also
// changes asweektype in TSettings. The comparison must come before that change, or it would always
// match. Example: weekly is stored and weekend is shown with 6 ticks; no day count is added, so
// the 6 does not replace the weekly count.
TSettingValues TfrmSetttingPlanTime::ShownCalendarSettings()
{
    const QString shown = rbweekend->isChecked() ? QStringLiteral("weekend") : QStringLiteral("weekly");
    TSettingValues values{
        {QStringLiteral("asmorningsessioncountselfstudy"),
         QString::number(edtMorningSessionCountSelfStudy->value())},
        {QStringLiteral("asmorningsessioncount"), QString::number(edtMorningSessionCount->value())},
        {QStringLiteral("asafternoonsessioncount"), QString::number(edtAfternoonSessionCount->value())},
        {QStringLiteral("aseveningsessioncount"), QString::number(edtEveningSessionCount->value())},
        {QStringLiteral("aseveningsessioncountselfstudy"),
         QString::number(edtEveningSessionCountSelfStudy->value())}};
    // The day count belongs to the stored week set only.
    if (TSettings::GetStr(QStringLiteral("asweektype")) == shown)
        values.append({QStringLiteral("asdaysperweekselfstudy"), QString::number(CountCheckedWeekdays())});
    // The weekday save names the shown week set, stored or not.
    TSettings::SetStr(QStringLiteral("asweektype"), shown);
    return values;
}

void TfrmSetttingPlanTime::btnSectionTimeSettingClick()
{
    // The argument is built before the call, so TSettings already names the shown week set when
    // the grid saves. If the call returns false, the load takes that change back.
    if (SectionGrid->SaveAndEditSectionTimes(ShownCalendarSettings()))
        ApplyCalendar(true);
    else
        TSettings::Load();
}

void TfrmSetttingPlanTime::btnbreaktimeClick()
{
    SectionGrid->SaveAndEditBreakTimes(ShownCalendarSettings());
    ApplyCalendar(true);
}

void TfrmSetttingPlanTime::btnpubliccourseClick()
{
    ShowPublicCourseList();
    // The user may have added, renamed or removed courses in the list, so the box and the grid's
    // courses are read again.
    LoadPublicCourses();
}

void TfrmSetttingPlanTime::DoSave()
{
    const QString refusals = SettingsRefusals(
        edtschoolname->text(), edtschoolshortname->text(), edttermname->text(),
        edtMorningSessionCount->value(), edtAfternoonSessionCount->value(), edtEveningSessionCount->value());
    // Checked before TSettings is touched, so a refusal leaves the settings alone and the dialog
    // open for correction.
    if (!refusals.isEmpty()) {
        ShowTextWindow(refusals);
        return;
    }
    TSettings::SetStr(QStringLiteral("asschoolname"), TrimControl(edtschoolname->text()));
    TSettings::SetStr(QStringLiteral("asschoolshortname"), edtschoolshortname->text());
    TSettings::SetStr(QStringLiteral("astermname"), edttermname->text());
    TSettings::SetInt(QStringLiteral("asyear"), edtyear->value());
    TSettings::SetStr(QStringLiteral("asterm"),
                      rbspr->isChecked() ? QStringLiteral("spr") : QStringLiteral("fal"));
    TSettings::SetStr(QStringLiteral("ascoursegrid"),
                      rbdatecol->isChecked() ? QStringLiteral("datecol") : QStringLiteral("daterow"));
    // Week type and day count are set together here, so the count always belongs to the set it is
    // stored with and the comparison made in ShownCalendarSettings is not needed.
    TSettings::SetStr(QStringLiteral("asweektype"),
                      rbWeekly->isChecked() ? QStringLiteral("weekly") : QStringLiteral("weekend"));
    TSettings::SetInt(QStringLiteral("asmorningsessioncountselfstudy"),
                      edtMorningSessionCountSelfStudy->value());
    TSettings::SetInt(QStringLiteral("asmorningsessioncount"), edtMorningSessionCount->value());
    TSettings::SetInt(QStringLiteral("asafternoonsessioncount"), edtAfternoonSessionCount->value());
    TSettings::SetInt(QStringLiteral("aseveningsessioncount"), edtEveningSessionCount->value());
    TSettings::SetInt(QStringLiteral("aseveningsessioncountselfstudy"),
                      edtEveningSessionCountSelfStudy->value());
    TSettings::SetInt(QStringLiteral("asdaysperweekselfstudy"), CountCheckedWeekdays());
    // Comes after all the setters, because the values are to be stored along with the grid. The
    // dialog closes only on success; otherwise it stays open with the inputs as typed.
    if (SectionGrid->SaveAll())
        AcceptAndClose();
    else
        TSettings::Load(); // nothing was stored: the settings stay as the file has them
}

void TfrmSetttingPlanTime::resizeEvent(QResizeEvent *e)
{
    TfrmBaseInfoV::resizeEvent(e);
    // A resize can arrive before FormCreate has made the grid.
    if (SectionGrid)
        SectionGrid->UpdateLayout();
}
