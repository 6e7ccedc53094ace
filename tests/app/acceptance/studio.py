"""Drives the real lumetra-studio as a user would: through the accessibility tree (AT-SPI), the pointer and
the keyboard (xdotool), with screenshots of the screen. Used inside dbus-run-session and xvfb-run."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
# The display server the program runs on: "x11" (Xvfb, the default) or "wayland" (weston's headless backend).
PLATFORM = os.environ.get("LUMETRA_ACCEPTANCE_PLATFORM", "x11")
# The exit status of a case that cannot run on this display server (ctest's SKIP_RETURN_CODE).
SKIPPED = 77


class Failure(Exception):
    pass


class Skipped(Exception):
    """A case that needs what this display server does not offer (X11's pointer and keys under Wayland)."""


def needs_x11(what):
    if PLATFORM != "x11":
        raise Skipped(what + " needs X11")


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(predicate, timeout=10.0, interval=0.1, what="condition"):
    end = time.monotonic() + timeout
    while True:
        try:
            value = predicate()
        except Skipped:
            raise
        except Exception:  # the tree changes under us while windows open and close
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


class Session:
    """A private HOME, runtime folder and PATH (with the xdg-open stand-in), the accessibility bus, and the
    program's processes."""

    def __init__(self, program, out_dir, case, screen=(1280, 800)):
        self.program = program
        self.out_dir = out_dir
        self.case = case
        self.screen = screen
        self.root = tempfile.mkdtemp(prefix="lumetra-acceptance-")
        self.home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "run")
        bin_dir = os.path.join(self.root, "bin")
        for d in (self.home, runtime, bin_dir):
            os.makedirs(d, mode=0o700)
        shutil.copy(os.path.join(HERE, "xdg-open"), bin_dir)
        self.open_log = os.path.join(self.root, "opened.txt")
        self.xvfb = None
        self.compositor = None
        if PLATFORM == "wayland":
            self._start_weston(runtime)
        else:
            self._start_xvfb()
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "PATH": bin_dir + os.pathsep + os.environ.get("PATH", ""),
            "XDG_OPEN_LOG": self.open_log,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            # Tests never reach the internet: the maker's servers (the default update server) go to a closed
            # local port; the test servers on 127.0.0.1 are reached directly.
            "http_proxy": "http://127.0.0.1:9",
            "https_proxy": "http://127.0.0.1:9",
            "HTTPS_PROXY": "http://127.0.0.1:9",
            "no_proxy": "127.0.0.1,localhost",
        })
        self.env.update(self.platform_env)
        self.env.pop("XDG_CURRENT_DESKTOP", None)
        self.env.pop("DESKTOP_SESSION", None)
        self.processes = []
        self.bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    def _start_xvfb(self):
        # Our own X server on a display number drawn at random from a wide range (numbers near :0 and :99 are
        # what every other X test on the machine takes); -displayfd tells when it accepts clients. -noreset:
        # without it the server resets whenever its last client leaves (between two starts of the program),
        # and a client that connects during the reset is turned away.
        import random
        for attempt in range(10):
            wanted = random.randint(1000, 30000)
            read_end, write_end = os.pipe()
            self.xvfb = subprocess.Popen(["Xvfb", ":%d" % wanted, "-displayfd", str(write_end), "-screen", "0",
                                          "%dx%dx24" % self.screen, "-nolisten", "tcp", "-noreset"],
                                         pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            number = b""
            while not number.endswith(b"\n"):
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
            os.close(read_end)
            if number.endswith(b"\n"):
                break
            self.xvfb.wait()
        else:
            raise Failure("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + number.decode().strip()
        os.environ.pop("XAUTHORITY", None)
        os.environ.pop("WAYLAND_DISPLAY", None)
        # Wait until a client can really connect.
        wait_for(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL).returncode == 0, 15, what="Xvfb to accept clients")
        self.platform_env = {"QT_QPA_PLATFORM": "xcb"}

    def _start_weston(self, runtime):
        # weston's headless backend draws with pixman (so screenshots show the windows) into an output of the
        # screen's size; --debug lets weston-screenshooter take screenshots. The desktop shell without a panel.
        config = os.path.join(self.root, "weston.ini")
        with open(config, "w") as f:
            f.write("[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-color=0xff30343a\n")
        socket = "lumetra-wayland"
        os.environ["XDG_RUNTIME_DIR"] = runtime
        self.compositor = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--socket=" + socket,
             "--width=%d" % self.screen[0], "--height=%d" % self.screen[1], "--config=" + config, "--debug",
             "--log=" + os.path.join(self.root, "weston.log")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(os.path.join(runtime, socket + ".lock")) and
                 os.path.exists(os.path.join(runtime, socket)), 15, what="weston to accept clients")
        os.environ["WAYLAND_DISPLAY"] = socket
        # Nothing falls back to an X server by accident: X11 tools fail at once, and the program cannot.
        os.environ.pop("DISPLAY", None)
        # The headless backend has no keyboard, and Qt 6.4's Wayland text input reaches for the keyboard as
        # soon as a text field draws its cursor, crashing: no input method here (a desktop always has a seat).
        self.platform_env = {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": socket, "QT_IM_MODULE": "none"}

    @property
    def data_dir(self):
        return os.path.join(self.home, "Documents", "FennicPhoto Digital Studio", "Lumetra Studio")

    def write_setup(self, text):
        os.makedirs(self.data_dir, exist_ok=True)
        with open(os.path.join(self.data_dir, "Setup.ini"), "w") as f:
            f.write(text)

    def read_setup(self):
        with open(os.path.join(self.data_dir, "Setup.ini")) as f:
            return f.read()

    def opened(self):
        if not os.path.exists(self.open_log):
            return []
        with open(self.open_log) as f:
            return f.read().splitlines()

    def start(self, *args):
        p = subprocess.Popen([self.program, *args], env=self.env, cwd=self.home,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.processes.append(p)
        return p

    def screenshot(self, name):
        """The whole screen, as OUT_DIR/CASE-NAME.png."""
        path = os.path.join(self.out_dir, "%s-%s.png" % (self.case, name))
        if PLATFORM == "wayland":
            # weston-screenshooter writes wayland-screenshot-TIME.png into its working folder.
            folder = tempfile.mkdtemp(dir=self.root)
            subprocess.run(["weston-screenshooter"], env=self.env, cwd=folder, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            shots = os.listdir(folder)
            check(len(shots) == 1, "weston-screenshooter wrote %d files" % len(shots))
            shutil.move(os.path.join(folder, shots[0]), path)
        else:
            subprocess.run(["import", "-window", "root", path], env=self.env, check=True)
        return path

    def close(self):
        for p in self.processes:
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.bus.terminate()
        self.bus.wait()
        for server in (self.xvfb, self.compositor):
            if server is not None:
                server.terminate()
                server.wait()
        shutil.rmtree(self.root, ignore_errors=True)


# The accessibility tree.

def applications(name="lumetra-studio"):
    desktop = pyatspi.Registry.getDesktop(0)
    return [app for app in desktop if app is not None and app.name == name]


def application(timeout=30.0):
    return wait_for(lambda: (applications() or [None])[0], timeout, what="lumetra-studio on the accessibility bus")


def find(node, role=None, name=None, timeout=10.0, showing=True):
    def match(acc):
        if acc is None:
            return False
        if role is not None and acc.getRole() != role:
            return False
        if name is not None and acc.name != name:
            return False
        if showing and not acc.getState().contains(pyatspi.STATE_SHOWING):
            return False
        return True

    what = "%s %r" % (str(role) if role is not None else "node", name)
    return wait_for(lambda: pyatspi.findDescendant(node, match, breadth_first=True), timeout, what=what)


def top_windows(app):
    """The showing frames and dialogs of the program."""
    return [w for w in app if w is not None and w.getState().contains(pyatspi.STATE_SHOWING)
            and w.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_WINDOW)]


def window(app, name, timeout=10.0):
    return wait_for(lambda: next((w for w in top_windows(app) if w.name == name), None), timeout,
                    what="window %r" % name)


def gone(app, name, timeout=10.0):
    wait_for(lambda: all(w.name != name for w in top_windows(app)), timeout, what="window %r to close" % name)


def press(acc):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click", "Toggle", "toggle"):
            action.doAction(i)
            return
    action.doAction(0)


def text_of(acc):
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return acc.name


def checked(acc):
    return acc.getState().contains(pyatspi.STATE_CHECKED)


def extents(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def xdotool(*args):
    needs_x11("xdotool (the pointer and keys)")
    subprocess.run(["xdotool", *map(str, args)], check=True)


def dump(node, depth=0):
    """Prints the accessibility tree under `node` (on failure, to see what the program showed)."""
    if node is None or depth > 8:
        return
    try:
        states = node.getState()
        print("%s%s %r%s" % ("  " * depth, node.getRoleName(), node.name,
                             "" if states.contains(pyatspi.STATE_SHOWING) else " (hidden)"))
        for child in node:
            dump(child, depth + 1)
    except Exception as e:
        print("%s<%s>" % ("  " * depth, e))


def x11_tools_stand_in(root):
    """Under Wayland, a folder to put first on PATH whose `xdotool` and `import` only record that they were
    asked for: a case that calls them directly is then reported as needing X11 rather than as failing."""
    folder = os.path.join(root, "x11-only")
    os.makedirs(folder)
    mark = os.path.join(root, "x11-tool-used")
    for tool in ("xdotool", "import"):
        path = os.path.join(folder, tool)
        with open(path, "w") as f:
            f.write("#!/bin/sh\necho %s >> '%s'\nexit 1\n" % (tool, mark))
        os.chmod(path, 0o755)
    os.environ["PATH"] = folder + os.pathsep + os.environ.get("PATH", "")
    return mark


def main(cases):
    program, case, out_dir = os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
    if case not in cases:
        print("unknown case " + case)
        return 2
    run = cases[case]
    if PLATFORM != "x11" and getattr(run, "needs_x11", None):
        print("skipped under %s: %s, which needs X11" % (PLATFORM, run.needs_x11))
        return SKIPPED
    # A case may ask for a larger screen (a function attribute `screen`, (width, height)).
    session = Session(program, out_dir, case, getattr(run, "screen", (1280, 800)))
    x11_mark = x11_tools_stand_in(session.root) if PLATFORM == "wayland" else None
    try:
        run(session)
    except Skipped as e:
        print("skipped under %s: %s" % (PLATFORM, e))
        stop_programs(session)
        return SKIPPED
    except Exception as e:
        if x11_mark is not None and os.path.exists(x11_mark):
            with open(x11_mark) as f:
                tools = sorted(set(f.read().split()))
            print("skipped under %s: it calls %s, which needs X11" % (PLATFORM, " and ".join(tools)))
            stop_programs(session)
            return SKIPPED
        import traceback
        traceback.print_exc()
        print("FAILED: %s" % e)
        if PLATFORM == "x11":
            probe = subprocess.run(["xdotool", "getdisplaygeometry"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            print("display %s now answers: %s" % (os.environ.get("DISPLAY"), probe.stdout.decode(errors="replace").strip()))
        for name, server in (("Xvfb", session.xvfb), ("weston", session.compositor)):
            if server is not None and server.poll() is not None:
                print("%s had ended with status %s" % (name, server.returncode))
        for app in applications():
            dump(app)
        try:
            session.screenshot("failure")
        except Exception:
            pass
        stop_programs(session, show_output=True)
        return 1
    finally:
        session.close()
    print("passed: " + case)
    return 0


def stop_programs(session, show_output=False):
    for p in session.processes:
        if p.poll() is None:
            p.terminate()
        try:
            out = p.communicate(timeout=10)[0]
        except subprocess.TimeoutExpired:
            p.kill()
            out = p.communicate()[0]
        if out and show_output:
            print(out.decode(errors="replace"))
