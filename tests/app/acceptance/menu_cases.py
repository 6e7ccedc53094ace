"""The main window's menu bar and its keys, read through the accessibility tree."""

import os
import subprocess

import pyatspi

from studio import check, extents, find, gone, press, wait_for, window, xdotool
from acceptance import quit_program, start_and_wait
from program_steps import click_item, example_photos, item_names, selected_names

MENUS = {
    "File": ["Add Files...", "Add Folder...", "", "Watermark the Photos...", "", "Settings...", "Quit"],
    "Edit": ["Select All", "Remove from the List", "Clear the List"],
    "View": ["Full Screen", "Larger Thumbnails", "Smaller Thumbnails", "Usual Thumbnail Size", "", "Sort by", "Refresh"],
    "Photo": ["EXIF Information...", "", "Rotate Clockwise", "Rotate Counterclockwise", "Flip Horizontally",
              "Flip Vertically"],
    "Help": ["Guide", "Check for Updates", "", "Product Overview", "Support via Email", "Community page", "About"],
}


def key(*keys):
    xdotool("key", "--clearmodifiers", *keys)


def entries(menu):
    """A menu bar title's items: the children of the menu it opens."""
    children = [c for c in menu if c is not None]
    if len(children) == 1 and children[0].getRole() in (pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU):
        children = [c for c in children[0] if c is not None]
    return children


def focus_main():
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Lumetra Studio$"],
                         stdout=subprocess.PIPE, text=True).stdout.split()
    xdotool("windowfocus", "--sync", ids[0])


def case_menu_bar(session):
    photos = example_photos(session)
    process, app, frame = start_and_wait(session, *photos)
    wait_for(lambda: len(item_names(frame)) == 3, 15, what="three photos")

    # Every menu of the bar, item by item (a separator reads as an empty name; & marks are not read).
    bar = find(frame, pyatspi.ROLE_MENU_BAR)
    titles = [m.name for m in bar if m is not None]
    check(titles == list(MENUS), "the menu bar reads %r" % titles)
    for menu in bar:
        items = [i.name for i in entries(menu)]
        check(items == MENUS[menu.name], "%s reads %r" % (menu.name, items))
    print("menus: " + "; ".join("%s: %d items" % (m, len(i)) for m, i in MENUS.items()))

    # The keys: Ctrl+A selects every photo, Ctrl+plus and Ctrl+minus zoom the thumbnails, Ctrl+0 puts them back.
    click_item(frame, "lake.jpg")
    focus_main()
    key("ctrl+a")
    wait_for(lambda: len(selected_names(frame)) == 3, 5, what="Ctrl+A to select every photo")
    slider = find(frame, pyatspi.ROLE_SLIDER, "Thumbnail size")
    value = lambda: int(slider.queryValue().currentValue)
    check(value() == 100, "thumbnails start at %d %%" % value())
    key("ctrl+plus")
    wait_for(lambda: value() == 110, 5, what="Ctrl+plus to zoom the thumbnails in")
    key("ctrl+minus", "ctrl+minus")
    wait_for(lambda: value() == 90, 5, what="Ctrl+minus to zoom them out")
    session.screenshot("thumbnails-90")
    key("ctrl+0")
    wait_for(lambda: value() == 100, 5, what="Ctrl+0 for the usual size")

    # F1: the built-in guide; Ctrl+comma: the settings; F11: the selected photo at full screen.
    key("F1")
    help_window = window(app, "Help")
    check(find(help_window, None, "Guide page") is not None, "no guide page")
    press(find(help_window, pyatspi.ROLE_PUSH_BUTTON, "Close"))
    gone(app, "Help")
    focus_main()
    key("ctrl+comma")
    window(app, "Setup")
    key("Escape")
    gone(app, "Setup")
    focus_main()
    click_item(frame, "dunes.jpg")
    size_before = extents(frame)[2:]
    key("F11")
    viewer = find(frame.parent, None, "Full Screen")
    wait_for(lambda: extents(frame) == (0, 0, 1280, 800), 5, what="the window to fill the screen (%r)" % (extents(frame),))
    session.screenshot("viewer")
    key("Escape")
    wait_for(lambda: not viewer.getState().contains(pyatspi.STATE_SHOWING), 5, what="Escape to close the viewer")
    wait_for(lambda: extents(frame)[2:] == size_before, 5, what="the window's own size back (%r)" % (extents(frame),))

    # A menu item chosen through the tree: Edit, Remove from the List takes the selected photo off.
    focus_main()
    click_item(frame, "dunes.jpg")
    edit = next(m for m in bar if m is not None and m.name == "Edit")
    press(next(i for i in entries(edit) if i.name == "Remove from the List"))
    wait_for(lambda: item_names(frame) == ["forest.jpg", "lake.jpg"] or item_names(frame) == ["lake.jpg", "forest.jpg"],
             5, what="dunes.jpg removed (%r)" % item_names(frame))
    check(all(os.path.exists(p) for p in photos), "a file was deleted from the disk")
    quit_program(session, process, frame)
