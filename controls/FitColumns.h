#pragma once

class QTreeView;

// Keeps the columns of a small report list as wide as their widest text,
// heading included, so that no heading or value is cut short. One column,
// the filler (the last unless given), also takes what is left of the list's
// width; in a list that does not scroll sideways it gives up width first when
// the texts are wider than the list. The columns are fitted again whenever
// rows are added, changed or removed; a caller that resizes the list calls
// FitColumnsNow.
void KeepColumnsFitted(QTreeView* list, int filler = -1);
void FitColumnsNow(QTreeView* list, int filler = -1);
