"""The image panel, the frame panel and the template gallery through the real program: a logo opened from a
file is shown, remembered and preloaded at the next start; the scale box with the lock; the colour picked on
the preview keys the logo's white out on the canvas; an empty pattern folder switches the pattern off; a
deleted texture gives one message, not one per edit; the gallery skips a picture it cannot read and Add copies
into the user's folder as the next number."""
import os
import shutil
import subprocess
import time

import pyatspi

from studio import check, extents, find, press, top_windows, wait_for, window, xdotool
from acceptance import MAIN
from program_steps import (choose_file, click_centre, close_editor_and_quit, convert, open_editor, program_data,
                           show_panel)


def pixel(path, x, y):
    """The (r, g, b) of one pixel of a screenshot."""
    out = subprocess.run(["convert", path, "-crop", "1x1+%d+%d" % (x, y), "+repage", "-depth", "8", "rgb:-"],
                         check=True, stdout=subprocess.PIPE).stdout
    return tuple(out[:3])


def near(colour, wanted, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


def messages(app):
    return [w for w in top_windows(app) if w.name == MAIN and w.getRole() == pyatspi.ROLE_DIALOG]


def photo_in(session):
    photo = os.path.join(session.home, "harbour.png")
    convert("-size", "900x600", "xc:#3060a0", photo)
    return photo


def case_logo_panel(session):
    photo = photo_in(session)
    # A 200 × 100 logo: a white plate inside a black ring.
    logo = os.path.join(session.home, "plate.png")
    convert("-size", "200x100", "xc:black", "-fill", "white", "-draw", "rectangle 20,20 179,79", logo)
    process, app, frame, editor = open_editor(session, photo)
    show_panel(editor, "Image")
    preview = find(editor, None, "Logo preview")
    check(preview.description == "Logo held in memory", "the built-in logo is not shown: %r" % preview.description)

    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Open a logo file"))
    choose_file(app, "Choose a logo", logo)
    wait_for(lambda: find(editor, None, "Logo preview").description == "plate.png", 10, what="the logo in the preview")
    wait_for(lambda: "logo=" + logo in session.read_setup(), 5, what="the logo in Setup.ini")
    session.screenshot("logo-opened")

    # "2" and Enter in the width box: both sliders at 200 with the lock on.
    box = find(editor, pyatspi.ROLE_TEXT, "Width scale")
    click_centre(box)
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("type", "2")
    xdotool("key", "Return")
    width = find(editor, pyatspi.ROLE_SLIDER, "Width scale")
    height = find(editor, pyatspi.ROLE_SLIDER, "Height scale")
    wait_for(lambda: width.queryValue().currentValue == 200, 5, what="the width slider at 200")
    check(height.queryValue().currentValue == 200, "the height slider is at %s" % height.queryValue().currentValue)
    check(find(editor, pyatspi.ROLE_CHECK_BOX, "Lock").getState().contains(pyatspi.STATE_CHECKED), "lock off")

    # Back to 100 % without auto-size, so the logo's centre lies at the canvas's centre at its own size.
    click_centre(box)
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("type", "1")
    xdotool("key", "Return")
    wait_for(lambda: width.queryValue().currentValue == 100, 5, what="the width slider at 100")
    auto_size = find(editor, pyatspi.ROLE_CHECK_BOX, "Size the logo to suit every photo")
    press(auto_size)
    canvas = find(editor, None, "Preview")
    cx, cy, cw, ch = extents(canvas)
    time.sleep(1.0)
    shot = session.screenshot("logo-on-canvas")
    check(near(pixel(shot, cx + cw // 2, cy + ch // 2), (255, 255, 255)),
          "the logo's white plate is not on the canvas: %r" % (pixel(shot, cx + cw // 2, cy + ch // 2),))

    # The transparent colour picked on the preview: first the black ring, then the white plate.
    press(find(editor, pyatspi.ROLE_CHECK_BOX, "Transparent Color"))
    swatch = find(editor, pyatspi.ROLE_PUSH_BUTTON, "Transparent colour")
    px, py, pw, ph = extents(preview)
    shot = session.screenshot("preview")
    # The preview fits the 2:1 logo; a point 3 % in from its left edge lies on the ring.
    xdotool("mousemove", px + pw // 2 - int(0.47 * min(pw, 2 * ph)), py + ph // 2, "click", 1)
    wait_for(lambda: swatch.description == "#000000", 5, what="black picked on the preview")
    xdotool("mousemove", px + pw // 2, py + ph // 2, "click", 1)
    wait_for(lambda: swatch.description == "#ffffff", 5, what="white picked on the preview")
    time.sleep(1.0)
    shot = session.screenshot("white-keyed")
    centre = pixel(shot, cx + cw // 2, cy + ch // 2)
    check(near(centre, (0x30, 0x60, 0xa0)), "the logo's white still shows on the canvas: %r" % (centre,))
    close_editor_and_quit(session, process, app, editor)

    # The next start preloads the remembered logo.
    process, app, frame, editor = open_editor(session, photo)
    show_panel(editor, "Image")
    wait_for(lambda: find(editor, None, "Logo preview").description == "plate.png", 10, what="the preloaded logo")
    close_editor_and_quit(session, process, app, editor)


def case_frame_panel(session):
    root = program_data(session, patterns=False)
    photo = photo_in(session)
    process, app, frame, editor = open_editor(session, photo)
    show_panel(editor, "Frame")
    # The lists are built behind the progress window; without patterns the pattern part is off for good.
    pattern = find(editor, pyatspi.ROLE_CHECK_BOX, "Pattern")
    wait_for(lambda: not pattern.getState().contains(pyatspi.STATE_ENABLED), 15, what="the pattern part disabled")
    check(not pattern.getState().contains(pyatspi.STATE_CHECKED), "the pattern is still on")
    check(find(editor, pyatspi.ROLE_CHECK_BOX, "Outer Line").getState().contains(pyatspi.STATE_CHECKED),
          "the outer line is not on")
    session.screenshot("frame-panel")

    # The texture on, then its file deleted: six edits give one message.
    texture = find(editor, pyatspi.ROLE_CHECK_BOX, "Texture")
    press(texture)
    wait_for(lambda: texture.getState().contains(pyatspi.STATE_CHECKED), 5, what="the texture on")
    shown = find(editor, pyatspi.ROLE_PUSH_BUTTON, "Texture picture").description
    check(shown, "no texture shown")
    os.remove(os.path.join(root, "Texture", shown))
    size = find(editor, pyatspi.ROLE_SPIN_BUTTON, "Size:")
    seen = 0
    for step in range(6):
        size.queryValue().currentValue = 40 + 10 * step
        time.sleep(0.3)
        for message in messages(app):
            seen += 1
            find(message, None, "The texture picture does not exist.")
            session.screenshot("texture-message")
            press(find(message, pyatspi.ROLE_PUSH_BUTTON, "OK"))
            wait_for(lambda: not messages(app), 5, what="the message to close")
    check(seen == 1, "%d messages for one missing texture" % seen)
    close_editor_and_quit(session, process, app, editor)


def case_gallery(session):
    root = program_data(session)
    example = os.path.join(root, "Example")
    shutil.rmtree(example)
    os.makedirs(example)
    convert("-size", "80x40", "xc:#d02020", os.path.join(example, "a.png"))
    with open(os.path.join(example, "b.png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\nnot really")
    convert("-size", "80x40", "xc:#2040d0", os.path.join(example, "c.png"))
    user = os.path.join(session.data_dir, "Example")
    os.makedirs(user, exist_ok=True)
    for name in ("01.png", "02.png", "03.png"):
        convert("-size", "80x40", "xc:#20a040", os.path.join(user, name))
    sun = os.path.join(session.home, "sun.png")
    convert("-size", "60x60", "xc:#f0d020", sun)

    process, app, frame, editor = open_editor(session, photo_in(session))
    show_panel(editor, "Image")
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Gallery..."))
    gallery = window(app, "Logo gallery", timeout=10)
    ok = find(gallery, pyatspi.ROLE_PUSH_BUTTON, "OK")
    wait_for(lambda: ok.getState().contains(pyatspi.STATE_ENABLED), 15, what="the squares drawn")
    grid = find(gallery, None, "Pictures")
    time.sleep(0.5)
    shot = session.screenshot("gallery")
    gx, gy, _, _ = extents(grid)
    # The picture that cannot be read is skipped: the second square is c.png's blue.
    second = pixel(shot, gx + 73 + 9 + 33, gy + 4 + 33)
    check(near(second, (0x20, 0x40, 0xd0)), "the second square is %r, not c.png" % (second,))
    check(grid.description == "a.png", "selected %r" % grid.description)

    # Add: five pictures are listed, so the copy is 06.png, shown and selected.
    press(find(gallery, pyatspi.ROLE_PUSH_BUTTON, "Add"))
    choose_file(app, "Choose a logo", sun)
    added = os.path.join(user, "06.png")
    wait_for(lambda: os.path.exists(added), 10, what="06.png in the user's folder")
    wait_for(lambda: grid.description == "06.png", 5, what="06.png selected")
    time.sleep(0.5)
    shot = session.screenshot("gallery-added")
    sixth = pixel(shot, gx + 5 * 73 + 9 + 33, gy + 4 + 33)
    # Yellow under the selection's tint.
    check(sixth[0] > 150 and sixth[1] > 150 and sixth[2] < 120, "the sixth square is %r, not the added picture" % (sixth,))
    press(ok)
    wait_for(lambda: find(editor, None, "Logo preview").description == "06.png", 10, what="the chosen logo")
    close_editor_and_quit(session, process, app, editor)
