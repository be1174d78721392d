// The import dialog on screen: the column combos over their columns while
// columns are resized and the grid scrolls, and its picture.
#include "ExchangeTestSupport.h"
#include "controls/grid/DataGrid.h"
#include "shell/exchange/ImportExport.h"
#include "shell/exchange/frmImportByXLS.h"
#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

using namespace exchange_test;

namespace
{

// Writes a real workbook of a header row and 30 data rows in eight columns, then loads it into a
// dialog already on screen, so each test starts from laid-out combos over a filled grid.
class ImportWidgetTest : public ExchangeFixture
{
protected:
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        desc = std::make_unique<TImportExport>(false);
        desc->Title = QStringLiteral("教师");
        // This entry has an empty second argument; the six fields below use one string for both
        // names.
        desc->AddField(QStringLiteral("不指定"), QString(), QStringLiteral("ftWideString"), 32, false, false,
                       false, false, false, 0);
        const char *names[] = {"教师姓名", "教研组", "性别", "电话", "课时", "备注"};
        for (const char *n : names)
            desc->AddField(QString::fromUtf8(n), QString::fromUtf8(n), QStringLiteral("ftWideString"), 32,
                           QString::fromUtf8(n) == QStringLiteral("教师姓名"), false, false, false, false, 0);
        // Eight headers meet six named fields, so the last two columns match no field by name.
        TRows rows{{"教师姓名", "教研组", "性别", "电话", "课时", "备注", "其他1", "其他2"}};
        for (int i = 1; i <= 30; ++i)
            rows << QStringList{QStringLiteral("教师%1").arg(i),
                                QStringLiteral("语文组"),
                                QStringLiteral("女"),
                                QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')),
                                QString::number(i % 7),
                                QString(),
                                QStringLiteral("x"),
                                QStringLiteral("y")};
        // A failed assertion here ends only SetUp; GoogleTest then skips the test body but still
        // runs TearDown, where resetting an empty pointer does nothing.
        ASSERT_TRUE(WriteXlsx(path(QStringLiteral("教师.xlsx")), rows));
        dlg = std::make_unique<TfrmImportByXLS>();
        dlg->setWindowTitle(QStringLiteral("导入[教师]数据"));
        dlg->SetDescriptor(desc.get());
        dlg->resize(900, 560);
        // Shown and exposed before the load, because isVisible() on a combo is false as long as
        // its window is hidden.
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        ASSERT_TRUE(dlg->LoadFile(path(QStringLiteral("教师.xlsx"))));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The dialog goes before the descriptor, since it was handed a raw pointer to it.
        dlg.reset();
        desc.reset();
        ExchangeFixture::TearDown();
    }
    // The combo's horizontal middle, in the grid viewport's coordinates.
    int comboMiddle(int i) const
    {
        QComboBox *c = dlg->ColumnCombo(i);
        const QWidget *vp = dlg->Grid()->viewport();
        // Both points are mapped to the dialog and subtracted, so the result compares directly
        // with sectionViewportPosition() whatever the combo's parent is.
        return c->mapTo(dlg.get(), QPoint(c->width() / 2, 0)).x() - vp->mapTo(dlg.get(), QPoint(0, 0)).x();
    }
    void expectOverColumns()
    {
        const QHeaderView *h = dlg->Grid()->horizontalHeader();
        for (int i = 0; i < dlg->LoadedColumnCount(); ++i) {
            // Section 0 holds the tick, so combo i belongs to section i + 1.
            const int x = h->sectionViewportPosition(i + 1);
            const int w = h->sectionSize(i + 1);
            QComboBox *c = dlg->ColumnCombo(i);
            // Only a column wholly outside counts as out of sight. With x = -80 a width of 60 ends
            // at -20 and the combo must be hidden; a width of 120 ends at 40 and it must show.
            if (x + w <= 0 || x >= dlg->Grid()->viewport()->width()) {
                EXPECT_FALSE(c->isVisible()) << "column " << i + 1 << " is out of sight";
                continue;
            }
            EXPECT_TRUE(c->isVisible()) << i;
            EXPECT_GE(comboMiddle(i), x) << i;
            EXPECT_LT(comboMiddle(i), x + w) << i;
            EXPECT_LE(c->width(), w) << i;
        }
    }

    std::unique_ptr<TImportExport> desc;
    std::unique_ptr<TfrmImportByXLS> dlg;
};

} // namespace

TEST_F(ImportWidgetTest, CombosFollowResizeAndScroll)
{
    expectOverColumns();
    QHeaderView *h = dlg->Grid()->horizontalHeader();
    // Sections 1 and 3 lie under combos 0 and 2: one grows and one shrinks, which also shifts the
    // columns after them.
    h->resizeSection(1, 260);
    h->resizeSection(3, 60);
    QApplication::processEvents();
    expectOverColumns();
    // The combo has to grow with its column, falling at most 10 pixels short of the 260.
    EXPECT_GE(dlg->ColumnCombo(0)->width(), 250);

    QScrollBar *bar = dlg->Grid()->horizontalScrollBar();
    // Without a scroll range the steps below would move nothing and prove nothing.
    ASSERT_GT(bar->maximum(), 0) << "eight wide columns do not fit";
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    expectOverColumns();
    // The helper accepts a column in or out of sight; this makes sure the scroll really pushed the
    // first one out.
    EXPECT_FALSE(dlg->ColumnCombo(0)->isVisible());

    dlg->resize(1200, 600);
    QApplication::processEvents();
    expectOverColumns();
}

TEST_F(ImportWidgetTest, EveryControlIsNamedAndThePictureShowsTheSheet)
{
    for (QWidget *w : dlg->findChildren<QWidget *>()) {
        // Hidden widgets and those that take no focus (a policy of 0) need no name.
        if (!w->isVisible() || !w->focusPolicy())
            continue;
        const auto *button = qobject_cast<QAbstractButton *>(w);
        const bool named = !w->accessibleName().isEmpty() || (button && !button->text().isEmpty());
        EXPECT_TRUE(named) << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
    const QImage img = Screenshot::save(dlg.get(), QStringLiteral("exchange_import_dialog"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST_F(ImportWidgetTest, SpaceTicksExactlyTheSelectedRows)
{
    TDataGrid *grid = dlg->Grid();
    const auto ticked = [&]() {
        QList<int> rows;
        for (int r = 0; r < dlg->Rows()->RecordCount(); ++r)
            if (dlg->Rows()->RowValue(r, 0).toInt() == 1)
                rows << r;
        return rows;
    };
    ASSERT_EQ(ticked().size(), 30) << "loaded rows start ticked";
    grid->setFocus();
    // Clicks land in column 2, away from the ticks in column 0, so they select without ticking.
    const auto cell = [&](int row) { return grid->visualRect(grid->model()->index(row, 2)).center(); };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(4));
    ASSERT_EQ(grid->SelectedRows(), (QList<int>{2, 3, 4}));
    // Space clears all 30 ticks, not just the three selected; the second press finds the selection
    // unticked and ticks those three alone.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(ticked().isEmpty()) << "all selected rows were ticked: everything unticked";
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(ticked(), (QList<int>{2, 3, 4}));
}
