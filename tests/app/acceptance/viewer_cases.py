"""The photo windows through the real program: the EXIF window's edit and its refusal of a read-only file,
the full-screen viewer (stepping, delete, an animation's frames) and turning a photo from the list's menu
and from the viewer's picture."""
import os
import shutil
import stat
import subprocess
import time

import pyatspi

from acceptance import quit_program, start_and_wait
from studio import check, extents, find, press, top_windows, wait_for, xdotool
from program_steps import TEST_PHOTOS, cli, click_item, item_names, selected_names

CAMERA_PHOTO = os.path.join(TEST_PHOTOS, "Canon_40D.jpg")


def exif_fields(session, path):
    """`lumetra exif`'s lines for the EXIF fields (the file's own times and size left out)."""
    out = subprocess.run([cli(session), "exif", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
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


def is_exif(w):
    """The EXIF window, whose title names its photo ("IMG_0001.JPG — EXIF")."""
    return w.name.endswith("— EXIF")


def exif_window(app):
    return wait_for(lambda: next((w for w in top_windows(app) if is_exif(w)), None), 10, what="the EXIF window")


def exif_gone(app):
    wait_for(lambda: not any(is_exif(w) for w in top_windows(app)), 10, what="the EXIF window to close")


def edit_model(session, app, frame, new_value):
    """Opens the EXIF window from the main window and types a new Model; returns the window."""
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "EXIF"))
    exif = exif_window(app)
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
    check(exif.name == "IMG_0001.JPG — EXIF", "the window's title is %r" % exif.name)
    session.screenshot("exif-window")
    press(find(exif, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    exif_gone(app)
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
        return next((w for w in top_windows(app) if w.getRole() == pyatspi.ROLE_DIALOG and not is_exif(w)), None)

    message = wait_for(message_window, 10, what="the message window")
    session.screenshot("read-only-message")
    said = find(message, pyatspi.ROLE_TEXT, None)
    t = said.queryText()
    text = t.getText(0, t.characterCount)
    check("read-only" in text and "locked.jpg" in text, "the message says %r" % text)
    check(any(is_exif(w) for w in top_windows(app)), "the EXIF window closed")
    with open(path, "rb") as f:
        check(f.read() == original, "the read-only file changed")
    press(find(message, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    wait_for(lambda: message_window() is None, 5, what="the message to close")
    press(find(exif_window(app), pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    exif_gone(app)
    quit_program(session, process, frame)


# The viewer and the turns, from the photo grid.

def enabled(acc):
    return acc.getState().contains(pyatspi.STATE_ENABLED)


def viewer_parts(frame):
    viewer = find(frame, None, "Full Screen")
    return (viewer, find(viewer, None, "Photo"), find(viewer, pyatspi.ROLE_PUSH_BUTTON, "Previous"),
            find(viewer, pyatspi.ROLE_PUSH_BUTTON, "Next"))


def write_quarters_jpeg(path, width, height, model):
    """A JPEG of four flat quarters (red, green / blue, white) with EXIF data naming a camera model."""
    w, h = width // 2, height // 2
    subprocess.run(["convert", "-size", "%dx%d" % (w, h), "xc:red", "xc:lime", "+append",
                    "(", "-size", "%dx%d" % (w, h), "xc:blue", "xc:white", "+append", ")", "-append",
                    "-quality", "95", path], check=True)
    subprocess.run(["exiftool", "-q", "-overwrite_original", "-Make=Lumetra", "-Model=" + model,
                    "-Orientation#=1", path], check=True)


def pixel(path, x, y):
    out = subprocess.run(["convert", path, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                         stdout=subprocess.PIPE, text=True, check=True).stdout
    rgb = out.splitlines()[1].split("(")[1].split(")")[0].split(",")
    return tuple(int(float(v)) for v in rgb[:3])


def size_of(path):
    out = subprocess.run(["identify", "-format", "%w %h", path], stdout=subprocess.PIPE, text=True, check=True)
    return tuple(int(v) for v in out.stdout.split())


def case_viewer_next_previous(session):
    folder = os.path.join(session.root, "three")
    os.makedirs(folder)
    for name, size in (("a.jpg", "120x80"), ("b.jpg", "80x120"), ("c.jpg", "90x90")):
        subprocess.run(["convert", "-size", size, "xc:orange", os.path.join(folder, name)], check=True)
    process, app, frame = start_and_wait(session, folder)
    wait_for(lambda: item_names(frame) == ["a.jpg", "b.jpg", "c.jpg"], 15, what="three photos")

    # The last photo: next is off.
    click_item(frame, "c.jpg")
    xdotool("key", "--clearmodifiers", "F11")
    viewer, picture, previous, following = viewer_parts(frame)
    wait_for(lambda: picture.description == "c.jpg", 5, what="c.jpg in the viewer")
    check(not enabled(following) and enabled(previous), "at the last photo: next on or previous off")
    press(previous)
    wait_for(lambda: picture.description == "b.jpg", 5, what="b.jpg in the viewer")
    check(enabled(following) and enabled(previous), "in the middle: a button off")
    check(selected_names(frame) == ["b.jpg"], "the list did not follow: %r" % selected_names(frame))
    xdotool("key", "--clearmodifiers", "Left")
    wait_for(lambda: picture.description == "a.jpg", 5, what="a.jpg in the viewer")
    check(enabled(following) and not enabled(previous), "at the first photo: previous on or next off")
    xdotool("key", "--clearmodifiers", "Left")  # nothing before the first
    time.sleep(0.3)
    check(picture.description == "a.jpg", "stepped before the first photo")
    session.screenshot("viewer")
    xdotool("key", "--clearmodifiers", "Escape")
    wait_for(lambda: not viewer.getState().contains(pyatspi.STATE_SHOWING), 5, what="the viewer to close")

    # The only photo: neither way.
    for name in ("b.jpg", "c.jpg"):
        click_item(frame, name)
        xdotool("key", "--clearmodifiers", "Delete")
        wait_for(lambda: name not in item_names(frame), 5, what=name + " to leave the list")
    click_item(frame, "a.jpg")
    xdotool("key", "--clearmodifiers", "F11")
    viewer, picture, previous, following = viewer_parts(frame)
    wait_for(lambda: picture.description == "a.jpg", 5, what="a.jpg in the viewer")
    check(not enabled(following) and not enabled(previous), "the only photo: a direction is on")
    # Delete in the viewer takes it out of the list, not off the disk, and closes the viewer.
    press(find(viewer, pyatspi.ROLE_PUSH_BUTTON, "Remove from the list"))
    wait_for(lambda: not viewer.getState().contains(pyatspi.STATE_SHOWING), 5, what="the viewer to close")
    find(frame, pyatspi.ROLE_LABEL, "0 photos")
    check(os.path.exists(os.path.join(folder, "a.jpg")), "the file was deleted")
    quit_program(session, process, frame)


def case_viewer_rotate_cw(session):
    path = os.path.join(session.root, "IMG_0001.JPG")
    write_quarters_jpeg(path, 4000, 3000, "Quarter Camera")
    process, app, frame = start_and_wait(session, path)
    wait_for(lambda: item_names(frame) == ["IMG_0001.JPG"], 15, what="the photo")
    # The list's menu, by keyboard: EXIF information..., Sort by, Add Folder, Add Files, Remove, Clear, Refresh,
    # Rotate CW.
    click_item(frame, "IMG_0001.JPG", button=3)
    time.sleep(0.4)
    for key in ["Down"] * 8 + ["Return"]:
        xdotool("key", key)
        time.sleep(0.05)
    wait_for(lambda: size_of(path) == (3000, 4000), 30, what="the file to be 3000 x 4000")
    top_left = pixel(path, 10, 10)
    check(top_left[2] > 200 and top_left[0] < 60, "the top-left pixel is %r, not the bottom-left blue" % (top_left,))
    top_right = pixel(path, 2990, 10)
    check(top_right[0] > 200 and top_right[2] < 60, "the top-right pixel is %r, not the top-left red" % (top_right,))
    fields = "\n".join(exif_fields(session, path))
    check("Quarter Camera" in fields, "the EXIF data was lost:\n" + fields)

    # Again with the viewer open, from the picture's menu: Rotate CCW turns the file back.
    xdotool("key", "--clearmodifiers", "F11")
    viewer, picture, previous, following = viewer_parts(frame)
    wait_for(lambda: picture.description == "IMG_0001.JPG", 5, what="the photo in the viewer")
    x, y, w, h = extents(picture)
    # The pointer moves onto the picture first: Qt gives a press without a motion before it to the widget
    # that had the last press (the grid, whose menu took the release).
    xdotool("mousemove", x + w // 2, y + h // 2)
    time.sleep(0.3)
    xdotool("click", "3")
    time.sleep(0.4)
    session.screenshot("picture-menu")
    for key in ["Down"] * 9 + ["Return"]:
        xdotool("key", key)
        time.sleep(0.05)
    wait_for(lambda: size_of(path) == (4000, 3000), 30, what="the file to be 4000 x 3000 again")
    check(viewer.getState().contains(pyatspi.STATE_SHOWING), "the viewer closed")
    top_left = pixel(path, 10, 10)
    check(top_left[0] > 200 and top_left[2] < 60, "turned back, the top-left pixel is %r" % (top_left,))
    time.sleep(1)
    session.screenshot("viewer-after-turns")
    quit_program(session, process, frame)


def raw_rgb(path, crop=None):
    args = ["convert", path] + (["-crop", crop, "+repage"] if crop else []) + ["-depth", "8", "rgb:-"]
    return subprocess.run(args, stdout=subprocess.PIPE, check=True).stdout


def case_viewer_plays_gif(session):
    # An optimised animation: a full first frame, then patches the size of what changes, each at its place.
    folder = os.path.join(session.root, "anim")
    os.makedirs(folder)
    path = os.path.join(folder, "anim.gif")
    subprocess.run(["convert", "-delay", "60", "-dispose", "none", "-size", "60x40", "xc:blue",
                    "(", "-size", "20x10", "xc:red", "-repage", "60x40+10+5", ")",
                    "(", "-size", "10x10", "xc:lime", "-repage", "60x40+30+20", ")",
                    "-loop", "0", path], check=True)
    # What each frame shows, composed by another program.
    subprocess.run(["convert", path, "-coalesce", os.path.join(folder, "frame-%d.png")], check=True)
    frames = [raw_rgb(os.path.join(folder, "frame-%d.png" % k)) for k in range(3)]
    check(len(set(frames)) == 3, "the reference frames are not all different")

    process, app, frame = start_and_wait(session, path)
    wait_for(lambda: item_names(frame) == ["anim.gif"], 15, what="the animation in the list")
    click_item(frame, "anim.gif")
    xdotool("key", "--clearmodifiers", "F11")
    viewer, picture, previous, following = viewer_parts(frame)
    wait_for(lambda: picture.description == "anim.gif", 5, what="the animation in the viewer")
    time.sleep(0.5)  # grown in
    x, y, w, h = extents(picture)
    crop = "60x40+%d+%d" % (x + (w - 60) // 2, y + (h - 40) // 2)
    seen = set()
    end = time.monotonic() + 12
    while time.monotonic() < end and len(seen) < 3:
        shown = raw_rgb(session.screenshot("gif"), crop)
        check(shown in frames, "the viewer shows a picture that is none of the animation's frames")
        seen.add(frames.index(shown))
    check(seen == {0, 1, 2}, "frames seen: %r" % sorted(seen))
    quit_program(session, process, frame)
