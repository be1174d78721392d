#pragma once
// What a template can show: the data sources with their fields (and their
// captions), the variables and the functions. A leaf dragged onto a band
// becomes a text showing it.
#include "reports/designer/DesignDocument.h"

#include <QStringList>
#include <QTreeWidget>

class TDesignFieldTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TDesignFieldTree(QWidget *parent = nullptr);
    void SetContent(const QList<TDesignSource> &sources, const QStringList &variables);
    // The leaf of a source's field (nullptr when absent).
    QTreeWidgetItem *FieldItem(const QString &source, const QString &field) const;

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;
};
