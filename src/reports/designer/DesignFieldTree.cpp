/*
 * Shows the insertable items as a tree and lets its leaves be dragged out. SetContent rebuilds the
 * whole tree and stores in each leaf a "source, tab, name" string, which FieldItem uses as a
 * search key and mimeData sends as the drag payload. Group items carry no such string, and that is
 * what tells them from leaves.
 */
#include "reports/designer/DesignFieldTree.h"

#include "reports/designer/DesignCanvas.h"

#include <QMimeData>
#include <QTreeWidgetItemIterator>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// "source<TAB>name": an empty source drops "[name]".
constexpr int kDropRole = Qt::UserRole + 1;

QTreeWidgetItem *leaf(QTreeWidgetItem *parent, const QString &text, const QString &source,
                      const QString &name)
{
    auto *item = new QTreeWidgetItem(parent, {text});
    item->setData(0, kDropRole, source + QLatin1Char('\t') + name);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    return item;
}

} // namespace

TDesignFieldTree::TDesignFieldTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderLabel(S("数据字段"));
    setAccessibleName(S("数据字段"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

void TDesignFieldTree::SetContent(const QList<TDesignSource> &sources, const QStringList &variables)
{
    // Deletes all items, so pointers got earlier from FieldItem are dangling after this.
    clear();
    auto *data = new QTreeWidgetItem(this, {S("数据源")});
    for (const TDesignSource &s : sources) {
        auto *source = new QTreeWidgetItem(data, {s.Name});
        QHash<QString, QString> captions;
        for (const QString &line : s.Aliases) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // The first "=" splits the line: "qty=A=B" gives field "qty" the caption "A=B". Lines
            // without "=" or with nothing before it are skipped, and a later line for the same
            // field wins.
            if (eq > 0)
                captions.insert(line.left(eq), line.mid(eq + 1));
        }
        for (const QString &f : s.Fields) {
            const QString caption = captions.value(f);
            // The caption first, the field's own name after it when they differ.
            leaf(source, caption.isEmpty() || caption == f ? f : QStringLiteral("%1 (%2)").arg(caption, f),
                 s.Name, f);
        }
    }
    auto *vars = new QTreeWidgetItem(this, {S("变量")});
    auto *school = new QTreeWidgetItem(vars, {S("学校信息")});
    for (const QString &v : variables)
        leaf(school, v, QString(), v);
    auto *functions = new QTreeWidgetItem(this, {S("函数")});
    auto *money = new QTreeWidgetItem(functions, {S("财务")});
    leaf(money, S("CurrToBigNum 小写金额转大写的函数"), QString(), QStringLiteral("CurrToBigNum(0)"));
    leaf(money, S("_ 翻译函数"), QString(), QStringLiteral("_('')"));
    leaf(money, S("GetStr 分词函数"), QString(), QStringLiteral("GetStr('', '', '')"));
    expandAll();
}

QTreeWidgetItem *TDesignFieldTree::FieldItem(const QString &source, const QString &field) const
{
    const QString key = source + QLatin1Char('\t') + field;
    // Group items give an empty string, which can't equal a key because a key holds at least the
    // tab. The cast is there because the iterator takes a non-const tree; nothing is changed.
    for (QTreeWidgetItemIterator it(const_cast<TDesignFieldTree *>(this)); *it; ++it)
        if ((*it)->data(0, kDropRole).toString() == key)
            return *it;
    return nullptr;
}

QStringList TDesignFieldTree::mimeTypes() const
{
    return {QString::fromLatin1(kDesignFieldMime)};
}

QMimeData *TDesignFieldTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Tree items are draggable by default, so groups are stopped here: without data the view
    // starts no drag. Only the first item is sent, and the caller owns the result.
    if (items.isEmpty() || !items.first()->data(0, kDropRole).isValid())
        return nullptr;
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kDesignFieldMime),
                  items.first()->data(0, kDropRole).toString().toUtf8());
    return mime;
}
