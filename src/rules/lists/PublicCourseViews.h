#pragma once
// Registers the public-course list and its editor by their class names.
void RegisterPublicCourseViews();
