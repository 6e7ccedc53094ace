"""The batch window through the real program: a design and photos on the command line open the editor, its Run
opens the batch window, the format and output folder are set there and Run writes the photos. The output is the
very bytes `lumetra run --jobs 1` writes for the design the editor exports; a second run into the same folder
asks about each clash; Stop during a long run leaves an honest count; a broken photo is named with its reason
while the others are written; a logo inverted in the image panel is what the batch draws; the upload reaches a
local FTP server with the password kept in a private keyring; WebP with a quality and the location removed is
what the command line writes with the same choices."""
import os
import shutil
import subprocess
import time

import pyatspi

from studio import SOURCE, Failure, check, find, press, text_of, top_windows, wait_for, window, xdotool
from acceptance import MAIN, quit_program
from program_steps import (BATCH, TEST_PHOTOS, choose_file, cli, click_centre, discard_editor, example_photos,
                           start_on_design)

DONE = "written."


def design_in(session):
    design = os.path.join(session.home, "corner copyright.wtl")
    shutil.copy(os.path.join(SOURCE, "examples", "designs", "corner-copyright.wtl"), design)
    return design


def type_into(acc, text):
    acc.queryComponent().grabFocus()
    time.sleep(0.2)
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("type", "--delay", "10", text)


JPEG = (1, "JPEG Bitmap (*.jpg)")
PNG = (7, "Portable Network Graphics (*.png)")


def open_batch(session, design, photos, out_dir, export_to=None, output=JPEG, prepare=None):
    """Starts the program on the design and photos, exports the editor's design when asked, presses the
    editor's Run, and sets JPEG and the output folder in the batch window."""
    process, app, editor = start_on_design(session, design, photos)
    layers = find(editor, pyatspi.ROLE_LIST, "Layers")
    wait_for(lambda: len([c for c in layers if c is not None]) > 0, 10, what="the design's layers")
    if prepare:
        prepare(app, editor)
    if export_to:
        press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Export project"))
        choose_file(app, "Export project", export_to, delay=10)
        wait_for(lambda: os.path.exists(export_to), 10, what="the exported design")
        wait_for(lambda: all(w.name != "Export project" for w in top_windows(app)), 10, what="the dialog to close")
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Run"))
    batch = window(app, BATCH, timeout=15)
    choose_output(batch, out_dir, output)
    return process, app, editor, batch


def choose_output(batch, out_dir, output=JPEG):
    # The format list (its accessible name is the format it shows): the first entry, then down to the format.
    formats = find(batch, pyatspi.ROLE_COMBO_BOX)
    formats.queryComponent().grabFocus()
    time.sleep(0.2)
    xdotool("key", "--clearmodifiers", "Home")
    wait_for(lambda: formats.name == "Keep Original Format", 5, what="Keep Original Format")
    for _ in range(output[0]):
        xdotool("key", "--clearmodifiers", "Down")
    wait_for(lambda: formats.name == output[1], 5, what=output[1] + " in the format list")
    if output == JPEG:
        find(batch, pyatspi.ROLE_SLIDER, "Quality:", timeout=5)  # the JPEG options are shown
    type_into(find(batch, pyatspi.ROLE_TEXT, "Output folder"), out_dir)
    wait_for(lambda: text_of(find(batch, pyatspi.ROLE_TEXT, "Output folder")) == out_dir, 5,
             what="the output folder typed in")


def completion(app, timeout=120):
    """The completion window and the texts it shows."""
    def shown():
        for w in top_windows(app):
            if w.name == MAIN and w.getRole() == pyatspi.ROLE_DIALOG:
                labels = []
                def collect(acc):
                    if acc is not None and acc.getRole() == pyatspi.ROLE_LABEL and \
                            acc.getState().contains(pyatspi.STATE_SHOWING):
                        labels.append(acc.name)
                    return False
                pyatspi.findDescendant(w, collect)
                labels = list(dict.fromkeys(labels))  # the search may visit a node more than once
                if any(DONE in t for t in labels):
                    return w, labels
        return None
    return wait_for(shown, timeout, what="the completion window")


def count_in(labels, tail):
    """The number a shown line ending in `tail` starts with ("No photo was written." counts 0)."""
    for t in labels:
        if tail in t:
            first = t.split()[0]
            return int(first) if first.isdigit() else 0
    return 0


def close_completion(app, done):
    press(find(done, pyatspi.ROLE_PUSH_BUTTON, "Close"))
    wait_for(lambda: all(not (w.name == MAIN and w.getRole() == pyatspi.ROLE_DIALOG) for w in top_windows(app)), 10,
             what="the completion window to close")


def close_batch(app):
    """Escape in the batch window (it closes when no run is going)."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Run$"], stdout=subprocess.PIPE,
                         text=True).stdout.split()
    check(ids, "no batch window on the display")
    xdotool("windowfocus", "--sync", ids[-1])
    xdotool("key", "Escape")
    wait_for(lambda: all(w.name != BATCH for w in top_windows(app)), 10, what="the batch window to close")


def close_all(session, process, app, batch, editor):
    close_batch(app)
    quit_program(session, process, discard_editor(app, editor))


def files_in(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def read(path):
    with open(path, "rb") as f:
        return f.read()


def case_batch_run_and_clash(session):
    design = design_in(session)
    photos = example_photos(session)
    out_dir = os.path.join(session.home, "out")
    os.makedirs(out_dir)
    exported = os.path.join(session.home, "exported.wtl")
    process, app, editor, batch = open_batch(session, design, photos, out_dir, export_to=exported)
    session.screenshot("batch-window")

    # 3 photos into an empty folder: 3 JPEG files, the bytes of `lumetra run --jobs 1`.
    press(find(batch, pyatspi.ROLE_PUSH_BUTTON, "Run"))
    done, labels = completion(app)
    session.screenshot("completion")
    check(count_in(labels, DONE) == 3, "completion window: %r" % labels)
    check(files_in(out_dir) == ["dunes.jpg", "forest.jpg", "lake.jpg"], "written: %r" % files_in(out_dir))
    reference = os.path.join(session.home, "reference")
    run = subprocess.run([cli(session), "run", "--project", exported, "-o", reference, "--format", "jpg",
                          "--quality", "98", "--jobs", "1", *photos], env=session.env, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True)
    check(run.returncode == 0, "lumetra run failed: " + run.stdout)
    for name in files_in(out_dir):
        if read(os.path.join(out_dir, name)) != read(os.path.join(reference, name)):
            for folder, prefix in ((out_dir, ""), (reference, "cli-")):
                shutil.copy(os.path.join(folder, name), os.path.join(session.out_dir, "%s-%s%s" % (session.case, prefix, name)))
            raise Failure("%s differs from lumetra run --jobs 1 (both kept beside the screenshots)" % name)
    print("3 files, byte-identical to lumetra run --jobs 1")
    close_completion(app, done)

    # Again into the same folder: each clash is asked; Save as Copy writes _Copy1, Cancel stops the run.
    press(find(batch, pyatspi.ROLE_PUSH_BUTTON, "Run"))
    ask = window(app, "Save as Copy", timeout=30)
    session.screenshot("clash")
    press(find(ask, pyatspi.ROLE_PUSH_BUTTON, "Save as Copy"))
    wait_for(lambda: os.path.exists(os.path.join(out_dir, "lake_Copy1.jpg")) or
             os.path.exists(os.path.join(out_dir, "dunes_Copy1.jpg")) or
             os.path.exists(os.path.join(out_dir, "forest_Copy1.jpg")), 30, what="a _Copy1 file")
    ask = window(app, "Save as Copy", timeout=30)
    press(find(ask, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    done, labels = completion(app)
    session.screenshot("completion-cancelled")
    copies = [n for n in files_in(out_dir) if "_Copy" in n]
    check(len(copies) == 1 and copies[0].endswith("_Copy1.jpg"), "files: %r" % files_in(out_dir))
    check(len(files_in(out_dir)) == 4, "files: %r" % files_in(out_dir))
    check(count_in(labels, DONE) == 1 and count_in(labels, "not processed") == 2, "completion window: %r" % labels)
    print("clash: %s, then Cancel: %r" % (copies[0], labels))
    close_completion(app, done)
    close_all(session, process, app, batch, editor)


def case_batch_stop(session):
    # 20 big photos (noise keeps the JPEG work per photo high), so that Stop lands while the run is going.
    big = os.path.join(session.home, "big.jpg")
    subprocess.run(["convert", "-size", "4000x3000", "plasma:fractal", "-quality", "95", big], check=True)
    photos = []
    for i in range(1, 21):
        path = os.path.join(session.home, "p%02d.jpg" % i)
        shutil.copy(big, path)
        photos.append(path)
    os.remove(big)
    design = design_in(session)
    out_dir = os.path.join(session.home, "out")
    process, app, editor, batch = open_batch(session, design, photos, out_dir)
    press(find(batch, pyatspi.ROLE_PUSH_BUTTON, "Run"))
    gauge = find(batch, pyatspi.ROLE_PROGRESS_BAR, "Progress...")
    first = wait_for(lambda: gauge.queryValue().currentValue > 0 and gauge.queryValue().currentValue, 60,
                     what="the gauge to move")
    # The window keeps repainting while the worker runs: the gauge moves on between two reads.
    second = wait_for(lambda: gauge.queryValue().currentValue > first and gauge.queryValue().currentValue, 60,
                      what="the gauge to move on")
    session.screenshot("running")
    press(find(batch, pyatspi.ROLE_PUSH_BUTTON, "Stop"))
    done, labels = completion(app)
    session.screenshot("completion-stopped")
    written, not_processed = count_in(labels, DONE), count_in(labels, "not processed")
    names = files_in(out_dir)
    check(written + not_processed == 20 and not_processed > 0, "completion window: %r" % labels)
    check(len(names) == written and all(n.startswith("p") and n.endswith(".jpg") for n in names),
          "%d written but the folder holds %r" % (written, names))
    print("gauge %s then %s; Stop: %d written, %d not processed" % (first, second, written, not_processed))
    close_completion(app, done)
    close_all(session, process, app, batch, editor)


def case_batch_broken_photo(session):
    photos = example_photos(session)
    # The lake cut off after its first 4 KB: the header reads, the picture does not.
    with open(photos[0], "rb") as f:
        head = f.read(4096)
    with open(photos[0], "wb") as f:
        f.write(head)
    out_dir = os.path.join(session.home, "out")
    process, app, editor, batch = open_batch(session, design_in(session), photos, out_dir)
    press(find(batch, pyatspi.ROLE_PUSH_BUTTON, "Run"))
    done, labels = completion(app)
    check(count_in(labels, DONE) == 2 and count_in(labels, "failed:") == 1, "completion window: %r" % labels)
    check(labels.index("1 photo failed:") < labels.index("2 of 3 photos written."), "failures not first: %r" % labels)
    check(files_in(out_dir) == ["dunes.jpg", "forest.jpg"], "written: %r" % files_in(out_dir))
    failures = find(done, None, "Failed photos")
    def cells():
        found = []
        pyatspi.findDescendant(failures, lambda a: a is not None and a.getRole() in (
            pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM) and found.append(a.name))
        return found if "lake.jpg" in found else None
    row = wait_for(cells, 5, what="lake.jpg in the failed list")
    reasons = [c for c in row if c and c not in ("lake.jpg", "File", "Reason")]
    check(reasons, "no reason beside lake.jpg: %r" % row)
    session.screenshot("completion-failed")
    print("failed: lake.jpg, %r" % reasons)
    close_completion(app, done)
    close_all(session, process, app, batch, editor)


def pixels(path):
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, stdout=subprocess.PIPE).stdout


def case_batch_inverted_logo(session):
    # A mid-grey photo: where the logo is drawn with coverage a, the plain run gives a*L + (1-a)*128 and the
    # inverted one a*(255-L) + (1-a)*128, so the two add up to about 256 wherever they differ.
    photo = os.path.join(session.home, "grey.png")
    subprocess.run(["convert", "-size", "900x600", "xc:#808080", photo], check=True)
    design = os.path.join(session.home, "logo with frame.wtl")
    shutil.copy(os.path.join(SOURCE, "examples", "designs", "logo-with-frame.wtl"), design)
    plain_dir, inverted_dir = os.path.join(session.home, "plain"), os.path.join(session.home, "inverted")
    def image_panel_without_shadow(app, editor):
        # The logo's shadow darkens the photo under it and would spoil the sum: off for both runs.
        layers = find(editor, pyatspi.ROLE_LIST, "Layers")
        click_centre(next(c for c in layers if c is not None and c.name.startswith("Image")))
        click_centre(find(editor, pyatspi.ROLE_PAGE_TAB, "Image"))
        shadow = find(editor, pyatspi.ROLE_CHECK_BOX, "Shadow")
        check(shadow.getState().contains(pyatspi.STATE_CHECKED), "the design's logo has no shadow")
        press(shadow)
        wait_for(lambda: not shadow.getState().contains(pyatspi.STATE_CHECKED), 5, what="the shadow off")
        time.sleep(0.5)

    process, app, editor, batch = open_batch(session, design, [photo], plain_dir, output=PNG,
                                             prepare=image_panel_without_shadow)
    press(find(batch, pyatspi.ROLE_PUSH_BUTTON, "Run"))
    done, labels = completion(app)
    check(count_in(labels, DONE) == 1, "completion window: %r" % labels)
    close_completion(app, done)
    close_batch(app)

    # The logo inverted through the preview's menu (the image layer is still the selected one).
    click_centre(find(editor, None, "Logo preview"), 3)
    # The menu (Choose a picture, Invert) is not on the accessibility bus while it pops up: the keyboard picks.
    time.sleep(0.5)
    xdotool("key", "Down", "Down", "Return")
    time.sleep(1.0)
    session.screenshot("inverted-in-editor")
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Run"))
    batch = window(app, BATCH, timeout=15)
    choose_output(batch, inverted_dir, PNG)
    press(find(batch, pyatspi.ROLE_PUSH_BUTTON, "Run"))
    done, labels = completion(app)
    check(count_in(labels, DONE) == 1, "completion window: %r" % labels)
    session.screenshot("inverted-completion")
    close_completion(app, done)

    for folder in (plain_dir, inverted_dir):
        shutil.copy(os.path.join(folder, "grey.png"),
                    os.path.join(session.out_dir, "%s-%s.png" % (session.case, os.path.basename(folder))))
    plain = pixels(os.path.join(plain_dir, "grey.png"))
    inverted = pixels(os.path.join(inverted_dir, "grey.png"))
    check(len(plain) == len(inverted) == 900 * 600 * 3, "sizes differ")
    changed = [i for i in range(0, len(plain), 3) if plain[i:i + 3] != inverted[i:i + 3]]
    opposite = [i for i in changed if all(abs(plain[i + c] + inverted[i + c] - 256) <= 3 for c in range(3))]
    check(len(changed) >= 500, "Invert changed only %d pixels of the output" % len(changed))
    check(len(opposite) >= 0.95 * len(changed),
          "%d of %d changed pixels are not the inverse of the plain run" % (len(changed) - len(opposite), len(changed)))
    print("Invert: %d pixels changed, %d of them the inverse of the plain run" % (len(changed), len(opposite)))
    close_all(session, process, app, batch, editor)


def case_batch_upload(session):
    # A private keyring on the session's bus, and a local FTP server (clear text: it has no certificate).
    env = dict(session.env)
    keyring = subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input=b"unlock-for-tests",
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=20)
    check(keyring.returncode == 0, "the private keyring did not start")
    server_root = os.path.join(session.root, "server")
    os.makedirs(server_root)
    server = subprocess.Popen(["/usr/bin/python3", os.path.join(SOURCE, "tests", "batch", "ftp_server.py"), "--root",
                               server_root, "--user", "photo", "--password", "k3yring"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    session.processes.append(server)
    port = server.stdout.readline().strip()
    check(port.isdigit(), "the FTP server did not start: %r" % port)

    photos = example_photos(session)
    out_dir = os.path.join(session.home, "out")
    process, app, editor, batch = open_batch(session, design_in(session), photos, out_dir)
    session.screenshot("upload-batch")
    # Ticking the upload without an account opens the account window.
    press(find(batch, pyatspi.ROLE_CHECK_BOX, "When finished, upload the watermarked photos by FTP"))
    account = window(app, "FTP Account", timeout=10)
    for name, value in (("Hostname or IP Address", "127.0.0.1"), ("Port", port), ("Username", "photo"),
                        ("Password", "k3yring")):
        type_into(find(account, pyatspi.ROLE_TEXT if name != "Password" else None, name), value)
    tls = find(account, pyatspi.ROLE_CHECK_BOX, "Use FTPS (TLS)")
    if tls.getState().contains(pyatspi.STATE_CHECKED):
        press(tls)
    wait_for(lambda: not tls.getState().contains(pyatspi.STATE_CHECKED), 5, what="TLS off")
    session.screenshot("upload-account")
    press(find(account, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    gone_account = lambda: all(w.name != "FTP Account" for w in top_windows(app))
    wait_for(gone_account, 10, what="the account window to close")
    check("k3yring" not in session.read_setup(), "the password is in the settings file")
    upload = find(batch, pyatspi.ROLE_CHECK_BOX, "When finished, upload the watermarked photos by FTP")
    check(upload.getState().contains(pyatspi.STATE_CHECKED), "the upload is off after the account was saved")

    press(find(batch, pyatspi.ROLE_PUSH_BUTTON, "Run"))
    done, labels = completion(app)
    session.screenshot("upload-completion")
    check(count_in(labels, DONE) == 3, "completion window: %r" % labels)
    line = next((t for t in labels if t.startswith("FTP:")), None)
    check(line == "FTP: 3 image(s) has been uploaded successfully, 0 image(s) failed.", "completion window: %r" % labels)
    uploaded = sorted(os.listdir(server_root))
    check(uploaded == files_in(out_dir), "on the server: %r, written: %r" % (uploaded, files_in(out_dir)))
    for name in uploaded:
        check(read(os.path.join(server_root, name)) == read(os.path.join(out_dir, name)), name + " differs on the server")
    print("uploaded %r, byte-identical; %s" % (uploaded, line))
    close_completion(app, done)
    close_all(session, process, app, batch, editor)
    server.stdin.close()


def case_batch_skip_existing(session):
    # An output folder that already holds one of the three results: Skip Existing Files keeps it as it is and
    # writes the two others, without a copy and without asking again.
    design = design_in(session)
    photos = example_photos(session)
    out_dir = os.path.join(session.home, "out")
    os.makedirs(out_dir)
    kept = os.path.join(out_dir, "dunes.jpg")
    with open(kept, "wb") as f:
        f.write(b"an earlier result")
    process, app, editor, batch = open_batch(session, design, photos, out_dir)
    press(find(batch, pyatspi.ROLE_PUSH_BUTTON, "Run"))
    ask = window(app, "Save as Copy", timeout=30)
    session.screenshot("clash-skip")
    press(find(ask, pyatspi.ROLE_PUSH_BUTTON, "Skip Existing Files"))
    done, labels = completion(app)
    session.screenshot("completion-skipped")
    check(read(kept) == b"an earlier result", "the existing file was replaced")
    check(files_in(out_dir) == ["dunes.jpg", "forest.jpg", "lake.jpg"], "files: %r" % files_in(out_dir))
    check(count_in(labels, DONE) == 2 and count_in(labels, "kept (skipped).") == 1, "completion window: %r" % labels)
    print("skipped the existing dunes.jpg, wrote the others: %r" % labels)
    close_completion(app, done)
    close_all(session, process, app, batch, editor)


WEBP = (9, "WebP (*.webp)")


def choose_from(batch, shown, entry, timeout=5):
    """Picks `entry` from the showing list that shows `shown` (a list's accessible name is the entry it shows):
    a click opens it, keys pick from its first entry."""
    combo = find(batch, pyatspi.ROLE_COMBO_BOX, shown)
    click_centre(combo)
    time.sleep(0.5)
    xdotool("key", "--clearmodifiers", "Home")
    for _ in range(entry[0]):
        xdotool("key", "--clearmodifiers", "Down")
    xdotool("key", "--clearmodifiers", "Return")
    wait_for(lambda: combo.name == entry[1], timeout, what=entry[1] + " in the list")


def case_batch_webp_without_gps(session):
    """WebP at quality 60 with the location removed, on a phone photo that carries GPS: the file is what
    `lumetra run` writes with the same choices, dwebp reads it, and exiftool finds the camera but no GPS."""
    design = design_in(session)
    photo = os.path.join(session.home, "phone.jpg")
    shutil.copy(os.path.join(TEST_PHOTOS, "gps_samsung.jpg"), photo)
    out_dir = os.path.join(session.home, "out")
    os.makedirs(out_dir)
    exported = os.path.join(session.home, "exported.wtl")
    process, app, editor, batch = open_batch(session, design, [photo], out_dir, export_to=exported, output=WEBP)
    quality = find(batch, pyatspi.ROLE_SPIN_BUTTON, "Quality:")
    type_into(quality, "60")
    wait_for(lambda: quality.queryValue().currentValue == 60, 5, what="quality 60")
    choose_from(batch, "Keep all", (1, "Remove location (GPS)"))
    session.screenshot("webp-options")

    press(find(batch, pyatspi.ROLE_PUSH_BUTTON, "Run"))
    done, labels = completion(app)
    check(count_in(labels, DONE) == 1, "completion window: %r" % labels)
    check(files_in(out_dir) == ["phone.webp"], "written: %r" % files_in(out_dir))
    written = os.path.join(out_dir, "phone.webp")

    decoded = os.path.join(session.home, "decoded.png")
    dwebp = subprocess.run(["dwebp", written, "-o", decoded], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           text=True)
    check(dwebp.returncode == 0 and os.path.exists(decoded), "dwebp: " + dwebp.stdout)
    tags = subprocess.run(["exiftool", "-s", "-a", "-G1", "-Make", "-Model", "-GPS:all", "-XMP-exif:all",
                           "-Orientation", written], stdout=subprocess.PIPE, text=True).stdout
    check("samsung" in tags and "SM-G930F" in tags, "the camera is kept: " + tags)
    check("GPS" not in tags, "no location is left: " + tags)
    check("Horizontal (normal)" in tags, "upright: " + tags)

    # The window's choices are the command line's: the same bytes.
    reference = os.path.join(session.home, "reference")
    run = subprocess.run([cli(session), "run", "--project", exported, "-o", reference, "--format", "webp",
                          "--quality", "60", "--metadata", "no-gps", "--jobs", "1", photo], env=session.env,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    check(run.returncode == 0, "lumetra run failed: " + run.stdout)
    if read(written) != read(os.path.join(reference, "phone.webp")):
        shutil.copy(written, os.path.join(session.out_dir, session.case + "-phone.webp"))
        raise Failure("phone.webp differs from lumetra run --quality 60 --metadata no-gps (kept beside the screenshots)")
    print("WebP q60 without GPS: dwebp reads it; %d bytes, as lumetra run writes them" % len(read(written)))
    close_completion(app, done)
    close_all(session, process, app, batch, editor)
