#pragma once
// A popup menu whose items are known by name: a click reports the name.
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;

class TBaseMenu : public QObject
{
    Q_OBJECT
public:
    explicit TBaseMenu(QObject *parent = nullptr);
    ~TBaseMenu() override;

    QMenu *PopupMenu() const { return m_menu; }
    // Items by name; separators are not entered. The first item of a name
    // stays entered; a later one of the same name still shows and reports.
    const QHash<QString, QAction *> &Items() const { return m_items; }

    // caption through the text lookup; "-" makes a separator; with
    // separatorAfter a separator named name + "Line" follows.
    QAction *AddItem(const QString &caption, const QString &name, bool separatorAfter);

    std::function<void(QObject *sender)> OnPopup;
    std::function<void(const QString &name)> OnItemClick;

private:
    QMenu *m_menu;
    QHash<QString, QAction *> m_items;
};
