"""The text, crop and resize panels of the watermark editor through the real program: a text layer typed,
sized, dragged into a corner, shadowed and tiled, exported and rendered again by `lumetra run` to the very
pixels of the full-screen view; a design from a machine with another font list keeps its font by name;
dragging a crop edge on the canvas moves the crop fields; with the lock on, a typed width sets the height;
Cancel on closing keeps the editor, Ctrl+Z takes the last change back; and one screenshot per panel."""
import os
import re
import shutil
import struct
import subprocess
import time

import pyatspi

from studio import check, checked, extents, find, press, text_of, top_windows, wait_for, window, xdotool
from editor_cases import focus_editor, rgb
from program_steps import (EDITOR, choose_file, cli, click_centre, close_editor_and_quit, close_question, convert,
                           open_editor, rows, show_panel)

PANELS = ("Text", "Image", "Frame", "Crop", "Resize", "Rename")


def photo_in(session):
    # 900 × 600: reduced for the preview, yet smaller than the screen, so the full-screen view shows it at
    # output size pixel for pixel.
    photo = os.path.join(session.home, "harbour.png")
    convert("-size", "900x600", "gradient:#1d4f91-#e8c547", photo)
    return photo


def type_into(acc, text):
    click_centre(acc)
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("type", "--delay", "20", text)
    xdotool("key", "Return")


def drag(start, end, steps=12):
    (x0, y0), (x1, y1) = start, end
    xdotool("mousemove", x0, y0)
    xdotool("mousedown", 1)
    for i in range(1, steps + 1):
        xdotool("mousemove", x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        time.sleep(0.03)
    xdotool("mouseup", 1)


def value(acc):
    return acc.queryValue().currentValue


def export_design(app, editor, path):
    if os.path.exists(path):
        os.remove(path)
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Export project"))
    choose_file(app, "Export project", path)
    wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, 10, what="the exported design")
    time.sleep(0.3)


# The design file: a UTF-16 title, the layer count, then per layer its kind, its record's size, the record and
# the layer's strings. A text layer's record holds the font position at 72 and again right after the record,
# then the font's name.

def header_size(data):
    return data.index(")\x00.\x00".encode("latin-1")) + 4


def text_layer(data):
    at = header_size(data)
    count, kind, size = struct.unpack_from("<iii", data, at)
    check(count == 1 and kind == 0 and size == 120, "not one text layer: %d layers, kind %d" % (count, kind))
    record = at + 12
    x, y = struct.unpack_from("<dd", data, record + 16)
    tile = data[record + 8] != 0
    shadow = data[record + 93] != 0
    index, height = struct.unpack_from("<i4xi", data, record + 72)
    name_length, = struct.unpack_from("<i", data, record + 124)
    name = data[record + 128:record + 128 + name_length].decode("utf-16-le")
    return {"record": record, "x": x, "y": y, "tile": tile, "shadow": shadow, "font_index": index,
            "font_height": height, "font": name}


def number(acc):
    found = re.search(r"-?\d+(\.\d+)?", text_of(acc) or "")
    return float(found.group(0)) if found else None


def combo(node, caption):
    """The showing combo box the label `caption` names (the accessible name of a combo box is its current
    text; its caption is told by the label relation)."""
    def labelled(acc):
        if acc is None or acc.getRole() != pyatspi.ROLE_COMBO_BOX:
            return False
        if not acc.getState().contains(pyatspi.STATE_SHOWING):
            return False
        for relation in acc.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                if any(relation.getTarget(i).name == caption for i in range(relation.getNTargets())):
                    return True
        return False
    return wait_for(lambda: pyatspi.findDescendant(node, labelled, breadth_first=True), 10,
                    what="the combo box labelled %r" % caption)


def font_shown(editor):
    return text_of(combo(editor, "Font:"))


def full_screen(session, app, editor, name):
    """The 900 × 600 photo as the full-screen view shows it at output size (RGB bytes)."""
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Full screen"))
    view = window(app, "Full screen", timeout=10)
    wait_for(lambda: not any(c.name == "Composing" and c.getState().contains(pyatspi.STATE_SHOWING)
                             for c in view), 20, what="the full-size composition")
    time.sleep(0.5)
    shot = session.screenshot(name)
    x, y, w, h = extents(view)
    shown = rgb(shot, (x + (w - 900) // 2, y + (h - 600) // 2, 900, 600))
    xdotool("key", "Escape")
    wait_for(lambda: all(w.name != "Full screen" for w in top_windows(app)), 10, what="the view to close")
    return shown


def case_editor_text_design(session):
    photo = photo_in(session)
    process, app, frame, editor = open_editor(session, photo)
    layer_list = find(editor, pyatspi.ROLE_LIST, "Layers")
    show_panel(editor, "Text")
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Add New Text Layer"))
    wait_for(lambda: len(rows(layer_list)) == 1, 5, what="the text layer")

    type_into(find(editor, pyatspi.ROLE_TEXT, "Text"), "Harbour 2026")
    wait_for(lambda: "Harbour 2026" in rows(layer_list)[0].name, 5, what="the typed text in the layer list")
    height = find(editor, None, "Height")
    before = text_of(height)
    type_into(combo(editor, "Size:"), "48")
    wait_for(lambda: text_of(height) != before, 5, what="size 48 to change the character height")
    check(text_of(height) == "96", "size 48 gives a character height of %r" % text_of(height))

    # A font that this machine has, chosen with the arrow keys in the font list.
    click_centre(combo(editor, "Font:"))
    time.sleep(0.5)
    xdotool("key", "Escape")
    xdotool("key", "Home")
    for _ in range(60):
        if font_shown(editor) == "Liberation Serif":
            break
        shown = font_shown(editor)
        xdotool("key", "Down")
        wait_for(lambda: font_shown(editor) != shown, 3, what="the next font")
    check(font_shown(editor) == "Liberation Serif", "Liberation Serif is not in the font list")

    # A new text starts at a random place; the watermark is dragged from there into the bottom-right corner
    # (its centre at 62 %, 88 % of the photo leaves the whole line on it).
    cx, cy, cw, ch = extents(find(editor, None, "Preview"))
    scale = min(cw / 900.0, ch / 600.0)
    iw, ih = 900 * scale, 600 * scale
    ix, iy = cx + (cw - iw) / 2, cy + (ch - ih) / 2
    x0 = number(find(editor, pyatspi.ROLE_SPIN_BUTTON, "X", showing=False)) / 100
    y0 = number(find(editor, pyatspi.ROLE_SPIN_BUTTON, "Y", showing=False)) / 100
    time.sleep(1.0)
    drag((round(ix + x0 * iw), round(iy + y0 * ih)), (round(ix + 0.62 * iw), round(iy + 0.88 * ih)))
    time.sleep(0.5)
    design = os.path.join(session.home, "design.wtl")
    export_design(app, editor, design)
    with open(design, "rb") as f:
        dragged = text_layer(f.read())
    check(abs(dragged["x"] - 0.62) < 0.01 and abs(dragged["y"] - 0.88) < 0.01,
          "the drag left the text at (%.2f, %.2f)" % (dragged["x"], dragged["y"]))
    session.screenshot("dragged")

    press(find(editor, pyatspi.ROLE_CHECK_BOX, "Shadow"))
    press(find(editor, pyatspi.ROLE_RADIO_BUTTON, "Tile"))
    wait_for(lambda: checked(find(editor, pyatspi.ROLE_RADIO_BUTTON, "Tile")), 5, what="Tile chosen")
    time.sleep(1.0)
    session.screenshot("designed")
    export_design(app, editor, design)
    with open(design, "rb") as f:
        data = f.read()
    layer = text_layer(data)
    check(layer["shadow"] and layer["tile"], "shadow %s, tiled %s" % (layer["shadow"], layer["tile"]))
    check(layer["font"] == "Liberation Serif", "the design names the font %r" % layer["font"])
    check(layer["font_height"] == 96, "the design keeps a character height of %d" % layer["font_height"])

    # The full-screen view against `lumetra run` of the exported design.
    shown = full_screen(session, app, editor, "full-screen")
    out_dir = os.path.join(session.home, "out")
    run = subprocess.run([cli(session), "run", "--project", design, "-o", out_dir, "--format", "png", "--depth", "24",
                          photo], env=session.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    check(run.returncode == 0, "lumetra run failed: " + run.stdout)
    written = os.path.join(out_dir, "harbour.png")
    shutil.copy(written, os.path.join(session.out_dir, "%s-lumetra-run.png" % session.case))
    check(shown != rgb(photo), "the full-screen view shows the photo without the text")
    check(shown == rgb(written), "the full-screen view and lumetra run differ")
    print("full-screen view and lumetra run: the same 900 x 600 pixels")

    # Ctrl+Z takes the last change (Tile) back.
    focus_editor()
    xdotool("key", "--clearmodifiers", "ctrl+z")
    wait_for(lambda: checked(find(editor, pyatspi.ROLE_RADIO_BUTTON, "Single")), 5, what="Ctrl+Z to undo Tile")
    check(checked(find(editor, pyatspi.ROLE_CHECK_BOX, "Shadow")), "Ctrl+Z took back more than the last change")

    # Made on a machine whose font list differs: the stored position points at another face; the name holds.
    index = layer["font_index"]
    other = 0 if index != 0 else 1
    moved = bytearray(data)
    struct.pack_into("<i", moved, layer["record"] + 72, other)
    struct.pack_into("<i", moved, layer["record"] + 120, other)
    foreign = os.path.join(session.home, "foreign.wtl")
    with open(foreign, "wb") as f:
        f.write(moved)
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Import project"))
    choose_file(app, "Import project", foreign)
    wait_for(lambda: len(rows(layer_list)) == 1 and "Harbour 2026" in rows(layer_list)[0].name, 10,
             what="the imported text layer")
    click_centre(rows(layer_list)[0])
    wait_for(lambda: font_shown(editor) == "Liberation Serif", 5, what="the imported design's font by name")
    check(full_screen(session, app, editor, "imported") == rgb(written),
          "the imported design does not draw as the exported one")

    # Closing asks; Cancel keeps the editor and the design.
    press(find(close_question(app, editor), pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    time.sleep(0.5)
    check(any(w.name == EDITOR for w in top_windows(app)), "Cancel closed the editor")
    check(len(rows(layer_list)) == 1 and "Harbour 2026" in rows(layer_list)[0].name, "Cancel lost the layer")
    close_editor_and_quit(session, process, app, editor)


def case_editor_crop_and_resize(session):
    photo = photo_in(session)
    process, app, frame, editor = open_editor(session, photo)

    # The crop box starts at 20 % in from each side; its left edge dragged on the canvas to 35 % moves the
    # Left field there, and only that one.
    cx, cy, cw, ch = extents(find(editor, None, "Preview"))
    show_panel(editor, "Crop")
    edges = [find(editor, None, name) for name in ("Left", "Top", "Right", "Bottom")]
    check([number(e) for e in edges] == [20, 20, 80, 80], "the crop starts at %r" % [text_of(e) for e in edges])
    # The photo fits the canvas, centred.
    scale = min(cw / 900.0, ch / 600.0)
    iw, ih = int(900 * scale), int(600 * scale)
    ix, iy = cx + (cw - iw) // 2, cy + (ch - ih) // 2
    time.sleep(1.0)
    drag((ix + round(iw * 0.2), iy + ih // 2), (ix + round(iw * 0.35), iy + ih // 2))
    wait_for(lambda: 33 <= number(edges[0]) <= 37, 5, what="the Left field near 35 after the drag")
    check([number(e) for e in edges[1:]] == [20, 80, 80], "the drag moved other edges: %r" % [text_of(e) for e in edges])
    session.screenshot("crop-dragged")

    # With the lock on, a typed width gives the height of the photo's proportions.
    show_panel(editor, "Resize")
    lock = wait_for(lambda: pyatspi.findDescendant(
        editor, lambda a: a is not None and a.getRole() == pyatspi.ROLE_CHECK_BOX
        and a.name.startswith("Constrain Proportion") and a.getState().contains(pyatspi.STATE_SHOWING)),
        5, what="the lock")
    check(checked(lock), "the lock starts off")
    width = find(editor, pyatspi.ROLE_SPIN_BUTTON, "Width")
    height = find(editor, pyatspi.ROLE_SPIN_BUTTON, "Height")
    type_into(width, "450")
    wait_for(lambda: value(height) == 300, 5, what="the height to follow (it is %s)" % value(height))
    check(value(width) == 450, "the width is %s" % value(width))
    session.screenshot("resize-locked")
    close_editor_and_quit(session, process, app, editor)


def case_editor_panels(session):
    photo = photo_in(session)
    process, app, frame, editor = open_editor(session, photo)
    for caption in PANELS:
        show_panel(editor, caption)
        time.sleep(1.5)
        session.screenshot(caption.lower())
    close_editor_and_quit(session, process, app, editor)



def case_editor_auto_anchor(session):
    """Auto anchor and Auto colour: on a photo that is flat and light on the left and a checkerboard on the
    right, the preview puts the text in the bottom-left corner, in the dark colour, and says so."""
    photo = os.path.join(session.home, "split.png")
    convert("-size", "450x600", "xc:#f0f0f0", "(", "-size", "450x600", "pattern:checkerboard", ")", "+append",
            photo)
    process, app, frame, editor = open_editor(session, photo)
    layer_list = find(editor, pyatspi.ROLE_LIST, "Layers")
    show_panel(editor, "Text")
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Add New Text Layer"))
    wait_for(lambda: len(rows(layer_list)) == 1, 5, what="the text layer")
    type_into(find(editor, pyatspi.ROLE_TEXT, "Text"), "Auto 2026")
    wait_for(lambda: "Auto 2026" in rows(layer_list)[0].name, 5, what="the typed text in the layer list")

    press(find(editor, pyatspi.ROLE_CHECK_BOX, "Anchored to the photo", showing=False))
    automatic = find(editor, pyatspi.ROLE_CHECK_BOX, "Auto anchor", showing=False)
    wait_for(lambda: automatic.getState().contains(pyatspi.STATE_ENABLED), 5, what="Auto anchor to be offered")
    press(automatic)
    press(find(editor, pyatspi.ROLE_CHECK_BOX, "Auto colour", showing=False))
    wait_for(lambda: checked(automatic), 5, what="Auto anchor to be ticked")
    find(editor, pyatspi.ROLE_LABEL, "On this photo: bottom-left", showing=False, timeout=15)
    time.sleep(0.5)
    shot = session.screenshot("auto_anchor")

    # The text's dark pixels lie in the bottom-left quarter of the previewed photo.
    cx, cy, cw, ch = extents(find(editor, None, "Preview"))
    scale = min(cw / 900.0, ch / 600.0)
    iw, ih = int(900 * scale), int(600 * scale)
    ix, iy = cx + (cw - iw) // 2, cy + (ch - ih) // 2
    corner = "%dx%d+%d+%d" % (iw // 2 - 4, ih // 4 - 4, ix + 2, iy + ih * 3 // 4)
    dark = int(subprocess.run(["convert", shot, "-crop", corner, "+repage", "-threshold", "30%", "-negate",
                               "-format", "%[fx:round(mean*w*h)]", "info:"],
                              check=True, stdout=subprocess.PIPE).stdout)
    check(dark > 20, "no dark text in the bottom-left corner of the preview (%d dark pixels)" % dark)
    close_editor_and_quit(session, process, app, editor)
