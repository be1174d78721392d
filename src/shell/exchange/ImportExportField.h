#pragma once
// The smaller exchange descriptor: the same field list plus a column width,
// building a data table whose tags pack kind, alignment and width.
#include <QString>

#include <memory>

class TQMemTable;

class TImportExportField
{
public:
    explicit TImportExportField(bool exportMode);
    ~TImportExportField();
    TImportExportField(const TImportExportField &) = delete;
    TImportExportField &operator=(const TImportExportField &) = delete;

    std::unique_ptr<TQMemTable> DataTable;
    std::unique_ptr<TQMemTable> FieldList;
    const bool ExportMode;

    void AddField(const QString &displayName, const QString &fieldName, const QString &fieldType,
                  int fieldSize, bool required, bool isKeyword, bool translate, bool isRelation, bool isCount,
                  int alignType, int width);
    bool BuildDataTable();
};
