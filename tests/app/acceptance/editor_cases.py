"""The watermark editor through the real program: Next opens it on the photos given on the command line;
layers are added and taken back with Ctrl+Z; the design is exported through the file dialog and rendered
again by `lumetra run`, which must give the very pixels the full-screen view shows; closing asks whether to
keep the design, and Cancel keeps the editor open."""
import os
import shutil
import subprocess
import time

import pyatspi

from studio import SOURCE, Failure, application, check, extents, find, press, top_windows, wait_for, window, xdotool
from acceptance import quit_program, start_and_wait

EDITOR = "Watermark editor"


def rows(layer_list):
    return [c for c in layer_list if c is not None]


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
    subprocess.run(["convert", "-size", "900x600", "gradient:#1d4f91-#e8c547", photo], check=True)
    process, app, frame = start_and_wait(session, photo)
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Next"))
    editor = window(app, EDITOR, timeout=15)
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
    dialog = window(app, "Export project", timeout=10)
    time.sleep(0.5)
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("type", "--delay", "20", design)
    xdotool("key", "Return")
    wait_for(lambda: os.path.exists(design), 10, what="the exported design")

    # The full-screen view, then the same design over the same photo by the command line.
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Full screen"))
    view = window(app, "Full screen", timeout=10)
    wait_for(lambda: not any(c.name == "Composing" and c.getState().contains(pyatspi.STATE_SHOWING)
                             for c in view), 20, what="the full-size composition")
    time.sleep(0.5)
    shot = session.screenshot("full-screen")
    out_dir = os.path.join(session.home, "out")
    cli = os.path.join(os.path.dirname(session.program), "..", "cli", "lumetra")
    run = subprocess.run([cli, "run", "--project", design, "-o", out_dir, "--format", "png", "--depth", "24",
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
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Back"))
    question = find(app, pyatspi.ROLE_ALERT, "Lumetra Studio")
    find(question, pyatspi.ROLE_LABEL, "Would you like to save current settings?")
    session.screenshot("close-question")
    press(find(question, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    time.sleep(0.5)
    check(any(w.name == EDITOR for w in top_windows(app)), "Cancel closed the editor")
    check(len(rows(layer_list)) == 2, "Cancel lost layers")
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Back"))
    question = find(app, pyatspi.ROLE_ALERT, "Lumetra Studio")
    press(find(question, pyatspi.ROLE_PUSH_BUTTON, "Keep"))
    wait_for(lambda: all(w.name != EDITOR for w in top_windows(app)), 10, what="the editor to close")
    frame = window(app, "Lumetra Studio", timeout=10)
    quit_program(session, process, frame)


def case_editor_opens_design_from_command_line(session):
    # `lumetra-studio design.wtl photo`: the main window takes the photo and the editor opens with the design.
    design = os.path.join(session.home, "logo with frame.wtl")
    shutil.copy(os.path.join(SOURCE, "examples", "designs", "logo-with-frame.wtl"), design)
    photo = os.path.join(session.home, "lake.jpg")
    shutil.copy(os.path.join(SOURCE, "examples", "photos", "lake.jpg"), photo)
    process = session.start(design, photo)
    app = application()
    editor = window(app, EDITOR, timeout=30)
    layer_list = find(editor, pyatspi.ROLE_LIST, "Layers")
    wait_for(lambda: len(rows(layer_list)) == 2, 10, what="the design's two layers")
    names = [r.name for r in rows(layer_list)]
    check(names[0].startswith("Frame") and names[1].startswith("Image"), "layers: %r" % names)
    time.sleep(1.0)
    session.screenshot("design")
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Back"))
    press(find(find(app, pyatspi.ROLE_ALERT, "Lumetra Studio"), pyatspi.ROLE_PUSH_BUTTON, "Keep"))
    frame = window(app, "Lumetra Studio", timeout=10)
    quit_program(session, process, frame)
