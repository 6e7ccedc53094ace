"""The watermark editor through the real program: Next opens it on the photos given on the command line;
layers are added and taken back with Ctrl+Z; the design is exported through the file dialog and rendered
again by `lumetra run`, which must give the very pixels the full-screen view shows; closing asks whether to
keep the design, and Cancel keeps the editor open."""
import os
import shutil
import subprocess
import time

import pyatspi

from studio import SOURCE, check, extents, find, press, top_windows, wait_for, window, xdotool
from acceptance import quit_program
from program_steps import (EDITOR, choose_file, cli, close_question, convert, example_photos, leave_editor,
                           open_editor, rows, start_on_design)

def focus_editor():
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Watermark editor"],
                         stdout=subprocess.PIPE, text=True).stdout.split()
    check(ids, "no editor window on the display")
    xdotool("windowfocus", "--sync", ids[-1])
    return ids[-1]


def rgb(path, box=None):
    args = ["convert", path]
    if box:
        x, y, w, h = box
        args += ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]
    return subprocess.run(args + ["-depth", "8", "rgb:-"], check=True, stdout=subprocess.PIPE).stdout


def case_editor_design(session):
    # A 900 × 600 photo: reduced for the preview (above 480000 pixels), yet smaller than the screen, so the
    # full-screen view shows it at output size pixel for pixel.
    photo = os.path.join(session.home, "harbour.png")
    convert("-size", "900x600", "gradient:#1d4f91-#e8c547", photo)
    process, app, frame, editor = open_editor(session, photo)
    layer_list = find(editor, pyatspi.ROLE_LIST, "Layers")
    session.screenshot("empty")

    # Two layers; Ctrl+Z takes the second back, Ctrl+Shift+Z brings it again.
    add_text = find(editor, pyatspi.ROLE_PUSH_BUTTON, "Add New Text Layer")
    press(add_text)
    wait_for(lambda: len(rows(layer_list)) == 1, 5, what="one layer")
    press(add_text)
    wait_for(lambda: len(rows(layer_list)) == 2, 5, what="two layers")
    focus_editor()
    xdotool("key", "--clearmodifiers", "ctrl+z")
    wait_for(lambda: len(rows(layer_list)) == 1, 5, what="Ctrl+Z to take the second layer back")
    xdotool("key", "--clearmodifiers", "ctrl+shift+z")
    wait_for(lambda: len(rows(layer_list)) == 2, 5, what="Ctrl+Shift+Z to bring it again")
    session.screenshot("with-layers")

    # Export through the file dialog.
    design = os.path.join(session.home, "design.wtl")
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Export project"))
    choose_file(app, "Export project", design)
    wait_for(lambda: os.path.exists(design), 10, what="the exported design")

    # The full-screen view, then the same design over the same photo by the command line.
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Full screen"))
    view = window(app, "Full screen", timeout=10)
    wait_for(lambda: not any(c.name == "Composing" and c.getState().contains(pyatspi.STATE_SHOWING)
                             for c in view), 20, what="the full-size composition")
    time.sleep(0.5)
    shot = session.screenshot("full-screen")
    out_dir = os.path.join(session.home, "out")
    run = subprocess.run([cli(session), "run", "--project", design, "-o", out_dir, "--format", "png", "--depth", "24",
                          photo], env=session.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    check(run.returncode == 0, "lumetra run failed: " + run.stdout)
    written = os.path.join(out_dir, "harbour.png")
    check(os.path.exists(written), "lumetra run wrote no harbour.png: " + run.stdout)
    shutil.copy(written, os.path.join(session.out_dir, "%s-lumetra-run.png" % session.case))
    x, y, w, h = extents(view)
    box = (x + (w - 900) // 2, y + (h - 600) // 2, 900, 600)
    check(rgb(shot, box) == rgb(written), "the full-screen view (%d, %d, %d x %d) and lumetra run differ" % (x, y, w, h))
    print("full-screen view and lumetra run: the same 900 x 600 pixels")
    xdotool("key", "Escape")
    wait_for(lambda: all(w.name != "Full screen" for w in top_windows(app)), 10, what="the view to close")

    # Closing asks; Cancel keeps the editor and its layers.
    question = close_question(app, editor)
    find(question, pyatspi.ROLE_LABEL, "Would you like to save current settings?")
    session.screenshot("close-question")
    press(find(question, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    time.sleep(0.5)
    check(any(w.name == EDITOR for w in top_windows(app)), "Cancel closed the editor")
    check(len(rows(layer_list)) == 2, "Cancel lost layers")
    quit_program(session, process, leave_editor(app, editor, "Keep"))


def case_editor_opens_design_from_command_line(session):
    # `lumetra-studio design.wtl photo`: the main window takes the photo and the editor opens with the design.
    design = os.path.join(session.home, "logo with frame.wtl")
    shutil.copy(os.path.join(SOURCE, "examples", "designs", "logo-with-frame.wtl"), design)
    process, app, editor = start_on_design(session, design, example_photos(session, ("lake",)))
    layer_list = find(editor, pyatspi.ROLE_LIST, "Layers")
    wait_for(lambda: len(rows(layer_list)) == 2, 10, what="the design's two layers")
    names = [r.name for r in rows(layer_list)]
    check(names[0].startswith("Frame") and names[1].startswith("Image"), "layers: %r" % names)
    time.sleep(1.0)
    session.screenshot("design")
    quit_program(session, process, leave_editor(app, editor, "Keep"))
