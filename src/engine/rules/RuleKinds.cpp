/*
 * Turns numeric rule kinds into Chinese labels, on two lines or joined into one. A switch picks a
 * fixed literal, which is copied into the caller's string before any line breaks are stripped.
 */
#include "engine/rules/RuleKinds.h"

namespace engine
{

namespace
{
const char *KindLabel(int code)
{
    // The cases repeat the values of the RuleKind constants as plain numbers, so a code changed
    // there must be changed here too.
    switch (code) {
    case 996:
        return "教师\r\n自身互斥";
    case 997:
        return "教师\r\n单周互斥";
    case 998:
        return "教师\r\n双周互斥";
    case 999:
        return "场地超容";
    case 1001:
        return "全校\r\n禁排固排";
    case 1002:
        return "班级\r\n禁排固排";
    case 1003:
        return "班级课程禁排";
    case 1004:
        return "课程禁排";
    case 1005:
        return "班主任禁排";
    case 1006:
        return "教师禁排";
    case 1007:
        return "教研组禁排";
    case 1008:
        return "场地禁排";
    case 2001:
        return "教师互斥";
    case 2002:
        return "课程互斥";
    case 2003:
        return "场地互斥";
    case 2011:
        return "教师组互斥";
    case 2012:
        return "课程组互斥";
    case 2013:
        return "场地组互斥";
    case 2101:
        return "教师\r\n全局互斥";
    case 2102:
        return "课程\r\n全局互斥";
    case 2103:
        return "场地\r\n全局互斥";
    case 2201:
        return "教师\r\n节次互斥";
    case 2202:
        return "课程\r\n节次互斥";
    case 2203:
        return "场地\r\n节次互斥";
    case 2301:
        return "教师\r\n工作日互斥";
    case 2302:
        return "课程\r\n工作日互斥";
    case 2303:
        return "场地\r\n工作日互斥";
    case 2311:
        return "教师组\r\n工作日互斥";
    case 2312:
        return "课程组\r\n工作日互斥";
    case 2313:
        return "场地组\r\n工作日互斥";
    default:
        return nullptr; // 3001..3003 and unknown codes have no label
    }
}
} // namespace

void GetExclusionKindLabel(int code, bool keepLineBreaks, std::string &label)
{
    // On nullptr the caller's text stays, and the stripping below still applies to it.
    if (const char *text = KindLabel(code))
        label = text;
    if (keepLineBreaks)
        return;
    std::string::size_type pos;
    // Each search restarts at the front, so a pair formed by an erase goes too: "\r\r\n\n" becomes
    // "\r\n", then empty.
    while ((pos = label.find("\r\n")) != std::string::npos)
        label.erase(pos, 2);
}

} // namespace engine
