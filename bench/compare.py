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

import gui_peers

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
CORPUS = os.path.join(BUILD, "bench-corpus")
SIZES = [2, 20, 50]
SEARCH, REPLACEMENT = "ﾈｺ", "ねこ"  # the same word for Korvan (bench_korvan) and every peer
GUI_PEERS = ("featherpad", "mousepad", "kate")
FIND_SIZES = [2, 5, 20, 50]  # find=ka>> is also timed on 5 MB, where it once froze the window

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
        words.insert(rng.randint(0, len(words)), SEARCH)
    return "".join(words)


def make_corpus():
    os.makedirs(CORPUS, exist_ok=True)
    for mb in sorted(set(SIZES + FIND_SIZES)):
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
             "-c", "e ++enc=cp932 ++ff=dos " + copy, "-c", f"%s/{SEARCH}/{REPLACEMENT}/g",
             "-c", "w", "-c", "q!"])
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


def plain_name(name):
    return name.split(" (target")[0]


def peer_label(cell):
    """A peer cell without its figure: "vim -es 1337 ms" -> "vim -es"."""
    words = cell.split(" ") if cell else []
    if words and words[-1] == "n/a":
        words = words[:-1]
    elif len(words) >= 2 and words[-1] in ("ms", "MB"):
        words = words[:-2]
    return " ".join(words)


def committed_20mb():
    """The 20 MB column of the table in bench/RESULTS.md as committed, by operation and peer."""
    figures = {}
    try:
        with open(os.path.join(ROOT, "bench", "RESULTS.md")) as f:
            lines = f.read().splitlines()
    except OSError:
        return figures
    header = None
    for line in lines:
        if not line.startswith("| "):
            continue
        cells = [c.strip() for c in line.strip("|").split("|")]
        if cells[0] == "operation":
            header = cells
            continue
        if header and "20 MB" in header and "peer (20 MB)" in header:
            figures[(plain_name(cells[0]), peer_label(cells[header.index("peer (20 MB)")]))] = \
                cells[header.index("20 MB")]
    return figures


def fmt(v, unit="ms"):
    if v is None:
        return "n/a"
    return f"{v:.1f} {unit}" if v < 100 else f"{v:.0f} {unit}"


def ratio(a, b):
    return f"{a / b:.2f}x" if a is not None and b else "n/a"


def gui_summary(editor, r):
    text = f"{editor} open {fmt(r['open_ms'])} CPU, VmHWM {fmt(r['open_hwm_mb'], 'MB')}"
    if r["replace_ms"] is not None:
        text += (f", replace-all {fmt(r['replace_ms'])} CPU ({r['replaced']} replaced, "
                 "saved text checked)")
    return text + (f" [{r['note']}]" if r["note"] else "")


def main():
    load_before = os.getloadavg()[0]
    make_corpus()
    bench = os.path.join(BUILD, "bench", "bench_korvan")
    if not os.path.exists(bench):
        bench = os.path.join(BUILD, "bench_korvan")
    ours = {mb: run_figures([bench, os.path.join(CORPUS, f"prose_{mb}MB.txt")]) for mb in SIZES}
    long_lines = run_figures([bench, os.path.join(CORPUS, "long_lines.txt"), "long"])

    # Wall-clock figures of a stepped load, and replace-all at hundreds of thousands of matches.
    loading = {mb: run_figures([os.path.join(BUILD, "bench", "bench_loading"),
                                os.path.join(CORPUS, f"prose_{mb}MB.txt")]) for mb in SIZES}
    frequent = {mb: run_figures([os.path.join(BUILD, "bench", "bench_replace"),
                                 os.path.join(CORPUS, f"prose_{mb}MB.txt")]) for mb in SIZES}
    generated = {mb: run_figures([os.path.join(BUILD, "bench", "bench_replace"), f"lines:{mb}"])
                 for mb in SIZES}
    proofread = {mb: run_figures([os.path.join(BUILD, "bench", "bench_proofread"),
                                  os.path.join(CORPUS, f"prose_{mb}MB.txt")]) for mb in SIZES}
    for mb in SIZES:
        for key in ("find_command", "check_style_command"):
            ours[mb][key] = proofread[mb].get(key)
        for key in ("steps_first_text_visible", "steps_fully_loaded", "steps_longest_stall",
                    "utf8_steps_longest_stall"):
            ours[mb][key] = loading[mb].get(key)
        ours[mb]["replace_frequent"] = frequent[mb].get("replace_all_frequent")
        ours[mb]["replace_generated"] = generated[mb].get("replace_all_frequent")

    # find=ka>>, check_sjis>> and check_style>> in the shown window: stalls from Enter.
    finding = {mb: run_figures([os.path.join(BUILD, "bench", "bench_find_window"),
                                os.path.join(CORPUS, f"prose_{mb}MB.txt"), "ka"])
               for mb in FIND_SIZES}
    for mb in SIZES:
        ours[mb].update(finding[mb])

    scan = run_figures([os.path.join(BUILD, "bench", "bench_scan")]) if os.path.exists(
        os.path.join(BUILD, "bench", "bench_scan")) else {}
    printing = run_figures([os.path.join(BUILD, "bench", "bench_print"), "1000"])
    # The manuscript window: first sheet and paging at 2 and 50 MB, a 1,311-sheet PDF.
    genko = run_figures([os.path.join(BUILD, "bench", "bench_genko_window")])

    peers = {}
    with gui_peers.Xvfb() as xvfb:
        for mb in SIZES:
            path = os.path.join(CORPUS, f"prose_{mb}MB.txt")
            peers[mb] = {"vim": vim_substitute(path), "iconv": iconv_roundtrip(path)}
            for editor in GUI_PEERS:
                peers[mb][editor] = gui_peers.run_peer(editor, path, xvfb.display, SEARCH,
                                                       REPLACEMENT)

    rows = []
    before = committed_20mb()

    def row(name, figure, target=None, peer=None, peer_name="", unit="ms"):
        a, b = ours[2].get(figure), ours[20].get(figure)
        c = ours[50].get(figure)
        p = peer(20) if peer else None
        rows.append([name, fmt(a, unit), fmt(b, unit), fmt(c, unit),
                     before.get((plain_name(name), peer_name), ""), fmt(target, unit) if target else "",
                     ratio(b, target) if target else "", f"{peer_name} {fmt(p)}" if peer else "",
                     ratio(b, p) if peer else "", ratio(b, a)])

    gui = lambda ed, key: (lambda mb: peers[mb][ed][key])
    label = lambda ed: f"{ed} ({gui_peers.PEERS[ed][4]})" if gui_peers.PEERS[ed][4] else ed
    row("open to first paint", "open_to_first_paint", 1200, gui("featherpad", "open_ms"),
        label("featherpad"))
    row("open to first paint", "open_to_first_paint", None, gui("mousepad", "open_ms"),
        label("mousepad"))
    row("open: first text visible (wall)", "steps_first_text_visible", 500)
    row("open: fully loaded (wall)", "steps_fully_loaded", 1200)
    row("open: longest stall while loading (wall)", "steps_longest_stall", 100)
    row("open the text as UTF-8 (1.5 × the bytes): longest stall (wall)",
        "utf8_steps_longest_stall", 100)
    row("save", "save", 300, lambda mb: peers[mb]["iconv"], "iconv decode+encode")
    row("count_all_words", "count_all_words", 100)
    row("count_all_lines, wrap off", "count_all_lines_wrap_off")
    open_20 = ours[20].get("open_to_first_paint")
    row("count_all_lines, wrap on (target 1.3 × open)", "count_all_lines_wrap_on",
        1.3 * open_20 if open_20 else None)
    row("count_all_lines, wrap on, after a resize (target 1.3 × open)",
        "count_all_lines_wrap_on_after_resize", 1.3 * open_20 if open_20 else None)
    row("count_all_lines, wrap on, after an edit", "count_all_lines_wrap_on_after_edit", 50)
    row("display lines sent to QTextLayout", "display_lines_sent_to_layout", unit="%")
    row("count_word (frequent の)", "count_word_frequent", 100)
    row("forward search to last match", "forward_search_last", 50)
    row(f"replace-all {SEARCH}→{REPLACEMENT}", "replace_all", 2000)
    matches = lambda figures: f"{int(figures[20].get('replace_all_frequent_matches', 0)):,}"
    row(f"replace-all 。→． ({matches(frequent)} matches at 20 MB)", "replace_frequent", 2000)
    row(f"replace-all, generated lines ({matches(generated)} matches at 20 MB)",
        "replace_generated", 2000)
    for editor in GUI_PEERS:
        row(f"replace-all {SEARCH}→{REPLACEMENT} vs {editor}", "replace_all", None,
            gui(editor, "replace_ms"), label(editor))
    row("find=ねこ>>, kana and width forgiven (wall)", "find_command", 1000)
    finds = lambda figures: f"{int(figures[20].get('find_romaji_findings', 0)):,}"
    row(f"find=ka>> ({finds(finding)} matches at 20 MB): longest stall from Enter (wall)",
        "find_romaji_longest_stall", 100)
    row("find=ka>>: listing in the viewer from Enter (wall)", "find_romaji_listing_ready", 1000)
    row("find=ka>>: longest stall, GUI thread's CPU time", "find_romaji_longest_stall_cpu", 100)
    row("find=ka>>: lines handed to the viewer", "find_romaji_viewer_lines", unit="lines")
    row("check_sjis>>, a finding on every line: longest stall (wall)",
        "check_sjis_full_longest_stall", 100)
    row("check_style>>, a finding on every line: longest stall (wall)",
        "check_style_full_longest_stall", 100)
    row("check_style>> (wall; target 1 s at 2 MB)", "check_style_command")
    row("alignment of whole document", "alignment_center")
    row("typing at end, median", "typing_end_wrap_off_median")
    row("typing at end, p95", "typing_end_wrap_off_p95", 16)
    size_20 = os.path.getsize(os.path.join(CORPUS, "prose_20MB.txt")) / 1048576
    row("peak memory VmHWM (target 8 × the file)", "vm_hwm_end", 8 * size_20, unit="MB")
    row("steady memory VmRSS after open", "vm_rss_after_open", unit="MB")
    row("VmRSS after all of the above", "vm_rss_end", unit="MB")
    for mb in SIZES:
        o = ours[mb]
        total = sum(o.get(k, 0) for k in ("open_to_first_paint", "replace_all", "save"))
        o["open_replace_save"] = total
    row("open+replace-all+save", "open_replace_save", None, lambda mb: peers[mb]["vim"],
        "vim -es")

    # The manuscript window is measured on 2 and 50 MB: the 50 MB figure is held to the target.
    for name, key in (("manuscript window, turning far right after an edit", "genko_turn_after_edit"),
                      ("manuscript window, PDF right after an edit, until the job began",
                       "genko_pdf_begun_after_edit"),
                      ("manuscript window, print right after an edit, until the job began",
                       "genko_print_begun_after_edit")):
        for suffix, target in (("", None), (" longest stall", 100)):
            figure = key if not suffix else key.replace("_begun", "") + "_longest_stall"
            a, c = genko.get(f"{figure}_2MB"), genko.get(f"{figure}_50MB")
            rows.append([f"{name}{suffix} (wall; 50 MB to the target)", fmt(a), "", fmt(c),
                         before.get((f"{name}{suffix} (wall; 50 MB to the target)", ""), ""),
                         fmt(target) if target else "", ratio(c, target) if target else "",
                         "", "", ""])
    # Kate's own rows: it opens, replaces and holds memory at every size.
    for name, key, unit in (("kate: open, CPU until idle", "open_ms", "ms"),
                            ("kate: replace-all ﾈｺ→ねこ, CPU", "replace_ms", "ms"),
                            ("kate: VmHWM after open", "open_hwm_mb", "MB")):
        a, b, c = (peers[mb]["kate"][key] for mb in SIZES)
        ours_key = {"open_ms": "open_to_first_paint", "replace_ms": "replace_all",
                    "open_hwm_mb": "vm_hwm_after_open"}[key]
        rows.append([name, fmt(a, unit), fmt(b, unit), fmt(c, unit),
                     before.get((name, ""), ""), "", "", f"Korvan {fmt(ours[20].get(ours_key), unit)}",
                     ratio(ours[20].get(ours_key), b), ratio(b, a)])

    header = ["operation", "2 MB", "20 MB", "50 MB", "20 MB, last committed", "target (20 MB)",
              "20 MB / target",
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
                     f"operations {(end / size) if end else 0:.1f}×; vim {fmt(peers[mb]['vim'])}, "
                     f"iconv {fmt(peers[mb]['iconv'])}; "
                     + "; ".join(gui_summary(e, peers[mb][e]) for e in GUI_PEERS))
    extra.append("- replace-all growth 2→20 MB: Korvan "
                 + ratio(ours[20].get("replace_all"), ours[2].get("replace_all")) + ", "
                 + ", ".join(e + " " + ratio(peers[20][e]["replace_ms"], peers[2][e]["replace_ms"])
                             for e in GUI_PEERS))
    for k in ("long_line_typing_wrap_off_median", "long_line_typing_wrap_off_p95",
              "long_line_typing_wrap_on_median", "long_line_typing_wrap_on_p95"):
        extra.append(f"- 20 lines of 100,000 characters, {k.replace('long_line_typing_', '')}: "
                     f"{fmt(long_lines.get(k))} per key")
    for k, v in sorted(scan.items()):
        if "1000000" in k or "1MB" in k or "growth" in k:
            extra.append(f"- command scan {k}: {v}")
    for k, v in sorted(printing.items()):
        extra.append(f"- print 1,000 lines, {k}: {v}")
    for k, v in genko.items():
        extra.append(f"- manuscript window, {k}: {v}")
    for mb in FIND_SIZES:
        f = finding[mb]
        extra.append(f"- {mb} MB, find=ka>>: {int(f.get('find_romaji_findings', 0)):,} matches, "
                     f"longest stall {fmt(f.get('find_romaji_longest_stall'))}, listing ready "
                     f"{fmt(f.get('find_romaji_listing_ready'))}, viewer given "
                     f"{int(f.get('find_romaji_viewer_lines', 0)):,} lines; check_sjis>> and "
                     f"check_style>> on a finding a line: "
                     f"{int(f.get('check_sjis_full_findings', 0)):,} and "
                     f"{int(f.get('check_style_full_findings', 0)):,} findings, longest stalls "
                     f"{fmt(f.get('check_sjis_full_longest_stall'))} and "
                     f"{fmt(f.get('check_style_full_longest_stall'))}")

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
        f"Machine: {machine}. Load average (1 min) {load_before:.2f} before the run and "
        f"{os.getloadavg()[0]:.2f} at its end, which counts the run itself.", "",
        "Korvan figures are CPU time of the GUI thread (CLOCK_THREAD_CPUTIME_ID) in a real "
        "main window on the offscreen platform; peers are CPU time of the child process "
        "(getrusage). GUI editors run under Xvfb in a private home and are driven "
        "with xdotool like a user: open the file, CPU time until idle for 2 s; then the "
        "replace bar or dialog by its shortcut, the words typed, replace-all triggered by "
        "its key, CPU time from the trigger until idle again; then saved and the saved text "
        "compared with the expected result. featherpad detects CP932 itself under "
        "LANG=ja_JP.UTF-8. mousepad offers no CP932 and its Shift_JIS lacks the NEC/IBM "
        "characters of the corpus, so it opens the same text as UTF-8. kate is told CP932 "
        "(windows-31j) on its command line and runs in English; its search bar takes the words "
        "as \\xhhhh escapes, typed in ASCII. Rows marked (wall) "
        "are wall-clock time, which other work on the machine lengthens.", "",
        *lines, "", *extra, ""])
    print(text)
    with open(os.path.join(ROOT, "bench", "RESULTS.md"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
