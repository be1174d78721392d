/*
 * Changes the palette's Base colour as the focus comes and goes.
 */
#include "controls/ColorEdit.h"

void TColorEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::yellow);
    setPalette(pal);
}

void TColorEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // An empty palette returns the edit to its inherited colours, dropping any others set on it.
    setPalette(QPalette());
}
