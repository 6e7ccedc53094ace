"""Steps the acceptance cases share: the test photos and the program's pictures copied into the session, the
watermark editor opened and left again with an answer to its question, files chosen in the program's file
dialogs, and the main window's photo list read and clicked."""
import os
import shutil
import subprocess
import time

import pyatspi

from studio import SOURCE, application, extents, find, press, top_windows, wait_for, window, xdotool
from acceptance import MAIN, quit_program, start_and_wait

EDITOR = "Watermark editor"
BATCH = "Run"
TEST_PHOTOS = os.path.join(SOURCE, "tests", "data", "photos")


def cli(session):
    """The command line built beside the program."""
    return os.path.join(os.path.dirname(session.program), "..", "cli", "lumetra")


def convert(*args):
    subprocess.run(["convert", *map(str, args)], check=True)


def example_photos(session, names=("lake", "dunes", "forest")):
    """Copies of the example photos in the session's home, in the order given."""
    photos = []
    for name in names:
        path = os.path.join(session.home, name + ".jpg")
        shutil.copy(os.path.join(SOURCE, "examples", "photos", name + ".jpg"), path)
        photos.append(path)
    return photos


def program_data(session, patterns=True):
    """A copy of the program's pictures the program is pointed at (LUMETRA_DATA_DIR); without `patterns` its
    pattern folder is empty."""
    root = os.path.join(session.root, "program")
    shutil.copytree(os.path.join(SOURCE, "data"), root)
    if not patterns:
        shutil.rmtree(os.path.join(root, "Pattern"))
        os.makedirs(os.path.join(root, "Pattern"))
    session.env["LUMETRA_DATA_DIR"] = root
    return root


def click_centre(acc, button=1):
    x, y, w, h = extents(acc)
    xdotool("mousemove", x + w // 2, y + h // 2, "click", button)


def choose_file(app, title, path, delay=20):
    """Types a path into the program's file dialog titled `title`, and Return."""
    window(app, title, timeout=10)
    time.sleep(0.5)
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("type", "--delay", str(delay), path)
    xdotool("key", "Return")


# The watermark editor.

def rows(layer_list):
    return [c for c in layer_list if c is not None]


def show_panel(editor, caption):
    """Clicks one of the editor's panel switches."""
    click_centre(find(editor, pyatspi.ROLE_PAGE_TAB, caption))


def editor_from_main(app, frame):
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Next"))
    return window(app, EDITOR, timeout=15)


def open_editor(session, photo):
    """Starts the program on the photo and opens the editor with Next."""
    process, app, frame = start_and_wait(session, photo)
    return process, app, frame, editor_from_main(app, frame)


def start_on_design(session, design, photos):
    """Starts the program on a design and photos: the editor opens at once."""
    process = session.start(design, *photos)
    app = application()
    return process, app, window(app, EDITOR, timeout=30)


def editor_gone(app):
    wait_for(lambda: all(w.name != EDITOR for w in top_windows(app)), 10, what="the editor to close")


def close_question(app, editor):
    """Back in the editor, and the question it asks on closing while it holds layers."""
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Back"))
    return find(app, pyatspi.ROLE_ALERT, "Lumetra Studio")


def leave_editor(app, editor, answer):
    """Back, answering the question with Keep or Discard; the main window comes back."""
    press(find(close_question(app, editor), pyatspi.ROLE_PUSH_BUTTON, answer))
    editor_gone(app)
    return window(app, MAIN, timeout=10)


def discard_editor(app, editor):
    """Back, and Discard if the editor asks (it does not when it holds no layers); the main window comes back."""
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Back"))

    def closed_or_asked():
        if all(w.name != EDITOR for w in top_windows(app)):
            return "closed"
        return pyatspi.findDescendant(app, lambda a: a is not None and a.getRole() == pyatspi.ROLE_ALERT)
    outcome = wait_for(closed_or_asked, 10, what="the editor to close or ask")
    if outcome != "closed":
        press(find(outcome, pyatspi.ROLE_PUSH_BUTTON, "Discard"))
        editor_gone(app)
    return window(app, MAIN, timeout=10)


def close_editor_and_quit(session, process, app, editor):
    quit_program(session, process, discard_editor(app, editor))


# The main window's photo list.

def photo_list(frame):
    return find(frame, pyatspi.ROLE_LIST, "Photos")


def item_names(frame):
    return [child.name for child in photo_list(frame) if child is not None]


def selected_names(frame):
    return [c.name for c in photo_list(frame) if c is not None and c.getState().contains(pyatspi.STATE_SELECTED)]


def click_item(frame, name, button=1):
    click_centre(find(photo_list(frame), pyatspi.ROLE_LIST_ITEM, name), button)
