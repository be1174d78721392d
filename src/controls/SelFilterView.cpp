/*
 * Implements a line edit with a popup tree in which the user searches and picks list entries, by
 * check boxes or as a single current row. Rows pass from the table through TMemTreeModel and
 * TSelFilterProxy to the tree. Two sets of choices exist: the proxy's ticked keys are pending, and
 * m_confirmed holds the accepted ones. Confirm turns pending into confirmed and writes the
 * captions into the edit; RestoreChecks goes the other way and runs each time the popup opens.
 * BuildCondition reads only the confirmed keys, so pending ticks have no effect on the SQL until
 * Confirm has run.
 */
#include "controls/SelFilterView.h"

#include "controls/PickerCondition.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/parser/StatementText.h"
#include "core/ui/Scaling.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// Longest search text taken, in UTF-8 bytes.
constexpr int kMaxSearchBytes = 50 * 1024;

// Ticks kept by key in the picker, never in the list; a node with children
// shows the state of its children, and ticking it ticks them all.
class TSelFilterProxy : public QSortFilterProxyModel
{
public:
    explicit TSelFilterProxy(QObject *parent) : QSortFilterProxyModel(parent)
    {
        // Keeps the ancestors of a matching row visible even when their own text does not match.
        setRecursiveFilteringEnabled(true);
        setFilterCaseSensitivity(Qt::CaseInsensitive);
        setFilterKeyColumn(0);
    }

    // Keys rather than indexes, so ticks outlast filtering. It may also hold keys of parents and
    // keys that are not in the list.
    QSet<QString> ticked;
    bool checkBoxed = true;
    QString search;

    static QString KeyOf(const QModelIndex &src) { return src.data(TMemTreeModel::KeyRole).toString(); }

    // Works on source rows, so children hidden by the search count as well. A partly ticked child
    // adds to neither counter, which makes its parent partial too; two ticked and one unticked
    // child also give partial.
    Qt::CheckState SourceState(const QModelIndex &src) const
    {
        const QAbstractItemModel *m = sourceModel();
        const int n = m->rowCount(src);
        if (n == 0)
            return ticked.contains(KeyOf(src)) ? Qt::Checked : Qt::Unchecked;
        int on = 0, off = 0;
        for (int i = 0; i < n; ++i) {
            const Qt::CheckState s = SourceState(m->index(i, 0, src));
            if (s == Qt::Checked)
                ++on;
            else if (s == Qt::Unchecked)
                ++off;
        }
        return on == n ? Qt::Checked : off == n ? Qt::Unchecked : Qt::PartiallyChecked;
    }

    // Descends through the source model, so descendants hidden by the search change as well. A
    // parent's own key is stored too, but SourceState looks at it only while the node has no
    // children.
    void SetSubtree(const QModelIndex &src, bool on)
    {
        const QString key = KeyOf(src);
        if (on)
            ticked.insert(key);
        else
            ticked.remove(key);
        const QAbstractItemModel *m = sourceModel();
        for (int i = 0; i < m->rowCount(src); ++i)
            SetSubtree(m->index(i, 0, src), on);
    }

    // Every source node in tree order.
    void Walk(const QModelIndex &src, const std::function<void(const QModelIndex &)> &visit) const
    {
        const QAbstractItemModel *m = sourceModel();
        for (int i = 0; i < m->rowCount(src); ++i) {
            const QModelIndex c = m->index(i, 0, src);
            // The parent is visited before its children, which sets the order of captions and keys
            // in Confirm. The visitor must not add or remove rows while the walk is running.
            visit(c);
            Walk(c, visit);
        }
    }

    // A plain substring test: a pattern built from a long text would pass
    // the regular-expression engine's size limit and match nothing.
    void SetSearch(const QString &text)
    {
        search = text;
        invalidateFilter();
    }

    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        return search.isEmpty() ||
               sourceModel()->index(row, 0, parent).data().toString().contains(search, Qt::CaseInsensitive);
    }

    // One tick can alter the state of ancestors and descendants, and a dataChanged range covers a
    // single parent, so each level with rows gets its own signal. With no row visible nothing is
    // emitted; methods that may change ticks in that state call UpdateCountText themselves.
    void Repaint()
    {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
        std::function<void(const QModelIndex &)> deep = [&](const QModelIndex &p) {
            for (int i = 0; i < rowCount(p); ++i) {
                const QModelIndex c = index(i, 0, p);
                if (rowCount(c) > 0) {
                    emit dataChanged(index(0, 0, c), index(rowCount(c) - 1, 0, c));
                    deep(c);
                }
            }
        };
        deep(QModelIndex());
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QSortFilterProxyModel::flags(index) & ~Qt::ItemIsUserCheckable;
        if (checkBoxed && index.isValid())
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (checkBoxed && index.isValid()) {
            if (role == Qt::CheckStateRole)
                return SourceState(mapToSource(index));
            if (role == Qt::FontRole || role == Qt::ForegroundRole) {
                // Checked rows are bold red. Others, partial ones included, get black text and no
                // font of their own.
                if (SourceState(mapToSource(index)) != Qt::Checked)
                    return role == Qt::ForegroundRole ? QVariant(QColor(Qt::black)) : QVariant();
                if (role == Qt::ForegroundRole)
                    return QColor(Qt::red);
                QFont f;
                f.setBold(true);
                return f;
            }
        }
        return QSortFilterProxyModel::data(index, role);
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::CheckStateRole || !checkBoxed || !index.isValid())
            return QSortFilterProxyModel::setData(index, value, role);
        // Any state but unchecked ticks the whole subtree. The change goes into the ticked set and
        // the source model is not written.
        SetSubtree(mapToSource(index), value.toInt() != Qt::Unchecked);
        Repaint();
        return true;
    }
};

// Holds the popup's widgets without behaviour of its own; TSelFilterView connects them. As a
// Qt::Popup it closes on a click outside, which does not run Confirm, so the ticks made there stay
// pending and are dropped at the next opening.
class TSelFilterDropDown : public QWidget
{
public:
    explicit TSelFilterDropDown(TSelFilterView *owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        auto *top = new QWidget(this);
        top->setFixedHeight(32);
        auto *topLayout = new QHBoxLayout(top);
        topLayout->setContentsMargins(3, 3, 3, 3);
        search = new QLineEdit(top);
        search->setPlaceholderText(GetLangText(QStringLiteral("输入内容快速查询")));
        search->setAccessibleName(search->placeholderText());
        topLayout->addWidget(search, 1);
        static const char *tips[3] = {"全选", "反选", "恢复"};
        const QStyle::StandardPixmap icons[3] = {QStyle::SP_DialogYesButton, QStyle::SP_BrowserReload,
                                                 QStyle::SP_DialogResetButton};
        // The positions matter: the owner connects 0 to CheckAll, 1 to InvertChecks and 2 to
        // RestoreChecks.
        for (int i = 0; i < 3; ++i) {
            tickButtons[i] = new QToolButton(top);
            tickButtons[i]->setIcon(style()->standardIcon(icons[i]));
            tickButtons[i]->setToolTip(GetLangText(QString::fromUtf8(tips[i])));
            tickButtons[i]->setAccessibleName(tickButtons[i]->toolTip());
            tickButtons[i]->setFixedSize(22, 22);
            topLayout->addWidget(tickButtons[i]);
        }
        layout->addWidget(top);
        tree = new QTreeView(this);
        tree->setHeaderHidden(true);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->setAccessibleName(GetLangText(QStringLiteral("选择列表")));
        layout->addWidget(tree, 1);
        auto *bottom = new QWidget(this);
        bottom->setFixedHeight(32);
        auto *bottomLayout = new QHBoxLayout(bottom);
        bottomLayout->setContentsMargins(3, 3, 3, 3);
        count = new QLabel(GetLangText(QStringLiteral("已勾选:0条")), bottom);
        bottomLayout->addWidget(count, 1);
        refresh = new QPushButton(GetLangText(QStringLiteral("刷新")), bottom);
        ok = new QPushButton(GetLangText(QStringLiteral("确认")), bottom);
        for (QPushButton *b : {refresh, ok}) {
            b->setFixedWidth(50);
            bottomLayout->addWidget(b);
        }
        layout->addWidget(bottom);
    }

    QLineEdit *search = nullptr;
    QToolButton *tickButtons[3] = {};
    QTreeView *tree = nullptr;
    QLabel *count = nullptr;
    QPushButton *refresh = nullptr;
    QPushButton *ok = nullptr;
};

TSelFilterView::TSelFilterView(QWidget *parent) : QLineEdit(parent)
{
    m_clearAction =
        addAction(style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
    m_clearAction->setText(GetLangText(QStringLiteral("清除")));
    m_clearAction->setVisible(false);
    connect(m_clearAction, &QAction::triggered, this, &TSelFilterView::Clear);
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setText(GetLangText(QStringLiteral("展开")));
    connect(drop, &QAction::triggered, this, [this] {
        setFocus(Qt::OtherFocusReason);
        if (!IsDropDown())
            ShowDropDown();
    });

    m_dropDown = new TSelFilterDropDown(this);
    m_model = new TMemTreeModel(this);
    m_proxy = new TSelFilterProxy(this);
    m_proxy->setSourceModel(m_model);
    m_dropDown->tree->setModel(m_proxy);
    connect(m_dropDown->search, &QLineEdit::textChanged, this, &TSelFilterView::SetSearchText);
    connect(m_dropDown->tickButtons[0], &QToolButton::clicked, this, &TSelFilterView::CheckAll);
    connect(m_dropDown->tickButtons[1], &QToolButton::clicked, this, &TSelFilterView::InvertChecks);
    connect(m_dropDown->tickButtons[2], &QToolButton::clicked, this, &TSelFilterView::RestoreChecks);
    // Confirm comes first, so a SelOkClick listener already finds the new text and confirmed keys.
    // A double click in the tree takes the same path.
    connect(m_dropDown->ok, &QPushButton::clicked, this, [this] {
        Confirm();
        emit SelOkClick(this);
    });
    connect(m_dropDown->refresh, &QPushButton::clicked, this, [this] { emit Refresh(this); });
    connect(m_dropDown->tree, &QTreeView::doubleClicked, this, [this] {
        Confirm();
        emit SelOkClick(this);
    });
    // A box clicked in the tree reaches the count label this way: setData calls Repaint, which
    // emits dataChanged.
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &TSelFilterView::UpdateCountText);
    connect(this, &QLineEdit::textChanged, this, &TSelFilterView::UpdateClearButton);
    SetGridWidth(250);
    SetGridHeight(200);
}

TSelFilterView::~TSelFilterView() = default;

bool TSelFilterView::IsDropDown() const
{
    return m_dropDown->isVisible();
}

QWidget *TSelFilterView::DropDownWindow() const
{
    return m_dropDown;
}

QTreeView *TSelFilterView::Tree() const
{
    return m_dropDown->tree;
}

QString TSelFilterView::CountText() const
{
    return m_dropDown->count->text();
}

// The guard compares pointers, so passing the same table again does not call SetTable. The field
// setters below have a similar guard and call SetTable once each; SetupFields sets them together
// with a single call.
void TSelFilterView::SetListSource(TQMemTable *list)
{
    if (list == m_list)
        return;
    m_list = list;
    m_model->SetTable(list, m_viewField, QString(), m_keyField, m_parentField);
}

void TSelFilterView::SetKeyField(const QString &v)
{
    if (v == m_keyField)
        return;
    m_keyField = v;
    m_model->SetTable(m_list, m_viewField, QString(), m_keyField, m_parentField);
}

void TSelFilterView::SetViewField(const QString &v)
{
    if (v == m_viewField)
        return;
    m_viewField = v;
    m_model->SetTable(m_list, m_viewField, QString(), m_keyField, m_parentField);
}

void TSelFilterView::SetParentField(const QString &v)
{
    if (v == m_parentField)
        return;
    m_parentField = v;
    m_model->SetTable(m_list, m_viewField, QString(), m_keyField, m_parentField);
}

// Zero keeps the present width. A width beyond the screen falls back to 300 rather than to the
// screen's width; SetGridHeight does the same with 250.
void TSelFilterView::SetGridWidth(int v)
{
    if (v == 0)
        return;
    const QScreen *s = screen();
    m_gridWidth = (s && v > s->geometry().width()) ? 300 : v;
}

void TSelFilterView::SetGridHeight(int v)
{
    if (v == 0)
        return;
    const QScreen *s = screen();
    m_gridHeight = (s && v > s->geometry().height()) ? 250 : v;
}

void TSelFilterView::SetEmptyValue(const QString &v)
{
    if (v == m_emptyValue)
        return;
    m_emptyValue = v;
    // Confirm shows the new placeholder when nothing is chosen. It also accepts the pending ticks
    // and closes the popup.
    Confirm();
}

void TSelFilterView::SetCheckBoxed(bool v)
{
    if (v == m_checkBoxed)
        return;
    m_checkBoxed = v;
    for (QToolButton *b : m_dropDown->tickButtons)
        b->setVisible(v);
    m_dropDown->count->setVisible(v);
    m_proxy->checkBoxed = v;
    m_proxy->Repaint();
}

void TSelFilterView::SetupFields(const QString &viewField, TQMemTable *listSource, int width, int height,
                                 const QString &keyField, const QString &pathField,
                                 const QString &parentField)
{
    m_viewField = viewField;
    m_keyField = keyField;
    m_pathField = pathField;
    m_parentField = parentField;
    m_list = listSource;
    SetGridWidth(width);
    SetGridHeight(height);
    // Old choices go before the new table comes in, since a key from the former list could match
    // an unrelated row in the new one.
    m_proxy->ticked.clear();
    m_confirmed.clear();
    m_model->SetTable(listSource, viewField, QString(), keyField, parentField);
    SetSearchText(QString());
}

// Runs for typed text and for direct calls. A direct call first copies the text into the search
// box with signals blocked, otherwise textChanged would enter this method a second time.
void TSelFilterView::SetSearchText(const QString &text)
{
    if (m_dropDown->search->text() != text) {
        const QSignalBlocker quiet(m_dropDown->search); // one pass, one message
        m_dropDown->search->setText(text);
    }
    const QString wanted = text.trimmed();
    // Measured after trimming and in bytes: 51200 bytes hold about 17066 Chinese characters of
    // three bytes each. Beyond that the filter is removed, so the full list shows behind the
    // message.
    if (wanted.toUtf8().size() > kMaxSearchBytes) {
        m_proxy->SetSearch(QString());
        ShowMessageBox(QStringLiteral("查询内容超过%1KB，请缩短后再查询").arg(kMaxSearchBytes / 1024),
                       QString(), MB::ICONWARNING);
        return;
    }
    m_proxy->SetSearch(wanted);
    // Rows that return after a filter change arrive collapsed in the view, so the tree is expanded
    // again.
    m_dropDown->tree->expandAll();
    if (m_dropDown->tree->currentIndex().isValid())
        m_dropDown->tree->scrollTo(m_dropDown->tree->currentIndex());
}

void TSelFilterView::ShowDropDown()
{
    m_dropDown->setFont(font());
    QPoint p = mapToGlobal(QPoint(0, height()));
    const QScreen *s = screen();
    const QRect area = s ? s->geometry() : QRect(0, 0, 1920, 1080);
    // Checked again here because the widget may now be on another screen than when the setters
    // ran. The fallback is kept in the member for later openings.
    if (area.width() < m_gridWidth)
        m_gridWidth = 300;
    if (area.height() < m_gridHeight)
        m_gridHeight = 250;
    // Shifts left so that the right edges line up: an edit at x 1800 and 120 wide with a 250 wide
    // popup on a 1920 screen moves it to 1670.
    if (p.x() + m_gridWidth > area.x() + area.width())
        p.rx() -= m_gridWidth - width();
    // Flips above the edit. p.y() is the edit's bottom, so its height comes off as well: 1060 -
    // 200 - 30 = 830 puts the popup's end at 1030, the edit's top.
    if (p.y() + m_gridHeight > area.y() + area.height())
        p.ry() = p.y() - m_gridHeight - height();
    if (m_gridHeight > 500)
        m_gridHeight = 250;
    m_dropDown->resize(ScaleFrom96PPI(m_gridWidth), ScaleFrom96PPI(m_gridHeight));
    m_dropDown->move(p);
    m_dropDown->show();
    m_dropDown->tree->expandAll();
    m_dropDown->search->setFocus();
    // Replaces ticks left over from an unconfirmed opening with the confirmed ones.
    RestoreChecks();
}

void TSelFilterView::CloseDropDown()
{
    m_dropDown->hide();
}

// In check mode a fully ticked parent is listed along with its children: P with A and B ticked
// gives "P,A,B", while A alone gives "A". The walk covers the source, so ticked rows hidden by the
// search are included, and ticked keys that are not in the list drop out. Without check boxes the
// tree's current row is the choice.
void TSelFilterView::Confirm()
{
    QStringList captions;
    m_confirmed.clear();
    if (m_checkBoxed) {
        m_proxy->Walk(QModelIndex(), [&](const QModelIndex &src) {
            if (m_proxy->SourceState(src) == Qt::Checked) {
                captions << src.data(Qt::DisplayRole).toString();
                m_confirmed << TSelFilterProxy::KeyOf(src);
            }
        });
    } else {
        m_curValue = QString();
        // The tree's index belongs to the proxy and must be mapped. With no current row it stays
        // invalid, and the edit shows m_emptyValue.
        const QModelIndex current = m_proxy->mapToSource(m_dropDown->tree->currentIndex());
        if (current.isValid()) {
            m_curValue = current.data(TMemTreeModel::KeyRole);
            captions << current.data(Qt::DisplayRole).toString();
            m_confirmed << TSelFilterProxy::KeyOf(current);
        }
    }
    const QString t = captions.join(QLatin1Char(','));
    setText(t.isEmpty() ? m_emptyValue : t);
    // Shows the start of a long caption list instead of its end.
    setCursorPosition(0);
    CloseDropDown();
}

void TSelFilterView::RestoreChecks()
{
    m_proxy->ticked.clear();
    for (const QString &key : std::as_const(m_confirmed)) {
        const QModelIndex src = m_model->IndexOfKey(key);
        // Confirm lists a parent only when all its children are ticked, so ticking its subtree
        // restores that state; children added since are ticked too. A key not found in the list is
        // kept, so its row shows as ticked if it turns up later.
        if (src.isValid())
            m_proxy->SetSubtree(src, true);
        else
            m_proxy->ticked.insert(key);
    }
    m_proxy->Repaint();
    UpdateCountText();
}

void TSelFilterView::ClearChecks()
{
    m_proxy->ticked.clear();
    m_confirmed.clear();
    // This is the number 0, whereas Confirm without a current row leaves an empty string. Code
    // testing for "nothing chosen" has to accept both.
    m_curValue = 0;
    m_proxy->Repaint();
    UpdateCountText();
}

// Resets the text as well as both sets of choices; ClearChecks alone leaves the text standing.
void TSelFilterView::Clear()
{
    setText(m_emptyValue);
    ClearChecks();
}

void TSelFilterView::CheckAll()
{
    // Walks the source, so rows hidden by the search are ticked too.
    m_proxy->Walk(QModelIndex(),
                  [&](const QModelIndex &src) { m_proxy->ticked.insert(TSelFilterProxy::KeyOf(src)); });
    m_proxy->Repaint();
    UpdateCountText();
}

void TSelFilterView::InvertChecks()
{
    // Leaves flip; a node with children follows them.
    QSet<QString> flipped;
    m_proxy->Walk(QModelIndex(), [&](const QModelIndex &src) {
        if (m_model->rowCount(src) == 0 && !m_proxy->ticked.contains(TSelFilterProxy::KeyOf(src)))
            flipped.insert(TSelFilterProxy::KeyOf(src));
    });
    // Replaces the whole set, so keys of parents and keys not in the list disappear. With A ticked
    // and B not under one parent, only B remains and the parent stays partial.
    m_proxy->ticked = flipped;
    m_proxy->Repaint();
    UpdateCountText();
}

// Changes pending ticks only. Confirm must follow to update the text and the condition, and
// opening the popup before that discards the change. An unknown key is ignored.
void TSelFilterView::SetNodeChecked(const QVariant &key, bool on)
{
    const QModelIndex src = m_model->IndexOfKey(key);
    if (!src.isValid())
        return;
    m_proxy->SetSubtree(src, on);
    m_proxy->Repaint();
    UpdateCountText();
}

bool TSelFilterView::NodeChecked(const QVariant &key) const
{
    const QModelIndex src = m_model->IndexOfKey(key);
    // Answers from the pending ticks; a partly ticked node and an unknown key both give false.
    return src.isValid() && m_proxy->SourceState(src) == Qt::Checked;
}

int TSelFilterView::TickedCount() const
{
    int n = 0;
    // Fully ticked parents count as well, so a parent with two ticked children makes 3. Partial
    // ones do not.
    m_proxy->Walk(QModelIndex(),
                  [&](const QModelIndex &src) { n += m_proxy->SourceState(src) == Qt::Checked; });
    return n;
}

void TSelFilterView::UpdateCountText()
{
    m_dropDown->count->setText(
        FormatS(GetLangText(QStringLiteral("已勾选: %s 条")), {QString::number(TickedCount())}));
}

void TSelFilterView::UpdateClearButton()
{
    // The placeholder counts as nothing to clear. While the edit is read-only the button keeps its
    // present visibility.
    if (!isReadOnly())
        m_clearAction->setVisible(!text().isEmpty() && text() != m_emptyValue);
}

// With check boxes only the value is stored. Otherwise the row with this key becomes the current
// and confirmed one, and an unknown key leaves nothing confirmed. The edit's text is not changed
// here.
void TSelFilterView::SetValue(const QVariant &value)
{
    m_curValue = value;
    if (m_checkBoxed)
        return;
    m_confirmed.clear();
    const QModelIndex src = m_model->IndexOfKey(value);
    if (!src.isValid())
        return;
    // A row hidden by the search has no proxy index, so the tree then gets no current row although
    // the key is still confirmed.
    const QModelIndex at = m_proxy->mapFromSource(src);
    m_dropDown->tree->setCurrentIndex(at);
    m_dropDown->tree->scrollTo(at);
    m_confirmed << TSelFilterProxy::KeyOf(src);
}

QString TSelFilterView::BuildCondition(bool withAnd, const QString &fieldName,
                                       const QString &secondField) const
{
    const QString f = fieldName.isEmpty() ? m_keyField : fieldName;
    QList<TTreeConditionValue> values;
    // The "id" default serves the lookups only. If both fieldName and m_keyField are empty, f
    // stays empty and BuildTreeCondition returns an empty text.
    const QString keyField = m_keyField.isEmpty() ? QStringLiteral("id") : m_keyField;
    for (const QString &key : m_confirmed) {
        TTreeConditionValue v;
        if (m_isInt) {
            bool isNumber = false;
            const qint64 id = key.toLongLong(&isNumber);
            // Integer keys need an open list, because the compared value is read from the key's
            // row.
            if (!m_list || !isNumber || !m_list->Active()) {
                values << v; // not in the list: contributes nothing
                continue;
            }
            // If the list has a column f, the row's value in it is compared, otherwise the key
            // itself.
            const QString xField = m_list->FindField(f) ? f : keyField;
            const QVariant x = m_list->Lookup(keyField, {QVariant(id)}, xField);
            // An invalid x does not yet prove that the row is missing. The key column is looked up
            // as well, and the node is skipped only if that fails too.
            if (!x.isValid() && !m_list->Lookup(keyField, {QVariant(id)}, keyField).isValid()) {
                values << v;
                continue;
            }
            v.found = true;
            const auto sqlValue = [this](const QString &text) {
                return m_isQuoted ? QuotedStr(text) : SqlKeyValue(text, true);
            };
            v.x = sqlValue(x.toString());
            // If the list lacks the second field, y stays empty and BuildTreeCondition leaves the
            // node out of the range condition.
            if (!secondField.isEmpty() && m_list->FindField(secondField))
                v.y = sqlValue(m_list->Lookup(keyField, {QVariant(id)}, secondField).toString());
        } else {
            // Text keys are quoted and used directly, without a lookup, so the list need not be
            // open.
            v.found = true;
            v.x = QuotedStr(key);
        }
        values << v;
    }
    return BuildTreeCondition(values, f, secondField, withAnd);
}
