"""The program on other screens, through the accessibility tree alone (so the cases also run under Wayland):
the main window, its settings, the viewer, the watermark editor with a text layer and the batch window, each
photographed, and no control of any of them lying outside its window or its window outside the screen. At
100 % the pictures are the ones of the README and the guide (scripts/update-screenshots.sh copies them into
docs/images); at 200 % scale and in a dark system palette they are kept in the build tree to be looked at."""
import os
import shutil
import subprocess
import time

import pyatspi

from program_steps import BATCH, cli, editor_from_main, example_photos, leave_editor, start_on_design
from studio import PLATFORM, applications, check, extents, find, gone, press, text_of, wait_for, window

# What a user acts on or reads; containers, item views' rows and the menus' items are left out (rows scroll
# inside their view, and a closed menu's items have no place on the screen).
CONTROLS = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
            pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_SPIN_BUTTON,
            pyatspi.ROLE_SLIDER, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LABEL, pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE,
            pyatspi.ROLE_TREE, pyatspi.ROLE_PROGRESS_BAR, pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_SCROLL_BAR,
            pyatspi.ROLE_IMAGE}
# Containers whose content scrolls: what lies beyond their edge is scrolled away, not cut off.
SCROLLING = {pyatspi.ROLE_SCROLL_PANE, pyatspi.ROLE_VIEWPORT, pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE,
             pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU}


def shown(acc):
    states = acc.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def outside(inner, outer):
    """How far the box `inner` reaches past `outer` (both x, y, w, h), in pixels; 0 when it lies inside."""
    (x, y, w, h), (ox, oy, ow, oh) = inner, outer
    return max(ox - x, oy - y, (x + w) - (ox + ow), (y + h) - (oy + oh), 0)


def contains(outer, inner):
    (x, y, w, h), (ix, iy, iw, ih) = outer, inner
    return ix >= x and iy >= y and ix + iw <= x + w and iy + ih <= y + h


def overlap(a, b):
    """The width and height that two boxes share."""
    return (min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0]), min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1]))


def controls_cut_off(win):
    """The shown controls of a window that reach past its edges, or that lie over one another (what a window
    too small for its layout does to them), as texts; one pixel of rounding is allowed. Content that reaches
    past a scrolling container's edge is scrolled away, not cut off: Qt shows scroll areas as plain fillers, so
    a container whose own box reaches past its parent's is taken for one."""
    box = extents(win)
    found = []
    controls = []

    def walk(node, node_box, depth):
        if depth > 40:
            return
        for child in node:
            if child is None or not shown(child):
                continue
            role = child.getRole()
            child_box = extents(child)
            if child_box[2] <= 0 or child_box[3] <= 0:
                if role in CONTROLS and child.name:
                    found.append("%s %r is shown with no room (%dx%d)" % (child.getRoleName(), child.name,
                                                                         child_box[2], child_box[3]))
                continue
            if role in CONTROLS:
                controls.append((child, child_box))
                past = outside(child_box, box)
                if past > 1:
                    found.append("%s %r at %d,%d %dx%d reaches %d px past the window at %d,%d %dx%d"
                                 % (child.getRoleName(), child.name, *child_box, past, *box))
            # (A window is never smaller than its layout wants: what reaches past the window itself is cut off.)
            if role in SCROLLING or (depth > 0 and role not in CONTROLS and outside(child_box, node_box) > 1):
                continue
            walk(child, child_box, depth + 1)

    walk(win, box, 0)
    check(len(controls) >= 3, "only %d controls of %r were found to check" % (len(controls), win.name))
    for i, (a, a_box) in enumerate(controls):
        for b, b_box in controls[i + 1:]:
            if contains(a_box, b_box) or contains(b_box, a_box):
                continue  # a control and its parts
            w, h = overlap(a_box, b_box)
            if w > 1 and h > 1:
                found.append("%s %r at %d,%d %dx%d and %s %r at %d,%d %dx%d overlap by %dx%d"
                             % (a.getRoleName(), a.name, *a_box, b.getRoleName(), b.name, *b_box, w, h))
    return found


class Look:
    """Photographs windows and collects every control found cut off, so that one run reports all of them."""

    def __init__(self, session, variant):
        self.session = session
        self.variant = variant
        self.problems = []
        self.shots = {}

    def take(self, win, name):
        wait_for(lambda: shown(win), 5, what="%r to show" % win.name)
        # Let the window finish its first layout and paint (thumbnails, previews) before the picture.
        time.sleep(1.0)
        # The accessibility tree counts in the program's own pixels, the screen in the device's.
        scale = self.scale = float(self.session.env.get("QT_SCALE_FACTOR", "1"))
        if PLATFORM == "x11":  # (a Wayland client is not told where its windows are)
            x, y, w, h = extents(win)
            sx, sy = (round(n / scale) for n in self.session.screen)
            check(outside((x, y, w, h), (0, 0, sx, sy)) == 0,
                  "%r at %d,%d %dx%d does not fit the screen of %dx%d at this scale" % (win.name, x, y, w, h, sx, sy))
        shot = self.session.screenshot("%s-%s" % (self.variant, name))
        if PLATFORM == "x11":
            # The window alone (Xvfb has no window manager, so no frame around it).
            crop = "%dx%d+%d+%d" % tuple(round(n * scale) for n in (w, h, x, y))
            subprocess.run(["convert", shot, "-crop", crop, "+repage", shot], check=True)
        print("%s: %s" % (name, shot))
        self.shots[name] = shot
        for problem in controls_cut_off(win):
            self.problems.append("%s (%s): %s" % (name, self.variant, problem))
        return shot

    def verdict(self):
        for p in self.problems:
            print("cut off: " + p)
        check(not self.problems, "%d controls are cut off or squeezed" % len(self.problems))


def text_stands_out(shot, win, box, scale):
    """How many pixels of the box `box` (of the window `win`, photographed alone in `shot`) differ clearly in
    brightness from the box's commonest colour: its text, when the text can be read."""
    wx, wy = extents(win)[:2]
    x, y, w, h = extents(box)
    x, y, w, h = x + 4, y + 4, w - 8, h - 8  # inside its frame
    crop = "%dx%d+%d+%d" % tuple(round(n * scale) for n in (w, h, x - wx, y - wy))
    data = subprocess.run(["convert", shot, "-crop", crop, "+repage", "-colorspace", "Gray", "-depth", "8",
                           "gray:-"], check=True, stdout=subprocess.PIPE).stdout
    counts = [0] * 256
    for v in data:
        counts[v] += 1
    background = counts.index(max(counts))
    return sum(n for v, n in enumerate(counts) if abs(v - background) > 96)


def design_with_text(session):
    """A design of one white text layer in the corner, written by the command line."""
    design = os.path.join(session.home, "copyright.wtl")
    if os.path.exists(design):  # the second start of a case
        return design
    subprocess.run([cli(session), "project", "new", design], check=True, stdout=subprocess.DEVNULL)
    subprocess.run([cli(session), "project", "add", design, "text", "--text", "© Anna Berg", "--colour", "FFFFFF",
                    "--anchor", "bottom-right", "--size", "6", "--shadow"], check=True, stdout=subprocess.DEVNULL)
    return design


def tour(session, variant):
    """Opens every window the pictures show and photographs it; returns the Look with what was found."""
    look = Look(session, variant)
    photos = example_photos(session)
    # The design opens the editor at once, its white text layer in the panel.
    process, app, editor = start_on_design(session, design_with_text(session), photos)
    layers = find(editor, pyatspi.ROLE_LIST, "Layers")
    wait_for(lambda: len([r for r in layers if r is not None]) == 1, 10, what="the design's layer")
    text = find(editor, pyatspi.ROLE_TEXT, "Text")
    wait_for(lambda: text_of(text) == "© Anna Berg", 5, what="the layer's text in the panel")
    shot = look.take(editor, "editor")
    if PLATFORM == "x11":
        standing_out = text_stands_out(shot, editor, text, look.scale)
        print("the text box's text: %d pixels stand out from its background" % standing_out)
        check(standing_out >= 60, "the white text is not readable in the editor's text box (%s)" % shot)

    # Back keeps the layers for the next visit; the main window, its settings and the viewer.
    frame = leave_editor(app, editor, "Keep")
    find(frame, None, "3 photos", timeout=10)
    look.take(frame, "main-window")

    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Settings"))
    settings = window(app, "Setup")
    look.take(settings, "settings")
    press(find(settings, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    gone(app, "Setup")

    find(frame, pyatspi.ROLE_MENU_ITEM, "Full Screen", showing=False).queryAction().doAction(0)
    # The viewer covers the whole screen; in the tree it is a part of the main window.
    viewer = find(frame, None, "Full Screen", timeout=10)
    look.take(viewer, "viewer")
    press(find(viewer, pyatspi.ROLE_PUSH_BUTTON, "Exit full screen"))
    wait_for(lambda: not shown(viewer), 5, what="the viewer to close")

    # Next brings the kept layer back; Run opens the batch window.
    editor = editor_from_main(app, frame)
    layers = find(editor, pyatspi.ROLE_LIST, "Layers")
    wait_for(lambda: len([r for r in layers if r is not None]) == 1, 10, what="the kept layer")
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Run"))
    batch = window(app, BATCH, timeout=15)
    look.take(batch, "batch-window")
    return look


def case_screens_docs(session):
    """The pictures of the README and the guide, at 100 % in the default light palette."""
    tour(session, "normal").verdict()


def case_screens_large_and_dark(session):
    """200 % scale, then a dark palette from the desktop's Qt theme (qt6ct with its darker colour scheme)."""
    # Qt rounds the scale of the fonts and the layout differently from the plain factor: start from a screen
    # twice the usual one, so the 200 % windows have the room that the 100 % ones have.
    session.env["QT_SCALE_FACTOR"] = "2"
    large = tour(session, "200-percent")
    for p in session.processes:
        p.terminate()
        p.wait(10)
    session.processes.clear()
    wait_for(lambda: not applications(), 10, what="the program to end")
    # A fresh start: no photo list, settings or editor layers kept from the first one.
    shutil.rmtree(session.data_dir, ignore_errors=True)

    del session.env["QT_SCALE_FACTOR"]
    scheme = "/usr/share/qt6ct/colors/darker.conf"
    check(os.path.exists(scheme), "qt6ct is missing (scripts/install-deps.sh installs it)")
    config = os.path.join(session.home, ".config", "qt6ct")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "qt6ct.conf"), "w") as f:
        f.write("[Appearance]\ncustom_palette=true\ncolor_scheme_path=%s\n"
                "style=Fusion\nstandard_dialogs=default\n" % scheme)
    session.env["QT_QPA_PLATFORMTHEME"] = "qt6ct"
    dark = tour(session, "dark")
    if PLATFORM == "x11":
        # The program took the desktop's palette: its main window is dark as a whole.
        mean = float(subprocess.run(["convert", dark.shots["main-window"], "-colorspace", "Gray", "-format",
                                     "%[fx:mean]", "info:"], check=True, stdout=subprocess.PIPE, text=True).stdout)
        print("the dark main window's mean brightness: %.2f" % mean)
        check(mean < 0.4, "the main window did not take the dark palette (mean brightness %.2f)" % mean)
    large.problems += dark.problems
    large.verdict()


case_screens_large_and_dark.screen = (2560, 1600)
