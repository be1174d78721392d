#pragma once
// Registers the report designer's class with the view registry.
void RegisterReportDesignerViews();
