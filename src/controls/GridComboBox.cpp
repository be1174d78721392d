#include "controls/GridComboBox.h"

#include "controls/GridComboFilter.h"
#include "controls/HookController.h"
#include "controls/grid/DataGrid.h"
#include "core/data/ControlsOff.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/lang/LangText.h"
#include "core/ui/Clipboard.h"
#include "core/ui/Scaling.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMutex>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace
{

QMutex g_pickersLock;
QList<TGridComboBox *> g_pickers;

// A click anywhere but in a picker's edit or its drop-down closes it.
void GridComboMouseHook(QObject *, QEvent *event, int &)
{
    auto *me = static_cast<QMouseEvent *>(event);
    const QPoint at = me->globalPosition().toPoint();
    for (const QPointer<TGridComboBox> &p : TGridComboBox::LivePickers())
        if (p && p->IsDropDown() && !p->ContainsPoint(at))
            p->CloseDropDown();
}

// Tab closes every open drop-down.
void GridComboMessageHook(QObject *, QEvent *event, int &)
{
    auto *ke = static_cast<QKeyEvent *>(event);
    if (ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab)
        return;
    for (const QPointer<TGridComboBox> &p : TGridComboBox::LivePickers())
        if (p && p->IsDropDown())
            p->CloseDropDown();
}

// A window that moves or resizes keeps open drop-downs under their edits.
void GridComboWindowPosHook(QObject *, QEvent *, int &)
{
    for (const QPointer<TGridComboBox> &p : TGridComboBox::LivePickers())
        if (p && p->IsDropDown())
            p->RepositionDropDown();
}

} // namespace

// The drop-down: grid above a bar of buttons; it never takes the keyboard.
class TGridComboDropDown : public QWidget
{
public:
    explicit TGridComboDropDown(TGridComboBox *owner)
        : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus),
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
        bar->setFixedHeight(30);
        auto *barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(2, 3, 2, 3);
        barLayout->setSpacing(2);
        static const char *captions[6] = {"新建", "编辑", "搜索更多", "刷新", "清空列表", "关闭"};
        static const int widths[6] = {40, 40, 65, 40, 60, 40};
        for (int i = 0; i < 6; ++i) {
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
        connect(menu, &QMenu::triggered, this, [this](QAction *a) {
            if (a->objectName() == QLatin1String("CopyCurText"))
                m_owner->CopyCurrentCell();
            else
                emit m_owner->MenuClick(a);
        });
    }

    TDataGrid *grid = nullptr;
    QPushButton *buttons[6] = {};
    QMenu *menu = nullptr;
    int mouseColumn = -1;

private:
    TGridComboBox *m_owner;
};

TGridComboBox::TGridComboBox(QWidget *parent) : QLineEdit(parent)
{
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setText(GetLangText(QStringLiteral("展开")));
    connect(drop, &QAction::triggered, this, [this] { DropDownClick(); });
    static const char *tips[4] = {"新建", "编辑", "删除", "搜索更多"};
    for (int i = 0; i < 4; ++i) {
        m_extra[i] = addAction(QIcon(), QLineEdit::TrailingPosition);
        m_extra[i]->setText(GetLangText(QString::fromUtf8(tips[i])));
        m_extra[i]->setToolTip(m_extra[i]->text());
        m_extra[i]->setVisible(false);
        connect(m_extra[i], &QAction::triggered, this, [this, i] { EditButtonClick(i); });
    }
    SetupToolButtons();

    m_dropDown = new TGridComboDropDown(this);
    m_model = new TMemTableModel(this);
    m_dropDown->grid->SetModel(m_model);
    TDataGrid *grid = m_dropDown->grid;
    connect(grid, &TDataGrid::cellClicked, this, [this](int, int) {
        if (ListReady())
            m_recNo = m_list->RecNo();
    });
    connect(grid, &TDataGrid::cellDoubleClicked, this, [this](int, int) { ChooseCurrentRow(); });
    connect(grid, &TDataGrid::mouseCellChanged, this, [this](int, int column) {
        if (column >= 0)
            m_dropDown->mouseColumn = column;
    });
    connect(grid, &TDataGrid::titleClicked, this, [this](int column) {
        if (m_isSort && ListReady() && !m_model->Column(column).field_name.isEmpty())
            m_model->SortByColumn(column);
    });
    QPushButton **b = m_dropDown->buttons;
    connect(b[0], &QPushButton::clicked, this, [this] {
        CloseDropDown();
        emit CreateClick(this);
    });
    connect(b[1], &QPushButton::clicked, this, [this] { emit EditClick(this); });
    connect(b[2], &QPushButton::clicked, this, [this] {
        CloseDropDown();
        emit SearchClick(this);
    });
    connect(b[3], &QPushButton::clicked, this, [this] {
        emit RefreshClick(this);
        BindListSource();
    });
    connect(b[4], &QPushButton::clicked, this, [this] { emit ClearClick(this); });
    connect(b[5], &QPushButton::clicked, this, &TGridComboBox::CloseDropDown);
    for (int i = 0; i < 5; ++i)
        b[i]->setVisible(m_show[i]);
    connect(this, &QLineEdit::textChanged, this, &TGridComboBox::TextChanged);

    QMutexLocker lock(&g_pickersLock);
    if (g_pickers.isEmpty()) {
        AddHookSubscriber(hkWindowPos, &GridComboWindowPosHook);
        AddHookSubscriber(hkMessage, &GridComboMessageHook);
        AddHookSubscriber(hkMouse, &GridComboMouseHook);
    }
    g_pickers.append(this);
}

TGridComboBox::~TGridComboBox()
{
    QMutexLocker lock(&g_pickersLock);
    g_pickers.removeAll(this);
    if (g_pickers.isEmpty()) {
        RemoveHookSubscriber(&GridComboWindowPosHook);
        RemoveHookSubscriber(&GridComboMessageHook);
        RemoveHookSubscriber(&GridComboMouseHook);
    }
}

QList<QPointer<TGridComboBox>> TGridComboBox::LivePickers()
{
    QMutexLocker lock(&g_pickersLock);
    QList<QPointer<TGridComboBox>> out;
    for (TGridComboBox *p : std::as_const(g_pickers))
        out << p;
    return out;
}

QAction *TGridComboBox::ExtraButton(int index) const
{
    return index >= 0 && index < 4 ? m_extra[index] : nullptr;
}

QWidget *TGridComboBox::DropDownWindow() const
{
    return m_dropDown;
}

TDataGrid *TGridComboBox::Grid() const
{
    return m_dropDown->grid;
}

QPushButton *TGridComboBox::BarButton(const QString &caption) const
{
    for (QPushButton *b : m_dropDown->buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TGridComboBox::SetListSource(TQMemTable *list)
{
    if (list == m_list)
        return;
    m_list = list;
    m_model->SetTable(list);
    RefreshColumns();
}

void TGridComboBox::SetListFields(const QStringList &v)
{
    m_listFields = v;
    RefreshColumns();
}

void TGridComboBox::SetListNames(const QStringList &v)
{
    m_listNames = v;
    RefreshColumns();
}

void TGridComboBox::SetListWidths(const QStringList &v)
{
    m_listWidths = v;
    RefreshColumns();
}

void TGridComboBox::SetActive(bool v)
{
    m_active = v;
    if (v)
        RefreshColumns();
}

void TGridComboBox::SetShow(int index, bool v)
{
    m_show[index] = v;
    m_dropDown->buttons[index]->setVisible(v);
}

bool TGridComboBox::ListReady() const
{
    return m_list && m_list->Active();
}

void TGridComboBox::SetupFields(const QString &listField, const QString &viewField, int width, int height,
                                const QString &keyField)
{
    m_listField = listField;
    m_viewField = viewField;
    m_keyField = keyField;
    m_listFields.clear();
    m_listWidths.clear();
    m_listJMs.clear();
    m_listNames.clear();
    m_gridWidth = ScaleFrom96PPI(width);
    m_gridHeight = ScaleFrom96PPI(height);
}

void TGridComboBox::AddColumn(const QString &field, const QString &title, const QString &initialsField,
                              int width)
{
    m_listFields << field;
    m_listNames << title;
    m_listJMs << initialsField;
    m_listWidths << QString::number(width);
}

void TGridComboBox::AddJMField(const QString &field)
{
    m_listJMs << field;
}

void TGridComboBox::SetupButtons(bool showCreate, bool showEdit, bool showSearch, bool showRefresh,
                                 bool showClear, bool initialsPrefix)
{
    RefreshColumns();
    SetActive(true);
    SetShowCreate(showCreate);
    SetShowEdit(showEdit);
    SetShowSearch(showSearch);
    SetShowRefresh(showRefresh);
    SetShowClear(showClear);
    m_jmPrefix = initialsPrefix;
}

void TGridComboBox::SetupToolButtons()
{
    // Create, edit, delete and search glyphs, from the current style.
    const QStyle::StandardPixmap icons[4] = {QStyle::SP_FileIcon, QStyle::SP_FileDialogDetailedView,
                                             QStyle::SP_TrashIcon, QStyle::SP_FileDialogContentsView};
    for (int i = 0; i < 4; ++i)
        m_extra[i]->setIcon(style()->standardIcon(icons[i]));
}

void TGridComboBox::BindListSource()
{
    if (m_list && m_model->Table() != m_list)
        m_model->SetTable(m_list);
    LocateCurrent();
}

void TGridComboBox::RefreshColumns()
{
    if (!m_list || m_listFields.isEmpty() || m_listFields.size() != m_listNames.size() ||
        m_listFields.size() != m_listWidths.size())
        return;
    QList<GridSetInfo> columns;
    for (int i = 0; i < m_listFields.size(); ++i) {
        GridSetInfo c;
        c.field_name = m_listFields[i].toLower();
        c.name = c.display_name = m_listNames[i];
        bool ok = false;
        const int w = m_listWidths[i].toInt(&ok);
        c.width = ScaleFrom96PPI(ok ? w : 120);
        c.sequence = c.fix_sequence = c.rec_no = i + 1;
        c.issort = m_isSort;
        columns << c;
    }
    m_model->SetColumns(columns);
    m_dropDown->grid->ApplyColumns();
}

QString TGridComboBox::FilterText() const
{
    return GridComboFilterText(text(), m_viewField, m_listField, m_listJMs);
}

void TGridComboBox::ApplyFilter()
{
    if (!m_list || !m_list->Active())
        return;
    TControlsOff off(m_list);
    m_list->SetFilterOptions(foCaseInsensitive);
    m_list->SetFiltered(false);
    m_list->SetFilter(FilterText());
    m_list->SetFiltered(true);
}

void TGridComboBox::TextChanged()
{
    if (m_updating || !ListReady())
        return;
    m_editValue.clear();
    m_bookmark = 0;
    ApplyFilter();
    m_recNo = 0;
}

void TGridComboBox::SetCaption(const QString &text)
{
    m_updating = true;
    setText(text);
    m_updating = false;
}

void TGridComboBox::SetEditValue(const QString &v)
{
    const QString t = LookupText(v);
    m_editValue = t.isEmpty() ? QString() : v;
    SetCaption(t);
}

QString TGridComboBox::LookupText(const QString &value) const
{
    if (!m_list || value.isEmpty() || m_viewField.isEmpty() || m_listField.isEmpty() || !m_list->Active())
        return QString();
    const QVariant v = m_list->Lookup(m_viewField, {value}, m_listField);
    return v.isValid() ? v.toString() : QString();
}

void TGridComboBox::LocateCurrent()
{
    if (ListReady() && !m_viewField.isEmpty())
        m_list->Locate(m_viewField, QVariant(text()));
}

QPoint TGridComboBox::AdjustDropDownPosition(QPoint p, QSize &gridSize, const QSize &editSize,
                                             const QRect &screen, int defaultWidth, int defaultHeight)
{
    if (screen.width() < gridSize.width())
        gridSize.setWidth(defaultWidth);
    if (screen.height() < gridSize.height())
        gridSize.setHeight(defaultHeight);
    if (p.x() + gridSize.width() > screen.x() + screen.width())
        p.rx() -= gridSize.width() - editSize.width();
    if (p.y() + gridSize.height() > screen.y() + screen.height())
        p.ry() = p.y() - gridSize.height() - editSize.height();
    return p;
}

void TGridComboBox::ShowDropDown()
{
    m_dropDown->setPalette(palette());
    m_dropDown->setFont(font());
    if (m_gridHeight > 500)
        m_gridHeight = ScaleFrom96PPI(250);
    RepositionDropDown();
    m_dropDown->resize(m_gridWidth, m_gridHeight);
    m_dropDown->show();
    m_dropDown->raise();
    m_droppedDown = true;
    RepositionDropDown();
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void TGridComboBox::RepositionDropDown()
{
    if (!m_dropDown->isVisible() && m_droppedDown)
        return;
    const QScreen *s = screen();
    const QRect area = s ? s->geometry() : QRect(0, 0, 1920, 1080);
    QSize size(m_gridWidth, m_gridHeight);
    const QPoint p = AdjustDropDownPosition(mapToGlobal(QPoint(0, height())), size, this->size(), area,
                                            ScaleFrom96PPI(300), ScaleFrom96PPI(250));
    m_gridWidth = size.width();
    m_gridHeight = size.height();
    m_dropDown->move(p);
}

void TGridComboBox::CloseDropDown()
{
    if (m_dropDown->isVisible())
        m_dropDown->hide();
    m_droppedDown = false;
}

void TGridComboBox::DropDownClick()
{
    setFocus(Qt::OtherFocusReason);
    ShowDropDown();
    if (ListReady()) {
        TControlsOff off(m_list);
        m_list->SetFiltered(false);
        m_list->SetFilter(QStringLiteral(" 1=1 "));
        m_list->SetFiltered(true);
    }
    LocateCurrent();
}

void TGridComboBox::ChooseCurrentRow()
{
    if (!m_droppedDown)
        return;
    if (ListReady() && m_list->RecordCount() > 0) {
        m_updating = true;
        const TField *list = m_list->FindField(m_listField);
        const TField *view = m_list->FindField(m_viewField);
        setText(list ? list->AsString() : QString());
        m_editValue = view ? view->AsString() : QString();
        m_recNo = m_list->RecNo();
        m_bookmark = m_list->GetBookmark();
        m_updating = false;
        emit ResultClick(this);
    }
    CloseDropDown();
}

void TGridComboBox::SyncListRecord()
{
    if (!ListReady())
        return;
    // The record number was counted in the filtered list: go by the bookmark.
    {
        TControlsOff off(m_list);
        m_list->SetFiltered(false);
        m_list->SetFilter(QStringLiteral(" 1=1 "));
        m_list->SetFiltered(true);
    }
    if (m_bookmark && m_list->BookmarkValid(m_bookmark))
        m_list->GotoBookmark(m_bookmark);
    else if (m_recNo > 0)
        m_list->SetRecNo(m_recNo);
}

bool TGridComboBox::ContainsPoint(const QPoint &globalPos) const
{
    if (QRect(mapToGlobal(QPoint(0, 0)), size()).contains(globalPos))
        return true;
    return m_dropDown->isVisible() && m_dropDown->frameGeometry().contains(globalPos);
}

void TGridComboBox::EditButtonClick(int index)
{
    switch (index) {
    case 0:
        CloseDropDown();
        emit CreateClick(this);
        break;
    case 1:
        emit EditClick(this);
        break;
    case 2:
        emit DeleteClick(this);
        break;
    case 3:
        CloseDropDown();
        emit SearchClick(this);
        break;
    default:
        break;
    }
}

void TGridComboBox::CopyCurrentCell()
{
    if (!ListReady() || m_list->RecordCount() == 0 || m_dropDown->mouseColumn < 0)
        return;
    const QString f = m_dropDown->grid->ColumnFieldName(m_dropDown->mouseColumn).toLower();
    if (const TField *field = m_list->FindField(f))
        SetClipboardText(field->AsString());
}

void TGridComboBox::MoveInList(int key)
{
    if (!ListReady())
        return;
    const int page =
        std::max(m_dropDown->grid->viewport()->height() / std::max(m_dropDown->grid->RowHeight(), 1), 1);
    switch (key) {
    case Qt::Key_Down:
        if (m_list->RecNo() == 0)
            m_list->First();
        else
            m_list->Next();
        break;
    case Qt::Key_Up:
        m_list->Prior();
        break;
    case Qt::Key_PageDown:
        m_list->MoveBy(page);
        break;
    case Qt::Key_PageUp:
        m_list->MoveBy(-page);
        break;
    case Qt::Key_Home:
        m_list->First();
        break;
    case Qt::Key_End:
        m_list->Last();
        break;
    default:
        break;
    }
    m_recNo = m_list->RecNo();
}

void TGridComboBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        DropDownClick();
        return;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_droppedDown && ListReady() && m_list->RecordCount() > 0 && m_list->RecNo() > 0)
            ChooseCurrentRow();
        CloseDropDown();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (m_droppedDown) {
            CloseDropDown();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (m_droppedDown)
            MoveInList(key);
        event->accept();
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (m_droppedDown) {
            MoveInList(key);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void TGridComboBox::keyReleaseEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        break;
    default:
        if (!m_droppedDown && ListReady() && !isReadOnly()) {
            ApplyFilter();
            ShowDropDown();
        }
        break;
    }
    QLineEdit::keyReleaseEvent(event);
}

void TGridComboBox::wheelEvent(QWheelEvent *event)
{
    if (m_droppedDown) {
        MoveInList(event->angleDelta().y() < 0 ? Qt::Key_Down : Qt::Key_Up);
        event->accept();
        return;
    }
    QLineEdit::wheelEvent(event);
}

void TGridComboBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_hotBackground) {
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::yellow);
        setPalette(pal);
    }
}

void TGridComboBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_hotBackground)
        setPalette(QPalette());
}
