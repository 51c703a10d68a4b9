#pragma once

#include "document.h"

#include <QString>

#include <iterator>
#include <optional>

// What the menus show and allow follows from one state, which the main
// window's logic keeps (MainLogic::menuState()) and the main window applies
// in one place.
struct MenuState {
    // The count rule: the items that need a document go with the last
    // document window and come back with the first. Before any window has
    // opened they show, as they always have.
    bool documents = true;
    // Document information applies to the active window: one activated
    // under its file's name, or just saved under one. A new window, or one
    // the open command has just filled, has none to show yet.
    bool information = true;
    // The kind of the document window activated last, kept when that window
    // closes: Convert is for text only.
    DocumentKind lastKind = DocumentKind::Text;

    // The document window the commands act on now; none without one.
    std::optional<DocumentKind> active;
    // Whether that window has an edit to undo, and one to redo.
    bool canUndo = false;
    bool canRedo = false;
};

// The menu items that the state shows and hides, each with the objectName of
// the QAction that stands for it and the part of the state it follows. One
// table: the enum's order, the names and the count all come from here.
enum class MenuItem {
    FileClose,
    FileLine2,
    FileSave,
    FileSaveAs,
    FileLine4,
    FileInfo,
    Edit,
    View,
    Insert,
    FilePrint,
    FilePreview,
    FileExportPdf,
    EditConvert,
};
enum class MenuRule { Documents, Information, TextDocument };
struct MenuItemRow {
    MenuItem item;
    const char *objectName;
    MenuRule rule;
};
inline constexpr MenuItemRow kMenuItems[] = {
    {MenuItem::FileClose, "mnuFileClose", MenuRule::Documents},
    {MenuItem::FileLine2, "mnuFileLine2", MenuRule::Documents},
    {MenuItem::FileSave, "mnuFileSave", MenuRule::Documents},
    {MenuItem::FileSaveAs, "mnuFileSaveAs", MenuRule::Documents},
    {MenuItem::FileLine4, "mnuFileLine4", MenuRule::Information},
    {MenuItem::FileInfo, "mnuFileInfo", MenuRule::Information},
    {MenuItem::Edit, "mnuEdit", MenuRule::Documents},
    {MenuItem::View, "mnuView", MenuRule::Documents},
    {MenuItem::Insert, "mnuInsert", MenuRule::Documents},
    {MenuItem::FilePrint, "mnuFilePrint", MenuRule::Documents},
    {MenuItem::FilePreview, "mnuFilePreview", MenuRule::Documents},
    {MenuItem::FileExportPdf, "mnuFileExportPdf", MenuRule::Documents},
    {MenuItem::EditConvert, "mnuEditConvert", MenuRule::TextDocument},
};
inline constexpr int kMenuItemCount = int(std::size(kMenuItems));
consteval bool menuTableInEnumOrder()
{
    for (int i = 0; i < kMenuItemCount; ++i)
        if (int(kMenuItems[i].item) != i)
            return false;
    return true;
}
static_assert(menuTableInEnumOrder(), "kMenuItems lists every MenuItem once, in enum order");

// The objectName of the QAction that stands for the item.
QString MenuItemName(MenuItem item);

// Whether the item shows in that state.
bool MenuItemVisible(const MenuState &state, MenuItem item);
