"""Acceptance cases of the main window's photo list and grid: adding a folder, sorting, removing, and a big
folder with a bounded number of threads and every thumbnail read."""
import os
import shutil
import struct
import subprocess
import time
import zlib

import pyatspi

from studio import check, extents, find, press, wait_for, window, xdotool
from acceptance import quit_program, start_and_wait
from program_steps import TEST_PHOTOS, click_item, item_names, selected_names


def write_png(path, width, height, rgb=(0, 128, 128)):
    """A PNG without any metadata."""
    row = b"\x00" + bytes(rgb) * width
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


SORT_ITEMS = ["  File name", "  Type", "  Size", "  Datetime", "  Date taken"]


def sort_by(app, frame, caption):
    """The list's menu (right button released over a cell), then Sort by and the item with the keyboard."""
    click_item(frame, item_names(frame)[0], button=3)
    find(frame.parent, pyatspi.ROLE_POPUP_MENU, "")  # the menu is open
    time.sleep(0.3)
    keys = ["Down", "Down", "Right"] + ["Down"] * SORT_ITEMS.index(caption) + ["Return"]
    for key in keys:
        xdotool("key", key)
        time.sleep(0.05)
    time.sleep(0.3)


def make_folder(session):
    folder = os.path.join(session.root, "Holiday")
    os.makedirs(os.path.join(folder, "sub"))
    shutil.copy(os.path.join(TEST_PHOTOS, "Canon_40D.jpg"), os.path.join(folder, "Canon_40D.jpg"))
    shutil.copy(os.path.join(TEST_PHOTOS, "Nikon_D70.jpg"), os.path.join(folder, "Nikon_D70.jpg"))
    write_png(os.path.join(folder, "plain.png"), 40, 30)
    with open(os.path.join(folder, "notes.jpg"), "w") as f:
        f.write("this is text, not a photo\n")
    shutil.copy(os.path.join(TEST_PHOTOS, "exif-org_canon-ixus.jpg"), os.path.join(folder, "sub", "inside.jpg"))
    return folder


def case_photos_add_folder(session):
    folder = make_folder(session)
    process, app, frame = start_and_wait(session)
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Add Folder"))
    dialog = window(app, "Choose a folder")
    session.screenshot("folder-dialog")
    # The dialog's path box has the focus: type the folder and choose it.
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Choose a folder"],
                         stdout=subprocess.PIPE, text=True).stdout.split()
    check(ids, "no folder dialog on the display")
    xdotool("windowfocus", "--sync", ids[-1])
    xdotool("type", "--delay", "20", folder)
    xdotool("key", "Return")
    time.sleep(0.5)
    if any(w.name == "Choose a folder" for w in app if w is not None and w.getState().contains(pyatspi.STATE_SHOWING)):
        press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Choose"))
    wait_for(lambda: len(item_names(frame)) == 3, 15, what="three photos in the grid")
    names = item_names(frame)
    check(names == ["Canon_40D.jpg", "Nikon_D70.jpg", "plain.png"], "the grid shows %r" % names)
    find(frame, pyatspi.ROLE_LABEL, "1 file skipped: 1 not a readable picture")
    find(frame, pyatspi.ROLE_LABEL, "3 photos")
    check(selected_names(frame) == ["Canon_40D.jpg"], "the first photo is not the current one")
    check(find(frame, pyatspi.ROLE_PUSH_BUTTON, "EXIF").getState().contains(pyatspi.STATE_ENABLED), "EXIF disabled")
    check("Directory=" + folder in session.read_setup(), "the folder was not remembered")
    time.sleep(1.0)  # the thumbnails
    session.screenshot("grid")
    quit_program(session, process, frame)


def case_photos_sort_and_remove(session):
    folder = os.path.join(session.root, "sorting")
    os.makedirs(folder)
    # b.png 100 x 300, A.png 200 x 100, a.png 20 x 20: names, sizes and types apart.
    write_png(os.path.join(folder, "b.png"), 100, 300)
    write_png(os.path.join(folder, "A.png"), 200, 100)
    write_png(os.path.join(folder, "a.png"), 20, 20)
    shutil.copy(os.path.join(TEST_PHOTOS, "Nikon_D70.jpg"), os.path.join(folder, "c.jpg"))
    process, app, frame = start_and_wait(session, folder)
    wait_for(lambda: len(item_names(frame)) == 4, 15, what="four photos")
    # Added in name order (letter case aside, then by code).
    check(item_names(frame) == ["A.png", "a.png", "b.png", "c.jpg"], "added as %r" % item_names(frame))
    # 400, 20 000 and 30 000 pixels (the small camera photo lies between).
    sort_by(app, frame, "  Size")
    pngs = [n for n in item_names(frame) if n.endswith(".png")]
    check(pngs == ["a.png", "A.png", "b.png"] and item_names(frame)[0] == "a.png", "size, ascending: %r" % item_names(frame))
    click_item(frame, "a.png")
    check(selected_names(frame) == ["a.png"], "the click did not select a.png")
    sort_by(app, frame, "  File name")
    check(item_names(frame) == ["A.png", "a.png", "b.png", "c.jpg"], "file name, ascending: %r" % item_names(frame))
    # The selection follows its photo to its new place.
    check(selected_names(frame) == ["a.png"], "the selection stayed behind: %r" % selected_names(frame))
    sort_by(app, frame, "  File name")
    check(item_names(frame) == ["c.jpg", "b.png", "a.png", "A.png"], "file name, descending: %r" % item_names(frame))
    sort_by(app, frame, "  Type")
    check(item_names(frame)[0] == "c.jpg", "type, ascending: JPG before PNG: %r" % item_names(frame))
    session.screenshot("sorted")

    # Removing the last photo selects the new last one (Delete, as the menu's Remove).
    last = item_names(frame)[-1]
    click_item(frame, last)
    xdotool("key", "Delete")
    wait_for(lambda: len(item_names(frame)) == 3, 5, what="the last photo to leave")
    check(last not in item_names(frame), "the removed photo is still shown")
    check(selected_names(frame) == [item_names(frame)[-1]], "the new last photo is not selected")
    find(frame, pyatspi.ROLE_LABEL, "3 photos")
    # Down to the only photo, then none: the grid goes, Next stays.
    for _ in range(2):
        xdotool("key", "Delete")
        time.sleep(0.3)
    wait_for(lambda: len(item_names(frame)) == 1, 5, what="one photo left")
    xdotool("key", "Delete")
    find(frame, pyatspi.ROLE_LABEL, "0 photos")
    check(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Next").getState().contains(pyatspi.STATE_ENABLED), "Next disabled")
    check(not find(frame, pyatspi.ROLE_PUSH_BUTTON, "Clear").getState().contains(pyatspi.STATE_ENABLED), "Clear enabled")
    session.screenshot("emptied")
    quit_program(session, process, frame)


def case_photos_multi_select_remove(session):
    # Ctrl-click picks photos here and there, Shift-click a run, Delete removes them all; Ctrl+A takes the rest.
    folder = os.path.join(session.root, "many")
    os.makedirs(folder)
    for i, name in enumerate(["a.png", "b.png", "c.png", "d.png", "e.png", "f.png"]):
        write_png(os.path.join(folder, name), 20 + i, 20)
    process, app, frame = start_and_wait(session, folder)
    wait_for(lambda: len(item_names(frame)) == 6, 15, what="six photos")
    click_item(frame, "a.png")
    xdotool("keydown", "ctrl")
    click_item(frame, "c.png")
    xdotool("keyup", "ctrl")
    xdotool("keydown", "shift")
    click_item(frame, "e.png")
    xdotool("keyup", "shift")
    wait_for(lambda: selected_names(frame) == ["a.png", "c.png", "d.png", "e.png"], 5,
             what="a, then c to e selected (%r)" % selected_names(frame))
    session.screenshot("many-selected")
    xdotool("key", "Delete")
    wait_for(lambda: item_names(frame) == ["b.png", "f.png"], 5, what="b and f left (%r)" % item_names(frame))
    find(frame, pyatspi.ROLE_LABEL, "2 photos")
    check(selected_names(frame) == ["f.png"], "after the removal: %r" % selected_names(frame))
    xdotool("key", "ctrl+a")
    wait_for(lambda: selected_names(frame) == ["b.png", "f.png"], 5, what="Ctrl+A to select both")
    xdotool("key", "Delete")
    find(frame, pyatspi.ROLE_LABEL, "0 photos")
    quit_program(session, process, frame)


def case_photos_sort_date_taken(session):
    # Four camera photos whose names run against the order they were taken (EXIF DateTimeOriginal): the
    # copies all have today's file date, so only the EXIF dates can order them.
    folder = os.path.join(session.root, "Taken")
    os.makedirs(folder)
    # Taken 2003-12, 2008-05, 2001-06 and 2001-04.
    for name, source in (("a.jpg", "Canon_PowerShot_S40.jpg"), ("b.jpg", "Canon_40D.jpg"),
                         ("c.jpg", "exif-org_canon-ixus.jpg"), ("d.jpg", "exif-org_nikon-e950.jpg")):
        shutil.copy(os.path.join(TEST_PHOTOS, source), os.path.join(folder, name))
    process, app, frame = start_and_wait(session, folder)
    wait_for(lambda: len(item_names(frame)) == 4, 15, what="four photos")
    sort_by(app, frame, "  Date taken")
    check(item_names(frame) == ["d.jpg", "c.jpg", "a.jpg", "b.jpg"], "date taken, ascending: %r" % item_names(frame))
    sort_by(app, frame, "  Date taken")
    check(item_names(frame) == ["b.jpg", "a.jpg", "c.jpg", "d.jpg"], "date taken, descending: %r" % item_names(frame))
    session.screenshot("sorted-by-date-taken")
    quit_program(session, process, frame)


def case_photos_list_restored(session):
    # The list as it was left (a photo removed, the order kept), and the window's size and place, come back
    # after a restart without arguments; a photo deleted meanwhile is reported, not shown.
    folder = os.path.join(session.root, "kept")
    os.makedirs(folder)
    for i, name in enumerate(["c.png", "a.png", "b.png", "d.png"]):
        write_png(os.path.join(folder, name), 30 + i, 20)
    process, app, frame = start_and_wait(session, folder)
    wait_for(lambda: len(item_names(frame)) == 4, 15, what="four photos")
    click_item(frame, "b.png")
    xdotool("key", "Delete")
    wait_for(lambda: item_names(frame) == ["a.png", "c.png", "d.png"], 5, what="b removed (%r)" % item_names(frame))
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Lumetra Studio$"],
                         stdout=subprocess.PIPE, text=True).stdout.split()
    xdotool("key", "--clearmodifiers", "ctrl+plus", "ctrl+plus")  # larger thumbnails, kept too
    xdotool("windowsize", "--sync", ids[-1], 1000, 640)
    xdotool("windowmove", "--sync", ids[-1], 60, 40)
    time.sleep(0.5)
    size_before = extents(frame)[2:]
    quit_program(session, process, frame)
    setup = session.read_setup()
    check("PhotoList=" in setup and "MainWindowGeometry=" in setup, "nothing kept in Setup.ini:\n" + setup)

    os.remove(os.path.join(folder, "d.png"))
    process, app, frame = start_and_wait(session)
    wait_for(lambda: item_names(frame) == ["a.png", "c.png"], 15, what="the kept list (%r)" % item_names(frame))
    wait_for(lambda: pyatspi.findDescendant(frame, lambda a: a is not None and a.getRole() == pyatspi.ROLE_LABEL
                                            and a.name.startswith("1 file skipped")), 5, what="the gone photo told")
    check(extents(frame)[2:] == size_before, "window size %r, was %r" % (extents(frame)[2:], size_before))
    thumbnails = int(find(frame, pyatspi.ROLE_SLIDER, "Thumbnail size").queryValue().currentValue)
    check(thumbnails == 120, "thumbnail size %d %%, was 120 %%" % thumbnails)
    session.screenshot("restored")
    quit_program(session, process, frame)


def threads_of(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("Threads:"):
                return int(line.split()[1])
    return 0


def case_photos_two_thousand(session):
    folder = os.path.join(session.root, "big")
    os.makedirs(folder)
    source = os.path.join(TEST_PHOTOS, "Canon_40D.jpg")
    for i in range(2000):
        shutil.copy(source, os.path.join(folder, "IMG_%04d.JPG" % i))
    process, app, frame = start_and_wait(session)
    started = time.monotonic()
    most = threads_of(process.pid)
    # Handed over by a second start, as a file manager's "Open with" does.
    second = session.start(folder)
    check(second.wait(10) == 0, "the second start failed")
    cache = os.path.join(session.home, ".cache", "thumbnails", "large")

    def all_read():
        nonlocal most
        most = max(most, threads_of(process.pid))
        entries = len(os.listdir(cache)) if os.path.isdir(cache) else 0
        return entries >= 2000
    wait_for(all_read, 180, interval=0.05, what="2000 thumbnails")
    took = time.monotonic() - started
    find(frame, pyatspi.ROLE_LABEL, "2000 photos")
    print("2000 photos added and their thumbnails read in %.1f s; at most %d threads" % (took, most))
    check(most <= 24, "the program ran %d threads" % most)
    # The last row, scrolled to with the keyboard, shows its thumbnails.
    click_item(frame, item_names(frame)[0])
    xdotool("key", "ctrl+End")
    time.sleep(1.0)
    check(item_names(frame)[-1] == "IMG_1999.JPG", "the list ends with %r" % item_names(frame)[-1])
    session.screenshot("last-row")
    quit_program(session, process, frame)
