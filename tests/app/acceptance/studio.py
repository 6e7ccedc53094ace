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


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(predicate, timeout=10.0, interval=0.1, what="condition"):
    end = time.monotonic() + timeout
    while True:
        try:
            value = predicate()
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

    def __init__(self, program, out_dir, case):
        self.program = program
        self.out_dir = out_dir
        self.case = case
        self.root = tempfile.mkdtemp(prefix="lumetra-acceptance-")
        self.home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "run")
        bin_dir = os.path.join(self.root, "bin")
        for d in (self.home, runtime, bin_dir):
            os.makedirs(d, mode=0o700)
        shutil.copy(os.path.join(HERE, "xdg-open"), bin_dir)
        self.open_log = os.path.join(self.root, "opened.txt")
        # Our own X server on a display number drawn at random from a wide range (numbers near :0 and :99 are
        # what every other X test on the machine takes); -displayfd tells when it accepts clients. -noreset:
        # without it the server resets whenever its last client leaves (between two starts of the program),
        # and a client that connects during the reset is turned away.
        import random
        for attempt in range(10):
            wanted = random.randint(1000, 30000)
            read_end, write_end = os.pipe()
            self.xvfb = subprocess.Popen(["Xvfb", ":%d" % wanted, "-displayfd", str(write_end), "-screen", "0",
                                          "1280x800x24", "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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
        # Wait until a client can really connect.
        wait_for(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL).returncode == 0, 15, what="Xvfb to accept clients")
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
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            # Tests never reach the internet: the maker's servers (the default update server) go to a closed
            # local port; the test servers on 127.0.0.1 are reached directly.
            "http_proxy": "http://127.0.0.1:9",
            "https_proxy": "http://127.0.0.1:9",
            "HTTPS_PROXY": "http://127.0.0.1:9",
            "no_proxy": "127.0.0.1,localhost",
        })
        self.env.pop("XDG_CURRENT_DESKTOP", None)
        self.env.pop("DESKTOP_SESSION", None)
        self.processes = []
        self.bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)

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
        path = os.path.join(self.out_dir, "%s-%s.png" % (self.case, name))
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
        self.xvfb.terminate()
        self.xvfb.wait()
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


def main(cases):
    program, case, out_dir = os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
    if case not in cases:
        print("unknown case " + case)
        return 2
    session = Session(program, out_dir, case)
    try:
        cases[case](session)
    except Failure as e:
        import traceback
        traceback.print_exc()
        print("FAILED: %s" % e)
        probe = subprocess.run(["xdotool", "getdisplaygeometry"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        print("display %s now answers: %s" % (os.environ.get("DISPLAY"), probe.stdout.decode(errors="replace").strip()))
        if session.xvfb.poll() is not None:
            print("Xvfb on %s had ended with status %s" % (os.environ.get("DISPLAY"), session.xvfb.returncode))
        for app in applications():
            dump(app)
        try:
            session.screenshot("failure")
        except Exception:
            pass
        for p in session.processes:
            if p.poll() is None:
                p.terminate()
            out = p.communicate(timeout=10)[0]
            if out:
                print(out.decode(errors="replace"))
        return 1
    finally:
        session.close()
    print("passed: " + case)
    return 0
