"""Drives the GUI editors like a user under Xvfb (xdotool): open a document, wait until idle,
replace all of a word through the editor's own replace bar or dialog, save and check the bytes.
Figures are CPU time of the editor process (user+system from /proc), which other work on the
machine distorts far less than wall time."""
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

IDLE_S = 2.0  # CPU unchanged this long counts as idle
POLL_S = 0.25
OPEN_TIMEOUT_S = 300
REPLACE_TIMEOUT_S = 600
SAVE_TIMEOUT_S = 120


class PeerError(Exception):
    """A step of the drive failed; the message becomes the note beside "n/a"."""


def proc_cpu_s(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def proc_hwm_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return None


def wait_idle(pid, timeout, what):
    """CPU seconds of pid once it has used none for IDLE_S."""
    last, idle_since, start = -1.0, None, time.time()
    while time.time() - start < timeout:
        time.sleep(POLL_S)
        cpu = proc_cpu_s(pid)
        if cpu == last:
            idle_since = idle_since or time.time()
            if time.time() - idle_since >= IDLE_S:
                return cpu
        else:
            idle_since, last = None, cpu
    raise PeerError(f"still busy {timeout} s after {what}")


def find_child(root, name, timeout=10):
    """The editor's process: root itself or a descendant named name."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        todo = [root]
        while todo:
            pid = todo.pop()
            try:
                with open(f"/proc/{pid}/comm") as f:
                    if f.read().strip() == name[:15]:
                        return pid
                with open(f"/proc/{pid}/task/{pid}/children") as f:
                    todo += [int(p) for p in f.read().split()]
            except FileNotFoundError:
                pass
        time.sleep(0.1)
    raise PeerError(f"{name} did not start")


class Xdo:
    """xdotool on one display; every call has a timeout so a stuck X server cannot hang us."""

    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)

    def run(self, *args, timeout=20):
        try:
            out = subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                                 text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise PeerError(f"xdotool {args[0]} timed out")
        return out.stdout.split()

    def window(self, pid, name=None, timeout=30):
        """The first visible window of pid (whose title contains name, if given)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            args = ["search", "--all", "--onlyvisible", "--pid", str(pid)]
            ids = self.run(*args, *(["--name", name] if name else []))
            if ids:
                return ids[0]
            time.sleep(0.2)
        raise PeerError(f"no window {name or ''} appeared".replace("  ", " "))

    def focus(self, window):
        self.run("windowfocus", "--sync", window)

    def key(self, *keys):
        self.run("key", "--delay", "60", *keys)

    def type(self, text):
        self.run("type", "--delay", "80", text)


def settle(pid):
    """Keys typed before a bar or dialog is up would land in the document."""
    wait_idle(pid, 60, "opening the replace bar")


def drive_featherpad(xdo, pid, search, replacement):
    """Replace bar (Ctrl+R): search field has focus, Tab to the replacement, F10 replaces all."""
    main = xdo.window(pid)
    xdo.focus(main)
    xdo.key("ctrl+r")
    settle(pid)
    xdo.type(search)
    xdo.key("Tab")
    xdo.type(replacement)
    return lambda: xdo.key("F10"), main


def drive_mousepad(xdo, pid, search, replacement):
    """Find and Replace dialog (Ctrl+R); "Replace all in" turns Replace into Replace All."""
    main = xdo.window(pid)
    xdo.focus(main)
    xdo.key("ctrl+r")
    dialog = xdo.window(pid, "Find and Replace")
    settle(pid)
    xdo.focus(dialog)
    xdo.key("alt+s")
    xdo.type(search)
    xdo.key("alt+w")
    xdo.type(replacement)
    xdo.key("alt+a")
    return lambda: xdo.key("alt+r"), main


def drive_kate(xdo, pid, search, replacement):
    """Power search bar (Ctrl+R) in its "Escape sequences" mode, the words typed as \\xhhhh:
    typed Japanese loses characters in Kate's fields (each is a keysym xdotool maps on the fly),
    ASCII does not. Mnemonics as KDE gives them in English: Mo&de, Fin&d, Repla&ce, Replace &All."""
    main = xdo.window(pid)
    xdo.focus(main)
    xdo.key("ctrl+r")
    settle(pid)
    escaped = lambda text: "".join(f"\\x{ord(c):04X}" for c in text)
    xdo.key("alt+m")
    xdo.type("e")  # Escape sequences
    xdo.key("alt+d")
    xdo.type(escaped(search))
    xdo.key("alt+c")
    xdo.type(escaped(replacement))
    return lambda: xdo.key("alt+a"), main


# name: (encoding of the copy, extra arguments, LANG, driver, note). featherpad detects CP932
# itself under a Japanese locale. mousepad's SHIFT_JIS is the iconv table without the NEC/IBM
# rows of CP932 and it offers no CP932, so it gets the same text as UTF-8; its English UI keeps
# the dialog's title and mnemonics fixed. kate is told CP932 by name (Qt's windows-31j) and runs
# in English, so the search bar's mnemonics are the ones driven.
PEERS = {
    "featherpad": ("cp932", [], "ja_JP.UTF-8", drive_featherpad, ""),
    "mousepad": ("utf-8", ["--encoding=UTF-8"], "C.UTF-8", drive_mousepad, "UTF-8 copy"),
    "kate": ("cp932", ["-n", "--encoding", "windows-31j"], "C.UTF-8", drive_kate, ""),
}


def normalized(data):
    """Text of a saved file whatever encoding and line ends the editor chose."""
    for enc in ("utf-8", "cp932"):
        try:
            return data.decode(enc).replace("\r\n", "\n")
        except UnicodeDecodeError:
            pass
    return None


def run_peer(program, path, display, search=None, replacement=None, attempts=3):
    """Opens path in program; with search, also replaces all and checks the saved result.
    Returns a dict: open_ms, open_hwm_mb, replace_ms, replaced (count), note; figures that
    could not be taken are None and the note says why. A failed drive is tried again: on a
    loaded machine a key now and then goes astray."""
    exe = shutil.which(program)
    if not exe or not shutil.which("xdotool") or not display:
        return {"open_ms": None, "open_hwm_mb": None, "replace_ms": None, "replaced": None,
                "note": (f"{program} not installed" if not exe else
                         "xdotool not installed" if display else "no X server (Xvfb)")}
    with open(path, "rb") as f:
        text = f.read().decode("cp932")
    for _ in range(attempts):
        result = attempt(exe, text, display, search, replacement)
        if not result["note"]:
            break
    label = PEERS[program][4]
    if label:
        result["note"] = "; ".join(n for n in (label, result["note"]) if n)
    return result


def attempt(exe, text, display, search, replacement):
    result = {"open_ms": None, "open_hwm_mb": None, "replace_ms": None, "replaced": None,
              "note": ""}
    program = os.path.basename(exe)
    encoding, extra, lang, drive, _ = PEERS[program]
    env = dict(os.environ, DISPLAY=display, LANG=lang)
    for k in ("LC_ALL", "LC_CTYPE", "LC_MESSAGES", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(k, None)
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as tmp:
        env.update(HOME=tmp, XDG_CONFIG_HOME=os.path.join(tmp, ".config"),
                   XDG_RUNTIME_DIR=tmp)
        copy = os.path.join(tmp, "doc.txt")
        with open(copy, "wb") as f:
            f.write(text.encode(encoding))
        args = [exe, *extra, copy]
        if shutil.which("dbus-run-session"):
            args = ["dbus-run-session", "--"] + args
        proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        pid = None
        try:
            pid = find_child(proc.pid, program)
            result["open_ms"] = wait_idle(pid, OPEN_TIMEOUT_S, "open") * 1000
            result["open_hwm_mb"] = proc_hwm_mb(pid)
            if search:
                xdo = Xdo(display)
                trigger, main = drive(xdo, pid, search, replacement)
                before = wait_idle(pid, 60, "typing the words")
                trigger()
                spent = wait_idle(pid, REPLACE_TIMEOUT_S, "replace all") - before
                expected = text.replace(search, replacement).replace("\r\n", "\n")
                saved = save_and_read(xdo, main, copy, pid)
                if saved != expected:
                    left = saved.count(search) if saved is not None else "?"
                    raise PeerError(f"saved text differs from the expected replacement "
                                    f"({left} of {text.count(search)} matches left)")
                result["replace_ms"] = spent * 1000
                result["replaced"] = text.count(search)
        except PeerError as e:
            result["note"] = str(e)
        except OSError as e:  # the editor died: its /proc entry is gone
            result["note"] = f"{program}: {e}"
        finally:
            stop(proc, pid)
    return result


def save_and_read(xdo, main, copy, pid):
    """Ctrl+S in the main window, then the saved text once the file has changed and neither
    it nor the editor's CPU time has moved for IDLE_S: a big file is written in pieces."""
    stamp = os.stat(copy).st_mtime_ns
    xdo.focus(main)
    xdo.key("ctrl+s")
    last, since, deadline = None, time.time(), time.time() + SAVE_TIMEOUT_S
    while time.time() < deadline:
        time.sleep(POLL_S)
        st = os.stat(copy)
        state = (st.st_mtime_ns, st.st_size, proc_cpu_s(pid))
        if state != last:
            last, since = state, time.time()
        elif st.st_mtime_ns != stamp and time.time() - since >= IDLE_S:
            with open(copy, "rb") as f:
                return normalized(f.read())
    raise PeerError("Ctrl+S did not save")


def stop(proc, pid):
    """Ends the editor first so that dbus-run-session reaps it and takes its bus down, then
    whatever is left of the process group we started."""
    if pid:
        try:
            os.kill(pid, signal.SIGTERM)
            proc.wait(timeout=10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            pass
    for sig, wait in ((signal.SIGTERM, 10), (signal.SIGKILL, 5)):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            break
        try:
            proc.wait(timeout=wait)
            break
        except subprocess.TimeoutExpired:
            pass
    proc.wait()


class Xvfb:
    """A private X server on a free display; display stays None when Xvfb is missing or fails."""

    def __init__(self):
        self.display, self.proc, self.pipe = None, None, None
        if not shutil.which("Xvfb"):
            return
        for _ in range(3):
            if self.start():
                return
            self.__exit__()

    def start(self):
        # The server writes its number again after each reset and dies if nobody listens:
        # no resets, and the pipe stays open while it runs.
        self.pipe, write_end = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset",
                                      "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                     pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(write_end)
        ready, _, _ = select.select([self.pipe], [], [], 30)
        number = os.read(self.pipe, 32).decode().strip() if ready else ""
        if not number.isdigit():
            return False
        env = dict(os.environ, DISPLAY=":" + number)
        for _ in range(25):
            if self.proc.poll() is not None:
                return False
            if not shutil.which("xdotool") or subprocess.run(
                    ["xdotool", "getdisplaygeometry"], env=env, capture_output=True,
                    timeout=10).returncode == 0:
                self.display = ":" + number
                return True
            time.sleep(0.2)
        return False

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.pipe is not None:
            os.close(self.pipe)
            self.pipe = None
