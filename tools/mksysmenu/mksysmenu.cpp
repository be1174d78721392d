// Build-time tool: writes the menu workbook (sheet 系统菜单) from the
// tab-separated source resources/menu/sysmenu.tsv. The first two columns
// (code and parent code) are text cells, the others number cells; the
// header row is text.
//   mksysmenu <sysmenu.tsv> <SYSMENU.xlsx>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Splits one line at tabs and keeps empty cells, so the result always has one cell more than the
// line has tabs; main relies on this for its column count check. An empty line gives no cells.
static std::vector<std::string> splitTabs(const std::string &line)
{
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t'))
        out.push_back(cell);
    // getline yields nothing after a final tab, so the last empty cell is added by hand: "a\tb\t"
    // gives a and b from the loop, then "" here, three cells in all.
    if (!line.empty() && line.back() == '\t')
        out.emplace_back();
    return out;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mksysmenu <sysmenu.tsv> <SYSMENU.xlsx>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "mksysmenu: cannot read %s\n", argv[1]);
        return 1;
    }
    lxw_workbook *wb = workbook_new(argv[2]);
    if (!wb) {
        std::fprintf(stderr, "mksysmenu: cannot create %s\n", argv[2]);
        return 1;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, "系统菜单");
    std::string line;
    lxw_row_t row = 0;
    size_t columns = 0;
    while (std::getline(in, line)) {
        // Drops the carriage return of CRLF files, which would otherwise stick to the last cell
        // and make a number there fail to parse.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::vector<std::string> cells = splitTabs(line);
        // The header fixes the width that every later row must match.
        if (row == 0)
            columns = cells.size();
        if (cells.size() != columns) {
            std::fprintf(stderr, "mksysmenu: line %u has %zu cells, expected %zu\n", row + 1, cells.size(),
                         columns);
            workbook_close(wb);
            return 1;
        }
        for (size_t c = 0; c < cells.size(); ++c) {
            const std::string &v = cells[c];
            lxw_error err = LXW_NO_ERROR;
            // Zero-based columns 0, 1, 3, 4 and 5 are written as text, as is the whole header;
            // column 2 and those from 6 on must be numeric. Empty cells are not written at all.
            if (row == 0 || c < 2 || c == 3 || c == 4 || c == 5) {
                if (!v.empty())
                    err = worksheet_write_string(ws, row, lxw_col_t(c), v.c_str(), nullptr);
            } else if (!v.empty()) {
                char *end = nullptr;
                double d = std::strtod(v.c_str(), &end);
                // strtod stops at the first character it cannot use, so "12" ends at the
                // terminator and passes, while "12a" stops at the a and is rejected.
                if (!end || *end) {
                    std::fprintf(stderr, "mksysmenu: line %u column %zu is not a number: %s\n", row + 1,
                                 c + 1, v.c_str());
                    workbook_close(wb);
                    return 1;
                }
                err = worksheet_write_number(ws, row, lxw_col_t(c), d, nullptr);
            }
            if (err != LXW_NO_ERROR) {
                std::fprintf(stderr, "mksysmenu: %s\n", lxw_strerror(err));
                workbook_close(wb);
                return 1;
            }
        }
        // Blank lines never get here, so they leave no gaps in the sheet.
        ++row;
    }
    // libxlsxwriter assembles the file on close, so write failures can first show up here.
    lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        std::fprintf(stderr, "mksysmenu: %s\n", lxw_strerror(err));
        return 1;
    }
    return 0;
}
