#!/usr/bin/python3
"""Acceptance cases of lumetra-studio: acceptance.py PROGRAM CASE OUT_DIR (run through run.sh)."""
import datetime
import os
import subprocess
import sys
import time

import pyatspi

from studio import (PLATFORM, SOURCE, Failure, Skipped, application, applications, check, checked, extents, find, gone, press,
                    text_of, top_windows, wait_for, window, xdotool, main)

MAIN = "Lumetra Studio"


class UpdateServer:
    """tests/platform/http_server.py serving a folder on 127.0.0.1."""

    def __init__(self, root):
        self.root = root
        os.makedirs(root, exist_ok=True)
        self.process = subprocess.Popen(["/usr/bin/python3", os.path.join(SOURCE, "tests", "platform", "http_server.py"), root],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.port = int(self.process.stdout.readline())
        self.address = "http://127.0.0.1:%d" % self.port

    def publish(self, text, delay=None):
        os.makedirs(os.path.join(self.root), exist_ok=True)
        with open(os.path.join(self.root, "qz.txt"), "w") as f:
            f.write(text)
        delay_file = os.path.join(self.root, "qz.txt.delay")
        if delay:
            with open(delay_file, "w") as f:
                f.write(str(delay))
        elif os.path.exists(delay_file):
            os.remove(delay_file)

    def requests(self):
        path = os.path.join(self.root, "requests.txt")
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return f.read().splitlines()

    def stop(self):
        self.process.stdin.close()
        self.process.wait(5)


def start_and_wait(session, *args):
    process = session.start(*args)
    app = application()
    frame = window(app, MAIN, timeout=20)
    return process, app, frame


def quit_program(session, process, frame):
    """Ctrl+Q in the main window, as a user would; under Wayland, where no keys can be sent, the menu's Quit
    through the accessibility tree."""
    if PLATFORM != "x11":
        try:
            item = find(frame, pyatspi.ROLE_MENU_ITEM, "Quit", timeout=2, showing=False)
        except Failure:
            raise Skipped("quitting: without a Quit menu item, Ctrl+Q through xdotool")
        item.queryAction().doAction(0)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end on Quit")
        return
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Lumetra Studio$"],
                         stdout=subprocess.PIPE, text=True).stdout.split()
    check(len(ids) >= 1, "no main window on the display")
    xdotool("windowfocus", "--sync", ids[-1])
    xdotool("key", "--clearmodifiers", "ctrl+q")
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end on Ctrl+Q")


def case_single_instance(session):
    photo = os.path.join(session.home, "beach photo.jpg")
    import shutil
    shutil.copy(os.path.join(SOURCE, "tests", "data", "photos", "Canon_40D.jpg"), photo)
    first = session.start()
    time.sleep(1.0)
    session.screenshot("splash")
    app = application()
    frame = window(app, MAIN, timeout=20)
    # The data folder and its five sub-folders were made.
    for sub in ("Example", "Pattern", "Texture", "OutputPic", "MyPhoto"):
        check(os.path.isdir(os.path.join(session.data_dir, sub)), "missing data sub-folder " + sub)
    find(frame, pyatspi.ROLE_PUSH_BUTTON, "Add Files")
    session.screenshot("main-window")

    began = time.monotonic()
    second = session.start(photo)
    code = second.wait(10)
    took = time.monotonic() - began
    check(code == 0, "the second start ended with %d" % code)
    check(took < 2.0, "the second start took %.2f s" % took)
    print("second start: exit 0 after %.2f s" % took)
    find(frame, None, "1 photo", timeout=5)
    find(frame, pyatspi.ROLE_LIST_ITEM, "beach photo.jpg", timeout=5)
    check(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Next").getState().contains(pyatspi.STATE_ENABLED), "Next disabled")
    check(find(frame, pyatspi.ROLE_PUSH_BUTTON, "EXIF").getState().contains(pyatspi.STATE_ENABLED), "EXIF disabled")
    check(len(applications()) == 1, "more than one program on the accessibility bus")
    mains = [w for w in top_windows(app) if w.name == MAIN]
    check(len(mains) == 1, "%d main windows" % len(mains))
    session.screenshot("after-hand-over")

    # A program that crashed leaves its socket behind; the next start takes its place.
    first.kill()
    first.wait()
    wait_for(lambda: not applications(), 10, what="the killed program to leave the bus")
    with open(os.path.join(session.data_dir, "Setup.ini"), "a") as f:
        f.write("[Reg]\nFirst=OK\n")
    third, app, frame = start_and_wait(session, photo)
    find(frame, None, "1 photo", timeout=5)
    check("First" not in session.read_setup(), "[Reg] First was not taken")
    # [Reg] First asked for the introduction: Next shows it once; a click closes it.
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Next"))
    intro = find(app, None, "Introduction", timeout=5)
    session.screenshot("introduction")
    x, y, w, h = extents(intro)
    xdotool("mousemove", x + w // 2, y + h // 2, "click", 1)
    wait_for(lambda: not intro.getState().contains(pyatspi.STATE_SHOWING), 5, what="the introduction to close")
    # Then the editor opens; Back (no layers: nothing to ask) returns to the main window.
    editor = window(app, "Watermark editor", timeout=10)
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Back"))
    frame = window(app, MAIN, timeout=10)
    quit_program(session, third, frame)


def today():
    return datetime.date.today().strftime("%Y-%m-%d")


def case_daily_update_check(session):
    server = UpdateServer(os.path.join(session.root, "server"))
    try:
        server.publish("7.7\nNothing new\n<download>", delay=5)
        session.write_setup("[Setup]\nUpdateServer=%s\n" % server.address)
        process, app, frame = start_and_wait(session)
        wait_for(lambda: len(server.requests()) == 1, 5, what="the daily check's request")
        asked = time.monotonic()
        # While the server holds its answer, the window answers the user.
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Settings"))
        setup = window(app, "Setup", timeout=2)
        opened_after = time.monotonic() - asked
        check(opened_after < 2.5, "the settings window took %.2f s to open" % opened_after)
        print("settings window open %.2f s after the request, while the server waits 5 s" % opened_after)
        session.screenshot("responsive-during-check")
        press(find(setup, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
        gone(app, "Setup")
        time.sleep(5)
        # The automatic check is silent when there is nothing new.
        check([w.name for w in top_windows(app)] == [MAIN], "unexpected windows %r" % [w.name for w in top_windows(app)])
        check("Date=" + today() in session.read_setup(), "today's date was not stored")
        quit_program(session, process, frame)

        # Second start on the same day: no request.
        server.publish("7.7\nNothing new\n<download>")
        process, app, frame = start_and_wait(session)
        time.sleep(3)
        check(len(server.requests()) == 1, "%d requests on one day" % len(server.requests()))
        quit_program(session, process, frame)
    finally:
        server.stop()


def case_new_version(session):
    server = UpdateServer(os.path.join(session.root, "server"))
    try:
        server.publish("7.8\nFaster batch runs.\n<link>https://example.org\n<download>")
        session.write_setup("[Setup]\nUpdateServer=%s\nDownloadServer=https://downloads.example.test\n" % server.address)
        process, app, frame = start_and_wait(session)
        # The daily check on the first show finds the newer version.
        dialog = window(app, "New version available", timeout=15)
        notes = find(dialog, None, "Release notes")
        check("Faster batch runs." in text_of(notes), "notes %r" % text_of(notes))
        check("example.org" not in text_of(notes), "the link line is shown")
        session.screenshot("new-version-window")
        press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "OK"))
        wanted = "https://downloads.example.test/products/lumetra-studio/lumetra-studio.exe"
        wait_for(lambda: wanted in session.opened(), 5, what="the browser to be asked for the download")
        time.sleep(0.5)
        check(dialog.getState().contains(pyatspi.STATE_SHOWING), "the new-version window closed on OK")
        press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Close"))
        wait_for(lambda: not dialog.getState().contains(pyatspi.STATE_SHOWING), 5, what="the window to close")

        # The manual check tells an up-to-date program so, in two lines.
        server.publish("7.7\nsame\n<download>")
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Check for updates"))
        message = wait_for(lambda: next((w for w in top_windows(app) if w.name == MAIN and w.getRole() == pyatspi.ROLE_DIALOG), None),
                           10, what="the up-to-date message")
        text = find(message, None, "You have the latest version. No update is available.")
        check(text_of(text) == "You have the latest version.\nNo update is available.", "message %r" % text_of(text))
        session.screenshot("up-to-date-message")
        press(find(message, pyatspi.ROLE_PUSH_BUTTON, "OK"))

        # No server: the manual check says so.
        server.stop()
        server = None
        time.sleep(0.3)
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Check for updates"))
        find(app, None, "Cannot check for updates. Please check your network connection.", timeout=25)
        session.screenshot("no-network-message")
        check(len([u for u in session.opened() if u == wanted]) == 1, "opened %r" % session.opened())
    finally:
        if server:
            server.stop()


def case_settings_window(session):
    # A damaged number does not stop the start; the window shows its default.
    session.write_setup("[Setup]\nDisplayTextSize=abc\nGifAniOption=1\nDate=%s\n" % today())
    process, app, frame = start_and_wait(session)
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Settings"))
    setup = window(app, "Setup")
    size = find(setup, pyatspi.ROLE_TEXT, "Size:")
    check(text_of(size) == "12", "size shows %r" % text_of(size))
    check(checked(find(setup, pyatspi.ROLE_RADIO_BUTTON, "Optimize Palette")), "GifAniOption 1 not shown")
    check(checked(find(setup, pyatspi.ROLE_CHECK_BOX, "Play a sound when the batch is finished")),
          "the completion sound is off on a fresh folder")
    session.screenshot("settings-window")

    # OK writes.
    press(find(setup, pyatspi.ROLE_RADIO_BUTTON, "Color Jitter"))
    press(find(setup, pyatspi.ROLE_CHECK_BOX, "Add EXIF text to the photos while watermarking them"))
    press(find(setup, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    gone(app, "Setup")
    ini = session.read_setup()
    for line in ("GifAniOption=2", "DisplayTextSize=12", "ImageMemoCheck=1", "ImageMemo=\n"):
        check(line in ini + "\n", "%r not in Setup.ini:\n%s" % (line, ini))
    check("Enter image description here" not in ini, "the placeholder was saved")

    # Cancel discards; the next opening shows the file.
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Settings"))
    setup = window(app, "Setup")
    press(find(setup, pyatspi.ROLE_RADIO_BUTTON, "Adaptive Palette"))
    press(find(setup, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    gone(app, "Setup")
    check("GifAniOption=2" in session.read_setup(), "Cancel wrote the file")
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Settings"))
    setup = window(app, "Setup")
    check(checked(find(setup, pyatspi.ROLE_RADIO_BUTTON, "Color Jitter")), "Cancel's change was kept")
    # The window's close button discards as well.
    press(find(setup, pyatspi.ROLE_RADIO_BUTTON, "Optimize Palette"))
    xdotool("key", "--clearmodifiers", "Escape")
    gone(app, "Setup")
    check("GifAniOption=2" in session.read_setup(), "closing wrote the file")

    # The other windows open from the main window.
    # Help is the built-in guide: no browser is needed to read it.
    opened_before = session.opened()
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Help"))
    help_window = window(app, "Help")
    page = find(help_window, None, "Guide page")
    wait_for(lambda: "Getting started" in text_of(page), 5, what="the first page of the guide")
    web = find(help_window, pyatspi.ROLE_PUSH_BUTTON, "Open this topic on the web")
    check(not web.getState().contains(pyatspi.STATE_ENABLED), "the first topic has no web page")
    x, y, w, h = extents(find(help_window, None, "Layers"))
    xdotool("mousemove", x + w // 2, y + h // 2, "click", "1")
    wait_for(lambda: "Move up" in text_of(page), 5, what="the guide's page on layers")
    session.screenshot("help-window")
    check(session.opened() == opened_before, "the guide opened something outside: %r" % session.opened())
    press(web)
    wait_for(lambda: "https://www.fennicphoto.com/layer.html" in session.opened(), 5, what="the web page of the topic")
    press(find(help_window, pyatspi.ROLE_PUSH_BUTTON, "Close"))
    gone(app, "Help")
    # Next, Clear and EXIF wait for photos.
    for name in ("Next", "Clear", "EXIF"):
        check(not find(frame, pyatspi.ROLE_PUSH_BUTTON, name).getState().contains(pyatspi.STATE_ENABLED),
              name + " is enabled at start")
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "More"))
    time.sleep(0.5)
    session.screenshot("information-menu")
    # The popup menu is in the accessibility tree with its items (Qt does not mark a popup's items as showing).
    menu = find(app, pyatspi.ROLE_POPUP_MENU, "")
    check([c.name for c in menu] == ["Product Overview", "Support via Email", "Community page", "About"],
          "the More menu reads %r" % [c.name for c in menu])
    press(find(menu, pyatspi.ROLE_MENU_ITEM, "About", showing=False))
    about = window(app, "About")
    check(find(about, None, "7.7") is not None, "no version")
    session.screenshot("about-window")
    press(find(about, pyatspi.ROLE_PUSH_BUTTON, "Close"))
    gone(app, "About")
    quit_program(session, process, frame)


def crop(path, box):
    x, y, w, h = box
    out = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-depth", "8", "rgb:-"],
                         check=True, stdout=subprocess.PIPE).stdout
    return out


def case_hover_fade(session):
    process, app, frame = start_and_wait(session)
    button = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Settings")
    x, y, w, h = extents(button)
    # The pointer rests at the button's lower right corner, so its tooltip opens below the button.
    box = (x, y, w, h // 2)
    xdotool("mousemove", 5, 5)
    time.sleep(0.5)
    rest = crop(session.screenshot("rest"), box)
    xdotool("mousemove", x + w - 3, y + h - 3)
    time.sleep(0.6)  # 26 steps of 10 ms, then the hover frame
    hover = crop(session.screenshot("hover"), box)
    time.sleep(0.3)
    later = crop(session.screenshot("hover-later"), box)
    check(hover != rest, "hovering changed nothing")
    check(hover == later, "the fade had not ended on one picture")
    xdotool("mousemove", 5, 5)
    time.sleep(0.8)
    back = crop(session.screenshot("left"), box)
    check(back == rest, "leaving did not end exactly on the normal picture")
    quit_program(session, process, frame)


# Cases that click, drag or type with xdotool, which has no counterpart under Wayland: there they are skipped
# before they start, which keeps the Wayland run short. A case missing here that reaches xdotool under Wayland
# is skipped at that point instead.
NEEDS_X11 = """single_instance settings_window hover_fade batch_run_and_clash batch_stop batch_broken_photo
batch_inverted_logo batch_upload batch_skip_existing batch_webp_without_gps design_decides_batch_fresh_start
design_decides_batch_after_import design_decides_batch_after_keep design_decides_batch_after_crash editor_design
editor_text_design editor_crop_and_resize editor_panels editor_auto_anchor logo_panel frame_panel gallery
photos_add_folder photos_sort_and_remove photos_multi_select_remove photos_sort_date_taken photos_list_restored
photos_two_thousand exif_edit exif_read_only viewer_next_previous viewer_rotate_cw viewer_plays_gif keyboard_main_job
menu_bar editor_pending_and_discard""".split()


def all_cases():
    """The case_* functions of this file and of every *_cases.py beside it (one file per window family)."""
    import glob
    import importlib.util
    found = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}
    here = os.path.dirname(os.path.abspath(__file__))
    for path in sorted(glob.glob(os.path.join(here, "*_cases.py"))):
        spec = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        for name in dir(module):
            if name.startswith("case_"):
                found[name[len("case_"):]] = getattr(module, name)
    for name in NEEDS_X11:
        if name in found:
            found[name].needs_x11 = "it clicks, drags or types with xdotool"
    return found


if __name__ == "__main__":
    sys.exit(main(all_cases()))
