#pragma once
// Screen readers find a program's windows as the children of its application object. Qt leaves popup menus
// out of that list, so a menu opened from a button (More, the photo list's menu, the text panel's Symbol and
// EXIF menus) could be read only item by item as each took the focus. Installed once at start, this lists
// the menus on screen beside the other windows, so assistive tools and our acceptance tests see every item.

namespace lumetra::app {

void ListPopupMenusForScreenReaders();

}  // namespace lumetra::app
