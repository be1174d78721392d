#pragma once
// What a report prints from: named data sources (rows of named fields),
// variables and the user functions callable from expressions.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class TGridCellData;

// A data source as the report sees it: rows in print order.
class TReportDataSource
{
public:
    virtual ~TReportDataSource() = default;
    virtual QString Name() const = 0; // the name templates use
    virtual int RowCount() const = 0;
    virtual bool HasField(const QString &field) const = 0;
    virtual QVariant Value(int row, const QString &field) const = 0;
};

// A data source holding its rows itself.
class TReportTableSource : public TReportDataSource
{
public:
    TReportTableSource(const QString &name, const QStringList &fields);
    QString Name() const override { return m_name; }
    int RowCount() const override { return int(m_rows.size()); }
    bool HasField(const QString &field) const override { return m_index.contains(field); }
    QVariant Value(int row, const QString &field) const override;
    const QStringList &Fields() const { return m_fields; }
    // Values in the order of Fields(); missing ones are null.
    void AppendRow(const QVariantList &values);

private:
    QString m_name;
    QStringList m_fields;
    QHash<QString, int> m_index;
    QVector<QVariantList> m_rows;
};

// A user function: handled = false leaves the name unknown.
using TReportFunction = std::function<QVariant(const QString &name, const QVariantList &args, bool &handled)>;

// Everything one build reads. Sources are looked up by Name(), without
// regard to case; the sources are not owned.
struct TReportData {
    QVector<const TReportDataSource *> Sources;
    QHash<QString, QVariant> Variables; // name -> value
    TReportFunction Functions;          // may be empty
    // What grid objects expand; none: they print nothing. Not owned.
    const TGridCellData *GridCells = nullptr;
    // Every source, field, variable and function answers an empty value and
    // every band prints once: what the template alone costs to lay out.
    bool AnyName = false;

    const TReportDataSource *Source(const QString &name) const;
};
