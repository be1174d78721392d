#pragma once
// Builds a form's tool bar: every button and drop-down item carries its
// action name as object name, and a click reports that name (lower-cased and
// trimmed) to the owner, which passes it to its TRegProc.
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include <functional>

class QAction;
class QMenu;
class QToolButton;
class QWidget;

struct TButtonData {
    QString Caption; // as given, before the text lookup
    QString Hint;
};

class TBaseToolsBar
{
public:
    TBaseToolsBar();
    ~TBaseToolsBar();
    TBaseToolsBar(const TBaseToolsBar &) = delete;
    TBaseToolsBar &operator=(const TBaseToolsBar &) = delete;

    std::function<void(const QString &actionName)> OnButtonClick;

    // Remembers the bar, takes the tool image list ("asGetImageList") and
    // shows the bar's parent.
    void SetToolBar(QToolBar *toolBar);
    QToolBar *ToolBar() const { return FToolBar; }

    // imageIndex counts from 1 (0: no image). The first button of a bar
    // without buttons gets a separator in front of it.
    QToolButton *AddButton(const QString &caption, const QString &name, int imageIndex,
                           const QString &hint = QString(), bool separatorAfter = false, int tag = 0);
    // Items: captions, action names, shortcuts ("Ctrl+P"), item images (index
    // unchanged: 0 is the first image). Captions and names of different
    // length give an empty menu. A second drop-down of a name already used
    // on this bar is refused (warning, nullptr).
    QToolButton *AddDropDownButton(const QString &caption, const QString &name, int imageIndex,
                                   const QStringList &captions, const QStringList &actionNames,
                                   const QStringList &shortcuts = {}, const QList<int> &itemImages = {},
                                   const QString &hint = QString(), bool separatorAfter = false,
                                   bool colourButton = false);

    // Shows or hides the button (and with withSeparator the entry named
    // <name>Separator); unknown names do nothing.
    void SetButtonVisible(const QString &name, bool visible, bool withSeparator = false);
    // Captions and hints again through GetLangText (after a language change).
    void RefreshCaptions();

    QToolButton *Button(const QString &name) const; // also separators' names: nullptr
    QAction *Entry(const QString &name) const;      // the bar entry of a button or separator
    QMenu *DropDown(const QString &name) const;
    QAction *Item(const QString &actionName) const; // drop-down item by action name
    int DropDownCount() const { return int(FDropDowns.size()); }
    int ImageCount() const { return int(FImages.size()); }

    // Reports the sender's object name to OnButtonClick.
    void ClickPath(const QObject *sender) const;

private:
    QAction *AddSeparator(const QString &buttonName, bool autoSize);
    void PlaceButton(QToolButton *button, const QString &caption, const QString &name, int imageIndex,
                     const QString &hint);
    QIcon Image(int index) const;

    QPointer<QToolBar> FToolBar;
    QList<QIcon> FImages;
    QList<QPointer<QMenu>> FDropDowns;
    QHash<QString, QPointer<QMenu>> FDropDownMap;
    QHash<QString, QPointer<QToolButton>> FButtons;
    QHash<QString, QPointer<QAction>> FEntries; // bar entries of buttons and separators
    QList<QPointer<QObject>> FOwned;            // separators and buttons made here
    QHash<const QToolButton *, TButtonData> FTexts;
    QHash<QString, QPointer<QAction>> FItems;
};
