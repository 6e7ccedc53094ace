"""The main job with the keyboard alone: the keys go to the program through xdotool, and the accessibility tree
is the only thing read (where the focus is, what the lists hold, what the windows say)."""

import os
import subprocess
import time

import pyatspi

from studio import Failure, check, find, top_windows, wait_for, window, xdotool
from acceptance import MAIN, start_and_wait
from batch_cases import DONE, close_all, completion, count_in, files_in
from program_steps import BATCH, EDITOR, example_photos, rows


def key(*keys):
    xdotool("key", "--clearmodifiers", *keys)


def focused(win):
    """The control with the keyboard focus. Qt keeps the current tab of a tab bar marked focused after the focus
    has left the bar, so a tab counts only when nothing else is focused."""
    marked = []
    pyatspi.findAllDescendants(win, lambda a: a is not None and a.getState().contains(pyatspi.STATE_FOCUSED)
                               and not marked.append(a))
    others = [a for a in marked if a.getRole() != pyatspi.ROLE_PAGE_TAB]
    return others[-1] if others else (marked[0] if marked else None)


def inside(a, b):
    """a lies within b on the screen (a text box's focus is on its viewport)."""
    ax, ay, aw, ah = a.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    bx, by, bw, bh = b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return aw > 0 and bx <= ax and by <= ay and ax + aw <= bx + bw and ay + ah <= by + bh


def tab_to(win, role, name, limit=90):
    """Tab until the focus is on the control; fails when it is never reached (a trap or a control left out of
    the order)."""
    target = find(win, role, name)
    seen = []
    for _ in range(limit):
        now = focused(win)
        if now is not None:
            if (now.getRole() == role and now.name == name) or (now.getRole() == pyatspi.ROLE_FILLER and inside(now, target)):
                return now
            seen.append("%s %r" % (now.getRoleName(), now.name))
        key("Tab")
        time.sleep(0.15)
    raise Failure("Tab never reached %r; the focus went through: %s" % (name, ", ".join(seen[:40])))


def type_text(text):
    xdotool("type", "--delay", "15", text)


def case_keyboard_main_job(session):
    photos = example_photos(session, ("lake", "dunes"))
    out_dir = os.path.join(session.home, "out")
    process, app, frame = start_and_wait(session)
    wait_for(lambda: (focused(frame) or frame).name == "Add Files", 10, what="the first focus on Add Files")

    # Two photos through the file dialog (Ctrl+O), a path typed each time.
    photo_list = find(frame, pyatspi.ROLE_LIST, "Photos", showing=False)
    for count, path in enumerate(photos, start=1):
        key("ctrl+o")
        window(app, "Add Files", timeout=10)
        time.sleep(0.5)
        key("ctrl+a")
        type_text(path)
        key("Return")
        wait_for(lambda: len([c for c in photo_list if c is not None]) == count, 10, what="%d photos in the list" % count)
    session.screenshot("photos-added")

    # The editor (Ctrl+Enter): a text layer typed into the text box and added with the panel's OK button.
    key("ctrl+Return")
    editor = window(app, EDITOR, timeout=15)
    time.sleep(0.5)
    tab_to(editor, pyatspi.ROLE_TEXT, "Text")
    key("ctrl+a")
    type_text("Made with the keyboard")
    tab_to(editor, pyatspi.ROLE_PUSH_BUTTON, "OK")
    key("space")
    layer_list = find(editor, pyatspi.ROLE_LIST, "Layers")
    wait_for(lambda: len(rows(layer_list)) == 1, 5, what="the text layer in the list")
    check(rows(layer_list)[0].name == "Text: Made with the keyboard", "the row reads %r" % rows(layer_list)[0].name)
    session.screenshot("editor")

    # The batch window: the output folder typed, then Run.
    tab_to(editor, pyatspi.ROLE_PUSH_BUTTON, "Run")
    key("space")
    batch = window(app, BATCH, timeout=15)
    time.sleep(0.5)
    tab_to(batch, pyatspi.ROLE_TEXT, "Output folder")
    key("ctrl+a")
    type_text(out_dir)
    tab_to(batch, pyatspi.ROLE_PUSH_BUTTON, "Run")
    key("space")
    done, labels = completion(app)
    session.screenshot("completion")
    check(count_in(labels, DONE) == 2, "completion window: %r" % labels)
    check(files_in(out_dir) == ["dunes.jpg", "lake.jpg"], "written: %r" % files_in(out_dir))
    # The completion window takes the keyboard too (without a window manager the new window is given the focus
    # here, as a desktop would give it).
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Lumetra Studio$"],
                         stdout=subprocess.PIPE, text=True).stdout.split()
    xdotool("windowfocus", "--sync", ids[-1])
    key("Escape")
    wait_for(lambda: all(not (w.name == MAIN and w.getRole() == pyatspi.ROLE_DIALOG) for w in top_windows(app)), 10,
             what="Escape to close the completion window")
    close_all(session, process, app, batch, editor)
