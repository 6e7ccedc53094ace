"""Settings previewed before they are a layer are marked as such, and Discard leaves nothing of the design on
the preview."""

import subprocess

import pyatspi

from studio import check, extents, find, press, wait_for
from logo_cases import photo_in
from program_steps import close_editor_and_quit, editor_from_main, leave_editor, open_editor, rows, show_panel

PHOTO = (0x30, 0x60, 0xa0)


def marks(session, editor, name):
    """Pixels of the preview that are neither the photo's blue nor the black around it (the note in the
    top-left corner left out)."""
    x, y, w, h = extents(find(editor, None, "Preview"))
    shot = session.screenshot(name)
    top = 60
    raw = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, h - top, x, y + top), "+repage", "-depth", "8",
                          "rgb:-"], check=True, stdout=subprocess.PIPE).stdout
    count = 0
    for i in range(0, len(raw) - 2, 3):
        r, g, b = raw[i], raw[i + 1], raw[i + 2]
        if max(abs(r - PHOTO[0]), abs(g - PHOTO[1]), abs(b - PHOTO[2])) > 12 and max(r, g, b) > 12:
            count += 1
    return count


def pending_line(editor):
    """The line above the layer list while a panel's settings are previewed, or None."""
    def match(a):
        return a is not None and a.getRole() == pyatspi.ROLE_LABEL and "not added yet" in a.name and \
            a.getState().contains(pyatspi.STATE_SHOWING)
    return pyatspi.findDescendant(editor, match)


def case_editor_pending_and_discard(session):
    photo = photo_in(session)
    process, app, frame, editor = open_editor(session, photo)
    layer_list = find(editor, pyatspi.ROLE_LIST, "Layers")

    # The text panel's sample is previewed, and said to be no layer yet.
    line = wait_for(lambda: pending_line(editor), 10, what="the line saying the text is not added yet")
    check(line.name == "Text \u2014 not added yet. Click OK to add it as a layer.", "the line reads %r" % line.name)
    check(rows(layer_list) == [], "the list is not empty")
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    wait_for(lambda: len(rows(layer_list)) == 1, 5, what="the text layer")
    wait_for(lambda: pending_line(editor) is None, 5, what="the line to go once the layer is added")

    # The logo panel previews its logo, marked too.
    show_panel(editor, "Image")
    wait_for(lambda: pending_line(editor) is not None and pending_line(editor).name.startswith("Image"), 10,
             what="the line saying the logo is not added yet")
    with_logo = marks(session, editor, "logo-pending")
    check(with_logo > 200, "the logo is not on the preview (%d pixels)" % with_logo)

    # Discard: the editor closes with nothing kept; opened again, the preview shows the photo alone.
    frame = leave_editor(app, editor, "Discard")
    editor = editor_from_main(app, frame)
    layer_list = find(editor, pyatspi.ROLE_LIST, "Layers")
    check(rows(layer_list) == [], "layers came back after Discard")
    wait_for(lambda: marks(session, editor, "after-discard") < 20, 10, what="a preview without the discarded logo")
    check(pending_line(editor) is None, "a discarded preview is still announced")

    # Turning to a panel again previews its settings again.
    show_panel(editor, "Text")
    wait_for(lambda: pending_line(editor) is not None, 10, what="the text previewed once its tab is chosen")
    close_editor_and_quit(session, process, app, editor)
