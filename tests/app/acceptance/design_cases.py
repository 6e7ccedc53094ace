"""A design file alone decides what the desktop program's batch writes. For a table of designs that together
hold every layer kind and option group, the program's Run writes the very bytes `lumetra run --jobs 1` writes
for the same design file: started fresh with the design and photos on the command line, after Import into an
editor whose panels hold other values, after a restart with "Keep", and after a crash and its recovery."""
import os
import shutil
import subprocess
import time

import pyatspi

from studio import Failure, applications, check, find, press, text_of, top_windows, wait_for, window, xdotool
from acceptance import quit_program, start_and_wait
from batch_cases import (DONE, choose_output, close_batch, close_completion, completion, count_in, files_in, read,
                         type_into)
from program_steps import (BATCH, EDITOR, choose_file, cli, editor_from_main, example_photos, leave_editor,
                           start_on_design)

# Design name → number of layers.
DESIGNS = {"final": 5, "tiled": 5, "cropped": 3}


def design_table(session):
    """Writes the designs into the session's home; their paths by name."""
    tool = os.environ.get("LUMETRA_DESIGN_TABLE") or os.path.join(
        os.path.dirname(session.program), "..", "..", "tests", "app", "make_design_table")
    folder = os.path.join(session.home, "designs")
    subprocess.run([tool, folder], check=True)
    return {name: os.path.join(folder, name + ".wtl") for name in DESIGNS}


def layer_rows(editor):
    layers = find(editor, pyatspi.ROLE_LIST, "Layers")
    return [c for c in layers if c is not None]


def wait_for_layers(editor, count):
    wait_for(lambda: len(layer_rows(editor)) == count, 15, what="%d layers in the list" % count)
    time.sleep(0.5)  # the first preview


def run_and_compare(session, app, editor, design, photos, label):
    """The editor's Run into a new folder, then `lumetra run --jobs 1` of the design file: the same files,
    byte for byte."""
    out_dir = os.path.join(session.home, "out-" + label)
    press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Run"))
    batch = window(app, BATCH, timeout=15)
    choose_output(batch, out_dir)
    press(find(batch, pyatspi.ROLE_PUSH_BUTTON, "Run"))
    done, labels = completion(app)
    check(count_in(labels, DONE) == len(photos), "%s: completion window %r" % (label, labels))
    close_completion(app, done)
    close_batch(app)
    reference = os.path.join(session.home, "cli-" + label)
    run = subprocess.run([cli(session), "run", "--project", design, "-o", reference, "--format", "jpg",
                          "--quality", "98", "--jobs", "1", *photos], env=session.env, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True)
    check(run.returncode == 0, "lumetra run failed: " + run.stdout)
    ours, theirs = files_in(out_dir), files_in(reference)
    check(ours == theirs, "%s: the program wrote %r, lumetra run %r" % (label, ours, theirs))
    for name in ours:
        if read(os.path.join(out_dir, name)) != read(os.path.join(reference, name)):
            for folder, prefix in ((out_dir, ""), (reference, "cli-")):
                shutil.copy(os.path.join(folder, name),
                            os.path.join(session.out_dir, "%s-%s-%s%s" % (session.case, label, prefix, name)))
            sizes = subprocess.run(["identify", "-format", "%wx%h ", os.path.join(out_dir, name),
                                    os.path.join(reference, name)], stdout=subprocess.PIPE, text=True).stdout
            raise Failure("%s: %s differs from lumetra run --jobs 1 (sizes %s; both kept beside the screenshots)"
                          % (label, name, sizes))
    print("%s: %r byte-identical to lumetra run --jobs 1" % (label, ours))


def message_with(app, text, timeout=15):
    """The message window (a dialog of the program) that shows `text`."""
    def shown():
        for w in top_windows(app):
            if w.getRole() == pyatspi.ROLE_DIALOG and pyatspi.findDescendant(
                    w, lambda a: a is not None and (text in (a.name or "") or text in (text_of(a) or ""))):
                return w
        return None
    return wait_for(shown, timeout, what="a message saying %r" % text)


def case_design_decides_batch_fresh_start(session):
    designs, photos = design_table(session), example_photos(session)
    for name, layers in DESIGNS.items():
        process, app, editor = start_on_design(session, designs[name], photos)
        wait_for_layers(editor, layers)
        run_and_compare(session, app, editor, designs[name], photos, name)
        quit_program(session, process, leave_editor(app, editor, "Discard"))


def case_design_decides_batch_after_import(session):
    designs, photos = design_table(session), example_photos(session)
    process, app, frame = start_and_wait(session, *photos)
    editor = editor_from_main(app, frame)
    # Other values in the panels before any design comes in: a pending text, and 1600 × 1600 in the resize
    # panel.
    type_into(find(editor, pyatspi.ROLE_TEXT, "Text"), "left in the panel")
    press(find(editor, pyatspi.ROLE_PAGE_TAB, "Resize"))
    find(editor, pyatspi.ROLE_RADIO_BUTTON, "Pixel Mode")  # the resize panel is shown
    for field, value in (("Width", "1600"), ("Height", "1600")):
        type_into(find(editor, pyatspi.ROLE_SPIN_BUTTON, field), value)
        xdotool("key", "Tab")
    wait_for(lambda: text_of(find(editor, pyatspi.ROLE_SPIN_BUTTON, "Height")) == "1600", 5,
             what="1600 x 1600 in the resize panel")
    time.sleep(0.5)
    session.screenshot("panels-with-other-values")
    for name, layers in DESIGNS.items():
        press(find(editor, pyatspi.ROLE_PUSH_BUTTON, "Import project"))
        choose_file(app, "Import project", designs[name], delay=10)
        wait_for(lambda: all(w.name != "Import project" for w in top_windows(app)), 10, what="the dialog to close")
        wait_for_layers(editor, layers)
        run_and_compare(session, app, editor, designs[name], photos, name)
    quit_program(session, process, leave_editor(app, editor, "Discard"))


def case_design_decides_batch_after_keep(session):
    designs, photos = design_table(session), example_photos(session)
    for name, layers in DESIGNS.items():
        process, app, editor = start_on_design(session, designs[name], photos)
        wait_for_layers(editor, layers)
        # Kept, then Ctrl+Q: the program ends without a question, and the next start has the layers back.
        quit_program(session, process, leave_editor(app, editor, "Keep"))
        process, app, frame = start_and_wait(session, *photos)
        editor = editor_from_main(app, frame)
        wait_for_layers(editor, layers)
        session.screenshot("kept-" + name)
        run_and_compare(session, app, editor, designs[name], photos, name)
        quit_program(session, process, leave_editor(app, editor, "Discard"))


def case_design_decides_batch_after_crash(session):
    designs, photos = design_table(session), example_photos(session)
    crash_copy = os.path.join(session.data_dir, "editor-autosave.wtl")
    for name, layers in DESIGNS.items():
        process, app, editor = start_on_design(session, designs[name], photos)
        wait_for_layers(editor, layers)
        wait_for(lambda: os.path.exists(crash_copy), 10, what="the crash copy")
        process.kill()
        process.wait()
        wait_for(lambda: not applications(), 10, what="the killed program to leave the bus")
        process, app, frame = start_and_wait(session, *photos)
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Next"))
        offer = message_with(app, "did not close properly")
        press(find(offer, pyatspi.ROLE_PUSH_BUTTON, "OK"))
        editor = window(app, EDITOR, timeout=15)
        wait_for_layers(editor, layers)
        run_and_compare(session, app, editor, designs[name], photos, name)
        quit_program(session, process, leave_editor(app, editor, "Discard"))
