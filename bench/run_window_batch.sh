#!/usr/bin/env bash
# Measures the main window's batch over many small files against zqv-convert over the same files: FILES
# (default 20000) files of 1 to 4 short CR LF lines in code page 1251, converted 1251 to 866 by each in a
# folder of its own. Target: the window takes at most 1.1x the time of zqv-convert. Each figure is the
# median of RUNS rounds (default 3). The files go to a fresh directory under WORK_DIR (default $TMPDIR or
# /tmp), which should be on a disk rather than in memory.
#
# Usage: bench/run_window_batch.sh [build-dir]
set -euo pipefail

build=${1:-build}
converter=$(realpath "$build/converter/zqv-convert")
window=$(realpath "$build/bench/WindowBatch")
files=${FILES:-20000}
runs=${RUNS:-3}
work=$(mktemp -d "${WORK_DIR:-${TMPDIR:-/tmp}}/zqv-window-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ZQV_CODE_PAGES=1251/866 QT_QPA_PLATFORM=offscreen

# make_files FOLDER: the same small files every time.
make_files() {
    python3 - "$1" "$files" <<'PYTHON'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder)
# Words rather than letters in random order: the encoding guard rightly doubts letter soup.
words = ("привет мир текст файл строка кодировка документ программа данные система пользователь окно "
         "время работа письмо отчёт таблица список адрес город улица дом номер день год").encode("cp1251").split()
pick = random.Random(866)
for i in range(count):
    lines = [b" ".join(pick.choice(words) for _ in range(pick.randint(2, 7))) for _ in range(pick.randint(1, 4))]
    with open(os.path.join(folder, "f%05d.txt" % i), "wb") as f:
        f.write(b"\r\n".join(lines) + b"\r\n")
PYTHON
    sync
}

median() { printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A times
for ((round = 0; round < runs; round++)); do
    rm -rf "$work/cli" "$work/window"
    make_files "$work/cli"
    start=$EPOCHREALTIME
    (cd "$work/cli" && find . -name '*.txt' -print0 | sort -z | xargs -0 "$converter" --ansi-to-oem >/dev/null)
    end=$EPOCHREALTIME
    times[cli]+="$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }') "

    make_files "$work/window"
    read -r seconds converted < <("$window" "$work/window")
    [ "$converted" = "$files" ] || { echo "FAIL: the window converted $converted of $files files" >&2; exit 1; }
    times[window]+="$seconds "
    cmp -s <(cd "$work/cli" && cat f*.txt) <(cd "$work/window" && cat f*.txt) ||
        { echo "FAIL: the window's files differ from zqv-convert's" >&2; exit 1; }
done

cli=$(median "${times[cli]}")
window_time=$(median "${times[window]}")
ratio=$(awk -v a="$window_time" -v b="$cli" 'BEGIN { printf "%.2f", a / b }')
verdict=$(awk -v r="$ratio" 'BEGIN { print r <= 1.1 ? "ok" : "MISSED" }')
echo "medians of $runs rounds over $files files; load average: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
printf '%-36s %8s s\n' "zqv-convert --ansi-to-oem" "$cli" "window batch, no confirmation" "$window_time"
printf '%-36s %8sx   target <= 1.1x   %s\n' "window time of zqv-convert's:" "$ratio" "$verdict"
