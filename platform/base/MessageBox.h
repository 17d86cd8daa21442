#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <functional>

// Message boxes of the layers below the windows. The window layer installs a
// handler that shows a real box; tests install one that records and answers.
// Without a handler the text goes to standard error and the answer is the
// box's first button.
inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_OKCANCEL = 0x01;
inline constexpr UINT MB_YESNOCANCEL = 0x03;
inline constexpr UINT MB_YESNO = 0x04;
inline constexpr UINT MB_ICONSTOP = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
// The second button of a box is its default (Enter) answer.
inline constexpr UINT MB_DEFBUTTON2 = 0x100;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

using MessageBoxHandler = std::function<int(const CString& text, UINT type)>;

// Installs a handler and returns the one it replaces.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
int AfxMessageBox(const CString& text, UINT type = MB_OK);
