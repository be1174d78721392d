#include "reports/engine/ReportTemplateCounter.h"

#include "reports/engine/ReportTemplateIO.h"

namespace
{
// Keys are compared as read; one longer than any counted is none of them.
constexpr qsizetype kLongestKey = 8;
// Values of the whole text: a template at every bound has a few hundred
// thousand.
constexpr int kMaxValues = 2000000;
} // namespace

bool TReportTemplateCounter::Fail(const char *what, int bound)
{
    Error = QStringLiteral("报表模板过大：%1超过%2个，无法读取").arg(QString::fromUtf8(what)).arg(bound);
    return false;
}

bool TReportTemplateCounter::Feed(QByteArrayView json)
{
    if (!Error.isEmpty())
        return false;
    for (const char c : json)
        if (!Take(c))
            return false;
    return true;
}

void TReportTemplateCounter::EndKey()
{
    TFrame &object = m_frames.back();
    object.ExpectKey = false;
    object.NextRole = TRole::None;
    switch (object.Role) {
    case TRole::Root:
        if (m_key == "bands")
            object.NextRole = TRole::Bands;
        break;
    case TRole::Band:
        if (m_key == "objects")
            object.NextRole = TRole::Objects;
        break;
    case TRole::Object:
        if (m_key == "columns")
            object.NextRole = TRole::Columns;
        else if (m_key == "rows")
            object.NextRole = TRole::Rows;
        break;
    default:
        break;
    }
}

// A value starts directly inside an array: what the array holds is counted.
bool TReportTemplateCounter::CountValue(TFrame &array)
{
    array.AwaitingValue = false;
    ++array.Count;
    switch (array.Role) {
    case TRole::Bands:
        if (array.Count > kReportMaxBands)
            return Fail("区域", kReportMaxBands);
        break;
    case TRole::Objects:
        if (++m_objects > kReportMaxObjects)
            return Fail("对象", kReportMaxObjects);
        break;
    case TRole::Columns:
    case TRole::Rows: {
        TFrame &object = m_frames[m_frames.size() - 2];
        ++(array.Role == TRole::Columns ? object.Columns : object.Rows);
        if (m_cells + object.Columns * object.Rows > kReportMaxCells)
            return Fail("表格单元格", kReportMaxCells);
        break;
    }
    default:
        break;
    }
    return true;
}

bool TReportTemplateCounter::Take(char c)
{
    if (m_inString) {
        ReadStringChar(c);
        return true;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        return true;
    TFrame *top = m_frames.empty() ? nullptr : &m_frames.back();
    if (top && top->IsObject && top->ExpectKey && c == '"') {
        m_inString = true;
        m_keyString = true;
        m_key.clear();
        return true;
    }
    switch (c) {
    case ',':
        if (top) {
            top->AwaitingValue = !top->IsObject;
            top->ExpectKey = top->IsObject;
        }
        return true;
    case ':':
        if (top && top->IsObject)
            top->AwaitingValue = true;
        return true;
    case '}':
    case ']':
        if (top) {
            if (top->Role == TRole::Object)
                m_cells += top->Columns * top->Rows;
            m_frames.pop_back();
        }
        return true;
    default:
        break;
    }
    // A value starts where one may: every value takes memory once parsed,
    // those under names the reader does not know too.
    if (top && !top->AwaitingValue)
        return true; // the rest of a number or literal
    if (++m_values > kMaxValues)
        return Fail("数据项", kMaxValues);
    TRole role = TRole::None;
    if (!top) {
        role = c == '{' ? TRole::Root : TRole::None;
    } else if (top->IsObject) {
        top->AwaitingValue = false;
        role = top->NextRole;
    } else {
        if (!CountValue(*top))
            return false;
        role = top->Role == TRole::Bands     ? TRole::Band
               : top->Role == TRole::Objects ? TRole::Object
                                             : TRole::None;
    }
    if (c == '"') {
        m_inString = true;
        m_keyString = false;
    } else if (c == '{' || c == '[') {
        TFrame frame;
        frame.IsObject = c == '{';
        frame.AwaitingValue = !frame.IsObject;
        // A value that is not of the kind its name calls for counts as nothing.
        const bool arrayRole =
            role == TRole::Bands || role == TRole::Objects || role == TRole::Columns || role == TRole::Rows;
        frame.Role = frame.IsObject == arrayRole ? TRole::None : role;
        m_frames.push_back(frame);
    }
    return true;
}

void TReportTemplateCounter::ReadStringChar(char c)
{
    // What a key's character is once its escape is read; '\x80' for one
    // no counted key has.
    char keyChar = 0;
    if (m_hexLeft > 0) {
        const int digit = QByteArrayView("0123456789abcdef").indexOf(char(c | 0x20));
        m_hexValue = m_hexValue * 16 + (digit < 0 ? 0 : digit);
        if (--m_hexLeft == 0)
            keyChar = m_hexValue < 0x80 ? char(m_hexValue) : '\x80';
    } else if (m_escape) {
        m_escape = false;
        if (c == 'u') {
            m_hexLeft = 4;
            m_hexValue = 0;
        } else {
            keyChar = c == '"' || c == '\\' || c == '/' ? c : '\x80';
        }
    } else if (c == '\\') {
        m_escape = true;
    } else if (c == '"') {
        m_inString = false;
        if (m_keyString)
            EndKey();
    } else {
        keyChar = c;
    }
    if (keyChar && m_keyString && m_key.size() <= kLongestKey)
        m_key += keyChar;
}
