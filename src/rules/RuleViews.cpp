#include "rules/RuleViews.h"

void RegisterRuleViews()
{
}
