#pragma once
#include <QString>

// An amount in Chinese financial capital numerals, as printed on reports:
// 1200 → 壹仟贰佰元整, 12.05 → 壹拾贰元零伍分, -3 → 负叁元整. The amount is
// taken to four decimals, like a currency value.
QString AmountToChineseCapital(double amount);
