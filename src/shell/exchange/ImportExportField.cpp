/*
 * Collects field declarations that also carry a column width and builds a data table from them. It
 * shares the list layout and BuildExchangeTable with TImportExport, but asks for packed tags.
 */
#include "shell/exchange/ImportExportField.h"

#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "shell/exchange/ImportExport.h"

TImportExportField::TImportExportField(bool exportMode)
    : DataTable(std::make_unique<TQMemTable>()), FieldList(std::make_unique<TQMemTable>()),
      ExportMode(exportMode)
{
    DefineExchangeFieldList(*FieldList, true);
}

TImportExportField::~TImportExportField() = default;

void TImportExportField::AddField(const QString &displayName, const QString &fieldName,
                                  const QString &fieldType, int fieldSize, bool required, bool isKeyword,
                                  bool translate, bool isRelation, bool isCount, int alignType, int width)
{
    if (!FieldList->Active())
        return;
    QString shown;
    // The caption is translated whatever the translate flag says; the flag itself is only stored
    // for the tag. Only a required import field gets the "*".
    if (ExportMode || !required)
        shown = GetLangText(displayName);
    else
        shown = QStringLiteral("*%1").arg(GetLangText(displayName));
    // The values follow the column order of DefineExchangeFieldList, with width last.
    FieldList->AppendRecord({fieldName.trimmed(), shown, fieldType, fieldSize, required, isKeyword, translate,
                             isRelation, isCount, alignType, width});
}

bool TImportExportField::BuildDataTable()
{
    return BuildExchangeTable(*FieldList, *DataTable, true);
}
