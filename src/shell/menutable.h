#pragma once

#include "shell/operations.h"

#include <vector>

// The main window's menu bar as data; FrmCode builds its actions from it.
struct MenuEntry
{
    const char *name;     // MnuFileNew; the handler is the name with "_Click"
    const char *caption;  // "&New"; "-" is a separator
    const char *shortcut; // "Ctrl+X", or empty
    Operation operation;
    bool visible = true;
};

struct Menu
{
    const char *name;
    const char *caption;
    std::vector<MenuEntry> entries;
};

const std::vector<Menu> &menuTable();
