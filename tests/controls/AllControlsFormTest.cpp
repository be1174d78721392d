/*
 * Builds one window of 760 by 560 pixels with the controls laid out at fixed positions, fills them
 * with sample values, and saves a picture of it. The picker, the tree filter and the database
 * currency edit share one small in-memory table, which must be open and filled before they are
 * bound to it. The test itself only checks that the picture is not blank and that each button
 * carries some text; how the controls look is left to whoever opens the picture.
 */
#include "controls/ButtonEditCopy.h"
#include "controls/CheckComBo.h"
#include "controls/ColorEdit.h"
#include "controls/CurrencyEdit.h"
#include "controls/CurrencyHeader.h"
#include "controls/CurrencyLabel.h"
#include "controls/DBCurrencyEdit.h"
#include "controls/DistributionCell.h"
#include "controls/GridComboBox.h"
#include "controls/GroupHeaderTree.h"
#include "controls/LazScrollBox.h"
#include "controls/PagesToolsBar.h"
#include "controls/SelFilterView.h"
#include "controls/SizePanel.h"
#include "core/data/QMemTable.h"

#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// One form holding every control of the package, as a picture to look at.
TEST(AllControlsForm, Screenshot)
{
    // The form lives on the stack and owns the controls created with it as parent, so none of them
    // is deleted by hand.
    QWidget form;
    form.resize(760, 560);
    TQMemTable list;
    list.AddField(QStringLiteral("id"), ftInteger);
    list.AddField(QStringLiteral("parent_id"), ftInteger);
    list.AddField(QStringLiteral("name"), ftString, 40);
    list.AddField(QStringLiteral("amount"), ftFloat);
    list.Open();
    // The second value is the parent's id: 张老师 (2) hangs under 语文组 (1), whose parent 0 matches no
    // row. The tree filter below needs this link to show two levels.
    list.AppendRecord({1, 0, QStringLiteral("语文组"), 1234.5});
    list.AppendRecord({2, 1, QStringLiteral("张老师"), 88.0});

    auto *top = new TQCustomPanel(&form);
    top->setGeometry(0, 0, 760, 40);
    top->SetBorderOuter(fsRaised);
    top->SetBorderInner(fsLowered);
    top->SetFillStyle(0);
    top->SetCaption(QStringLiteral("框架面板"));

    auto *picker = new TGridComboBox(&form);
    picker->setGeometry(10, 50, 180, 24);
    picker->SetListSource(&list);
    picker->SetupFields(QStringLiteral("name"), QStringLiteral("name"), 250, 200, QStringLiteral("id"));
    picker->AddColumn(QStringLiteral("name"), QStringLiteral("名称"), QString(), 150);
    picker->SetupButtons(true, false, true, false, false, false);
    // The text matches the name of the second record, so the picker has a row to find.
    picker->SetEditValue(QStringLiteral("张老师"));

    auto *check = new TCheckComBo(&form);
    check->setGeometry(200, 50, 180, 24);
    check->SetEmptyValue(QStringLiteral("选择星期"));
    check->AddItem(QStringLiteral("全部"), QString());
    check->AddItem(QStringLiteral("星期一"), QStringLiteral("1"));
    check->AddItem(QStringLiteral("星期二"), QStringLiteral("2"));
    // Index 1 is 星期一, as 全部 was added first and holds index 0.
    check->SetChecked(1, true);

    auto *tree = new TSelFilterView(&form);
    tree->setGeometry(390, 50, 180, 24);
    tree->SetupFields(QStringLiteral("name"), &list, 250, 300, QStringLiteral("id"), QStringLiteral("id"),
                      QStringLiteral("parent_id"));
    tree->SetEmptyValue(QStringLiteral("请选择教师"));

    auto *pager = new TPagesToolsBar(&form);
    pager->setGeometry(580, 50, 170, 24);
    pager->SetPageNum(5);
    pager->SetCountNum(100);
    pager->SetPageIndex(2);

    // The four currency controls share the left edge 10 and the width 240, so their digit columns
    // can be compared from top to bottom in the picture. They are stacked without overlap: the
    // header ends at 114, the label starts at 116.
    auto *header = new TkvtCurrencyHeader(&form);
    header->setGeometry(10, 90, 240, 24);
    header->SetText(QStringLiteral("借方金额"));
    header->SetShowLine(true);
    auto *label = new TkvtCurrencyLabel(&form);
    label->setGeometry(10, 116, 240, 25);
    auto *edit = new TkvtCurrencyEdit(&form);
    edit->setGeometry(10, 143, 240, 28);
    edit->SetValue(1234.5);
    auto *dbEdit = new TkvtDBCurrencyEdit(&form);
    dbEdit->setGeometry(10, 175, 240, 28);
    dbEdit->SetDataSource(&list, QStringLiteral("amount"));

    auto *copy = new TButtonEditCopy(&form);
    copy->setGeometry(270, 90, 180, 24);
    copy->SetCaption(QStringLiteral("可复制的文字"));
    auto *colour = new TColorEdit(&form);
    colour->setGeometry(270, 120, 180, 24);
    colour->setText(QStringLiteral("获得焦点变黄"));

    auto *scroll = new TLazScrollBox(&form);
    scroll->setGeometry(470, 90, 280, 110);
    auto *inner = new QLabel(QStringLiteral("滚动框内容\n第二行\n第三行\n第四行\n第五行\n第六行\n第七行"));
    scroll->setWidget(inner);

    auto *cells = new TDistributionCell(&form);
    cells->setGeometry(10, 215, 300, 180);
    cells->setColumnCount(3);
    cells->setRowCount(2);
    // The colours are reached through the class and not through this grid, so they outlast it and
    // have to be cleared again at the end of the test.
    TDistributionCell::DistributionColors() = {{QColor(0xDE, 0xE6, 0xF5), Qt::white},
                                               {QColor(0xF5, 0xF9, 0xFF), Qt::white},
                                               {QColor(0xFF, 0xF0, 0xC0), Qt::white}};
    cells->SetCurPos(2);

    auto *groupTree = new TVirtualQRVDBTreeEx(&form);
    QStandardItemModel model(3, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("班级"), QStringLiteral("语文"), QStringLiteral("数学")});
    groupTree->setModel(&model);
    groupTree->setGeometry(330, 245, 420, 130);
    // Columns 1 and 2 (语文 and 数学) get the same group number, 1, and so come under one shared
    // heading. Column 0 is given no group.
    groupTree->SetColumnGroup(1, 1);
    groupTree->SetColumnGroup(2, 1);
    groupTree->SetGroupHeader(
        TVirtualQRVDBTreeEx::NewHeaderControl({QStringLiteral("班级"), QStringLiteral("课时")}));
    // The footer has one text for each of the three columns, unlike the group header with its two.
    groupTree->SetFooter(TVirtualQRVDBTreeEx::NewHeaderControl({QStringLiteral("合计"), "12", "10"}));

    auto *sizing = new TSizePanel(&form);
    sizing->SetAlign(alBottom);
    // Top 430 plus height 130 gives 560, the height of the form, so the panel fills the bottom
    // edge. The controls above end at 395 at the latest.
    sizing->setGeometry(0, 430, 760, 130);
    sizing->SetHotSpotVisible(true);
    auto *hint = new QLabel(QStringLiteral("尺寸面板：拖动上沿改变高度，点击中间折叠"), sizing);
    // The position counts from the panel, not the form: with the panel at 430, the hint starts at
    // 450 in the window.
    hint->move(12, 20);

    form.show();
    const QImage img = Screenshot::save(&form, QStringLiteral("controls_all"));
    EXPECT_TRUE(Screenshot::notBlank(img));
    // Cleared only once the picture is taken, as the grid may still need the colours while it is
    // painted.
    TDistributionCell::DistributionColors().clear();

    // Every button a user can press says what it does.
    for (QAbstractButton *b : form.findChildren<QAbstractButton *>()) {
        // Compared by class name because Qt keeps this class private, with no public header to
        // cast to.
        if (QLatin1String(b->metaObject()->className()) == QLatin1String("QTableCornerButton"))
            continue; // the table view's own select-all corner
        // One of the three texts is enough, so a button with only an icon passes if it has a
        // tooltip or an accessible name.
        EXPECT_FALSE(b->text().isEmpty() && b->accessibleName().isEmpty() && b->toolTip().isEmpty())
            << b->metaObject()->className() << " " << b->objectName().toStdString() << " in "
            << (b->parentWidget() ? b->parentWidget()->metaObject()->className() : "");
    }
}
