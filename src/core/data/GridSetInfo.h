#pragma once
// One column of a data grid as the program declares it and as the user's
// saved layout (table gridset of public.db) changes it. The list and tree
// models, the data grid and the grid helper all describe columns with it.
#include <QString>

// A colour as the saved layouts and the grid helper hold it: red in the
// lowest byte, then green, then blue. clNone means "no colour given".
using TColor = qint32;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;

// The two columns every grid of the helper shows before its data columns.
enum class TGridColumnKind { Data, Check, Delete };

struct GridSetInfo {
    int id = 0;               // gridset row merged in; 0 without one
    QString moduleno;         // the grid's layout key
    QString name;             // declared title (after the text lookup)
    QString field_name;       // dataset field, lower case
    QString display_name;     // title shown; a saved layout may replace it
    int is_show = 1;          // 1 visible
    int is_digit = 0;         // 1 for numeric columns
    int width = 64;           // pixels, already scaled
    int sequence = 0;         // 1-based declaration position
    int fix_sequence = 0;     // 1-based display position
    int rec_no = 0;           // copy of sequence
    QString align_type;       // "align_left", "align_right", "align_center" or empty
    QString font_name;        // font text ("name,size,style,colour") or empty
    QString bg_color;         // "#RRGGBB" or empty
    bool translate = false;   // cell texts pass through the text lookup
    bool showbutton = false;  // ellipsis edit button
    QString btn_caption;      // caption of the in-cell button
    bool showcellbtn = false; // captioned in-cell button
    bool is_lockWidth = false;
    bool showdropdown = false;
    bool showlink = false;
    bool islinkimg = false;
    bool isdoubleclick = false;
    bool textediting = false;
    bool checkbox = false;
    bool showdate = false; // "1900-01-01" shows blank
    QString dateformat;
    bool issort = false;
    QString selfeild;
    int decimal = 0; // below 0: no number format
    int iscount = 0; // 0 none, 1..3 footer sum, 4 and above format only
    TColor titlefontcolor = clNone;
    TColor footerfontcolor = clNone;

    // Beyond the saved record: what the grid needs to draw the column.
    TGridColumnKind kind = TGridColumnKind::Data;
    bool blankzero = false; // "0", "0.00" and "1900-01-01" show blank

    // The title shown: display_name, or name when that is empty (untranslated).
    QString Title() const { return display_name.isEmpty() ? name : display_name; }
    bool Visible() const { return is_show == 1; }
};
