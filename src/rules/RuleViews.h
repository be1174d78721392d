#pragma once
// Registers the scheduling-rule views, their editors and the mark tools by
// their class names, so that the menu, the launchers and other views open them.
void RegisterRuleViews();
