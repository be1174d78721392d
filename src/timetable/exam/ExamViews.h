#pragma once
// Registers the exam schedule views and editors with the view registry.
void RegisterExamViews();
