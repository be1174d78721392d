#pragma once
// The main menu builder: reads the menu workbook the program carries, drops
// the rows of views the local menu hides, and builds a menu bar of entries,
// items and sub-items. Each clickable item carries its view id and asks
// "asDoGlimsUI" to open it as a page, modally or as a command (MenuShow).
#include <QHash>
#include <QPointer>
#include <QString>

#include <memory>

// How "asDoGlimsUI" shows a view (its "Index"); a menu row's show_type is
// one less.
namespace MenuShow
{
inline constexpr int Page = 1;
inline constexpr int Modal = 2;
inline constexpr int Command = 3;
} // namespace MenuShow

class QAction;
class QMenu;
class QMenuBar;
class TQMemTable;

class TMenuApi
{
public:
    TMenuApi();
    ~TMenuApi();
    TMenuApi(const TMenuApi &) = delete;
    TMenuApi &operator=(const TMenuApi &) = delete;

    void SetMainMenu(QMenuBar *menu);
    QMenuBar *MainMenu() const { return FMenu; }
    void InitLanguage();
    bool SaveLanguage();
    // Clears and builds the whole menu again.
    void BuildMenu();
    void Clear();
    // The item made for a row id (a bar entry's menu action for level 0).
    QAction *FindMenuItem(int id) const;
    void SetMenuItemEnabled(int id, bool enabled);

    // Fills `table` with the workbook's rows (structure made here); the
    // local exclusion filter is switched on. False when there is no workbook.
    static bool LoadLocalMenu(TQMemTable &table);
    static void DefineMenuFields(TQMemTable &table);

private:
    struct TChildRow {
        int Id;
        QString Caption;
        bool IsParent;
        int OnClick;
        int IconId;
        int UiId;
        bool Separator;
    };
    void CreateMenuItems(TQMemTable &table);
    void AddMenuRow(int parentId, const TChildRow &row);
    void AddTopMenu(const QString &caption, int id);
    QAction *AddMenuItem(QMenu *parent, const TChildRow &row);

    QPointer<QMenuBar> FMenu;
    QHash<int, QPointer<QAction>> FItems;
    QHash<int, QList<TChildRow>> FChildRows;
};

// Asks "asDoGlimsUI" with ui_id and Index; the answer is not read.
void RequestGlimsUI(int index, int uiId);
// The filter answered by "asGetExceptLocalMenuCodeSQL", or "".
QString RequestExceptLocalMenuFilter();
