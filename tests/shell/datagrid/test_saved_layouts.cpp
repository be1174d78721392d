// Saved column layouts in gridset of a real public.db.
#include "GridFixture.h"

#include "core/gridmodel/MemTableModel.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/GridLayoutEditor.h"
#include "shell/datagrid/GridLayoutStore.h"
#include "support/Screenshot.h"

#include <QTest>

#include <QHeaderView>

namespace
{

// Checks how declared columns and the rows stored in gridset are merged, saved and edited, by
// reading the rows back from the database. Loading a layout with saved layouts switched on writes
// the rows for this module number or merges them with the declaration. Popup commands, the store's
// statements and the layout editor then rewrite them. Editor tests install a runner that presses
// the form's buttons and returns its result to EditLayout. Tests with awkward texts also keep a
// second module's rows, which must come through unchanged.
const QString kModule = QStringLiteral("asTestList");

// Tests declare the grid before the helper that open() returns, so the helper, which works on that
// grid, is destroyed first. Keep that order in new tests.
class SavedLayoutTest : public GridFixture
{
protected:
    // A list view's grid as views declare it; extra adds a fourth column.
    std::unique_ptr<TBaseDBGridEh> open(TDataGrid &grid, bool extra = false, bool dropCode = false)
    {
        auto h = std::make_unique<TBaseDBGridEh>();
        h->SetGrid(&grid);
        if (!dropCode)
            h->AddColumn(QStringLiteral("code"), QStringLiteral("编号"), 80, 1);
        h->AddColumn(QStringLiteral("name"), QStringLiteral("名称"), 120, 1);
        h->AddColumnEx(QStringLiteral("hours"), QStringLiteral("课时"), 60, 1, 2, 3);
        if (extra)
            h->AddColumn(QStringLiteral("note"), QStringLiteral("备注"), 90, 1);
        h->ModuleNo = kModule;
        // This switch and the module number must be set before LoadLayout, which uses them to find
        // the stored rows. Without the switch the declaration alone decides.
        h->UseSavedLayout = true;
        h->SetDataSet(&table);
        h->LoadLayout(24);
        return h;
    }
    // Lists the fields in layout order, hidden ones included, so a test can check the order apart
    // from visibility.
    QStringList fields(const TBaseDBGridEh &h)
    {
        QStringList out;
        for (const GridSetInfo &g : h.CurrentColumns())
            out << g.field_name;
        return out;
    }
};

TEST_F(SavedLayoutTest, FirstLoadWritesOneRowPerColumnNumberedFromOne)
{
    TDataGrid grid;
    auto h = open(grid);
    // A row reads field, title, width, shown, sequence, fix_sequence. sequence is the place in the
    // declaration and fix_sequence the place in the user's layout; on a first load the two are
    // equal.
    EXPECT_EQ(rows(kModule),
              QStringList({QStringLiteral("code|编号|80|1|1|1"), QStringLiteral("name|名称|120|1|2|2"),
                           QStringLiteral("hours|课时|60|1|3|3")}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The grid: check and delete columns first, then the data columns.
    ASSERT_EQ(grid.Model()->columnCount(), 5);
    EXPECT_EQ(grid.ColumnFieldName(0), QStringLiteral("checked"));
    EXPECT_FALSE(grid.isColumnHidden(0));
    EXPECT_TRUE(grid.isColumnHidden(1));
    // Field names are found whatever their case, and the search below also ignores blanks around
    // the name. Index 3 is two fixed columns plus code.
    EXPECT_EQ(h->FindFieldColumn(QStringLiteral("NAME")), 3);
    EXPECT_EQ(h->FindColumn(QStringLiteral(" hours ")), 4);
    // A second load finds the rows and writes nothing new.
    TDataGrid again;
    auto h2 = open(again);
    EXPECT_EQ(rows(kModule).size(), 3);
}

TEST_F(SavedLayoutTest, AWidenedColumnSurvivesSaveAndReload)
{
    {
        // The first grid and helper live only in this block, so the width seen after it can have
        // come from nowhere but the database.
        TDataGrid grid;
        auto h = open(grid);
        grid.setColumnWidth(h->FindColumn(QStringLiteral("name")), 200);
        // The blanks and the lower case are deliberate: command names are trimmed and matched
        // without regard to case.
        h->PopupCommand(QStringLiteral(" savelayout "));
        EXPECT_EQ(messages, QStringList({QStringLiteral("保存成功")}));
    }
    EXPECT_EQ(rows(kModule).at(1), QStringLiteral("name|名称|200|1|2|2"));
    TDataGrid grid;
    auto h = open(grid);
    EXPECT_EQ(grid.columnWidth(h->FindColumn(QStringLiteral("name"))), 200);
}

// Merges a stored user layout with a changed declaration twice, first with one column more and
// then with one less.
TEST_F(SavedLayoutTest, ANewlyDeclaredColumnKeepsTheOtherSavedColumnsAndGoesLast)
{
    {
        TDataGrid grid;
        auto h = open(grid);
    }
    // The user's layout: hours first, name renamed and widened, code hidden.
    execPublic(QStringLiteral("update gridset set fix_sequence=1 where field_name='hours';"
                              "update gridset set fix_sequence=2, display_name='课程''名', width=150 "
                              "where field_name='name';"
                              "update gridset set fix_sequence=3, is_show=0 where field_name='code';"));
    TDataGrid grid;
    auto h = open(grid, true);
    // Stored order wins over declared order. note has no row yet, so it is placed after the
    // highest stored position, 3, and gets 4.
    EXPECT_EQ(fields(*h), QStringList({QStringLiteral("hours"), QStringLiteral("name"),
                                       QStringLiteral("code"), QStringLiteral("note")}));
    const int name = h->FindColumn(QStringLiteral("name"));
    EXPECT_EQ(grid.columnWidth(name), 150);
    // The doubled quote in the SQL text stands for one quote, which must reach the header as it
    // is.
    EXPECT_EQ(grid.Model()->headerData(name, Qt::Horizontal).toString(), QStringLiteral("课程'名"));
    EXPECT_TRUE(grid.isColumnHidden(h->FindColumn(QStringLiteral("code"))));
    EXPECT_EQ(rows(kModule),
              QStringList({QStringLiteral("hours|课时|60|1|3|1"), QStringLiteral("name|课程'名|150|1|2|2"),
                           QStringLiteral("code|编号|80|0|1|3"), QStringLiteral("note|备注|90|1|4|4")}));

    // A later version drops code: its row goes, the others stay as they were.
    TDataGrid later;
    // Declares name, hours and note, so sequence is counted afresh as 1, 2, 3. In fix_sequence
    // hours and name keep 1 and 2, and note moves up from 4 to 3 to close the gap that code
    // leaves.
    auto h3 = open(later, true, true);
    EXPECT_EQ(rows(kModule),
              QStringList({QStringLiteral("hours|课时|60|1|2|1"), QStringLiteral("name|课程'名|150|1|1|2"),
                           QStringLiteral("note|备注|90|1|3|3")}));
}

TEST_F(SavedLayoutTest, WithoutSavedLayoutTheDeclarationStandsWhateverGridsetHolds)
{
    {
        TDataGrid grid;
        auto h = open(grid);
    }
    // Turns positions 1, 2, 3 into 3, 2, 1 and makes the widths 33, so a layout that read these
    // rows would differ in both order and width.
    execPublic(QStringLiteral("update gridset set fix_sequence=4-fix_sequence, width=33;"));
    TDataGrid grid;
    TBaseDBGridEh h;
    h.SetGrid(&grid);
    h.AddColumn(QStringLiteral("code"), QStringLiteral("编号"), 80, 1);
    h.AddColumn(QStringLiteral("name"), QStringLiteral("名称"), 120, 1);
    h.ModuleNo = kModule;
    // UseSavedLayout was not set, so the stored rows are ignored. No table is attached either; the
    // columns are built from the declarations alone.
    h.LoadLayout(30);
    EXPECT_EQ(fields(h), QStringList({QStringLiteral("code"), QStringLiteral("name")}));
    // Column 2 is code, the first after the two fixed ones. It has its declared 80, not the stored
    // 33.
    EXPECT_EQ(grid.columnWidth(2), 80);
    EXPECT_EQ(grid.RowHeight(), 30);
    // The footer row is a little lower than the data rows: 27 for a row height of 30.
    EXPECT_EQ(grid.FooterRowHeight(), 27);
}

TEST_F(SavedLayoutTest, AnUnreadablePublicDatabaseGivesTheDeclaredLayout)
{
    dc.reset(); // no data centre: no "asPublic"
    TDataGrid grid;
    auto h = open(grid);
    EXPECT_EQ(fields(*h),
              QStringList({QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("hours")}));
    // With no database behind it a save has to do nothing quietly, without even the message that a
    // successful save shows.
    h->SaveLayout(true, false);
    EXPECT_TRUE(messages.isEmpty()) << "nothing written, nothing shown";
    // The editor has no rows to work on, so it reports that nothing was changed.
    EXPECT_FALSE(h->EditLayout());
}

TEST_F(SavedLayoutTest, ABrokenSavedRowKeepsTheDeclaredWidth)
{
    {
        TDataGrid grid;
        auto h = open(grid);
    }
    // One width is negative and the other far too large. Loading must discard both and fall back
    // on the declared 80 and 120, or the column would be unusable.
    execPublic(QStringLiteral("update gridset set width=-5 where field_name='code';"
                              "update gridset set width=999999 where field_name='name';"));
    TDataGrid grid;
    auto h = open(grid);
    EXPECT_EQ(grid.columnWidth(h->FindColumn(QStringLiteral("code"))), 80);
    EXPECT_EQ(grid.columnWidth(h->FindColumn(QStringLiteral("name"))), 120);
}

// Texts that once changed what the statements did: placeholders, quotes,
// statement ends, a crafted condition, a NUL.
QStringList HostileTexts()
{
    // QString::arg replaces the lowest-numbered place marker, including one that an earlier value
    // brought in. A title holding %1 would therefore swallow the next value if statements were put
    // together that way.
    return {QStringLiteral("第%1列"),
            QStringLiteral("%7"),
            QStringLiteral("比例%8"),
            QStringLiteral("%1%2%3%4%5%6%7%8%9%10%11"),
            QStringLiteral("课程'名"),
            QStringLiteral("\"引号\""),
            QStringLiteral("名;称"),
            QStringLiteral("'; delete from gridset; --"),
            QStringLiteral("x' where 1=1 --"),
            QStringLiteral("x', align_type='y' where 1=1 --"),
            QStringLiteral("名") + QChar(0) + QStringLiteral("称")};
}

// Module number of the bystander rows. Tests only read them after SetUp, so a difference means
// that a statement reached beyond its own module.
const QString kOther = QStringLiteral("asOtherList");

// Adds direct reading and writing of the stored texts with bound parameters, so that the checks
// themselves do not depend on the code under test.
class HostileTextTest : public SavedLayoutTest
{
protected:
    void SetUp() override
    {
        SavedLayoutTest::SetUp();
        execPublic(QStringLiteral(
            "insert into gridset (moduleno,name,field_name,display_name,is_show,width,sequence,fix_sequence,"
            "font_name,bg_color,align_type) values "
            "('asOtherList','甲','a','甲名',1,70,1,1,'\"宋体\", 9, [], [clBlack]','#FFFFFF','align_left'),"
            "('asOtherList','乙','b','乙名',0,80,2,2,'','','align_right');"));
        // Snapshot for the later comparisons. The size check after it matters: if the insert had
        // left nothing, two empty lists would compare equal and prove nothing.
        other = everything(kOther);
        ASSERT_EQ(other.size(), 2);
    }
    // Every column of a module's rows, by position.
    QList<QVariantList> everything(const QString &module)
    {
        // Selects all columns, ids included, in a fixed order, so a changed value, a rewritten row
        // or a lost row shows up in a plain comparison.
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(dc->PublicConnection()->QueryRows(
            QStringLiteral("select * from gridset where moduleno=? order by fix_sequence, id"), r, &msg,
            {{QString(), module}}))
            << msg.toStdString();
        return r.Rows;
    }
    // title|font|background|alignment of a field's row of the test module.
    QStringList texts(const QString &field)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(dc->PublicConnection()->QueryRows(
            QStringLiteral("select display_name,font_name,bg_color,align_type from gridset "
                           "where moduleno=? and field_name=?"),
            r, &msg, {{QString(), kModule}, {QString(), field}}))
            << msg.toStdString();
        QStringList out;
        // value(0) gives an empty list when no row was found. The caller's comparison then fails
        // in the normal way instead of reading past the end.
        for (const QVariant &v : r.Rows.value(0))
            out << v.toString();
        return out;
    }
    // Writes to gridset directly, past helper and editor. The parameters have no names and are
    // matched by position, so their order must follow the question marks in the statement.
    void setTexts(const QString &field, const QString &font, const QString &background, const QString &align)
    {
        QString msg;
        ASSERT_TRUE(dc->PublicConnection()->Exec(
            QStringLiteral("update gridset set font_name=?,bg_color=?,align_type=? where moduleno=? and "
                           "field_name=?"),
            &msg,
            {{QString(), font},
             {QString(), background},
             {QString(), align},
             {QString(), kModule},
             {QString(), field}}))
            << msg.toStdString();
    }
    // Makes a NUL visible as \0 in failure messages. It works on a copy, since replace changes the
    // string in place.
    static std::string shown(const QString &text)
    {
        QString s = text;
        return s.replace(QChar(0), QStringLiteral("\\0")).toStdString();
    }

    QList<QVariantList> other;
};

// Takes the texts one by one through both ways of writing, save and restore, and reads them back
// after either.
TEST_F(HostileTextTest, TheStoreKeepsEveryTextVerbatimAndTouchesNoOtherGrid)
{
    {
        TDataGrid grid;
        // Opening the grid once writes the module's three rows, which the first save then finds.
        auto h = open(grid);
    }
    // Built by a lambda so that the list can be const; both writes in the loop start from a fresh
    // copy of it. The titles are the field names in upper case, which lets the test recognise an
    // untouched neighbour by CODE.
    const QList<GridSetInfo> declared = [] {
        QList<GridSetInfo> d;
        for (const char *f : {"code", "name", "hours"}) {
            GridSetInfo g;
            g.field_name = QLatin1String(f);
            g.name = g.display_name = QString(QLatin1String(f)).toUpper();
            g.sequence = int(d.size()) + 1;
            g.width = 60;
            d << g;
        }
        return d;
    }();
    for (const QString &text : HostileTexts()) {
        // Read again on every pass, because the restore at the end of the pass before has
        // rewritten the rows that the save statements are worked out from.
        QList<GridSetInfo> existing;
        QString msg;
        ASSERT_TRUE(GridLayoutStore::ReadRows(kModule, existing, msg)) << msg.toStdString();
        QList<GridSetInfo> columns = declared;
        GridSetInfo &c = columns[1];
        // The same text goes into all four text fields of name, so a field that is altered on the
        // way shows in the comparison below.
        c.display_name = c.font_name = c.bg_color = c.align_type = text;
        EXPECT_TRUE(
            GridLayoutStore::Execute(GridLayoutStore::SaveStatements(kModule, existing, columns), msg))
            << shown(text) << " " << msg.toStdString();
        EXPECT_EQ(texts(QStringLiteral("name")), QStringList({text, text, text, text})) << shown(text);
        EXPECT_EQ(texts(QStringLiteral("code")).value(0), QStringLiteral("CODE")) << shown(text);
        EXPECT_EQ(rows(kModule).size(), 3) << shown(text);

        // Restore writes the declared titles as they stand.
        columns = declared;
        // Another column, hours, carries the text this time, so a value left over from the save
        // cannot pass for the result of the restore.
        columns[2].display_name = text;
        EXPECT_TRUE(GridLayoutStore::Execute(GridLayoutStore::RestoreStatements(kModule, columns), msg))
            << shown(text) << " " << msg.toStdString();
        EXPECT_EQ(texts(QStringLiteral("hours")).value(0), text) << shown(text);
        EXPECT_EQ(rows(kModule).size(), 3) << shown(text);
        EXPECT_EQ(everything(kOther), other) << shown(text);
    }
}

TEST_F(HostileTextTest, AFailingStatementUndoesTheWholeSave)
{
    TDataGrid grid;
    auto h = open(grid);
    const QStringList before = rows(kModule);
    // With no columns given, the list only deletes the module's rows. The statement added next
    // names a table that does not exist, so the run fails after the delete has been done.
    GridLayoutStore::Statements list = GridLayoutStore::RestoreStatements(kModule, {});
    list << GridLayoutStore::Statement{QStringLiteral("insert into no_such_table values (:x)"),
                                       {{QStringLiteral("x"), 1}}};
    QString msg;
    // Execute has to treat the list as one transaction: either the whole list takes effect or the
    // rows stay as they were.
    EXPECT_FALSE(GridLayoutStore::Execute(list, msg));
    EXPECT_TRUE(msg.contains(QStringLiteral("no_such_table"))) << msg.toStdString();
    EXPECT_EQ(rows(kModule), before) << "the delete before the failure is undone";
}

// ---------------------------------------------------------------- the editor

class LayoutEditorTest : public SavedLayoutTest
{
protected:
    // The runner is set through a free function and outlives the test, while some runners capture
    // the test's local variables. It must be cleared before the next test opens an editor.
    void TearDown() override
    {
        SetLayoutEditorRunner({});
        SavedLayoutTest::TearDown();
    }
};

TEST_F(LayoutEditorTest, OkWritesPositionsInListOrderHiddenRowsContinuing)
{
    TDataGrid grid;
    auto h = open(grid, true);
    bool changed = false;
    h->OnLayoutChanged = [&] { changed = true; };
    SetLayoutEditorRunner([](Tfrmgridlayout &d) {
        // Hide code, then move hours to the top; rename name.
        d.dsmain()->First();
        // Takes the current row, code, out of the shown list and puts it among the hidden ones.
        d.btnRightClick();
        // With code gone the list is name, hours, note, so the last row is note. Two moves up put
        // it first: note, name, hours.
        d.dsmain()->Last();
        d.btnMoveUpClick();
        d.btnMoveUpClick();
        // The cursor is still on the moved row, so name has to be looked up before it is edited.
        d.dsmain()->Locate(QStringLiteral("field_name"), QStringLiteral("name"));
        d.dsmain()->Edit();
        d.dsmain()->FieldByName(QStringLiteral("display_name"))->SetAsString(QStringLiteral("名'称"));
        // The edit has not been posted. OK must take the pending title along, as the stored row
        // name|名'称 shows.
        d.btnokClick();
        return d.result();
    });
    h->PopupCommand(QStringLiteral("SetLayout"));
    EXPECT_TRUE(changed);
    // Shown rows are numbered 1 to 3 in list order and the hidden code goes on with 4. sequence
    // still tells the declared places, so note has 4 there and 1 at the end.
    EXPECT_EQ(rows(kModule),
              QStringList({QStringLiteral("note|备注|90|1|4|1"), QStringLiteral("name|名'称|120|1|2|2"),
                           QStringLiteral("hours|课时|60|1|3|3"), QStringLiteral("code|编号|80|0|1|4")}));
    EXPECT_EQ(fields(*h), QStringList({QStringLiteral("note"), QStringLiteral("name"),
                                       QStringLiteral("hours"), QStringLiteral("code")}));
    EXPECT_TRUE(grid.isColumnHidden(h->FindColumn(QStringLiteral("code"))));
}

TEST_F(LayoutEditorTest, EveryColumnHiddenLeavesOnlyTheFixedColumns)
{
    TDataGrid grid;
    auto h = open(grid);
    SetLayoutEditorRunner([](Tfrmgridlayout &d) {
        // Hiding a row removes it from the shown list, so the count falls with each press until
        // the loop ends. OK must then cope with an empty list.
        while (d.dsmain()->Active() && d.dsmain()->RecordCount() > 0)
            d.btnRightClick();
        d.btnokClick();
        return d.result();
    });
    ASSERT_TRUE(h->EditLayout());
    // EditLayout is called directly here, not through the popup command, so the test brings the
    // grid up to date itself.
    h->ReloadLayout();
    for (int c = 2; c < grid.Model()->columnCount(); ++c)
        EXPECT_TRUE(grid.isColumnHidden(c)) << c;
}

TEST_F(LayoutEditorTest, RestoreRewritesTheDeclaredRows)
{
    TDataGrid grid;
    auto h = open(grid);
    // Deleted after the helper has loaded, so the restored rows can come only from its
    // declarations.
    execPublic(QStringLiteral("delete from gridset;"));
    SetLayoutEditorRunner([](Tfrmgridlayout &d) {
        // Restore finishes the form by itself, without OK, and its result counts as a change.
        // Unlike OK it also shows the message of success.
        d.btnRestoreClick();
        return d.result();
    });
    EXPECT_TRUE(h->EditLayout());
    EXPECT_EQ(rows(kModule),
              QStringList({QStringLiteral("code|编号|80|1|1|1"), QStringLiteral("name|名称|120|1|2|2"),
                           QStringLiteral("hours|课时|60|1|3|3")}));
    EXPECT_EQ(messages, QStringList({QStringLiteral("保存成功")}));
}

TEST_F(LayoutEditorTest, AlignmentStepsRoundInThreePresses)
{
    TDataGrid grid;
    auto h = open(grid);
    QStringList seen;
    SetLayoutEditorRunner([&seen](Tfrmgridlayout &d) {
        d.dsmain()->Locate(QStringLiteral("field_name"), QStringLiteral("hours"));
        const QString first = d.dsmain()->FieldByName(QStringLiteral("align_type"))->AsString();
        seen << first;
        const int column = d.dbgrdhMain->ColumnOfField(QStringLiteral("align_type_ext"));
        // EditCurrentCell works on the current cell, so the alignment column of the located record
        // is made current first. Record numbers start at 1 and grid rows at 0.
        d.dbgrdhMain->setCurrentIndex(d.dbgrdhMain->model()->index(d.dsmain()->RecNo() - 1, column));
        // Starting from align_right, three presses give left, centre and right again, so the
        // fourth entry in seen equals the first.
        for (int i = 0; i < 3; ++i) {
            d.EditCurrentCell();
            seen << d.dsmain()->FieldByName(QStringLiteral("align_type"))->AsString();
        }
        // Leaves the form as cancelled. The new alignments were changed only in the form's own
        // table and are dropped.
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(h->EditLayout());
    EXPECT_EQ(seen, QStringList({QStringLiteral("align_right"), QStringLiteral("align_left"),
                                 QStringLiteral("align_center"), QStringLiteral("align_right")}));
    EXPECT_EQ(rows(kModule).size(), 3) << "closing without OK writes nothing";
}

// Combines the awkward texts and the bystander rows with the editor; the runner has to be cleared
// here too, as its lambdas refer to local variables.
class HostileEditorTest : public HostileTextTest
{
protected:
    void TearDown() override
    {
        SetLayoutEditorRunner({});
        HostileTextTest::TearDown();
    }
};

// One helper stays open for the whole loop, so a pass also starts from the layout that the pass
// before saved and reloaded.
TEST_F(HostileEditorTest, OkKeepsTitlesFontsAndAlignmentsVerbatim)
{
    TDataGrid grid;
    auto h = open(grid);
    for (const QString &text : HostileTexts()) {
        // A font, background and alignment as a crafted file would hold them,
        // and the title as the user types it (a NUL title has its own test).
        const QString title = text.contains(QChar(0)) ? QStringLiteral("第%1列") : text;
        // Written straight to the database before the editor opens, so the editor has to load
        // these texts and hand them back on OK although the user changed only the title.
        setTexts(QStringLiteral("name"), text, text, text);
        // Messages pile up over the passes; clearing them lets the check below speak for this text
        // alone.
        messages.clear();
        SetLayoutEditorRunner([&title](Tfrmgridlayout &d) {
            d.dsmain()->Locate(QStringLiteral("field_name"), QStringLiteral("name"));
            d.dsmain()->Edit();
            d.dsmain()->FieldByName(QStringLiteral("display_name"))->SetAsString(title);
            d.btnokClick();
            return d.result();
        });
        EXPECT_TRUE(h->EditLayout()) << shown(text) << " " << messages.join('\n').toStdString();
        EXPECT_TRUE(messages.isEmpty()) << shown(text) << " " << messages.join('\n').toStdString();
        EXPECT_EQ(texts(QStringLiteral("name")), QStringList({title, text, text, text})) << shown(text);
        // A single arg call does not look for place markers in the text it inserts, so a title
        // such as %7 stays whole in the expected row.
        EXPECT_EQ(rows(kModule), QStringList({QStringLiteral("code|编号|80|1|1|1"),
                                              QStringLiteral("name|%1|120|1|2|2").arg(title),
                                              QStringLiteral("hours|课时|60|1|3|3")}))
            << shown(text);
        EXPECT_EQ(everything(kOther), other) << shown(text);
        h->ReloadLayout();
        EXPECT_EQ(grid.Model()->headerData(h->FindColumn(QStringLiteral("name")), Qt::Horizontal).toString(),
                  title)
            << shown(text);
    }
}

TEST_F(HostileEditorTest, ANulInATitleGetsTheFormsMessageAndSavesNothing)
{
    TDataGrid grid;
    auto h = open(grid);
    const QStringList before = rows(kModule);
    int current = 0;
    SetLayoutEditorRunner([&current](Tfrmgridlayout &d) {
        d.dsmain()->Locate(QStringLiteral("field_name"), QStringLiteral("hours"));
        d.dsmain()->Edit();
        d.dsmain()
            ->FieldByName(QStringLiteral("display_name"))
            ->SetAsString(QStringLiteral("课") + QChar(0) + QStringLiteral("时"));
        // Moves away from the faulty row, so that record 3 being current after OK can only be the
        // form's doing.
        d.dsmain()->First();
        d.btnokClick();
        // Read inside the runner, while the form and its table still exist.
        current = d.dsmain()->RecNo();
        return d.result();
    });
    // The refused OK leaves the form's result unaccepted, so EditLayout reports no change.
    EXPECT_FALSE(h->EditLayout());
    // The message names the column as 课时, without the NUL that was typed into the title.
    EXPECT_EQ(messages, QStringList({QStringLiteral("[课时]的显示名称含有空字符(NUL)，无法保存")}));
    EXPECT_EQ(current, 3) << "the row with the NUL is made current";
    EXPECT_EQ(rows(kModule), before);
    EXPECT_EQ(everything(kOther), other);
}

TEST_F(LayoutEditorTest, PictureOfTheEditor)
{
    TDataGrid grid;
    auto h = open(grid, true);
    execPublic(
        QStringLiteral("update gridset set is_show=0 where field_name='note';"
                       "update gridset set bg_color='#FFF2CC', font_name='\"default\", 10, [Bold], [clNavy]' "
                       "where field_name='name';"));
    // The rows were changed behind the helper's back, so it must read them again before the cell
    // parameters below can show the new colour and font.
    h->ReloadLayout();
    SetLayoutEditorRunner([](Tfrmgridlayout &d) {
        d.show();
        QTest::qWait(30);
        EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(&d, QStringLiteral("grid_layout_editor"))));
        // The hidden note is kept in the second table, the other three columns in the first.
        EXPECT_EQ(d.dsmain()->RecordCount(), 3);
        EXPECT_EQ(d.dsBak()->RecordCount(), 1);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(h->EditLayout());
    const TCellParams p = grid.CellParams(0, h->FindColumn(QStringLiteral("name")));
    // The stored #FFF2CC and the [Bold] in the stored font text must arrive in the parameters of a
    // data cell.
    EXPECT_EQ(p.background, QColor(0xFF, 0xF2, 0xCC));
    EXPECT_TRUE(p.font.bold());
}

} // namespace
