/*
 * Turns the rows of a workbook into a menu bar with up to two levels of items below each entry.
 * LoadLocalMenu copies the rows into a memory table, CreateMenuItems walks them level by level and
 * files them by parent id in FChildRows, and AddTopMenu makes the Qt menus from what was filed. An
 * entry's rows must therefore be complete before AddTopMenu is called for it. FItems keeps the
 * actions by row id for later lookups, and Clear empties both maps before each build.
 */
#include "shell/menu/MenuApi.h"

#include "SysMenuResource.h"
#include "core/api/ApiRegistry.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/xls/XLShelper.h"
#include "shell/images/ShellImages.h"

#include <QAction>
#include <QBuffer>
#include <QMenu>
#include <QMenuBar>

namespace
{
// The menu workbook's columns (1-based; column 7 is not read).
namespace MenuColumn
{
inline constexpr int Id = 1, ParentId = 2, Level = 3, Name = 4, Caption = 5, Shortcut = 6, IconId = 8,
                     UiViewId = 9, ShowType = 10, AddSeparator = 11, ToolbarShow = 12;
} // namespace MenuColumn
} // namespace

void RequestGlimsUI(int index, int uiId)
{
    TQMsgPack request, response;
    request.SetInteger(QStringLiteral("ui_id"), uiId);
    request.SetInteger(QStringLiteral("Index"), index);
    CallApi(QStringLiteral("asDoGlimsUI"), request, response);
}

// The result field is looked for before ResultOk is asked. A missing or failed answer gives an
// empty string, which LoadLocalMenu takes as no exclusion, so the menu then keeps all its rows.
QString RequestExceptLocalMenuFilter()
{
    TQMsgPack request, response;
    CallApi(QStringLiteral("asGetExceptLocalMenuCodeSQL"), request, response);
    if (response.Exists(QStringLiteral("__result.result")) && response.ResultOk())
        return response.AsString(QStringLiteral("__result.ExceptLocalMenuCodeSQL"));
    return {};
}

TMenuApi::TMenuApi() = default;

// FMenu is a QPointer, so if the bar was destroyed first it reads as null here and Clear only
// empties the maps.
TMenuApi::~TMenuApi()
{
    Clear();
}

void TMenuApi::SetMainMenu(QMenuBar *menu)
{
    if (FMenu == menu)
        return;
    FMenu = menu;
}

void TMenuApi::InitLanguage()
{
    LoadLanguage();
}

bool TMenuApi::SaveLanguage()
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::SaveLanguage();
}

void TMenuApi::Clear()
{
    if (FMenu) {
        // Taken before clear(), after which the bar no longer lists its actions. The pointers stay
        // good because each entry's action belongs to its QMenu, not to the bar.
        const QList<QAction *> actions = FMenu->actions();
        FMenu->clear();
        // The menu is rebuilt after a project switch, which a click in one
        // of these very menus starts (打开课表, 最近打开课表): such a menu is
        // still handling that click when the new session's menu is built, so
        // it goes once control is back in the event loop, never under its
        // own feet.
        for (QAction *a : actions)
            if (QMenu *m = a->menu()) {
                // Hiding takes an open menu off the screen at once, although its deletion waits.
                m->hide();
                m->deleteLater();
            }
    }
    // The old menus may still be alive at this point, so their actions would not yet read as null.
    // Left in FItems, they would keep the new actions of the same ids from being stored. Rows left
    // in FChildRows would show up twice after the next build.
    FItems.clear();
    FChildRows.clear();
}

// Closes the table and drops its fields first, so a table already in use can be passed.
// CreateMenuItems names level, parent_id and sequence in its filter and index strings, so a field
// renamed here must be renamed there too.
void TMenuApi::DefineMenuFields(TQMemTable &table)
{
    table.Close();
    table.ClearFields();
    table.AddField(QStringLiteral("id"), ftInteger);
    table.AddField(QStringLiteral("name"), ftWideString, 32);
    table.AddField(QStringLiteral("caption"), ftWideString, 32);
    table.AddField(QStringLiteral("parent_id"), ftInteger);
    table.AddField(QStringLiteral("sequence"), ftInteger);
    table.AddField(QStringLiteral("level"), ftInteger);
    table.AddField(QStringLiteral("show_type"), ftInteger);
    table.AddField(QStringLiteral("add_separator"), ftInteger);
    table.AddField(QStringLiteral("icon_id"), ftInteger);
    table.AddField(QStringLiteral("ui_view_id"), ftInteger);
    table.AddField(QStringLiteral("toolbar_show"), ftInteger);
    table.AddField(QStringLiteral("shortcut"), ftWideString, 32);
}

// Each false return comes before the table is touched, so a workbook that is empty, cannot be read
// or has no sheet leaves the caller's table as it was.
bool TMenuApi::LoadLocalMenu(TQMemTable &table)
{
    QByteArray bytes = SysMenuWorkbook();
    if (bytes.isEmpty())
        return false;
    // The buffer reads from bytes by pointer, so bytes has to stay alive and unchanged while the
    // workbook is loaded.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TXLShelper xls;
    if (!xls.LoadFromStream(buffer) || xls.SheetCount() < 1)
        return false;
    xls.SelectSheet(1);
    DefineMenuFields(table);
    table.Open();
    const int lastRow = xls.UsedRowCount();
    const int lastCol = xls.UsedColCount();
    // Gives 0 for a cell that is missing or not numeric, and cuts off decimals, so 2.7 becomes 2.
    // An empty show_type thus reads as 0, which AddMenuItem treats as MenuShow::Page.
    auto number = [&xls](int row, int col) {
        const TXLCell *cell = xls.GetCell(row, col);
        return cell && cell->kind == TXLCell::Number ? int(cell->number) : 0;
    };
    int sequence = 0;
    // Row 1 is not read; the menu rows start at row 2.
    for (int row = 2; row <= lastRow; ++row) {
        table.Append();
        for (int col = 1; col <= lastCol; ++col) {
            // Counts cells, not rows, and is overwritten at each column, so a row ends up with the
            // count at its last cell. With 12 columns the rows get 12, 24, 36 and so on, which is
            // enough to sort them in workbook order.
            ++sequence;
            table.FieldByName(QStringLiteral("sequence"))->SetAsInteger(sequence);
            switch (col) {
            case MenuColumn::Id:
                table.FieldByName(QStringLiteral("id"))->SetAsInteger(xls.GetCellInt(row, col));
                break;
            case MenuColumn::ParentId:
                table.FieldByName(QStringLiteral("parent_id"))->SetAsInteger(xls.GetCellInt(row, col));
                break;
            case MenuColumn::Level:
                table.FieldByName(QStringLiteral("level"))->SetAsInteger(number(row, col));
                break;
            case MenuColumn::Name:
                table.FieldByName(QStringLiteral("name"))->SetAsString(xls.GetCellText(row, col).trimmed());
                break;
            case MenuColumn::Caption:
                table.FieldByName(QStringLiteral("caption"))
                    ->SetAsString(xls.GetCellText(row, col).trimmed());
                break;
            case MenuColumn::Shortcut:
                table.FieldByName(QStringLiteral("shortcut"))
                    ->SetAsString(xls.GetCellText(row, col).trimmed());
                break;
            case MenuColumn::IconId:
                table.FieldByName(QStringLiteral("icon_id"))->SetAsInteger(number(row, col));
                break;
            case MenuColumn::UiViewId:
                table.FieldByName(QStringLiteral("ui_view_id"))->SetAsInteger(number(row, col));
                break;
            case MenuColumn::ShowType:
                table.FieldByName(QStringLiteral("show_type"))->SetAsInteger(number(row, col));
                break;
            case MenuColumn::AddSeparator:
                table.FieldByName(QStringLiteral("add_separator"))->SetAsInteger(number(row, col));
                break;
            case MenuColumn::ToolbarShow:
                table.FieldByName(QStringLiteral("toolbar_show"))->SetAsInteger(number(row, col));
                break;
            default:
                break;
            }
        }
        table.Post();
    }
    const QString filter = RequestExceptLocalMenuFilter();
    if (!filter.isEmpty()) {
        table.SetFilter(filter);
        table.SetFiltered(true);
    }
    return true;
}

// The old menu is gone before the load is tried, so a failed load leaves the bar empty.
void TMenuApi::BuildMenu()
{
    Clear();
    TQMemTable table;
    if (LoadLocalMenu(table))
        CreateMenuItems(table);
}

void TMenuApi::CreateMenuItems(TQMemTable &table)
{
    if (!table.Active())
        return;
    // Each level gets a table of its own, because the inner loops change filter and position while
    // the outer loop still needs its own cursor.
    TQMemTable level1, level2;
    level1.Assign(table);
    level2.Assign(table);
    for (TQMemTable *t : {&table, &level1, &level2})
        t->SetIndexFieldNames(QStringLiteral("parent_id;sequence"));
    // The exclusion filter has already dropped rows; the level filter joins it.
    const QString base = table.Filtered() ? QStringLiteral("(%1) and ").arg(table.Filter()) : QString();
    // The parentheses in base keep an "or" within the exclusion filter from bypassing the level
    // test: "a or b" becomes "(a or b) and level = 0".
    table.SetFilter(base + QStringLiteral(" level = 0 "));
    table.SetFiltered(true);
    auto field = [](TQMemTable &t, const char *name) { return t.FieldByName(QString::fromLatin1(name)); };
    for (table.First(); !table.Eof(); table.Next()) {
        const int entryId = field(table, "id")->AsInteger();
        // A bar entry is captioned from the name field, while the items below it use the caption
        // field.
        const QString entryCaption = TranslateByLangPack(field(table, "name")->AsString());
        level1.SetFilter(QStringLiteral(" level = 1 and parent_id = %1   ").arg(entryId));
        level1.SetFiltered(true);
        int count = 0;
        for (level1.First(); !level1.Eof(); level1.Next()) {
            const int itemId = field(level1, "id")->AsInteger();
            level2.SetFilter(QStringLiteral(" level = 2 and parent_id = %1   ").arg(itemId));
            level2.SetFiltered(true);
            // Counted with the level 2 filter on. It marks the row as a parent, and a parent's
            // show type is replaced by 0 because it opens a sub-menu instead of a view.
            const bool hasSubs = level2.RecordCount() > 0;
            for (level2.First(); !level2.Eof(); level2.Next())
                AddMenuRow(itemId, TChildRow{field(level2, "id")->AsInteger(),
                                             TranslateByLangPack(field(level2, "caption")->AsString()), false,
                                             field(level2, "show_type")->AsInteger(),
                                             field(level2, "icon_id")->AsInteger(),
                                             field(level2, "ui_view_id")->AsInteger(),
                                             field(level2, "add_separator")->AsInteger() == 1});
            AddMenuRow(entryId, TChildRow{itemId, TranslateByLangPack(field(level1, "caption")->AsString()),
                                          hasSubs, hasSubs ? 0 : field(level1, "show_type")->AsInteger(),
                                          field(level1, "icon_id")->AsInteger(),
                                          field(level1, "ui_view_id")->AsInteger(),
                                          field(level1, "add_separator")->AsInteger() == 1});
            ++count;
        }
        // An entry with no level 1 rows is left off the bar. By now its items and their sub-items
        // have all been filed, as AddTopMenu needs.
        if (count > 0)
            AddTopMenu(GetLangText2(entryCaption), entryId);
    }
}

void TMenuApi::AddMenuRow(int parentId, const TChildRow &row)
{
    FChildRows[parentId].append(row);
}

// Reads the rows filed under id and, for a parent row, those filed under that row's own id.
// Without a bar it makes nothing, and FItems stays without this entry.
void TMenuApi::AddTopMenu(const QString &caption, int id)
{
    if (!FMenu)
        return;
    auto *entry = new QMenu(caption, FMenu);
    entry->setObjectName(QStringLiteral("mni%1").arg(id));
    entry->setSeparatorsCollapsible(false); // a menu may open with its separator line
    if (!FItems.contains(id))
        FItems.insert(id, entry->menuAction());
    for (const TChildRow &row : FChildRows.value(id)) {
        QAction *item = AddMenuItem(entry, row);
        if (!row.IsParent || !item)
            continue;
        // Its sub-items hang under a menu of their own.
        auto *sub = new QMenu(row.Caption, entry);
        sub->setSeparatorsCollapsible(false);
        // The sub-menu is a child of entry, so when Clear deletes the entry its whole tree goes
        // with it.
        item->setMenu(sub);
        for (const TChildRow &subRow : FChildRows.value(row.Id))
            AddMenuItem(sub, subRow);
    }
    FMenu->addMenu(entry);
}

QAction *TMenuApi::AddMenuItem(QMenu *parent, const TChildRow &row)
{
    if (row.Separator)
        parent->addSeparator();
    auto *item = new QAction(row.Caption, parent);
    item->setData(row.UiId);
    if (row.IconId > 0)
        item->setIcon(ToolImage(row.IconId));
    // Show types 0, 1 and 2 become Index 1, 2 and 3. A parent row, or one with another show type,
    // gets an action with no click handler.
    if (!row.IsParent && row.OnClick >= MenuShow::Page - 1 && row.OnClick <= MenuShow::Command - 1) {
        const int index = row.OnClick + 1;
        // The item is also the context object, so the connection ends with it. The view id is read
        // from its data at the time of the click.
        QObject::connect(item, &QAction::triggered, item,
                         [item, index] { RequestGlimsUI(index, item->data().toInt()); });
    }
    // The first action stored for an id is kept. A later row with the same id still appears in the
    // menu, but FindMenuItem does not return it.
    if (!FItems.contains(row.Id))
        FItems.insert(row.Id, item);
    parent->addAction(item);
    return item;
}

// Returns null for an unknown id and also for an action deleted since, so callers have to test the
// result as SetMenuItemEnabled does.
QAction *TMenuApi::FindMenuItem(int id) const
{
    return FItems.value(id).data();
}

void TMenuApi::SetMenuItemEnabled(int id, bool enabled)
{
    if (QAction *a = FindMenuItem(id))
        a->setEnabled(enabled);
}
