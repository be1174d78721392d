/*
 * Adds a trailing action to a line edit and sends the edit's text to the clipboard when it is
 * triggered.
 */
#include "controls/ButtonEditCopy.h"

#include "controls/GridComboFilter.h"
#include "core/lang/LangText.h"
#include "core/ui/Clipboard.h"

#include <QAction>
#include <QIcon>
#include <QStyle>

TButtonEditCopy::TButtonEditCopy(QWidget *parent) : QLineEdit(parent)
{
    // The desktop theme's copy icon is preferred; the style's file icon stands in where the theme
    // has none.
    m_copy =
        addAction(QIcon::fromTheme(QStringLiteral("edit-copy"), style()->standardIcon(QStyle::SP_FileIcon)),
                  QLineEdit::TrailingPosition);
    m_copy->setText(GetLangText(QStringLiteral("复制")));
    m_copy->setToolTip(m_copy->text());
    connect(m_copy, &QAction::triggered, this, &TButtonEditCopy::CopyClick);
}

void TButtonEditCopy::CopyClick()
{
    // Blanks are cut before the test, so an edit holding only spaces counts as empty.
    const QString t = TrimBelow33(text());
    if (!t.isEmpty())
        SetClipboardText(t);
}
