/*
 * Builds a tool bar's buttons, separators and drop-down menus and turns each click into an action
 * name for OnButtonClick. SetToolBar comes first, because the pictures and the bar are taken from
 * it when a button is made. PlaceButton is the shared step of both button kinds: it sets the look,
 * connects the click and files the button under its name. The name tables serve later lookups,
 * while FDropDowns and FOwned hold what the destructor frees.
 */
#include "shell/baseforms/BaseToolsBar.h"

#include "core/api/ApiRegistry.h"
#include "core/db/ImageList.h"
#include "core/lang/LangText.h"
#include "shell/baseforms/ToolButtonEx.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QtDebug>

namespace
{
const QString SeparatorSuffix = QStringLiteral("Separator");
}

TBaseToolsBar::TBaseToolsBar() = default;

TBaseToolsBar::~TBaseToolsBar()
{
    // The QPointers turn null when the bar or another parent has already deleted an object, and
    // deleting null does nothing, so the bar may go before or after this object. A menu takes its
    // items with it.
    for (const QPointer<QMenu> &m : FDropDowns)
        delete m.data();
    for (const QPointer<QObject> &o : FOwned)
        delete o.data();
}

void TBaseToolsBar::SetToolBar(QToolBar *toolBar)
{
    FToolBar = toolBar;
    FImages.clear();
    if (const auto *list = static_cast<const TImageList *>(GetToolsImageList())) {
        for (const QByteArray &png : list->Images) {
            QPixmap pm;
            // A picture that fails to load still takes its place in the list as an empty icon, so
            // the indexes after it do not shift.
            pm.loadFromData(png);
            FImages << QIcon(pm);
        }
    }
    if (toolBar && toolBar->parentWidget())
        toolBar->parentWidget()->setVisible(true);
}

QIcon TBaseToolsBar::Image(int index) const
{
    return index >= 0 && index < FImages.size() ? FImages.at(index) : QIcon();
}

void TBaseToolsBar::ClickPath(const QObject *sender) const
{
    // Object names keep their case; only the reported name is lower-cased, so "asNew" arrives as
    // "asnew".
    if (sender && OnButtonClick)
        OnButtonClick(sender->objectName().toLower().trimmed());
}

QAction *TBaseToolsBar::AddSeparator(const QString &buttonName, bool)
{
    if (!FToolBar)
        return nullptr;
    const QString name = buttonName + SeparatorSuffix;
    QAction *sep = FToolBar->addSeparator();
    sep->setObjectName(name);
    FOwned << sep;
    // The first entry of a name stays. A later separator of the same name is on the bar and owned,
    // but is not found by name.
    if (!FEntries.contains(name))
        FEntries.insert(name, sep);
    return sep;
}

void TBaseToolsBar::PlaceButton(QToolButton *button, const QString &caption, const QString &name,
                                int imageIndex, const QString &hint)
{
    button->setObjectName(name);
    button->setText(caption);
    button->setAccessibleName(caption.isEmpty() ? name : caption);
    // The number counts from 1: 3 takes element 2, and 0 becomes -1, for which Image gives an
    // empty icon and the button shows text only.
    const QIcon icon = Image(imageIndex - 1);
    button->setIcon(icon);
    button->setProperty("imageNumber", imageIndex); // which picture, for checks of the bars
    if (icon.isNull())
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    else
        button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    button->setCursor(Qt::PointingHandCursor);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    QObject::connect(button, &QToolButton::clicked, button, [this, button] { ClickPath(button); });
    // On a bar the entry owns the button: freeing the entry frees both.
    QAction *entry = FToolBar ? FToolBar->addWidget(button) : nullptr;
    if (entry)
        FOwned << entry;
    else
        FOwned << button;
    if (!FButtons.contains(name)) {
        FButtons.insert(name, button);
        // Without a bar the entry is null, so SetButtonVisible tests it before use.
        FEntries.insert(name, entry);
        FTexts.insert(button, TButtonData{caption, hint});
    }
}

QToolButton *TBaseToolsBar::AddButton(const QString &caption, const QString &name, int imageIndex,
                                      const QString &hint, bool separatorAfter, int tag)
{
    // A drop-down fills FButtons too, so a plain button that follows one gets no separator in
    // front.
    if (FButtons.isEmpty())
        AddSeparator(name, true);
    auto *button = new QToolButton;
    button->setProperty("Tag", tag);
    PlaceButton(button, caption, name, imageIndex, hint);
    if (separatorAfter)
        AddSeparator(name, true);
    return button;
}

QToolButton *TBaseToolsBar::AddDropDownButton(const QString &caption, const QString &name, int imageIndex,
                                              const QStringList &captions, const QStringList &actionNames,
                                              const QStringList &shortcuts, const QList<int> &itemImages,
                                              const QString &hint, bool separatorAfter, bool colourButton)
{
    // Refused before anything is created, so the menu and button already on the bar stay as they
    // are.
    if (FDropDownMap.contains(name)) {
        qWarning("TBaseToolsBar: a drop-down named \"%s\" is already on this bar", qPrintable(name));
        return nullptr;
    }
    auto *menu = new QMenu;
    menu->setObjectName(name);
    FDropDowns << menu;
    FDropDownMap.insert(name, menu);
    if (captions.size() == actionNames.size()) {
        for (int i = 0; i < captions.size(); ++i) {
            // A skipped caption still counts in i, so the lists stay aligned: with captions "A",
            // "" and "C", the item "C" takes name, shortcut and picture 2.
            if (captions.at(i).isEmpty())
                continue;
            auto *item = new QAction(GetLangText(captions.at(i)), menu);
            item->setObjectName(actionNames.at(i));
            if (i < shortcuts.size() && !shortcuts.at(i).isEmpty())
                item->setShortcut(QKeySequence::fromString(shortcuts.at(i)));
            if (i < itemImages.size())
                item->setIcon(Image(itemImages.at(i)));
            QObject::connect(item, &QAction::triggered, menu, [this, item] { ClickPath(item); });
            menu->addAction(item);
            // When two menus use one action name, both items report it on a click, but Item()
            // finds the first.
            if (!FItems.contains(actionNames.at(i)))
                FItems.insert(actionNames.at(i), item);
        }
    }
    QToolButton *button = colourButton ? new TToolButtonEx : new QToolButton;
    button->setMenu(menu);
    // The button's main part reports the button's own name through ClickPath; only the arrow opens
    // the menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    PlaceButton(button, caption, name, imageIndex, hint);
    if (separatorAfter)
        AddSeparator(name, false);
    return button;
}

void TBaseToolsBar::SetButtonVisible(const QString &name, bool visible, bool withSeparator)
{
    const auto it = FEntries.constFind(name);
    if (it == FEntries.constEnd() || !FButtons.contains(name))
        return;
    if (QAction *entry = it.value())
        entry->setVisible(visible);
    if (withSeparator) {
        if (QAction *sep = FEntries.value(name + SeparatorSuffix))
            sep->setVisible(visible);
    }
}

void TBaseToolsBar::RefreshCaptions()
{
    for (auto it = FButtons.constBegin(); it != FButtons.constEnd(); ++it) {
        QToolButton *b = it.value();
        if (!b || !FTexts.contains(b))
            continue;
        // The lookup starts from the text as given, not from the one now shown, so the language
        // can change repeatedly.
        const TButtonData &d = FTexts[b];
        b->setText(GetLangText(d.Caption));
        b->setToolTip(GetLangText(d.Hint));
    }
}

QToolButton *TBaseToolsBar::Button(const QString &name) const
{
    return FButtons.value(name);
}

QAction *TBaseToolsBar::Entry(const QString &name) const
{
    return FEntries.value(name);
}

QMenu *TBaseToolsBar::DropDown(const QString &name) const
{
    return FDropDownMap.value(name);
}

QAction *TBaseToolsBar::Item(const QString &actionName) const
{
    return FItems.value(actionName);
}
