"""Side-by-side benchmark of qorvamel against less (viewing) and data2inc (conversion), and of the
portable unit's scroll against less (terminal bytes).

Run by bench/run.sh with /usr/bin/python3. Every viewer runs in its own raw 80x25 pseudo-terminal
(no terminal emulator in the loop), session leader of it, with the same small environment; a
conversion runs with no terminal. Timed runs are spawned directly and alternate which program
goes first; runs that measure peak memory go through /usr/bin/time, because a child spawned by
this script starts with the script's own resident size on its record.

Peak memory is the kernel's high-water mark of the program's resident set (VmHWM): read just
before a viewer is told to quit, and at a conversion's exit by stopping it there under ptrace.
It counts the program alone; the figure that /usr/bin/time reports carries the resident set of
the process that ran the program (about 440 KiB from /usr/bin/time itself) and, on this
kernel, per-CPU counters that may lag by up to 128 KiB. /usr/bin/time remains the fallback.
"""

import argparse
import ctypes
import fcntl
import json
import os
import platform
import select
import shutil
import statistics
import struct
import subprocess
import sys
import termios
import time

import pyte

ROWS, COLS = 25, 80
SIZES = (1000, 8000, 32766)
# Line 1 starts with FIRST_MARK and the last line with LAST_MARK. Their characters appear nowhere
# else in the text, so a screen update cannot skip any of them as already shown: finding one in
# the output means the screen now shows that line.
FIRST_MARK = b"[begin]"
LAST_MARK = b"{<|>}"
QUIET = 0.02  # seconds without output that count as a settled screen (traffic runs only)
DEADLINE = 20.0
PAGES, STEPS = 20, 20
# The text of a conversion's floor: one line (the start, the durable replace and the exit that
# every conversion takes).
ONE_LINE = "text1.txt"
# The most lines a portable unit takes on x86_64 (four of one character or none count as one).
PORTABLE_LINES = 16378

WORDS = """the of and to in is that it was for on are as with his they at be this from have or by
one had not but what all were when we there can an your which their said if do will each about how
up out them then she many some so these would other into has more her two like him see time could
no make than first been its who now people my made over did down only way find use may water long
little very after words called just where most know get through back much before go good new write
our used me man too any day same right look think also around another came come work three must
because does part even place well such here take why help put different away again off went old
number great tell men say small every found still between name should home big give air line set
own under read last never us left end along while might next sound below saw something thought
both few those always show large often together asked house world going want school important
until form food keep children feet land side without boy once animal life enough took four head
above kind began almost live page got earth need far hand high year mother light country father
let night picture being study second soon story since white ever paper hard near sentence better
best across during today however sure knew try told young sun thing whole hear example heard
several change answer room sea against top turned learn point city play toward five himself
usually money seen car morning body upon family later turn move face door cut done group true half
red fish plants living black eat short run book gave order open ground cold really table remember
tree course front space inside ago early""".split()


class Lcg:
    """A fixed 64-bit generator, so the texts are the same on every machine and Python."""

    def __init__(self, seed):
        self.state = seed

    def below(self, n):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return (self.state >> 33) % n


def prose_lines(count):
    """count lines of sentence-like prose, 40 to 76 characters each."""
    rng = Lcg(count)
    lines, capital = [], True
    for _ in range(count):
        target, words = 40 + rng.below(37), []
        while True:
            word = WORDS[rng.below(len(WORDS))]
            if capital:
                word, capital = word.capitalize(), False
            mark = rng.below(14)
            if mark == 0:
                word, capital = word + ".", True
            elif mark == 1:
                word += ","
            if len(" ".join(words + [word])) > target:
                break
            words.append(word)
        lines.append(" ".join(words))
    lines[0] = FIRST_MARK.decode() + " " + lines[0]
    lines[-1] = LAST_MARK.decode() + " " + lines[-1]
    return [line[:76] for line in lines]


def wide_lines(count):
    """The prose of prose_lines(count), each line run on with the words of the lines after it to
    exactly 80 characters (the marks only where they are); no line ends in a blank, which a
    screen could not tell from no character."""
    base = prose_lines(count)
    inner = base[1:-1]  # the lines without a mark

    def filler(i):
        return " ".join(inner[(i + k) % len(inner)] for k in range(2))

    def wide(line):
        return line if line[-1] != " " else line[:-1] + "."
    return [wide((line + " " + filler(i))[:COLS]) for i, line in enumerate(base)]


def write_text(path, lines):
    data = "".join(line + "\r\n" for line in lines).encode()
    if not os.path.exists(path) or open(path, "rb").read() != data:
        with open(path, "wb") as out:
            out.write(data)


class Session:
    """A program in a fresh pty (80x25 unless window, (rows, cols), says), as session leader; the
    output is kept as it comes."""

    def __init__(self, argv, env, rss_file=None, window=(ROWS, COLS)):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", *window, 0, 0))
        tty = os.ttyname(slave)
        if rss_file:
            argv = ["/usr/bin/time", "-f", "%M", "-o", rss_file] + argv
        actions = [
            (os.POSIX_SPAWN_OPEN, 0, tty, os.O_RDWR, 0),
            (os.POSIX_SPAWN_DUP2, 0, 1),
            (os.POSIX_SPAWN_DUP2, 0, 2),
        ]
        self.master, self.out, self.eof = master, bytearray(), False
        self.t0 = time.perf_counter()
        self.pid = os.posix_spawn(argv[0], argv, env, setsid=True, file_actions=actions)
        os.close(slave)

    def pump(self, timeout):
        """Reads what arrives within timeout; returns whether anything came."""
        if self.eof or not select.select([self.master], [], [], max(timeout, 0))[0]:
            return False
        try:
            data = os.read(self.master, 1 << 16)
        except OSError:
            data = b""
        if not data:
            self.eof = True
            return False
        self.out += data
        return True

    def wait_for(self, mark, since):
        """Waits until mark appears in the output after offset since; returns the time."""
        deadline = time.perf_counter() + DEADLINE
        start = max(since - len(mark), 0)
        while self.out.find(mark, start) < 0:
            if self.eof or time.perf_counter() > deadline:
                tail = bytes(self.out[-300:])
                raise RuntimeError(f"{mark!r} never appeared; the output ends {tail!r}")
            self.pump(deadline - time.perf_counter())
        return time.perf_counter()

    def settle(self):
        while self.pump(QUIET):
            pass

    def send(self, data):
        os.write(self.master, data)

    def finish(self):
        """Reads to the end and reaps the program: (time of exit, status, rusage)."""
        deadline = time.perf_counter() + DEADLINE
        while not self.eof and time.perf_counter() < deadline:
            self.pump(deadline - time.perf_counter())
        _, status, usage = os.wait4(self.pid, 0)
        when = time.perf_counter()
        os.close(self.master)
        return when, os.waitstatus_to_exitcode(status), usage


def cpu_ms(usage):
    return (usage.ru_utime + usage.ru_stime) * 1000


def read_rss(path):
    with open(path) as f:
        return int(f.read().split()[-1])


def high_water(pid):
    """The peak resident set of a live process, KiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmHWM for process {pid}")


LIBC = ctypes.CDLL(None, use_errno=True)
LIBC.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
PTRACE_TRACEME, PTRACE_CONT, PTRACE_SETOPTIONS = 0, 7, 0x4200
PTRACE_O_TRACEEXIT, PTRACE_EVENT_EXIT = 0x40, 6


def traced_peak(argv, env):
    """Runs argv with its standard streams on /dev/null, stopped at its exit under ptrace to
    read its peak resident set: (exit status, KiB), or (status, None) where ptrace is refused."""
    pid = os.fork()
    if pid == 0:
        try:
            null = os.open(os.devnull, os.O_RDWR)
            for fd in (0, 1, 2):
                os.dup2(null, fd)
            if LIBC.ptrace(PTRACE_TRACEME, 0, None, None) != 0:
                os._exit(125)
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    _, status = os.waitpid(pid, 0)
    if not os.WIFSTOPPED(status):
        return os.waitstatus_to_exitcode(status), None
    LIBC.ptrace(PTRACE_SETOPTIONS, pid, None, ctypes.c_void_p(PTRACE_O_TRACEEXIT))
    LIBC.ptrace(PTRACE_CONT, pid, None, None)
    peak = None
    while True:
        _, status = os.waitpid(pid, 0)
        if not os.WIFSTOPPED(status):
            return os.waitstatus_to_exitcode(status), peak
        signal = os.WSTOPSIG(status)
        if status >> 16 == PTRACE_EVENT_EXIT:
            peak, signal = high_water(pid), 0
        LIBC.ptrace(PTRACE_CONT, pid, None, ctypes.c_void_p(signal))


# Reads a terminfo entry in a process of its own (curses reads one entry per process): the key
# strings, the keypad modes, the bytes that reach the indicator, and bce.
READ_TERMINFO = """
import curses, json, os, sys
fd = os.open(os.devnull, os.O_RDWR)
curses.setupterm(sys.argv[1], fd)
get = lambda cap: (curses.tigetstr(cap) or b"").decode("latin-1")
caps = [get("sc"), curses.tparm(curses.tigetstr("cup"), 24, 74).decode("latin-1"),
        curses.tparm(curses.tigetstr("setaf"), 1).decode("latin-1"),
        curses.tparm(curses.tigetstr("setab"), 7).decode("latin-1"), get("rc")]
print(json.dumps({"keys": {cap: get(cap) for cap in sys.argv[2:]},
                  "smkx": get("smkx"), "rmkx": get("rmkx"),
                  "indicator": sum(len(cap) for cap in caps),
                  "bce": curses.tigetflag("bce") > 0}))
"""
KEY_CAPS = ("khome", "kend", "knp", "kpp", "kcud1", "kcuu1")


class Terminfo:
    """Key bytes as an xterm sends them (cursor keys change with the keypad mode the program set),
    and the indicator's share of the floor of a key."""

    def __init__(self, term):
        out = subprocess.run([sys.executable, "-c", READ_TERMINFO, term, *KEY_CAPS],
                             capture_output=True, text=True, check=True).stdout
        entry = json.loads(out)
        latin = lambda text: text.encode("latin-1")
        self.keys = {cap: latin(seq) for cap, seq in entry["keys"].items()}
        self.smkx = latin(entry["smkx"]) or b"\0"
        self.rmkx = latin(entry["rmkx"]) or b"\0"
        # The least a frame writer can send to change the indicator at row 25, columns 75-77, in
        # red on light grey, besides the digits that change: save the cursor, address the first
        # of them, set both colours, and restore.
        self.indicator_bytes = entry["indicator"]
        # Without background-colour erase a row's blanks are part of what must be sent.
        self.bce = entry["bce"]

    def key(self, cap, output):
        seq = self.keys[cap]
        application = output.rfind(self.smkx) > output.rfind(self.rmkx)
        if seq.startswith(b"\x1bO") and not application:
            seq = b"\x1b[" + seq[2:]
        return seq


def key_sender(terminfo):
    """The keys_of of the drivers: a tool's key by name, as terminfo gives it where the tool names
    a terminfo key (in the keypad mode that the tool's output so far has set)."""
    def keys_of(tool, name, output):
        key = tool.keys[name]
        return key if isinstance(key, bytes) else terminfo.key(key, bytes(output))
    return keys_of


class Screen(pyte.Screen):
    """pyte's screen plus the repeat-character control that ncurses uses."""

    last = " "

    def draw(self, data):
        super().draw(data)
        if data:
            self.last = data[-1]

    def repeat(self, count=1, *args, **kwargs):
        self.draw(self.last * count)


class Stream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, b="repeat")


class Tool:
    """How to drive one viewer: its command line, keys, where the top text line sits, its page."""

    def __init__(self, name, argv, env, keys, top_row, page):
        self.name, self.argv, self.env = name, argv, env
        self.keys, self.top_row, self.page = keys, top_row, page


def view_run(tool, text, keys_of):
    """Times one viewing: spawn, first frame, End, last page shown, quit, exit."""
    s = Session(tool.argv + [text], tool.env)
    t1 = s.wait_for(FIRST_MARK, 0)
    mark = len(s.out)
    s.send(keys_of(tool, "end", s.out))
    t2 = s.wait_for(LAST_MARK, mark)
    s.send(keys_of(tool, "quit", s.out))
    t3, status, usage = s.finish()
    if status != 0:
        raise RuntimeError(f"{tool.name} ended with status {status}")
    return {
        "first": (t1 - s.t0) * 1000,
        "last": (t2 - s.t0) * 1000,
        "end_key": (t2 - t1) * 1000,
        "view_total": (t3 - s.t0) * 1000,
        "view_cpu": cpu_ms(usage),
    }


def first_frame_run(argv, text, env):
    """Spawn to first frame of a program that ends at its first key (the floor program)."""
    s = Session(argv + [text], env)
    t1 = s.wait_for(FIRST_MARK, 0)
    s.send(b"\x1b")
    _, status, _ = s.finish()
    if status != 0:
        raise RuntimeError(f"{argv[0]} ended with status {status}")
    return (t1 - s.t0) * 1000


def traffic_run(tool, text, lines, keys_of, terminfo, window=(ROWS, COLS)):
    """Bytes of the first frame, per PgDn and per Down, each against the floor of what the new
    rows need (their text, with their blanks where the terminal has no bce, CR LF each, the
    indicator's digits that change); peak memory of that viewing, and of one that then goes to
    the end. In a window of (rows, cols), as many PgDn as the text has pages for."""
    height, width = window
    s = Session(tool.argv + [text], tool.env, window=window)
    screen = Screen(width, height)
    stream = Stream(screen)
    fed = 0
    rows = tool.page

    def indicator():
        return screen.display[height - 1][74:77]

    def settled_on(top):
        nonlocal fed
        deadline = time.perf_counter() + DEADLINE
        want = lines[top - 1]
        while True:
            stream.feed(bytes(s.out[fed:]))
            fed = len(s.out)
            if screen.display[tool.top_row].rstrip() == want:
                break
            if s.eof or time.perf_counter() > deadline:
                raise RuntimeError(f"{tool.name}: line {top} never reached the top:\n"
                                   + "\n".join(screen.display))
            s.pump(0.05)
        s.settle()
        stream.feed(bytes(s.out[fed:]))
        fed = len(s.out)

    settled_on(1)
    result = {"bytes_first": len(s.out)}
    pages = min(PAGES, (len(lines) - rows) // tool.page)
    for label, key, count, step in (("pgdn", "pgdn", pages, tool.page),
                                    ("down", "down", STEPS, 1)):
        s.send(keys_of(tool, "home", s.out))
        settled_on(1)
        before, floor = len(s.out), 0
        for n in range(1, count + 1):
            shown = indicator()
            s.send(keys_of(tool, key, s.out))
            top = 1 + n * step
            settled_on(top)
            new_rows = lines[top - 1 + rows - step:top - 1 + rows]
            floor += sum((len(line) if terminfo.bce else width) + 2 for line in new_rows)
            changed = [i for i, (a, b) in enumerate(zip(shown, indicator())) if a != b]
            if changed:
                floor += terminfo.indicator_bytes + changed[-1] - changed[0] + 1
        result[label] = (len(s.out) - before) / count
        result[label + "_floor"] = floor / count
    result["rss_view"] = high_water(s.pid)
    mark = len(s.out)
    s.send(keys_of(tool, "end", s.out))
    s.wait_for(LAST_MARK, mark)
    s.settle()
    result["rss_view_end"] = high_water(s.pid)
    s.send(keys_of(tool, "quit", s.out))
    s.finish()
    return result


def spawn_quiet(argv, env):
    """Runs argv with no terminal (standard streams on /dev/null): (ms, status, CPU ms)."""
    null = os.open(os.devnull, os.O_RDWR)
    t0 = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=[
        (os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, null, 1),
        (os.POSIX_SPAWN_DUP2, null, 2)])
    _, status, usage = os.wait4(pid, 0)
    t = time.perf_counter()
    os.close(null)
    return (t - t0) * 1000, os.waitstatus_to_exitcode(status), cpu_ms(usage)


def with_rss(argv, rss_file):
    return argv if rss_file is None else ["/usr/bin/time", "-f", "%M", "-o", rss_file] + argv


class Converter:
    """qorvamel's conversion: `--unit --force` where the binary has it (no terminal at all),
    otherwise the viewer's U key in a pty, which includes starting the viewer."""

    UNIT = "benchunit"

    def __init__(self, binary, env, probe_text):
        self.binary, self.env = binary, env
        self.batch = False
        self.batch = self._try(probe_text)

    def _clear(self):
        for name in (self.UNIT + ".pas", self.UNIT):
            if os.path.exists(name):
                os.unlink(name)

    def _written(self):
        return os.path.exists(self.UNIT + ".pas")

    def _try(self, text):
        self._clear()
        _, status, _ = spawn_quiet([self.binary, "--unit", "--force", text, self.UNIT], self.env)
        written = status == 0 and self._written()
        self._clear()
        return written

    def _check(self, status):
        if status != 0 or not self._written():
            raise RuntimeError(f"qorvamel conversion failed (status {status})")

    def run(self, text):
        self._clear()
        if self.batch:
            ms, status, cpu = spawn_quiet(
                [self.binary, "--unit", "--force", text, self.UNIT], self.env)
        else:
            s = Session([self.binary, text, self.UNIT], self.env)
            s.wait_for(FIRST_MARK, 0)
            s.send(b"u")
            t, status, usage = s.finish()
            ms, cpu = (t - s.t0) * 1000, cpu_ms(usage)
        self._check(status)
        return {"convert": ms, "convert_cpu": cpu}

    def peak(self, text):
        """Peak memory of one conversion, KiB."""
        self._clear()
        if self.batch:
            status, kib = traced_peak([self.binary, "--unit", "--force", text, self.UNIT],
                                      self.env)
            if kib is not None:
                self._check(status)
                return kib
            self._clear()
            status, _, _ = spawn_quiet(
                with_rss([self.binary, "--unit", "--force", text, self.UNIT], "rss.txt"),
                self.env)
        else:
            s = Session([self.binary, text, self.UNIT], self.env, "rss.txt")
            s.wait_for(FIRST_MARK, 0)
            s.send(b"u")
            _, status, _ = s.finish()
        self._check(status)
        return read_rss("rss.txt")

    def how(self):
        return ("`qorvamel --unit --force IN OUT`, no terminal" if self.batch else
                "the viewer's U key in a pty (this build has no `--unit`), start of the viewer "
                "included, its peak memory through /usr/bin/time")


DATA2INC_OUT = "benchtext.inc"


def data2inc_argv(text):
    if os.path.exists(DATA2INC_OUT):
        os.unlink(DATA2INC_OUT)
    return ["/usr/bin/data2inc", "-b", "-s", text, DATA2INC_OUT, "benchtext"]


def data2inc_check(status):
    if status != 0 or not os.path.exists(DATA2INC_OUT):
        raise RuntimeError(f"data2inc failed (status {status})")


def convert_data2inc(text, env):
    ms, status, cpu = spawn_quiet(data2inc_argv(text), env)
    data2inc_check(status)
    return {"convert": ms, "convert_cpu": cpu}


def data2inc_peak(text, env):
    status, kib = traced_peak(data2inc_argv(text), env)
    if kib is None:
        status, _, _ = spawn_quiet(with_rss(data2inc_argv(text), "rss.txt"), env)
        kib = read_rss("rss.txt")
    data2inc_check(status)
    return kib


def make_tools(binary, env, escdelay, rows=ROWS):
    q_env = dict(env) if escdelay is None else dict(env, ESCDELAY=str(escdelay))
    l_env = dict(env, LESS="", LESSHISTFILE="-")
    for name in ("LESSOPEN", "LESSCLOSE", "LESSKEY", "LESSCHARSET"):
        l_env.pop(name, None)
    qorvamel = Tool("qorvamel", [binary], q_env,
                    {"end": "kend", "quit": b"\x1b", "pgdn": "knp", "down": "kcud1",
                     "home": "khome"}, top_row=1, page=rows - 2)
    less = Tool("less", ["/usr/bin/less"], l_env,
                {"end": b"G", "quit": b"q", "pgdn": b"f", "down": b"j", "home": b"g"},
                top_row=0, page=rows - 1)
    return qorvamel, less


def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    usable = len(os.sched_getaffinity(0))
    return f"{platform.machine()}, {model}, {os.cpu_count()} CPUs (nproc {usable})"


def version(argv):
    try:
        out = subprocess.run(argv, capture_output=True, text=True, timeout=10).stdout
        return out.strip().splitlines()[0]
    except (OSError, IndexError, subprocess.SubprocessError):
        return "unknown"


class Goal:
    """One row of the goal table: the measure, its peer, the ratio it must stay under at a size
    (None where the row sets none), for bytes how close to the floor it must come, and for a
    conversion how many ms over its floor it may take at a size (None where it sets none)."""

    def __init__(self, key, label, peer, text, limit, floor=None, over_floor=None):
        self.key, self.label, self.peer, self.text = key, label, peer, text
        self.limit, self.floor, self.over_floor = limit, floor, over_floor

    def margin(self, size):
        return self.over_floor(size) if self.over_floor else None


GOALS = [
    Goal("first", "spawn to first frame", "less", "<= 0.8 at 1,000 and 8,000, <= 1.0 at 32,766",
         lambda n: 1.0 if n >= 32766 else 0.8),
    Goal("last", "spawn to last page after End", "less", "<= 0.8 at 1,000 and 8,000, <= 1.0 at "
         "32,766", lambda n: 1.0 if n >= 32766 else 0.8),
    Goal("pgdn", "terminal bytes per PgDn", "less", "<= 1.0, within 3% of the floor",
         lambda n: 1.0, floor=1.03),
    Goal("down", "terminal bytes per Down", "less", "<= 1.0", lambda n: 1.0),
    # The text is held whole once it is read: twice less's memory at the most lines.
    Goal("rss_view", "peak memory viewing", "less", "<= 1.0 at 1,000, <= 2.0 at 32,766",
         lambda n: 1.0 if n <= 1000 else 2.0 if n >= 32766 else None),
    # A small text's conversion is bound by what the floor takes: judged by the time over it.
    Goal("convert", "conversion (no viewer, fsync kept)", "data2inc -b -s",
         "<= 0.2 ms over the floor at 1,000, <= 0.5 from 8,000",
         lambda n: None if n < 8000 else 0.5, over_floor=lambda n: 0.2 if n <= 1000 else None),
    Goal("rss_convert", "peak memory converting", "data2inc", "<= 1.0 from 8,000",
         lambda n: None if n < 8000 else 1.0),
]

# On a terminal without bce, where less (on the default background) writes no blanks and
# qorvamel must write the blue ones, the bytes are judged against the floor alone.
NO_BCE_GOALS = [
    GOALS[0],
    Goal("pgdn", "terminal bytes per PgDn", "less", "", lambda n: None),
    Goal("down", "terminal bytes per Down", "less", "within 5% of the floor", lambda n: None,
         floor=1.05),
]

# The portable unit's scroll sends at most what less sends per key.
PORTABLE_GOALS = [
    Goal("pgdn", "portable scroll's terminal bytes per PgDn", "less", "<= 1.0", lambda n: 1.0),
    Goal("down", "portable scroll's terminal bytes per Down", "less", "<= 1.0", lambda n: 1.0),
]

# Rows of the detail table: key, label, unit, peer.
DETAILS = [
    ("first", "spawn to first frame", "ms", "less"),
    ("last", "spawn to last page after End", "ms", "less"),
    ("end_key", "  End key to last page", "ms", "less"),
    ("view_total", "  spawn to exit (End, quit)", "ms", "less"),
    ("view_cpu", "  CPU user+sys", "ms", "less"),
    ("bytes_first", "terminal bytes, first frame", "B", "less"),
    ("pgdn", "terminal bytes per PgDn", "B", "less"),
    ("down", "terminal bytes per Down", "B", "less"),
    ("rss_view", "peak memory viewing (20 PgDn, Home, 20 Down)", "KiB", "less"),
    ("rss_view_end", "  the same viewing, then End", "KiB", "less"),
    ("convert", "conversion, spawn to unit written", "ms", "data2inc"),
    ("convert_cpu", "  CPU user+sys", "ms", "data2inc"),
    ("rss_convert", "peak memory converting", "KiB", "data2inc"),
]

# The rows of the portable unit's scroll.
PORTABLE_DETAILS = [
    ("bytes_first", "portable scroll: terminal bytes, first frame", "B", "less"),
    ("pgdn", "portable scroll: terminal bytes per PgDn", "B", "less"),
    ("down", "portable scroll: terminal bytes per Down", "B", "less"),
]


def fmt(value):
    if value >= 100:
        return f"{value:,.0f}"
    return f"{value:.2f}" if value < 10 else f"{value:.1f}"


def quartiles(values):
    if len(values) < 2:
        return values[0], values[0]
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], q[2]


class Results:
    """Samples by size, program and measure, in run order, so paired runs can be compared."""

    def __init__(self, sizes):
        self.sizes = sizes
        self.samples = {size: {"qorvamel": {}, "peer": {}} for size in sizes}

    def add(self, size, who, values):
        for key, value in values.items():
            self.samples[size][who].setdefault(key, []).append(value)

    def median(self, size, who, key):
        return statistics.median(self.samples[size][who][key])

    def ratio(self, size, key):
        return self.median(size, "qorvamel", key) / self.median(size, "peer", key)

    def spread(self, size, key):
        """Quartiles of the ratios of paired runs (each qorvamel run over its peer's run)."""
        q, p = self.samples[size]["qorvamel"][key], self.samples[size]["peer"][key]
        return quartiles([a / b for a, b in zip(q, p)])

    def met(self, goal, size):
        """None where the goal sets no limit at size, else whether it is met."""
        limit, margin = goal.limit(size), goal.margin(size)
        if limit is None and goal.floor is None and margin is None:
            return None
        ok = limit is None or self.ratio(size, goal.key) <= limit
        if goal.floor is not None:
            ok = ok and self.of_floor(size, goal.key) <= goal.floor
        if margin is not None:
            ok = ok and self.over_floor(size, goal.key) <= margin
        return ok

    def of_floor(self, size, key):
        return self.median(size, "qorvamel", key) / self.median(size, "qorvamel", key + "_floor")

    def over_floor(self, size, key):
        return self.median(size, "qorvamel", key) - self.median(size, "qorvamel", key + "_floor")

    def goal_table(self, goals):
        head = "| measure | " + " | ".join(f"{size:,}" for size in self.sizes) + " | goal | met |"
        out = [head, "|---|" + "---:|" * len(self.sizes) + "---|---|"]
        for goal in goals:
            cells, missed, judged = [], [], 0
            for size in self.sizes:
                lo, hi = self.spread(size, goal.key)
                cell = f"{self.ratio(size, goal.key):.2f} ({lo:.2f}-{hi:.2f})"
                if goal.key + "_floor" in self.samples[size]["qorvamel"]:
                    cell += (f", {self.over_floor(size, goal.key):.2f} ms over floor"
                             if goal.over_floor else
                             f", {self.of_floor(size, goal.key):.2f} of floor")
                met = self.met(goal, size)
                if met is not None:
                    judged += 1
                    if not met:
                        missed.append(f"{size:,}")
                cells.append(cell)
            verdict = ("" if not judged else "met" if not missed else
                       "not met" + ("" if len(missed) == judged else " at " + ", ".join(missed)))
            out.append(f"| {goal.label}, vs {goal.peer} | " + " | ".join(cells)
                       + f" | {goal.text} | {verdict} |")
        return "\n".join(out)

    def detail_table(self, details, goals):
        out = ["| lines | measure | qorvamel | peer | peer's | ratio | paired runs, quartiles |"
               " floor | goal | met |",
               "|---:|---|---:|---|---:|---:|---:|---:|---:|:---:|"]
        goals = {goal.key: goal for goal in goals}
        for size in self.sizes:
            for key, label, unit, peer in details:
                q, p = self.median(size, "qorvamel", key), self.median(size, "peer", key)
                lo, hi = self.spread(size, key)
                floor = (fmt(self.median(size, "qorvamel", key + "_floor"))
                         if key + "_floor" in self.samples[size]["qorvamel"] else "")
                goal, limit, met = goals.get(key), None, None
                if goal:
                    limit, met = goal.limit(size), self.met(goal, size)
                    if limit is None and goal.floor is not None:
                        limit = f"{goal.floor} of floor"
                    elif limit is None and goal.margin(size) is not None:
                        limit = f"floor + {goal.margin(size)} ms"
                out.append(f"| {size:,} | {label}, {unit} | {fmt(q)} | {peer} | {fmt(p)} | "
                           f"{q / p:.2f} | {lo:.2f}-{hi:.2f} | {floor} | "
                           f"{'' if limit is None else f'<= {limit}'} | "
                           f"{'' if met is None else ('yes' if met else 'no')} |")
        return "\n".join(out)


def viewers_on(term, args, binary, env, texts):
    """The viewing measures alone, both viewers on another terminal type: first frames, then
    traffic, in rounds as the main run has them."""
    env = dict(env, TERM=term)
    qorvamel, less = make_tools(binary, env, args.escdelay)
    terminfo = Terminfo(term)
    keys_of = key_sender(terminfo)

    results = Results(list(texts))
    print(f"bench: {term}", file=sys.stderr, flush=True)
    for run in range(args.runs + args.memory_runs):
        first_q = run % 2 == 0
        for size, (text, lines) in texts.items():
            for tool in (qorvamel, less) if first_q else (less, qorvamel):
                who = "qorvamel" if tool is qorvamel else "peer"
                if run < args.runs:
                    results.add(size, who, view_run(tool, text, keys_of))
                else:
                    results.add(size, who, traffic_run(tool, text, lines, keys_of, terminfo))
    return results, terminfo


def in_window(args, binary, env, texts):
    """The bytes of both viewers in a window of another size (args.window, COLSxROWS), on the
    largest text: traffic rounds alone."""
    cols, rows = (int(n) for n in args.window.split("x"))
    qorvamel, less = make_tools(binary, env, args.escdelay, rows)
    terminfo = Terminfo(args.term)
    keys_of = key_sender(terminfo)

    size = max(texts)
    text, lines = texts[size]
    results = Results([size])
    print(f"bench: a window of {args.window}", file=sys.stderr, flush=True)
    for run in range(args.memory_runs):
        for tool in (qorvamel, less) if run % 2 == 0 else (less, qorvamel):
            results.add(size, "qorvamel" if tool is qorvamel else "peer",
                        traffic_run(tool, text, lines, keys_of, terminfo, (rows, cols)))
    return results, rows


def portable_scroll(args, binary, env, texts):
    """The bytes of the portable unit's scroll beside less's: each text within the unit's limit
    written by `--unit --portable`, compiled by fpc -Mtp with a program that only calls scroll,
    and driven as the viewer is (the program takes no arguments and ignores the text's name after
    it); traffic rounds alone."""
    qorvamel, less = make_tools(binary, env, args.escdelay)
    terminfo = Terminfo(args.term)
    keys_of = key_sender(terminfo)
    sizes = [size for size in texts if size <= PORTABLE_LINES]
    programs = {}
    for size in sizes:
        folder = f"portable{size}"
        os.makedirs(folder, exist_ok=True)
        subprocess.run([binary, "--unit", "--portable", "--force", "--quiet",
                        os.path.join("..", texts[size][0]), "benchunit"],
                       cwd=folder, env=env, capture_output=True, check=True)
        with open(os.path.join(folder, "show.pas"), "w") as f:
            f.write("uses benchunit;\nbegin scroll end.\n")
        subprocess.run(["/usr/bin/fpc", "-Mtp", "show.pas"], cwd=folder, env=env,
                       capture_output=True, check=True)
        programs[size] = Tool("portable", [os.path.abspath(os.path.join(folder, "show"))],
                              qorvamel.env, qorvamel.keys, qorvamel.top_row, qorvamel.page)
    results = Results(sizes)
    print("bench: the portable unit's scroll", file=sys.stderr, flush=True)
    for run in range(args.memory_runs):
        for size in sizes:
            text, lines = texts[size]
            pair = (programs[size], less)
            for tool in pair if run % 2 == 0 else reversed(pair):
                results.add(size, "peer" if tool is less else "qorvamel",
                            traffic_run(tool, text, lines, keys_of, terminfo))
    return results


def rounds(args, texts, qorvamel, less, converter, env, keys_of, terminfo, label=""):
    """The timed rounds, then the traffic and memory rounds, over texts (size: name, lines)."""
    sizes = list(texts)
    results = Results(sizes)
    what = f" ({label})" if label else ""
    # Every round measures every size, so a burst of load on the machine touches all sizes alike.
    for run in range(args.runs):
        if run % 10 == 0:
            print(f"bench: timed round {run + 1} of {args.runs}{what}", file=sys.stderr, flush=True)
        first_q = run % 2 == 0
        for size in sizes:
            text = texts[size][0]
            for tool in (qorvamel, less) if first_q else (less, qorvamel):
                results.add(size, "qorvamel" if tool is qorvamel else "peer",
                            view_run(tool, text, keys_of))
            if args.floor:
                results.add(size, "qorvamel",
                            {"first_floor": first_frame_run([args.floor], text, less.env)})
            jobs = [("qorvamel", lambda: converter.run(text)),
                    ("qorvamel", lambda: {"convert_floor": converter.run(ONE_LINE)["convert"]}),
                    ("peer", lambda: convert_data2inc(text, env))]
            for who, job in jobs if first_q else reversed(jobs):
                results.add(size, who, job())
    print(f"bench: traffic and memory{what}", file=sys.stderr, flush=True)
    for run in range(args.memory_runs):
        first_q = run % 2 == 0
        for size in sizes:
            text, lines = texts[size]
            for tool in (qorvamel, less) if first_q else (less, qorvamel):
                results.add(size, "qorvamel" if tool is qorvamel else "peer",
                            traffic_run(tool, text, lines, keys_of, terminfo))
            jobs = [("qorvamel", lambda: converter.peak(text)),
                    ("peer", lambda: data2inc_peak(text, env))]
            for who, job in jobs if first_q else reversed(jobs):
                results.add(size, who, {"rss_convert": job()})
    return results


def benchmark(args):
    binary = os.path.abspath(args.bin)
    results_path = os.path.abspath(args.results)
    args.floor = args.floor and os.path.abspath(args.floor)
    for need in ("/usr/bin/less", "/usr/bin/data2inc", "/usr/bin/fpc", "/usr/bin/time"):
        if not os.access(need, os.X_OK):
            sys.exit(f"bench: {need} is needed (Debian packages less, fp-utils, fp-compiler, "
                     "time)")
    os.makedirs(args.work, exist_ok=True)
    os.chdir(args.work)
    env = {"PATH": "/usr/bin:/bin", "HOME": os.getcwd(), "TERM": args.term, "LANG": args.lang}
    qorvamel, less = make_tools(binary, env, args.escdelay)
    terminfo = Terminfo(args.term)
    keys_of = key_sender(terminfo)

    sizes = args.sizes or SIZES
    write_text(ONE_LINE, prose_lines(1))
    texts, wide_texts = {}, {}
    for size in sizes:
        texts[size] = (f"text{size}.txt", prose_lines(size))
        wide_texts[size] = (f"wide{size}.txt", wide_lines(size))
        for name, lines in (texts[size], wide_texts[size]):
            write_text(name, lines)
    converter = Converter(binary, qorvamel.env, texts[sizes[0]][0])

    load_before = os.getloadavg()[0]
    tools = (qorvamel, less, converter, env, keys_of, terminfo)
    results = rounds(args, texts, *tools)
    wide = rounds(args, wide_texts, *tools, "80-character lines")
    other = None
    if args.no_bce_term:
        other = viewers_on(args.no_bce_term, args, binary, env, texts)
    window = in_window(args, binary, env, texts) if args.window else None
    portable = portable_scroll(args, binary, env, texts)

    load = f"load average {load_before:.1f} at the start, {os.getloadavg()[0]:.1f} at the end"
    report = "\n".join([
        "# qorvamel benchmark",
        "",
        "Written by `make bench`; every figure below comes from the run that wrote this file.",
        "",
        f"Machine: {machine()}; {platform.system()} {platform.release()}; {load}.",
        f"Peers: {version(['/usr/bin/less', '--version'])} for viewing; "
        f"{version(['/usr/bin/data2inc', '-V'])} (`data2inc -b -s`) for conversion.",
        f"Conversion by qorvamel: {converter.how()}; the unit is flushed to disk (fsync) "
        "before it is renamed into place, as always.",
        f"Settings: raw pty {COLS}x{ROWS} (no terminal emulator), TERM={args.term}, "
        f"LANG={args.lang}, "
        + ("ESCDELAY unset for qorvamel, "
           if args.escdelay is None else f"ESCDELAY={args.escdelay} for qorvamel, ")
        + "LESS= and LESSHISTFILE=- for less. "
        f"Medians of {args.runs} timed runs and of {args.memory_runs} traffic and memory runs "
        "per size, qorvamel and its peer alternating which goes first, each round going through "
        "every size; "
        f"{PAGES} PgDn (less: f) and {STEPS} Down (less: j) per traffic run; "
        f"a page is 23 lines in qorvamel and {ROWS - 1} in less. "
        "Timed runs are spawned directly. Peak memory is the kernel's high-water mark of "
        "the program's own resident set (VmHWM): a viewer's read before it is told to quit, a "
        "conversion's at its exit (stopped there under ptrace).",
        "",
        "Ratios are qorvamel's median over the peer's (lower is better); in brackets the "
        "quartiles of the ratios of paired runs, which show the noise. The floor of a key is "
        "the least a terminal can be sent for it: the text of the rows it brings in, CR LF "
        f"each, and the indicator's digits that change, with {terminfo.indicator_bytes} bytes "
        "to reach them (save the cursor, address the first, two colours, restore)."
        + (" The floor of the first frame is the same spawn to first frame of `bench/floor.c`, "
           "a static program that only reads the text in 16 KB blocks and counts its line ends "
           "before it writes a frame: the least a viewer that counts its text first can take "
           "here." if args.floor else "")
        + " The floor of a conversion is qorvamel's conversion of a one-line text, run beside "
        "each: the start, the durable replace and the exit that every conversion takes.",
        "",
        "## Goals",
        "",
        results.goal_table(GOALS),
        "",
        "## Every measure",
        "",
        results.detail_table(DETAILS, GOALS),
        "",
    ] + wide_report(wide) + (no_bce_report(args.no_bce_term, *other) if other else [])
      + (window_report(args.window, *window) if window else [])
      + (portable_report(portable) if portable.sizes else []))
    print(report)
    with open(results_path, "w") as f:
        f.write(report)


def wide_report(results):
    return [
        f"## On lines of {COLS} characters",
        "",
        f"The same measures on texts of as many lines whose every line is {COLS} characters "
        "long (the prose run on with the next line's words).",
        "",
        results.goal_table(GOALS),
        "",
        results.detail_table(DETAILS, GOALS),
        "",
    ]


def window_report(window, results, rows):
    details = [row for row in DETAILS if row[0] in ("bytes_first", "pgdn", "down")]
    return [
        f"## In a window of {window}",
        "",
        f"The traffic runs alone in a pty of {window}, on the largest text: qorvamel lays its "
        f"screen out over the whole window, a page of {rows - 2} lines, less one of {rows - 1}.",
        "",
        results.goal_table(GOALS[2:4]),
        "",
        results.detail_table(details, GOALS[2:4]),
        "",
    ]


def portable_report(results):
    return [
        "## The portable unit's scroll",
        "",
        "The traffic runs alone for the scroll of a unit written by `--unit --portable` and "
        "compiled by `fpc -Mtp` with a program that only calls it, in the same raw pty, beside "
        f"less on the same texts. The unit takes at most {PORTABLE_LINES:,} lines on x86_64, so "
        "the texts above that have no column here.",
        "",
        results.goal_table(PORTABLE_GOALS),
        "",
        results.detail_table(PORTABLE_DETAILS, PORTABLE_GOALS),
        "",
    ]


def no_bce_report(term, results, terminfo):
    details = [row for row in DETAILS if row[0] in ("first", "last", "bytes_first", "pgdn", "down")]
    return [
        f"## On {term}, a terminal without bce",
        "",
        f"The same viewings with TERM={term} (as inside tmux), on the same raw pty. Without "
        "background-colour erase the blue blanks of every row that comes in must be written, "
        "where less, on the terminal's default background, needs none: so the floor here is "
        f"each new row's {COLS} columns, CR LF, and the indicator's digits that change with "
        f"{terminfo.indicator_bytes} bytes to reach them, and less's bytes lie below it.",
        "",
        results.goal_table(NO_BCE_GOALS),
        "",
        results.detail_table(details, NO_BCE_GOALS),
        "",
    ]


def profile(args):
    """One run of qorvamel under a wrapper (perf, valgrind), driven as the benchmark drives it."""
    global DEADLINE
    DEADLINE = 600.0
    binary = os.path.abspath(args.bin)
    os.makedirs(args.work, exist_ok=True)
    os.chdir(args.work)
    env = {"PATH": "/usr/bin:/bin", "HOME": os.getcwd(), "TERM": args.term, "LANG": args.lang}
    if args.escdelay is not None:
        env["ESCDELAY"] = str(args.escdelay)
    size = args.sizes[0] if args.sizes else SIZES[-1]
    text = f"text{size}.txt"
    lines = prose_lines(size)
    write_text(text, lines)
    argv = args.wrap.split() + [binary, text]
    argv[0] = shutil.which(argv[0]) or argv[0]
    terminfo = Terminfo(args.term)
    if args.scenario == "convert":
        argv[-1:] = ["--unit", "--force", text, "benchunit"]
        ms, status, cpu = spawn_quiet(argv, env)
        print(f"profile: status {status}, CPU {cpu:.1f} ms, {ms:.1f} ms", file=sys.stderr)
        return
    s = Session(argv, env)
    s.wait_for(FIRST_MARK, 0)
    keys = [("kend", 1)]
    if args.scenario == "page":
        keys = [("knp", PAGES), ("khome", 1), ("kcud1", STEPS)]
    for cap, count in keys:
        for _ in range(count):
            s.send(terminfo.key(cap, bytes(s.out)))
            s.settle()
    s.send(b"\x1b")
    _, status, usage = s.finish()
    print(f"profile: status {status}, CPU {cpu_ms(usage):.1f} ms, {len(s.out)} bytes out",
          file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="the qorvamel binary")
    parser.add_argument("--work", required=True, help="directory for the texts and outputs")
    parser.add_argument("--results", default="bench/results.md")
    parser.add_argument("--runs", type=int, default=51, help="timed runs per size")
    parser.add_argument("--memory-runs", type=int, default=9,
                        help="traffic and memory runs per size")
    parser.add_argument("--sizes", type=int, nargs="*", help="text sizes in lines")
    parser.add_argument("--floor", default="",
                        help="a program that only reads and counts the text before its first "
                        "frame (bench/floor.c), timed beside the viewers")
    parser.add_argument("--escdelay", type=int, default=None,
                        help="set ESCDELAY for qorvamel (unset by default)")
    parser.add_argument("--term", default="xterm-256color")
    parser.add_argument("--lang", default="C.UTF-8")
    parser.add_argument("--no-bce-term", default="tmux-256color",
                        help="a terminal type without bce to measure the viewers on too "
                        "(empty: none)")
    parser.add_argument("--window", default="132x50",
                        help="another window size (COLSxROWS) to measure the bytes in too "
                        "(empty: none)")
    parser.add_argument("--profile", choices=("view", "page", "convert"), dest="scenario",
                        help="instead of the benchmark, one qorvamel run under --wrap: "
                        "view (End, Esc), page (PgDn and Down as in the traffic runs, Esc) "
                        "or convert (--unit --force, no terminal)")
    parser.add_argument("--wrap", default="", help="command to run qorvamel under, for --profile")
    args = parser.parse_args()
    if args.scenario:
        profile(args)
    else:
        benchmark(args)


if __name__ == "__main__":
    main()
