/*
 * Gathers the scheduling-rule registrations into one call that runs the register function of each
 * included rule family in turn. It keeps no state, so a new family shows up only once its call is
 * added here.
 */
#include "rules/RuleViews.h"

#include "rules/disable/DisableRuleViews.h"
#include "rules/limit/LimitRuleViews.h"
#include "rules/lists/CrossClassViews.h"
#include "rules/lists/PublicCourseViews.h"
#include "rules/marks/MarkViews.h"
#include "rules/mutex/MutexRuleViews.h"
#include "rules/mutex/WeeklyMutexViews.h"
#include "rules/prefix/PreScheduleViews.h"
#include "rules/prefix/PrefixToolViews.h"

void RegisterRuleViews()
{
    RegisterDisableRuleViews();
    RegisterCrossClassViews();
    RegisterMutexRuleViews();
    RegisterWeeklyMutexViews();
    RegisterLimitRuleViews();
    RegisterMarkViews();
    RegisterPublicCourseViews();
    RegisterPreScheduleViews();
    RegisterPrefixToolViews();
}
