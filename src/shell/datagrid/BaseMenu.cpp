/*
 * Fills a QMenu with items known by name and turns Qt's signals into two callbacks: OnPopup just
 * before the menu shows, OnItemClick with the name of the clicked item.
 */
#include "shell/datagrid/BaseMenu.h"

#include "core/lang/LangText.h"

#include <QAction>
#include <QMenu>

TBaseMenu::TBaseMenu(QObject *parent) : QObject(parent), m_menu(new QMenu)
{
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        if (OnPopup)
            OnPopup(this);
    });
}

TBaseMenu::~TBaseMenu()
{
    // The QMenu was created without a parent, so nothing else deletes it.
    delete m_menu;
}

QAction *TBaseMenu::AddItem(const QString &caption, const QString &name, bool separatorAfter)
{
    QAction *item = nullptr;
    if (caption == QLatin1String("-")) {
        item = m_menu->addSeparator();
        item->setObjectName(name);
    } else {
        item = m_menu->addAction(GetLangText(caption));
        item->setObjectName(name);
        // OnItemClick is looked up at click time, so it may be set after the items are added.
        connect(item, &QAction::triggered, this, [this, name] {
            if (OnItemClick)
                OnItemClick(name);
        });
        if (!m_items.contains(name))
            m_items.insert(name, item);
    }
    if (separatorAfter)
        m_menu->addSeparator()->setObjectName(name + QStringLiteral("Line"));
    return item;
}
