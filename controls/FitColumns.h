#pragma once

class QTreeView;

// Keeps the columns of a small report list within the list's own width, so
// that it never scrolls sideways and every column shows. Each column is as
// wide as its widest text, heading included, when they all fit; one column,
// the filler (the last unless given), then also takes what is left. When the
// texts are wider than the list, the longest column gives up width first,
// and the last column, which holds the address in every such list, only
// after the others have come down to a few readable characters. The columns
// are fitted again whenever rows are added, changed or removed; a caller that
// resizes the list calls FitColumnsNow.
void KeepColumnsFitted(QTreeView* list, int filler = -1);
void FitColumnsNow(QTreeView* list, int filler = -1);
