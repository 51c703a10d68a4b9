/*
 * Finds each item's row in kMenuItems by its enum value, which the header's static_assert proves
 * equal to the row's index.
 */
#include "menu_state.h"

QString MenuItemName(MenuItem item)
{
    return QString::fromLatin1(kMenuItems[int(item)].objectName);
}

bool MenuItemVisible(const MenuState &state, MenuItem item)
{
    switch (kMenuItems[int(item)].rule) {
    case MenuRule::Documents:
        return state.documents;
    case MenuRule::Information:
        return state.information;
    case MenuRule::TextDocument:
        return state.lastKind == DocumentKind::Text;
    }
    return true;
}
