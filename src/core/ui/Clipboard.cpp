/*
 * Passes plain text to and from the clipboard; with no clipboard object, writing does nothing and
 * reading gives an empty string.
 */
#include "core/ui/Clipboard.h"

#include "core/util/StrUtils.h"

#include <QClipboard>
#include <QGuiApplication>

void SetClipboardText(const QString &text)
{
    if (QClipboard *cb = QGuiApplication::clipboard())
        cb->setText(TrimControl(text));
}

QString GetClipboardText()
{
    QClipboard *cb = QGuiApplication::clipboard();
    return cb ? cb->text() : QString();
}
