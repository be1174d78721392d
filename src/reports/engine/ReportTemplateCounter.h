#pragma once
// Counts what a template's JSON text would build while the text is read,
// before it is parsed: bands, objects of all bands, table cells (the columns
// times the rows of each table) of all tables, and the values of the whole
// text. A small file may describe millions of them; the text is refused as
// soon as what was counted so far passes a template's bounds, however much
// of it is still to come.
#include <QByteArrayView>
#include <QString>

#include <vector>

class TReportTemplateCounter
{
public:
    // False once the text so far passes a bound; Error says which. The text
    // may come in pieces cut anywhere.
    bool Feed(QByteArrayView json);
    QString Error;

private:
    enum class TRole { None, Root, Bands, Band, Objects, Object, Columns, Rows };
    struct TFrame {
        bool IsObject = false;
        TRole Role = TRole::None;
        bool AwaitingValue = true;    // an array: a value may start
        bool ExpectKey = true;        // an object: the next string is a key
        TRole NextRole = TRole::None; // an object: the role of the value of the key just read
        qint64 Count = 0;             // an array: its values so far
        qint64 Columns = 0, Rows = 0; // an object of a band
    };

    bool Take(char c);
    void ReadStringChar(char c);
    void EndKey();
    bool CountValue(TFrame &array);
    bool Fail(const char *what, int bound);

    std::vector<TFrame> m_frames;
    bool m_inString = false;
    bool m_escape = false;
    int m_hexLeft = 0; // digits of a \u escape still to come
    int m_hexValue = 0;
    bool m_keyString = false;
    QByteArray m_key;
    qint64 m_values = 0, m_objects = 0, m_cells = 0;
};
