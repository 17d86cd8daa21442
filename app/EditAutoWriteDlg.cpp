/*
 * Builds the auto-write editor by passing the base editor the string-table ids of its caption and
 * two labels.
 */
#include "app/EditAutoWriteDlg.h"

CEditAutoWriteDlg::CEditAutoWriteDlg(QWidget* parent) : CEditCannedTextDlg({1024, 1026, 1025}, parent) {}
