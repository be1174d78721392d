#include "coursedata/PlanTemplates.h"

#include "core/xls/XLWorkbook.h"
#include "core/xls/XlsxWriter.h"

#include <QDir>
#include <QFileInfo>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// One column of a template: its header, the example row's cell (a number
// when the text is one) and its width in points.
struct TTemplateColumn {
    const char *Header;
    const char *Example;
    double Width;
};

// The list layout: the import finds it by "课程名称" in column 5.
const TTemplateColumn kListColumns[] = {
    {"学部/院系/专业", "初中部", 90}, {"年级名称", "初一", 60}, {"班级名称", "1班", 60},
    {"班主任名称", "王老师", 70},     {"课程名称", "语文", 70}, {"任课教师", "张老师", 70},
    {"教研组", "语文组", 70},         {"正课课时", "5", 55},    {"正课连课次数", "1", 75},
    {"正课连课节数", "2", 75},        {"早自习课时", "0", 65},  {"早读连课次数", "0", 75},
    {"早读连课节数", "0", 75},        {"晚自习课时", "0", 65},  {"晚自习连课次数", "0", 85},
    {"晚自习连课节数", "0", 85},      {"是否单双周", "否", 65}, {"场地名称", "", 70},
    {"场地最大容量", "", 75},         {"排序", "1", 40},
};

// The cross-tab layout: the class fields, then per course a teacher column
// headed by the course and a lesson column ("4+1": 4 single lessons and one
// double lesson a week).
const TTemplateColumn kCrossTabColumns[] = {
    {"学部", "初中部", 60}, {"年级", "初一", 50}, {"班级", "1班", 50},    {"班主任", "王老师", 60},
    {"语文", "张老师", 60}, {"课时", "5", 40},    {"数学", "李老师", 60}, {"课时", "4+1", 40},
    {"英语", "赵老师", 60}, {"课时", "4", 40},
};

template <size_t N>
bool WriteTemplate(const QString &file, const QString &sheetName, const TTemplateColumn (&columns)[N],
                   QString &msg)
{
    TXLWorkbook book;
    TXLStyle headerStyle;
    headerStyle.bold = true;
    headerStyle.hAlign = TXLStyle::hCentre;
    headerStyle.borders = TXLStyle::bAll;
    headerStyle.bgColor = 0xD9E1F2;
    TXLStyle bodyStyle;
    bodyStyle.borders = TXLStyle::bAll;
    const int header = book.InternStyle(headerStyle);
    const int body = book.InternStyle(bodyStyle);
    TXLSheet *sheet = book.AddSheet(sheetName);
    for (int c = 0; c < int(N); ++c) {
        TXLCell title;
        title.kind = TXLCell::Text;
        title.text = S(columns[c].Header);
        title.style = header;
        sheet->SetCell(0, c, title);
        TXLCell example;
        example.style = body;
        const QString text = S(columns[c].Example);
        bool isNumber = false;
        const double number = text.toDouble(&isNumber);
        if (isNumber) {
            example.kind = TXLCell::Number;
            example.number = number;
        } else if (!text.isEmpty()) {
            example.kind = TXLCell::Text;
            example.text = text;
        }
        sheet->SetCell(1, c, example);
        sheet->ColWidths.insert(c, columns[c].Width);
    }
    return WriteXlsx(book, file, msg);
}

} // namespace

QString PlanListTemplateName()
{
    return S("授课计划.xlsx");
}

QString PlanCrossTabTemplateName()
{
    return S("授课计划横表.xlsx");
}

bool WriteMissingPlanTemplates(const QString &folder, QString &msg)
{
    msg.clear();
    if (!QDir().mkpath(folder)) {
        msg = S("无法创建模板目录[%1]").arg(folder);
        return false;
    }
    const QDir dir(folder);
    const QString list = dir.filePath(PlanListTemplateName());
    if (!QFileInfo::exists(list) && !WriteTemplate(list, S("授课计划"), kListColumns, msg))
        return false;
    const QString crossTab = dir.filePath(PlanCrossTabTemplateName());
    if (!QFileInfo::exists(crossTab) && !WriteTemplate(crossTab, S("授课计划横表"), kCrossTabColumns, msg))
        return false;
    return true;
}
