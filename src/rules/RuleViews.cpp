#include "rules/RuleViews.h"

#include "rules/prefix/PreScheduleViews.h"
#include "rules/prefix/PrefixToolViews.h"

void RegisterRuleViews()
{
    RegisterPreScheduleViews();
    RegisterPrefixToolViews();
}
