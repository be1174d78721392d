#pragma once
// The spreadsheet exchange descriptor a list view creates for one import or
// export: the declared fields (row order matters: the import dialog names a
// field by its row), the exchanged rows, and the options of the dialogs.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TQMemTable;
class TBaseToolsBar;
class TRegProc;
class QWidget;

class TImportExport
{
public:
    explicit TImportExport(bool exportMode);
    ~TImportExport();
    TImportExport(const TImportExport &) = delete;
    TImportExport &operator=(const TImportExport &) = delete;

    std::unique_ptr<TBaseToolsBar> ToolsBar;
    // After a successful conversion; true keeps the import dialog open.
    std::function<bool(TQMemTable *data)> OnImportData;
    // Before OnImportData when "清空已有数据" was ticked; true keeps it open.
    std::function<bool()> OnClearData;
    int ColumnWidth = 150;
    QString TotalsField;
    QString FixedFileName;
    bool ClearExisting = false;
    bool AddTotalsRow = false;
    bool UseFixedFileName = false;
    bool OpenAfterExport = true;
    TRegProc *ActionRegistry = nullptr; // not owned
    bool ShowClearOption = false;
    const bool ExportMode;
    QString Title;
    QString FilePrefix;
    QString FormatType;
    QString ImportMode; // "master_slave": master and detail import
    std::unique_ptr<TQMemTable> FieldList;
    std::unique_ptr<TQMemTable> ToolButtons;
    // The exchanged rows; null after an import that converted nothing.
    std::unique_ptr<TQMemTable> DataTable;
    std::unique_ptr<TQMemTable> MasterTable;
    bool DrawBorders = false;
    QString SheetTitle;
    QStringList DisplayNames;
    std::function<void(const QString &actionName)> OnToolClick;
    // Parent of the dialogs; none: top-level.
    QWidget *ParentWidget = nullptr;

    void AddField(const QString &displayName, const QString &fieldName, const QString &fieldType,
                  int fieldSize, bool required, bool isKeyword, bool translate, bool isRelation, bool isCount,
                  int alignType);
    bool ShowImportDialog();
    bool ShowExportDialog();
    // Rebuilds DataTable from the field list; false (table closed) on a
    // type that is not accepted or when no field was defined.
    bool BuildImportTable();
    // Ticked rows of dataset (the current one when none is ticked) into DataTable.
    bool LoadCheckedRows(TQMemTable *dataset);
    void RefreshDisplayNames();
    void ToolButtonClick(const QString &name);
    // DataTable, made when missing.
    TQMemTable &Data();
};

// The field tags of a data table built from a field list row.
namespace ExchangeTags
{
inline constexpr int Translate = 1, YesNo = 2, Relation = 3, Count = 4;
// Tag by the descriptor's rules: 1, 2, 3, 4 in this order (later wins),
// then alignType when above 10.
int FieldTag(bool translate, bool isBoolean, bool isRelation, bool isCount, int alignType);
// The packed tag: kind in bits 24-31 (first of translate, Boolean,
// relation, count), alignType's low byte in 16-23, width's low 16 bits.
quint32 PackedFieldTag(bool translate, bool isBoolean, bool isRelation, bool isCount, int alignType,
                       int width);
} // namespace ExchangeTags

// Defines the columns of a descriptor's field list (and "width" when asked).
void DefineExchangeFieldList(TQMemTable &list, bool withWidth);
// Builds a data table from a field list: the type message per bad field,
// false when any or when nothing was defined; packed: TImportExportField tags.
bool BuildExchangeTable(TQMemTable &fields, TQMemTable &data, bool packed);
