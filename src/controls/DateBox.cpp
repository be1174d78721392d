#include "controls/DateBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace
{

const QString kFormat = QStringLiteral("yyyy-MM-dd");
// The year is the first part of the format, four characters.
constexpr int kYearEnd = 4;
constexpr int kLongest = 10;

// Year, month and day with or without separators; a separator may end it.
const QRegularExpression &typedForm()
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})(?:(\\d{2})(\\d{2})?|(\\d)|[-/.](\\d{1,2})(?:[-/.](\\d{1,2}))?)?[-/.]?$"));
    return form;
}

// The text holds a whole date: nothing typed after it can belong to it.
bool complete(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^\\d{8}$|^\\d{4}[-/.]\\d{1,2}[-/.]\\d{2}$"));
    return whole.match(text).hasMatch();
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.');
}

} // namespace

TDateBox::TDateBox(const QDate &date, QWidget *parent) : QDateEdit(date, parent)
{
    setCalendarPopup(true);
    setDisplayFormat(kFormat);
}

QDate TDateBox::TypedDate(const QString &text, const QDate &base)
{
    const QRegularExpressionMatch m = typedForm().match(text.trimmed());
    if (!m.hasMatch() || !base.isValid())
        return {};
    const int year = m.captured(1).toInt();
    QString month = m.captured(2);
    QString day = m.captured(3);
    if (month.isEmpty())
        month = m.captured(4).isEmpty() ? m.captured(5) : m.captured(4);
    if (day.isEmpty())
        day = m.captured(6);
    const int mm = month.isEmpty() ? base.month() : month.toInt();
    if (mm < 1 || mm > 12)
        return {};
    // A year or a month alone keeps the day, within the month.
    const int dd = day.isEmpty() ? std::min(base.day(), QDate(year, mm, 1).daysInMonth()) : day.toInt();
    return QDate(year, mm, dd);
}

bool TDateBox::typingStarts(const QKeyEvent *event) const
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isDigit())
        return false;
    const QLineEdit *edit = lineEdit();
    if (edit->hasSelectedText())
        return edit->selectionStart() < kYearEnd;
    return edit->cursorPosition() <= kYearEnd;
}

void TDateBox::keyPressEvent(QKeyEvent *event)
{
    if (!m_typing && typingStarts(event)) {
        m_typing = true;
        m_typed.clear();
        // The box's check would rewrite a text that is not yet its format.
        m_validator = lineEdit()->validator();
        lineEdit()->setValidator(nullptr);
    }
    if (!m_typing) {
        // A digit typed in a part without a selection replaces the part, as
        // one typed over the part selected does.
        const bool digit = !event->text().isEmpty() && event->text().at(0).isDigit();
        if (digit && !lineEdit()->hasSelectedText() && currentSection() != m_partTyped)
            setSelectedSection(currentSection());
        m_partTyped = digit ? currentSection() : NoSection;
        QDateEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && text.size() == 1 && (text.at(0).isDigit() || isSeparator(text.at(0)))) {
        // A separator after a separator, or past the longest date, is not kept.
        if (m_typed.size() < kLongest &&
            !(isSeparator(text.at(0)) && (m_typed.isEmpty() || isSeparator(m_typed.back()))))
            m_typed += text;
        showTyped();
        if (complete(m_typed))
            finishTyping();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        m_typed.chop(1);
        showTyped();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_typed.clear();
        finishTyping();
        event->accept();
        return;
    }
    // Enter, Tab, the arrows and the rest act on the date typed.
    finishTyping();
    QDateEdit::keyPressEvent(event);
}

void TDateBox::focusOutEvent(QFocusEvent *event)
{
    m_partTyped = NoSection;
    if (m_typing)
        finishTyping();
    QDateEdit::focusOutEvent(event);
}

void TDateBox::mousePressEvent(QMouseEvent *event)
{
    m_partTyped = NoSection;
    if (m_typing)
        finishTyping();
    QDateEdit::mousePressEvent(event);
}

void TDateBox::wheelEvent(QWheelEvent *event)
{
    if (m_typing)
        finishTyping();
    QDateEdit::wheelEvent(event);
}

void TDateBox::showTyped()
{
    // The box's own parsing is kept out while the text is not its format.
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(m_typed);
    lineEdit()->setCursorPosition(int(m_typed.size()));
}

void TDateBox::finishTyping()
{
    if (!m_typing)
        return;
    m_typing = false;
    lineEdit()->setValidator(m_validator);
    const QDate typed = m_typed.isEmpty() ? QDate() : TypedDate(m_typed, date());
    m_typed.clear();
    {
        // The text the box last showed, so that it reads its own text again.
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(textFromDateTime(dateTime()));
    }
    if (typed.isValid() && typed >= minimumDate() && typed <= maximumDate())
        setDate(typed);
    lineEdit()->setCursorPosition(0);
}
