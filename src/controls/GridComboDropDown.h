#pragma once
// The picker's drop-down window, shared by the picker's files.
#include <QWidget>

class QMenu;
class QPushButton;
class TDataGrid;
class TGridComboBox;

// The drop-down: grid above a bar of buttons; it never takes the keyboard.
class TGridComboDropDown : public QWidget
{
public:
    explicit TGridComboDropDown(TGridComboBox *owner);

    TDataGrid *grid = nullptr;
    QPushButton *buttons[6] = {};
    QMenu *menu = nullptr;
    int mouseColumn = -1;

private:
    TGridComboBox *m_owner;
};
