/*
 * Runs a dialog in which the user arranges the columns of a grid: one table holds the shown
 * columns in order, the other the hidden ones. ShowLayoutEditor fills both through LoadRows, and
 * the buttons then move rows between the tables or within the shown one. EditCurrentCell changes
 * the raw font, colour and alignment texts, which cellParams reads back to draw a preview. These
 * edits stay in memory until btnokClick or btnRestoreClick turns the lists into statements; the
 * dialog accepts itself only after a successful save, and ShowLayoutEditor reports that as true.
 */
#include "shell/datagrid/GridLayoutEditor.h"

#include "controls/grid/DataGrid.h"
#include "controls/grid/GridFontText.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/GridFormat.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/GridLayoutStore.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// Holds the replacement for dialog.exec(). The static is built on first use and returned by
// reference, so SetLayoutEditorRunner and ShowLayoutEditor work on the same object; it starts
// empty, which means the dialog runs normally.
std::function<int(Tfrmgridlayout &)> &Runner()
{
    static std::function<int(Tfrmgridlayout &)> runner;
    return runner;
}

// The translated caption doubles as the accessible name; the parent owns the button.
QPushButton *Button(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(GetLangText(text), parent);
    b->setAccessibleName(GetLangText(text));
    return b;
}

} // namespace

// Builds the tables first, then the widgets, then the two grid helpers that join them, and last
// the signals and default choosers. The tables are open with their fields before SetDataSet hands
// them over; the rows come later through LoadRows.
Tfrmgridlayout::Tfrmgridlayout(QWidget *parent)
    : QDialog(parent), m_main(std::make_unique<TQMemTable>()), m_bak(std::make_unique<TQMemTable>())
{
    setWindowTitle(GetLangText(QStringLiteral("自定义显示样式")));
    resize(1020, 480);
    defineFields(*m_main);
    defineFields(*m_bak);

    pcMain = new QTabWidget(this);
    // Created without a parent: addTab gives the page to the tab widget, which then owns it.
    rztbshtGrid = new QWidget;
    pcMain->addTab(rztbshtGrid, GetLangText(QStringLiteral("表格设置")));
    dbgrdhMain = new TDataGrid(rztbshtGrid);
    dbgrdhMain->setAccessibleName(GetLangText(QStringLiteral("显示字段")));
    auto *side = new QGroupBox(GetLangText(QStringLiteral("备选字段")), rztbshtGrid);
    dbgrdhBak = new TDataGrid(side);
    dbgrdhBak->setAccessibleName(GetLangText(QStringLiteral("备选字段")));
    btnMoveUp = Button(QStringLiteral("上移"), side);
    btnMoveDown = Button(QStringLiteral("下移"), side);
    btnLeft = Button(QStringLiteral("<< 显示"), side);
    btnRight = Button(QStringLiteral("隐藏 >>"), side);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton *b : {btnMoveUp, btnMoveDown, btnLeft, btnRight})
        moves->addWidget(b);
    moves->addStretch();
    auto *sideLayout = new QHBoxLayout(side);
    sideLayout->addLayout(moves);
    sideLayout->addWidget(dbgrdhBak, 1);
    auto *page = new QHBoxLayout(rztbshtGrid);
    page->addWidget(dbgrdhMain, 1);
    page->addWidget(side);
    dbgrdhBak->setMinimumWidth(180);
    side->setMaximumWidth(320);

    pnlbtm = new QWidget(this);
    btnok = Button(QStringLiteral("确认"), pnlbtm);
    btncancel = Button(QStringLiteral("关闭"), pnlbtm);
    btnRestore = Button(QStringLiteral("恢复默认"), pnlbtm);
    auto *bottom = new QHBoxLayout(pnlbtm);
    bottom->addWidget(btnRestore);
    bottom->addStretch();
    bottom->addWidget(btnok);
    bottom->addWidget(btncancel);
    auto *all = new QVBoxLayout(this);
    all->addWidget(pcMain, 1);
    all->addWidget(pnlbtm);

    m_mainGrid = std::make_unique<TBaseDBGridEh>();
    m_mainGrid->SetGrid(dbgrdhMain);
    m_mainGrid->AddColumn(QStringLiteral("name"), QStringLiteral("默认名称"), 120, 1, false, false, false,
                          clNone, clNone, QStringLiteral("align_left"));
    m_mainGrid->AddColumn(QStringLiteral("display_name"), QStringLiteral("显示名称"), 120, 1, true, false,
                          false, clNone, clNone, QStringLiteral("align_left"));
    m_mainGrid->AddColumnEx(QStringLiteral("width"), QStringLiteral("宽度"), 54, 1, 0, 0, true, false, false,
                            false, false, clNone, clNone, QStringLiteral("align_right"));
    // This column and the next two are the ones EditCurrentCell handles. Their raw values sit in
    // font_name, bg_color and align_type, which have no column of their own here.
    m_mainGrid->AddColumn(QStringLiteral("font_show"), QStringLiteral("字体"), 100, 1, false, true, false,
                          clNone, clNone, QStringLiteral("align_left"));
    m_mainGrid->AddColumn(QStringLiteral("bg_color_ext"), QStringLiteral("背景"), 100, 1, false, true, false,
                          clNone, clNone, QStringLiteral("align_left"));
    m_mainGrid->AddColumn(QStringLiteral("align_type_ext"), QStringLiteral("对齐"), 100, 1, false, true,
                          false, clNone, clNone, QStringLiteral("align_left"));
    m_mainGrid->ModuleNo = QStringLiteral("asgridlayoutmain");
    m_mainGrid->DrawCellFrames = true;
    m_mainGrid->OnGetCellParams = [this](TCellParams &p) { cellParams(p); };
    m_mainGrid->OnEditButtonClick = [this](QObject *) { EditCurrentCell(); };
    m_mainGrid->SetDataSet(m_main.get());
    m_mainGrid->LoadLayout(24);
    m_mainGrid->SetEditMode(true);
    m_mainGrid->SetCheckColumnVisible(false);

    m_bakGrid = std::make_unique<TBaseDBGridEh>();
    m_bakGrid->SetGrid(dbgrdhBak);
    m_bakGrid->AddColumn(QStringLiteral("name"), QStringLiteral("默认名称"), 120, 1, false, false, false,
                         clNone, clNone, QStringLiteral("align_left"));
    m_bakGrid->ModuleNo = QStringLiteral("asgridlayoutbak");
    m_bakGrid->SetDataSet(m_bak.get());
    m_bakGrid->LoadLayout(24);
    m_bakGrid->SetCheckColumnVisible(false);
    dbgrdhMain->SetFooterVisible(false);
    dbgrdhBak->SetFooterVisible(false);

    connect(btnok, &QPushButton::clicked, this, &Tfrmgridlayout::btnokClick);
    connect(btncancel, &QPushButton::clicked, this, &Tfrmgridlayout::btncancelClick);
    connect(btnRestore, &QPushButton::clicked, this, &Tfrmgridlayout::btnRestoreClick);
    connect(btnRight, &QPushButton::clicked, this, &Tfrmgridlayout::btnRightClick);
    connect(btnLeft, &QPushButton::clicked, this, &Tfrmgridlayout::btnLeftClick);
    connect(btnMoveUp, &QPushButton::clicked, this, &Tfrmgridlayout::btnMoveUpClick);
    connect(btnMoveDown, &QPushButton::clicked, this, &Tfrmgridlayout::btnMoveDownClick);
    // A double click moves the row to the other list (not while editing a title).
    connect(dbgrdhBak, &TDataGrid::cellDoubleClicked, this, [this] { btnLeftClick(); });
    connect(dbgrdhMain, &TDataGrid::cellDoubleClicked, this, [this](int, int column) {
        if (dbgrdhMain->ColumnFieldName(column) == QLatin1String("name"))
            btnRightClick();
    });

    // Both choosers are replaceable members that answer false on cancel; EditCurrentCell writes to
    // the row only on true.
    ChooseFont = [this](QFont &font, QColor &color) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, this);
        if (ok)
            font = chosen;
        Q_UNUSED(color);
        return ok;
    };
    // An invalid colour opens the dialog on white. QColorDialog returns an invalid colour on
    // cancel, and color then keeps its value.
    ChooseColor = [this](QColor &color) {
        const QColor chosen = QColorDialog::getColor(color.isValid() ? color : Qt::white, this);
        if (!chosen.isValid())
            return false;
        color = chosen;
        return true;
    };
}

// The two grid widgets are children of the dialog and outlive this body: QWidget's destructor
// deletes them after the members are gone.
Tfrmgridlayout::~Tfrmgridlayout()
{
    // The helpers let go of the grids before the tables go.
    m_mainGrid.reset();
    m_bakGrid.reset();
}

// Gives both lists the same fields, so that a row can pass from one to the other with its raw and
// its display texts. The table is left open, ready for rows.
void Tfrmgridlayout::defineFields(TQMemTable &t)
{
    t.AddField(QStringLiteral("id"), ftInteger);
    t.AddField(QStringLiteral("moduleno"), ftWideString, 32);
    t.AddField(QStringLiteral("is_show"), ftInteger);
    for (const char *f : {"name", "field_name", "display_name"})
        t.AddField(QLatin1String(f), ftWideString, 32);
    for (const char *f : {"width", "sequence", "fix_sequence", "rec_no", "checkbox"})
        t.AddField(QLatin1String(f), ftInteger);
    t.AddField(QStringLiteral("selfeild"), ftWideString, 32);
    for (const char *f : {"decimal", "iscount", "is_digit"})
        t.AddField(QLatin1String(f), ftInteger);
    t.AddField(QStringLiteral("align_type"), ftWideString, 24);
    for (const char *f : {"align_type_ext", "font_name", "font_show", "bg_color", "bg_color_ext"})
        t.AddField(QLatin1String(f), ftWideString, 0);
    t.Open();
}

// Replaces what the two lists held; a null or closed rows leaves both empty. The module number is
// kept for btnRestoreClick.
void Tfrmgridlayout::LoadRows(TQMemTable *rows, const QString &moduleNo)
{
    m_moduleNo = moduleNo;
    m_main->EmptyDataSet();
    m_bak->EmptyDataSet();
    if (rows && rows->Active()) {
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const TField *show = rows->FindField(QStringLiteral("is_show"));
            // Anything but is_show = 1 goes to the hidden list, and so do the rows of a table
            // without that field.
            TQMemTable *target = show && show->AsInteger() == 1 ? m_main.get() : m_bak.get();
            CopyRecordFields(rows, target, false, 0);
            target->Edit();
            // Only the texts meant for reading are translated; font_name, bg_color and align_type
            // must stay raw because cellParams and EditCurrentCell interpret them.
            for (const char *f : {"name", "display_name", "font_show", "bg_color_ext", "align_type_ext"}) {
                TField *field = target->FieldByName(QLatin1String(f));
                field->SetAsString(GetLangText(field->AsString()));
            }
            target->Post();
        }
    }
    m_main->First();
    m_bak->First();
}

// Draws the preview cell by cell: font_show shows the row's font, text colour, background and
// alignment together, align_type_ext the alignment alone, bg_color_ext the background alone. Other
// columns keep what p came with.
void Tfrmgridlayout::cellParams(TCellParams &p)
{
    const TQMemTable *t = m_main.get();
    // p.row counts from 0, so a row equal to RecordCount is already out of range.
    if (!t->Active() || p.row < 0 || p.row >= t->RecordCount())
        return;
    // Reads by row number rather than through the cursor, because the painted row need not be the
    // current one.
    auto value = [&](const char *field) {
        return t->RowValue(p.row, t->FieldIndex(QLatin1String(field))).toString();
    };
    const QString align = value("align_type");
    // An empty or unknown alignment text falls back to left.
    Qt::Alignment h = Qt::AlignLeft;
    if (align == QLatin1String("align_center"))
        h = Qt::AlignHCenter;
    else if (align == QLatin1String("align_right"))
        h = Qt::AlignRight;
    if (p.fieldName == QLatin1String("font_show")) {
        const QString font = value("font_name");
        if (!font.isEmpty()) {
            QColor c;
            TextToFont(font, p.font, c, true);
            // A font text that yields no valid colour leaves the foreground as it was.
            if (c.isValid())
                p.foreground = c;
        }
        const QString bg = value("bg_color");
        if (!bg.isEmpty())
            p.background = TColorToQColor(TextToColor(bg));
        p.alignment = h | Qt::AlignVCenter;
    } else if (p.fieldName == QLatin1String("align_type_ext")) {
        p.alignment = h | Qt::AlignVCenter;
    } else if (p.fieldName == QLatin1String("bg_color_ext")) {
        const QString bg = value("bg_color");
        // An empty text paints white here, while the font_show cell leaves its background alone.
        p.background = bg.isEmpty() ? QColor(Qt::white) : TColorToQColor(TextToColor(bg));
    }
}

// Acts on the current column: font and background go through the choosers, alignment steps on at
// each call, and other columns do nothing. For the choosers, Edit and Post come only after a
// confirmed choice, so a cancel leaves the row untouched.
void Tfrmgridlayout::EditCurrentCell()
{
    TQMemTable *t = m_main.get();
    if (!t->Active() || t->RecordCount() == 0)
        return;
    const QString field = m_mainGrid->GetCurrentFieldName();
    if (field == QLatin1String("font_show")) {
        // The grid's font and the palette's text colour are the starting point when the row has no
        // font text.
        QFont font = dbgrdhMain->font();
        QColor color = palette().color(QPalette::WindowText);
        const QString text = CurrentTextOf(*t, "font_name");
        if (!text.isEmpty())
            TextToFont(text, font, color, true);
        if (ChooseFont && ChooseFont(font, color)) {
            t->Edit();
            t->FieldByName(QStringLiteral("font_name"))->SetAsString(FontToText(font, color, true));
            t->Post();
        }
    } else if (field == QLatin1String("bg_color_ext")) {
        QColor color = TColorToQColor(TextToColor(CurrentTextOf(*t, "bg_color")));
        if (ChooseColor && ChooseColor(color)) {
            t->Edit();
            t->FieldByName(QStringLiteral("bg_color"))->SetAsString(ColorToText(QColorToTColor(color)));
            t->Post();
        }
    } else if (field == QLatin1String("align_type_ext")) {
        const QString align = CurrentTextOf(*t, "align_type");
        QString next = QStringLiteral("align_left");
        QString word = QStringLiteral("居左");
        // Cycles left, centre, right and back: align_center becomes align_right, and align_right
        // or an empty text becomes align_left. The raw value and the shown word are written in the
        // same edit so that they stay in step.
        if (align == QLatin1String("align_left")) {
            next = QStringLiteral("align_center");
            word = QStringLiteral("居中");
        } else if (align == QLatin1String("align_center")) {
            next = QStringLiteral("align_right");
            word = QStringLiteral("居右");
        }
        t->Edit();
        t->FieldByName(QStringLiteral("align_type"))->SetAsString(next);
        t->FieldByName(QStringLiteral("align_type_ext"))->SetAsString(GetLangText(word));
        t->Post();
        // The alignment also places the font_show cell, so the whole view is repainted, not just
        // the current cell.
        dbgrdhMain->viewport()->update();
    }
}

// Posts a pending edit, collects the shown rows in table order, refuses a NUL in a title, then
// collects the hidden ids and runs the statements for both lists together.
void Tfrmgridlayout::btnokClick()
{
    TQMemTable *t = m_main.get();
    try {
        // A pending edit must be posted before the rows are read; if Post throws, the dialog stays
        // open and nothing is saved.
        if (t->State() == dsEdit || t->State() == dsInsert)
            t->Post();
    } catch (const EDatabaseError &) {
        return;
    }
    QList<GridSetInfo> shown;
    QList<GridSetInfo> hidden;
    // A list emptied by moving every row away is closed.
    const auto keep = t->Active() ? t->GetBookmark() : 0;
    // Record number of the first refused row, counted from 1; 0 means none. The list shown fills
    // in the same order, so a NUL in the third row gives nulRow 3 and its name is shown.at(2).
    int nulRow = 0;
    for (t->First(); t->Active() && !t->Eof(); t->Next()) {
        GridSetInfo r;
        r.id = t->FieldByName(QStringLiteral("id"))->AsInteger();
        r.name = CurrentTextOf(*t, "name");
        r.width = t->FieldByName(QStringLiteral("width"))->AsInteger();
        r.display_name = CurrentTextOf(*t, "display_name");
        r.font_name = CurrentTextOf(*t, "font_name");
        r.bg_color = CurrentTextOf(*t, "bg_color");
        r.align_type = CurrentTextOf(*t, "align_type");
        if (nulRow == 0 && r.display_name.contains(QChar(0)))
            nulRow = t->RecNo();
        shown << r;
    }
    // A title holding a NUL could not be shown or typed again: refused, with
    // its row made current.
    if (nulRow > 0) {
        t->SetRecNo(nulRow);
        ShowMessageBox(GetLangText(QStringLiteral("[%1]的显示名称含有空字符(NUL)，无法保存"))
                           .arg(shown.at(nulRow - 1).name));
        dbgrdhMain->setFocus();
        return;
    }
    // The loop ran to the end, so the user's row is made current again; the refusal above returns
    // earlier and leaves the cursor on the refused row.
    if (t->Active() && t->BookmarkValid(keep))
        t->GotoBookmark(keep);
    TQMemTable *b = m_bak.get();
    for (b->First(); b->Active() && !b->Eof(); b->Next()) {
        GridSetInfo r;
        // Only the id of a hidden row is passed on; its other values are not collected.
        r.id = b->FieldByName(QStringLiteral("id"))->AsInteger();
        hidden << r;
    }
    QString msg;
    // A failed save keeps the dialog open and says why.
    if (GridLayoutStore::Execute(GridLayoutStore::EditorStatements(shown, hidden), msg))
        accept();
    else if (!msg.isEmpty())
        ShowMessageBox(msg);
}

// Rebuilds both lists from m_definitions and saves at once, without waiting for the confirm
// button. If the save fails, the dialog stays open with the restored lists.
void Tfrmgridlayout::btnRestoreClick()
{
    m_bak->EmptyDataSet();
    // The shown rows are gathered in a separate table with m_main's structure and copied into
    // m_main in one go after the loop.
    TQMemTable fresh;
    fresh.CopyStructure(*m_main);
    fresh.Open();
    for (int i = 0; i < m_definitions.size(); ++i) {
        const GridSetInfo &d = m_definitions.at(i);
        TQMemTable &target = d.is_show == 1 ? fresh : *m_bak;
        target.Append();
        target.FieldByName(QStringLiteral("name"))->SetAsString(d.name);
        target.FieldByName(QStringLiteral("display_name"))->SetAsString(d.display_name);
        target.FieldByName(QStringLiteral("field_name"))->SetAsString(d.field_name);
        target.FieldByName(QStringLiteral("is_show"))->SetAsInteger(d.is_show);
        // Positions count from 1 over the whole definition list, hidden columns included: if the
        // second of three definitions is hidden, the shown ones get 1 and 3.
        target.FieldByName(QStringLiteral("fix_sequence"))->SetAsInteger(i + 1);
        target.FieldByName(QStringLiteral("sequence"))->SetAsInteger(i + 1);
        target.FieldByName(QStringLiteral("width"))->SetAsInteger(d.width);
        target.FieldByName(QStringLiteral("id"))->SetAsInteger(d.id);
        target.Post();
    }
    CopyDataSet(&fresh, m_main.get());
    m_main->First();
    m_bak->First();
    QString msg;
    if (GridLayoutStore::Execute(GridLayoutStore::RestoreStatements(m_moduleNo, m_definitions), msg)) {
        ShowMessageBox(GetLangText(QStringLiteral("保存成功")));
        accept();
    } else if (!msg.isEmpty()) {
        ShowMessageBox(msg);
    }
}

// Hides the current column. The Active test matters because a list whose last row was moved away
// is closed, and a further click must then do nothing.
void Tfrmgridlayout::btnRightClick()
{
    if (m_main->Active() && m_main->RecordCount() > 0)
        MoveRecordToDataSet(m_main.get(), m_bak.get());
}

// Shows the current hidden column again; a double click in the hidden list ends here too.
void Tfrmgridlayout::btnLeftClick()
{
    if (m_bak->Active() && m_bak->RecordCount() > 0)
        MoveRecordToDataSet(m_bak.get(), m_main.get());
}

// The flag picks the direction: false moves the current row up, true moves it down. The new order
// takes effect when btnokClick walks the table.
void Tfrmgridlayout::btnMoveUpClick()
{
    MoveRecord(m_main.get(), false);
}

void Tfrmgridlayout::btnMoveDownClick()
{
    MoveRecord(m_main.get(), true);
}

// The definitions and rows go in before the dialog runs, since its buttons work on them. The
// dialog lives on the stack, so a runner must not keep the reference after it returns; any result
// other than Accepted answers false.
bool ShowLayoutEditor(TQMemTable *rows, const QString &moduleNo, const QList<GridSetInfo> &definitions,
                      QWidget *parent)
{
    Tfrmgridlayout dialog(parent);
    dialog.SetDefinitions(definitions);
    dialog.LoadRows(rows, moduleNo);
    const int result = Runner() ? Runner()(dialog) : dialog.exec();
    return result == QDialog::Accepted;
}

// The runner stays in force for later calls until it is replaced; an empty function brings
// dialog.exec() back.
void SetLayoutEditorRunner(std::function<int(Tfrmgridlayout &)> runner)
{
    Runner() = std::move(runner);
}
