"""The photo windows through the real program: the EXIF window's edit and its refusal of a read-only file."""
import os
import shutil
import stat
import subprocess
import time

import pyatspi

from acceptance import quit_program, start_and_wait
from studio import SOURCE, check, extents, find, gone, press, top_windows, wait_for, window, xdotool

CAMERA_PHOTO = os.path.join(SOURCE, "tests", "data", "photos", "Canon_40D.jpg")


def lumetra(session):
    return os.path.join(os.path.dirname(session.program), "..", "cli", "lumetra")


def exif_fields(session, path):
    """`lumetra exif`'s lines for the EXIF fields (the file's own times and size left out)."""
    out = subprocess.run([lumetra(session), "exif", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True, check=True).stdout.splitlines()
    skip = ("Created", "Modified", "Accessed", "Size")
    return [line for line in out if not line.strip().startswith(skip)]


def scan_data(path):
    with open(path, "rb") as f:
        data = f.read()
    return data[data.index(b"\xff\xda"):]


def copy_photo(session, name, read_only=False):
    folder = os.path.join(session.root, "photos")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    shutil.copy(CAMERA_PHOTO, path)
    os.chmod(path, stat.S_IRUSR if read_only else stat.S_IRUSR | stat.S_IWUSR)
    return path


def edit_model(session, app, frame, new_value):
    """Opens the EXIF window from the main window and types a new Model; returns the window."""
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "EXIF"))
    exif = window(app, "EXIF")
    table = find(exif, pyatspi.ROLE_TABLE, "EXIF")
    find(table, pyatspi.ROLE_TABLE_CELL, "Model", showing=False)
    # The Model value: scrolled into view with the keyboard, then clicked and edited.
    cell = find(table, pyatspi.ROLE_TABLE_CELL, "Canon EOS 40D", showing=False)
    x, y, w, h = extents(table)
    xdotool("mousemove", x + w - 30, y + 40, "click", "1")
    for _ in range(12):
        if cell.getState().contains(pyatspi.STATE_SHOWING):
            break
        xdotool("key", "--clearmodifiers", "Down")
        time.sleep(0.1)
    cx, cy, cw, ch = extents(cell)
    xdotool("mousemove", cx + cw // 2, cy + ch // 2, "click", "1")
    time.sleep(0.2)
    xdotool("key", "--clearmodifiers", "F2")
    time.sleep(0.2)
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("type", "--delay", "20", new_value)
    xdotool("key", "--clearmodifiers", "Return")
    wait_for(lambda: find(table, pyatspi.ROLE_TABLE_CELL, new_value, timeout=1, showing=False), 5,
             what="the edited cell")
    return exif


def case_exif_edit(session):
    path = copy_photo(session, "IMG_0001.JPG")
    before, scan = exif_fields(session, path), scan_data(path)
    process, app, frame = start_and_wait(session, path)
    exif = edit_model(session, app, frame, "Edited Model")
    session.screenshot("exif-window")
    press(find(exif, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    gone(app, "EXIF")
    after = exif_fields(session, path)
    changed = [(a, b) for a, b in zip(before, after) if a != b]
    check(len(before) == len(after) and len(changed) == 1, "changed lines: %r" % changed)
    check("Model" in changed[0][1] and "Edited Model" in changed[0][1], "changed: %r" % changed)
    check(scan_data(path) == scan, "the picture's bytes changed")
    quit_program(session, process, frame)


def case_exif_read_only(session):
    path = copy_photo(session, "locked.jpg", read_only=True)
    with open(path, "rb") as f:
        original = f.read()
    process, app, frame = start_and_wait(session, path)
    exif = edit_model(session, app, frame, "Not Written")
    press(find(exif, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    # The engine's message in the message window; the EXIF window stays open.
    def message_window():
        return next((w for w in top_windows(app) if w.getRole() == pyatspi.ROLE_DIALOG and w.name != "EXIF"), None)

    message = wait_for(message_window, 10, what="the message window")
    session.screenshot("read-only-message")
    said = find(message, pyatspi.ROLE_TEXT, None)
    t = said.queryText()
    text = t.getText(0, t.characterCount)
    check("read-only" in text and "locked.jpg" in text, "the message says %r" % text)
    check(any(w.name == "EXIF" for w in top_windows(app)), "the EXIF window closed")
    with open(path, "rb") as f:
        check(f.read() == original, "the read-only file changed")
    press(find(message, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    wait_for(lambda: message_window() is None, 5, what="the message to close")
    press(find(window(app, "EXIF"), pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    gone(app, "EXIF")
    quit_program(session, process, frame)
