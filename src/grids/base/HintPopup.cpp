#include "grids/base/HintPopup.h"

#include <QWidget>

THintPopup::THintPopup(QWidget *parent)
    : QLabel(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x00));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    QFont f = font();
    f.setPointSize(12);
    setFont(f);
    setMargin(3);
    setAccessibleName(QStringLiteral("提示"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &THintPopup::HideHint);
}

void THintPopup::ShowHint(const QString &text, const QRect &cellRect)
{
    setText(text);
    adjustSize();
    move(cellRect.left(), cellRect.top() - height());
    show();
    raise();
    m_timer.start(HideDelayMs);
}

void THintPopup::ShowHint(const QString &text, QWidget *widget, const QRect &rect)
{
    ShowHint(text, QRect(widget->mapToGlobal(rect.topLeft()), rect.size()));
}

void THintPopup::HideHint()
{
    m_timer.stop();
    hide();
}
