#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

// Where the program keeps things. The settings directory holds the settings
// file: $TANDEMWISP_CONFIG, else $XDG_CONFIG_HOME/tandemwisp, else
// ~/.config/tandemwisp. The default program directory holds the data files,
// skins and boxes: $TANDEMWISP_HOME, else $XDG_DATA_HOME/tandemwisp, else
// ~/.local/share/tandemwisp. Neither is created here.
CString GetSettingsDirectory();
CString GetDefaultProgramDirectory();

// The process's current directory, whole however long it is.
CString GetCurrentDirectory();
BOOL SetCurrentDirectory(const CString& path);

// Creates one folder level; an existing folder is no error.
BOOL CreateDirectory(const CString& path);
// Creates the folder and every missing parent.
BOOL CreateDirectories(const CString& path);
