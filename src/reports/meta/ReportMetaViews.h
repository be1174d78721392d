#pragma once
// The factories of the metadata views: models, model fields, report fields,
// their editors and the SQL tool.
void RegisterReportMetaViews();
