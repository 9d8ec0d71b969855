#pragma once
// Puts a sidebar into a state that shows every row of every section: all boxes open, the optional sections
// switched on, and values that reveal the conditional rows (format, canvas weave, background removal,
// weeding rows, suggestion, separation hint, advice and batch progress).

struct SidebarFixture;

void fillForShowcase(SidebarFixture& sidebar);
// Writes the stored interface language ("de" or "en").
void setShowcaseLanguage(const char* code);
