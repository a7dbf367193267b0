#!/usr/bin/env python3
"""Generates the CP932 corpus, runs Korvan's in-process benchmark and the peers on the same
files, prints one table and writes it to bench/RESULTS.md. Called by scripts/bench.sh."""
import os
import platform
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
CORPUS = os.path.join(BUILD, "bench-corpus")
SIZES = [2, 20, 50]

# Prose pieces; the extension characters are NEC (①Ⅰ㈱≒) and IBM (ⅰ髙﨑) rows of CP932.
PIECES = [
    "吾輩は猫である。", "名前はまだ無い。", "どこで生れたかとんと見当がつかぬ。",
    "何でも薄暗いじめじめした所で", "ニャーニャー泣いていた事だけは記憶している。",
    "東京の夏は暑い。", "ｶﾀｶﾅの看板が見える。", "ABC 123 の試験、", "第①章 Ⅰ 株式会社㈱",
    "およそ≒百", "ⅰ番目の髙橋さんと﨑山さん。", "それから", "のんびりと歩いた。",
]


def line_text(rng, index):
    words = [rng.choice(PIECES) for _ in range(rng.randint(2, 5))]
    if index % 25 == 0:  # about 40 replace-all matches per 1,000 lines
        words.insert(rng.randint(0, len(words)), "ﾈｺ")
    return "".join(words)


def make_corpus():
    os.makedirs(CORPUS, exist_ok=True)
    for mb in SIZES:
        path = os.path.join(CORPUS, f"prose_{mb}MB.txt")
        if os.path.exists(path):
            continue
        rng = random.Random(mb)
        target = mb * 1024 * 1024
        chunks, size, index = [], 0, 0
        while size < target:
            b = (line_text(rng, index) + "\r\n").encode("cp932")
            chunks.append(b)
            size += len(b)
            index += 1
        chunks.append("最後の行に終わりの印がある。\r\n".encode("cp932"))
        with open(path, "wb") as f:
            f.write(b"".join(chunks))
    path = os.path.join(CORPUS, "long_lines.txt")
    if not os.path.exists(path):
        rng = random.Random(7)
        lines = []
        for i in range(20):
            text = ""
            while len(text) < 100000:
                text += rng.choice(PIECES)
            lines.append(text[:100000])
        with open(path, "wb") as f:
            f.write("\r\n".join(lines).encode("cp932") + b"\r\n")


def run_figures(args):
    out = subprocess.run(args, capture_output=True, text=True, check=False).stdout
    figures = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3:
            figures[parts[0]] = float(parts[1])
    return figures


def child_cpu(args, **kw):
    """Runs a program; returns (CPU seconds user+system, peak RSS MB) of that child alone."""
    kw.setdefault("stdout", subprocess.DEVNULL)
    proc = subprocess.Popen(args, stderr=subprocess.DEVNULL, **kw)
    _, status, usage = os.wait4(proc.pid, 0)
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024, status


def vim_substitute(path):
    if not shutil.which("vim"):
        return None
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "doc.txt")
        shutil.copy(path, copy)
        cpu, rss, status = child_cpu(
            ["vim", "-es", "-u", "NONE", "-i", "NONE", "-N", "--cmd", "set encoding=utf-8",
             "-c", "e ++enc=cp932 ++ff=dos " + copy, "-c", "%s/ﾈｺ/ねこ/g", "-c", "w", "-c", "q!"])
        return cpu * 1000 if status == 0 else None


def iconv_roundtrip(path):
    if not shutil.which("iconv"):
        return None
    with tempfile.TemporaryDirectory() as tmp:
        mid, back = os.path.join(tmp, "u8"), os.path.join(tmp, "back")
        with open(mid, "wb") as out:
            cpu1, _, s1 = child_cpu(["iconv", "-f", "CP932", "-t", "UTF-16LE", path], stdout=out)
        with open(back, "wb") as out:
            cpu2, _, s2 = child_cpu(["iconv", "-f", "UTF-16LE", "-t", "CP932", mid], stdout=out)
        return (cpu1 + cpu2) * 1000 if s1 == 0 and s2 == 0 else None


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


def gui_open(program, path, display):
    """CPU time until the editor's CPU stays idle for 2 s, and its VmHWM then."""
    exe = shutil.which(program)
    if not exe:
        return None
    env = dict(os.environ, DISPLAY=display, LANG="ja_JP.UTF-8", LC_ALL="C.UTF-8")
    env.pop("QT_QPA_PLATFORM", None)
    with tempfile.TemporaryDirectory() as tmp:
        env["HOME"] = tmp
        env["XDG_CONFIG_HOME"] = tmp
        copy = os.path.join(tmp, "doc.txt")
        shutil.copy(path, copy)
        args = [exe, copy]
        if shutil.which("dbus-run-session"):
            args = ["dbus-run-session", "--"] + args
        proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            pid = find_child(proc.pid, os.path.basename(exe))
            if pid is None:
                return None
            last, idle_since, start = -1.0, None, time.time()
            while time.time() - start < 120:
                time.sleep(0.25)
                cpu = proc_cpu_s(pid)
                if cpu == last:
                    idle_since = idle_since or time.time()
                    if time.time() - idle_since >= 2:
                        return cpu * 1000, proc_hwm_mb(pid)
                else:
                    idle_since, last = None, cpu
            return None
        except (FileNotFoundError, ProcessLookupError):
            return None
        finally:
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()


def find_child(root, name):
    """The editor's process: root itself or a descendant named name."""
    deadline = time.time() + 10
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
    return None


def fmt(v, unit="ms"):
    if v is None:
        return "n/a"
    return f"{v:.1f} {unit}" if v < 100 else f"{v:.0f} {unit}"


def ratio(a, b):
    return f"{a / b:.2f}x" if a is not None and b else "n/a"


def main():
    make_corpus()
    bench = os.path.join(BUILD, "bench", "bench_korvan")
    if not os.path.exists(bench):
        bench = os.path.join(BUILD, "bench_korvan")
    ours = {mb: run_figures([bench, os.path.join(CORPUS, f"prose_{mb}MB.txt")]) for mb in SIZES}
    long_lines = run_figures([bench, os.path.join(CORPUS, "long_lines.txt"), "long"])

    scan = run_figures([os.path.join(BUILD, "bench", "bench_scan")]) if os.path.exists(
        os.path.join(BUILD, "bench", "bench_scan")) else {}
    printing = run_figures([os.path.join(BUILD, "bench", "bench_print"), "1000"])

    peers = {}
    xvfb = None
    display = ":97"
    if shutil.which("Xvfb"):
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten",
                                 "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
    try:
        for mb in SIZES:
            path = os.path.join(CORPUS, f"prose_{mb}MB.txt")
            peers[mb] = {"vim": vim_substitute(path), "iconv": iconv_roundtrip(path)}
            for editor in ("featherpad", "mousepad"):
                peers[mb][editor] = gui_open(editor, path, display) if xvfb else None
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()

    rows = []

    def row(name, figure, target=None, peer=None, peer_name="", unit="ms"):
        a, b = ours[2].get(figure), ours[20].get(figure)
        c = ours[50].get(figure)
        p = peer(20) if peer else None
        rows.append([name, fmt(a, unit), fmt(b, unit), fmt(c, unit), fmt(target) if target else "",
                     ratio(b, target) if target else "", f"{peer_name} {fmt(p)}" if peer else "",
                     ratio(b, p) if peer else "", ratio(b, a)])

    gui = lambda ed: (lambda mb: peers[mb][ed][0] if peers[mb].get(ed) else None)
    row("open to first paint", "open_to_first_paint", 1200, gui("featherpad"), "featherpad")
    row("open to first paint", "open_to_first_paint", None, gui("mousepad"), "mousepad")
    row("save", "save", 300, lambda mb: peers[mb]["iconv"], "iconv decode+encode")
    row("count_all_words", "count_all_words", 100)
    row("count_all_lines, wrap off", "count_all_lines_wrap_off")
    row("count_all_lines, wrap on", "count_all_lines_wrap_on")
    row("count_word (frequent の)", "count_word_frequent", 100)
    row("forward search to last match", "forward_search_last", 50)
    row("replace-all ﾈｺ→ねこ", "replace_all", 2000)
    row("alignment of whole document", "alignment_center")
    row("typing at end, median", "typing_end_wrap_off_median")
    row("typing at end, p95", "typing_end_wrap_off_p95", 16)
    row("peak memory VmHWM", "vm_hwm_end", unit="MB")
    row("steady memory VmRSS after open", "vm_rss_after_open", unit="MB")
    row("VmRSS after all of the above", "vm_rss_end", unit="MB")
    for mb in SIZES:
        o = ours[mb]
        total = sum(o.get(k, 0) for k in ("open_to_first_paint", "replace_all", "save"))
        o["open_replace_save"] = total
    row("open+replace-all+save", "open_replace_save", None, lambda mb: peers[mb]["vim"],
        "vim -es")

    header = ["operation", "2 MB", "20 MB", "50 MB", "target (20 MB)", "20 MB / target",
              "peer (20 MB)", "20 MB / peer", "growth 2→20 MB"]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(r) + " |" for r in rows]
    extra = []
    for mb in SIZES:
        size = os.path.getsize(os.path.join(CORPUS, f"prose_{mb}MB.txt")) / 1048576
        rss = ours[mb].get("vm_rss_after_open")
        end = ours[mb].get("vm_rss_end")
        extra.append(f"- {mb} MB: steady RSS after open {fmt(rss, 'MB')} = "
                     f"{(rss / size) if rss else 0:.1f}× the file (target ≤ 8×), after all "
                     f"operations {(end / size) if end else 0:.1f}×; "
                     + ", ".join(f"{k} {fmt(v[0]) + ' CPU, VmHWM ' + fmt(v[1], 'MB') if isinstance(v, tuple) else fmt(v)}"
                                 for k, v in peers[mb].items()))
    for k in ("long_line_typing_wrap_off_median", "long_line_typing_wrap_off_p95",
              "long_line_typing_wrap_on_median", "long_line_typing_wrap_on_p95"):
        extra.append(f"- 20 lines of 100,000 characters, {k.replace('long_line_typing_', '')}: "
                     f"{fmt(long_lines.get(k))} per key")
    for k, v in sorted(scan.items()):
        if "1000000" in k or "1MB" in k or "growth" in k:
            extra.append(f"- command scan {k}: {v}")
    for k, v in sorted(printing.items()):
        extra.append(f"- print 1,000 lines to PDF, {k}: {v}")

    cpu = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    machine = (f"{platform.node()}: {cpu}, {os.cpu_count()} cores, "
               f"{os.sysconf('SC_PAGE_SIZE') * os.sysconf('SC_PHYS_PAGES') / 2**30:.1f} GB, "
               f"{platform.system()} {platform.release()}, {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}")
    text = "\n".join([
        "# Benchmark results", "",
        f"Machine: {machine}. The machine was shared with other builds while this ran.", "",
        "Korvan figures are CPU time of the GUI thread (CLOCK_THREAD_CPUTIME_ID) in a real "
        "main window on the offscreen platform; peers are CPU time of the child process "
        "(getrusage; GUI editors: CPU time until idle for 2 s under Xvfb). Wall time is not "
        "reported because other work on the machine distorts it.", "",
        *lines, "", *extra, ""])
    print(text)
    with open(os.path.join(ROOT, "bench", "RESULTS.md"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
