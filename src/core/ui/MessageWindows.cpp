/*
 * Turns a message's bit flags into a modal QMessageBox and its answer back into an ID value, and
 * shows long text in a Tfrmshowmsgbox. One table per button set drives both directions: it
 * supplies the buttons to show and then maps the clicked one to its id. InstallMessageWindows
 * hands both functions to the message routines.
 */
#include "core/ui/MessageWindows.h"

#include "core/notice/Messages.h"
#include "core/ui/ShowMsgBox.h"
#include "core/ui/WeekQuestionBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include <memory>

namespace
{

struct TButtonDef {
    QMessageBox::StandardButton button;
    int id;
};

// The low four bits choose the set. List order matters, because the default button is picked by
// its index here. An unlisted value falls back to a lone OK.
QList<TButtonDef> ButtonsFor(int flags)
{
    switch (flags & 0x0F) {
    case MB::OKCANCEL:
        return {{QMessageBox::Ok, ID::OK}, {QMessageBox::Cancel, ID::CANCEL}};
    case MB::ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, ID::ABORT},
                {QMessageBox::Retry, ID::RETRY},
                {QMessageBox::Ignore, ID::IGNORE}};
    case MB::YESNOCANCEL:
        return {{QMessageBox::Yes, ID::YES}, {QMessageBox::No, ID::NO}, {QMessageBox::Cancel, ID::CANCEL}};
    case MB::YESNO:
        return {{QMessageBox::Yes, ID::YES}, {QMessageBox::No, ID::NO}};
    case MB::RETRYCANCEL:
        return {{QMessageBox::Retry, ID::RETRY}, {QMessageBox::Cancel, ID::CANCEL}};
    default:
        return {{QMessageBox::Ok, ID::OK}};
    }
}

QMessageBox::Icon IconFor(int flags)
{
    switch (flags & 0xF0) {
    case MB::ICONERROR:
        return QMessageBox::Critical;
    case MB::ICONQUESTION:
        return QMessageBox::Question;
    case MB::ICONWARNING:
        return QMessageBox::Warning;
    case MB::ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int ShowQtMessageBox(const QString &text, const QString &caption, int flags)
{
    QMessageBox box(IconFor(flags), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    const QList<TButtonDef> defs = ButtonsFor(flags);
    QMessageBox::StandardButtons all;
    for (const TButtonDef &d : defs)
        all |= d.button;
    box.setStandardButtons(all);
    // Paths and names in a message can be copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Bits 8 to 11 hold a zero-based index into defs: 0x100 gives 1, which is Retry in an
    // Abort/Retry/Ignore box. An index past the end sets no default and leaves the choice to Qt.
    const int def = (flags >> 8) & 0x0F;
    if (def < defs.size())
        box.setDefaultButton(defs[def].button);
    // Closing the box without a button answers Cancel where there is one,
    // the only button of a one-button box, and No of a Yes/No box.
    QMessageBox::StandardButton escape = defs.size() == 1 ? defs[0].button : QMessageBox::NoButton;
    for (const TButtonDef &d : defs)
        if (d.button == QMessageBox::Cancel)
            escape = d.button;
    if (escape == QMessageBox::NoButton && (flags & 0x0F) == MB::YESNO)
        escape = QMessageBox::No;
    // Abort/Retry/Ignore reaches this with no escape button and keeps Qt's own handling.
    if (escape != QMessageBox::NoButton)
        box.setEscapeButton(escape);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const TButtonDef &d : defs)
        if (d.button == clicked)
            return d.id;
    // Reached when the box ended without one of its listed buttons being clicked.
    return ID::CANCEL;
}

void ShowQtTextWindow(const QString &text, const QString &caption)
{
    // The form has no parent, so the unique_ptr is its sole owner and frees it once the modal loop
    // returns.
    auto form = std::make_unique<Tfrmshowmsgbox>();
    if (!caption.isEmpty())
        form->setWindowTitle(caption);
    form->redtMsg->setPlainText(text);
    form->exec();
}

void InstallMessageWindows()
{
    SetMessageWindows({ShowQtMessageBox, ShowQtTextWindow});
    InstallWeekQuestion();
}
