#pragma once

#include <QString>

#include <array>
#include <vector>

class FrmCode;

// Every command the main window's menus, toolbar and keys can run.
enum class Operation {
    None,
    NewDocument,
    OpenDocument,
    SaveDocument,
    SaveDocumentAs,
    CloseDocument,
    PrintDocument,
    Exit,
    CutText,
    CopyText,
    PasteText,
    DeleteText,
    ShowFind,
    FindAgain,
    SelectAll,
    ViewAsWebpage,
    InsertBold,
    InsertItalics,
    InsertCentre,
    ShowWizard,
    ShowHelp,
    About,
    NextProblem,
    PreviousProblem,
    ZoomIn,
    ZoomOut,
    ZoomReset,
};

// One row per command: what the menu bar, the toolbar and the keyboard show of
// it, and the main window's procedure it runs. A new command is one row here
// plus its procedure; FrmCode builds every action from this table.
// Rows are written with designated initializers: a field a row leaves out
// takes its default here.
struct Command
{
    Operation operation;
    void (FrmCode::*handler)() = nullptr;
    // The menu entry, in menu order: its menu ("MnuFile"), its name
    // ("MnuFileNew"; its handler is the name and "_Click"), its caption with
    // the access key, the shortcut the menu shows, and the name of a separator
    // placed just above it. An empty menu means no entry.
    QString menu = {};
    QString entry = {};
    QString caption = {};
    QString shortcut = {};
    QString separatorAbove = {};
    bool visible = true;
    // The Toolbar1 position from 1 (0 for none), its tool tip and its picture
    // in ImageList1.
    int button = 0;
    QString toolTip = {};
    int image = 0;
    // Keys the window answers without showing them in any menu; several are
    // separated by "; " (QKeySequence::listFromString).
    QString windowShortcut = {};
};

struct Menu
{
    QString name;
    QString caption = {};
};

namespace CommandTable {

// Toolbar1 has 20 positions; those no command holds are separators.
inline constexpr int kToolbarButtons = 20;

const std::vector<Command> &commands();
const std::vector<Menu> &menus();
// The command of an operation, or null.
const Command *command(Operation operation);
// The command at a toolbar position; null for separators and numbers outside 1..20.
const Command *buttonCommand(int number);

// ImageList1: picture number -> freedesktop icon name and our own drawing.
struct Image
{
    int number;
    const char *themeName;
    const char *resource;
};
const std::array<Image, 21> &imageList();

} // namespace CommandTable
