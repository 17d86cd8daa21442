/*
 * Builds the auto-reply editor by passing the base editor the string-table ids of its caption and
 * two labels.
 */
#include "app/EditAutoReplyDlg.h"

CEditAutoReplyDlg::CEditAutoReplyDlg(QWidget* parent) : CEditCannedTextDlg({1022, 1027, 1019}, parent) {}
