#pragma once

#include "shell/operations.h"

#include <array>

// Toolbar1 as data: 20 positions numbered from 1, separators included.
struct ToolbarButton
{
    int number;
    bool separator;
    const char *toolTip;
    int image; // picture number in ImageList1, from 1; 0 for a separator
    Operation operation;
};

const std::array<ToolbarButton, 20> &toolbarTable();

// The operation of a toolbar position; None for separators and numbers outside 1..20.
Operation toolbarOperation(int number);

// ImageList1: picture number -> freedesktop icon name and our own drawing.
struct ToolbarImage
{
    int number;
    const char *themeName;
    const char *resource;
};

const std::array<ToolbarImage, 21> &imageList();
