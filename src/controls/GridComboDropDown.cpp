/*
 * Lays out the drop-down window: the grid on top, a bar of six buttons below and a context menu.
 * Apart from the menu, which calls back into the owner here, the owner connects the widgets in its
 * own constructor, so grid and buttons must exist when this one returns.
 */
#include "controls/GridComboDropDown.h"

#include "controls/GridComboBox.h"
#include "controls/grid/DataGrid.h"
#include "core/lang/LangText.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// Having the edit as parent ties the window's lifetime to it, while Qt::Tool still makes it a
// separate window. The no-focus flags here and on the grid and buttons leave the keyboard in the
// edit, where keyPressEvent handles the list.
TGridComboDropDown::TGridComboDropDown(TGridComboBox *owner)
    : QWidget(owner,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_owner(owner)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(300, 150);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    grid = new TDataGrid(this);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->SetFooterVisible(false);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->setAccessibleName(GetLangText(QStringLiteral("选择列表")));
    layout->addWidget(grid, 1);

    auto *bar = new QWidget(this);
    // 30 is the button height of 24 plus margins of 3 above and below.
    bar->setFixedHeight(30);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 3, 2, 3);
    barLayout->setSpacing(2);
    // The order is fixed by the owner, which connects and shows these buttons by index.
    static const char *captions[6] = {"新建", "编辑", "搜索更多", "刷新", "清空列表", "关闭"};
    static const int widths[6] = {40, 40, 65, 40, 60, 40};
    for (int i = 0; i < 6; ++i) {
        // The stretch before the last button pushes it to the right end.
        if (i == 5)
            barLayout->addStretch(1);
        buttons[i] = new QPushButton(GetLangText(QString::fromUtf8(captions[i])), bar);
        buttons[i]->setFocusPolicy(Qt::NoFocus);
        buttons[i]->setFixedSize(widths[i], 24);
        barLayout->addWidget(buttons[i]);
    }
    layout->addWidget(bar);

    menu = new QMenu(this);
    QAction *copy = menu->addAction(GetLangText(QStringLiteral("复制当前内容")));
    copy->setObjectName(QStringLiteral("CopyCurText"));
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { menu->popup(grid->viewport()->mapToGlobal(pos)); });
    // The copy action is known by its object name, since its text depends on the language. Other
    // actions put into the menu reach the outside through MenuClick.
    connect(menu, &QMenu::triggered, this, [this](QAction *a) {
        if (a->objectName() == QLatin1String("CopyCurText"))
            m_owner->CopyCurrentCell();
        else
            emit m_owner->MenuClick(a);
    });
}
