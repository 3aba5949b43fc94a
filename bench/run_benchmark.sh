#!/usr/bin/env bash
# Measures zqv-convert on a 100 MiB windows-1251 file of CR LF lines (20 to 120 bytes) beside iconv and
# cp + sync, then the same size with LF-only line ends (one line), then 10 000 files of 2 KiB of such lines
# in one call beside dos2unix converting the same files in place plus one sync, and checks the targets:
#   at least 4x faster than iconv; within 1.3x of cp + sync; peak memory under 16 MiB for both files;
#   LF-only no slower per byte than CR LF by more than 1.2x; the 10 000 files within 1.5x of dos2unix + sync;
#   the CR LF file written with --line-ends=lf no slower than with CR LF (1.05x allowed for noise).
# Then 10 000 files of 2 KiB of each other kind of text, converted with --force (the guard reads each file
# all the same), beside dos2unix + sync of the same files: German in 1252 (1252/850), text in DOS 866 under
# 1251/866 (converted already), Hebrew in 1255 under 1251/866 (another pair's page), letter soup (words of
# random 1251 letters) and byte soup (random bytes outside ASCII between spaces); each within 1.5x.
# Then the same text in DOS 866 to UTF-8 in place and back, beside iconv of each direction and cp + sync
# of the UTF-8 file (the larger one): at least 2x faster than iconv, within 1.5x of cp + sync, peak memory
# under 16 MiB; and the Windows-1251 text to UTF-8 and back: at least 3x faster than iconv, within 1.3x of
# cp + sync, peak memory under 16 MiB; both to UTF-8 with --line-ends=lf no slower than with CR LF (1.05x
# allowed for noise).
# Each figure is the median of RUNS rounds (default 5), each round running every case once. Other work
# on the machine slows the CPU-bound converters more than cp + sync, so the load average is printed with
# the figures. The files go to a fresh directory under WORK_DIR (default $TMPDIR or /tmp), which should
# be on a disk rather than in memory.
#
# Usage: bench/run_benchmark.sh [build-dir]
set -euo pipefail

build=${1:-build}
converter=$(realpath "$build/converter/zqv-convert")
runs=${RUNS:-5}
work=$(mktemp -d "${WORK_DIR:-${TMPDIR:-/tmp}}/zqv-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - crlf.txt lf.txt small small-expected kinds <<'PYTHON'
import os, random, sys
# Russian words in code page 1251, some capitalised or followed by punctuation, and numbers: text that the
# encoding guard settles as the source code page, as it does ordinary files.
words = ("привет мир текст файл строка кодировка документ программа данные система пользователь окно время "
         "работа письмо отчёт таблица список адрес город улица дом номер день год вопрос ответ человек жизнь "
         "дело рука слово место лицо друг глаз сторона голова образ деньги вода земля ещё уже очень только "
         "если когда чтобы потому где здесь сейчас было будет может нужно сказал знать хороший новый "
         "большой последний русский главный высокий каждый школа книга история").split()
tokens = [w.encode("cp1251") for w in words]
tokens += [w.capitalize().encode("cp1251") for w in words[::4]]
tokens += [w.encode("cp1251") + p for w in words[::7] for p in (b",", b".", b";", b":", b"!", b"?")]
tokens += [b"1990", b"2024", b"17", b"(" + "см.".encode("cp1251") + b")", b"-"]
pick = random.Random(1251)  # the same text every run
stream = b" ".join(pick.choices(tokens, k=16 * 1024 * 1024 // 6))
def text(size):
    """size bytes of CR LF lines of 20 to 120 bytes, cut from the word stream; the last two share what is
    left."""
    start = pick.randrange(len(stream) - 2 * size) if size < len(stream) // 4 else 0
    lines, used, remaining = [], start, size
    def take(length):
        nonlocal used, remaining
        at = used % len(stream)
        chunk = stream[at:at + length - 2]
        chunk += stream[:length - 2 - len(chunk)]
        lines.append(chunk + b"\r\n")
        used += length - 2
        remaining -= length
    while remaining > 240:
        take(pick.randint(20, 120))
    first = remaining // 2
    take(first)
    take(remaining)
    data = b"".join(lines)
    assert len(data) == size
    return data
data = text(100 * 1024 * 1024)
open(sys.argv[1], "wb").write(data)
open(sys.argv[2], "wb").write(data.replace(b"\r\n", b" \n"))
small, expected = sys.argv[3], sys.argv[4]
os.mkdir(small)
os.mkdir(expected)
for i in range(10000):
    data = text(2048)
    if data[:2] in (b"\xFF\xFE", b"\xFE\xFF"):
        data = b" " + data[1:]  # else dos2unix takes it for UTF-16 with a byte-order mark
    name = "f%05d.txt" % i
    open(os.path.join(small, name), "wb").write(data)
    open(os.path.join(expected, name), "wb").write(data.decode("cp1251").encode("cp866"))
# Each other kind of text: a stream of its words, cut into 2 KiB files of CR LF lines as above.
german = ("Größe Änderung über für Übersicht Schlüssel Datei öffnen schließen Fehler während Einträge "
          "gewählt Straße Benutzeroberfläche Verzeichnis können müssen würde natürlich").split()
hebrew = "שלום עולם קובץ שגיאה תיקייה פתח סגור שמור הגדרות משתמש חלון".split()
letters = bytes(range(0xC0, 0x100))
kinds = {
    "german": [w.encode("cp1252") for w in german],
    "converted": [w.encode("cp866") for w in words],
    "hebrew": [w.encode("cp1255") for w in hebrew],
    "letters": [bytes(pick.choices(letters, k=pick.randint(2, 10))) for _ in range(2000)],
    "bytes": [bytes(pick.choices(range(0x80, 0x100), k=pick.randint(1, 12))) for _ in range(2000)],
}
for kind, tokens in kinds.items():
    stream = b" ".join(pick.choices(tokens, k=4 * 1024 * 1024 // 6))
    folder = os.path.join(sys.argv[5], kind)
    os.makedirs(folder)
    for i in range(10000):
        open(os.path.join(folder, "f%05d.txt" % i), "wb").write(b" " + text(2048)[1:])
PYTHON
sync

# Each round runs every case once, in turn, so that load that comes and goes on the machine touches all
# cases alike. timed NAME COMMAND... runs one case after a sync and records its wall time and peak memory.
declare -A times rss
timed() {
    local name=$1 start end
    shift
    sync
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o rss.out "$@"
    end=$EPOCHREALTIME
    times[$name]+="$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }') "
    rss[$name]+="$(tail -n 1 rss.out) "
}
median() { printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The code pages come from the locale's name; the locale itself need not be installed.
convert=(env -u LC_ALL -u LC_CTYPE LANG=ru_RU.UTF-8 "$converter" --ansi-to-oem work.txt)
convert_many=(env -u LC_ALL -u LC_CTYPE LANG=ru_RU.UTF-8 "$converter" --ansi-to-oem)
# Every small file converted, every backup the original.
check_many() {
    python3 - <<'PYTHON' || { echo "FAIL: a small file or its backup is not what it should be" >&2; exit 1; }
import os, sys
for name in os.listdir("small"):
    backup = name[:-4] + ".~tx"
    if open("many/" + name, "rb").read() != open("small-expected/" + name, "rb").read():
        sys.exit("converted differently: " + name)
    if open("many/" + backup, "rb").read() != open("small/" + name, "rb").read():
        sys.exit("backup differs from the original: " + backup)
PYTHON
}
iconv -f CP1251 -t CP866 -o expected.txt crlf.txt
python3 -c 'import sys; open(sys.argv[2], "wb").write(open(sys.argv[1], "rb").read().replace(b"\r\n", b"\n"))' \
    expected.txt expected-lf.txt

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 0; round < runs; round++)); do
    rm -f work.txt work.~tx
    cp crlf.txt work.txt
    timed crlf "${convert[@]}"
    cmp -s work.txt expected.txt || { echo "FAIL: the converted file differs from iconv's output" >&2; exit 1; }
    cmp -s work.~tx crlf.txt || { echo "FAIL: the backup differs from the original" >&2; exit 1; }

    rm -f work.txt work.~tx
    cp crlf.txt work.txt
    timed crlf_to_lf "${convert[@]}" --line-ends=lf
    cmp -s work.txt expected-lf.txt || { echo "FAIL: the file converted with LF differs" >&2; exit 1; }

    rm -f iconv.txt
    timed iconv iconv -c -f CP1251 -t CP866 -o iconv.txt crlf.txt

    rm -f copy.txt
    timed cp sh -c 'cp crlf.txt copy.txt && sync'

    rm -f work.txt work.~tx
    cp lf.txt work.txt
    timed lf "${convert[@]}"

    rm -rf many peer
    cp -r small many
    cp -r small peer
    timed many "${convert_many[@]}" many/*.txt
    check_many
    timed dos2unix sh -c 'dos2unix -q peer/* && sync'
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

ours=$(median "${times[crlf]}") ours_rss=$(median "${rss[crlf]}")
iconv_time=$(median "${times[iconv]}")
cp_time=$(median "${times[cp]}")
lf=$(median "${times[lf]}") lf_rss=$(median "${rss[lf]}")
to_lf=$(median "${times[crlf_to_lf]}")
many=$(median "${times[many]}")
peer=$(median "${times[dos2unix]}")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# verdict VALUE OPERATOR LIMIT
verdict() { awk -v v="$1" -v l="$3" -v op="$2" 'BEGIN { ok = op == "<=" ? v <= l : op == ">=" ? v >= l : v < l; print ok ? "ok" : "MISSED" }'; }

echo "medians of $runs rounds; load average before: $load_before, after: $load_after ($(nproc) cores)"
printf '%-44s %8s s  %8s KiB\n' "zqv-convert, CR LF lines, with backup" "$ours" "$ours_rss"
printf '%-44s %8s s\n' "zqv-convert --line-ends=lf, CR LF lines" "$to_lf"
printf '%-44s %8s s\n' "iconv -c -f CP1251 -t CP866" "$iconv_time"
printf '%-44s %8s s\n' "cp + sync" "$cp_time"
printf '%-44s %8s s  %8s KiB\n' "zqv-convert, LF-only (one line)" "$lf" "$lf_rss"
printf '%-44s %8s s\n' "zqv-convert, 10 000 files of 2 KiB, one call" "$many"
printf '%-44s %8s s\n' "dos2unix in place, same files, + sync" "$peer"
echo
speedup=$(ratio "$iconv_time" "$ours")
of_cp=$(ratio "$ours" "$cp_time")
lf_ratio=$(ratio "$lf" "$ours")
to_lf_ratio=$(ratio "$to_lf" "$ours")
of_peer=$(ratio "$many" "$peer")
rss_mib=$(ratio "$ours_rss" 1024)
lf_rss_mib=$(ratio "$lf_rss" 1024)
# target NAME VALUE SHOWN OPERATOR LIMIT UNIT
target() { printf '%-34s %8s   target %s %s%s   %s\n' "$1" "$3" "$4" "$5" "$6" "$(verdict "$2" "$4" "$5")"; }
target "speed-up over iconv:" "$speedup" "${speedup}x" ">=" 4 x
target "time of cp + sync:" "$of_cp" "${of_cp}x" "<=" 1.3 x
target "peak memory, CR LF file:" "$rss_mib" "$rss_mib MiB" "<" 16 " MiB"
target "peak memory, LF-only file:" "$lf_rss_mib" "$lf_rss_mib MiB" "<" 16 " MiB"
target "LF-only time per byte vs CR LF:" "$lf_ratio" "${lf_ratio}x" "<=" 1.2 x
target "--line-ends=lf time vs CR LF:" "$to_lf_ratio" "${to_lf_ratio}x" "<=" 1.05 x
target "10 000 files, time of dos2unix + sync:" "$of_peer" "${of_peer}x" "<=" 1.5 x

echo
rm -rf many peer small small-expected
for kind in german converted hebrew letters bytes; do
    pair=$([ "$kind" = german ] && echo 1252/850 || echo 1251/866)
    for ((round = 0; round < runs; round++)); do
        rm -rf many peer
        cp -r "kinds/$kind" many
        cp -r "kinds/$kind" peer
        timed "many_$kind" "$converter" --code-pages "$pair" --ansi-to-oem --force -q many/*.txt
        timed "dos2unix_$kind" sh -c 'dos2unix -q peer/* && sync'
    done
    ours=$(median "${times[many_$kind]}") peer=$(median "${times[dos2unix_$kind]}")
    of_peer=$(ratio "$ours" "$peer")
    printf '%-44s %8s s  dos2unix + sync %8s s\n' "zqv-convert, 10 000 files, $kind" "$ours" "$peer"
    target "$kind, time of dos2unix + sync:" "$of_peer" "${of_peer}x" "<=" 1.5 x
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# A page's text to UTF-8 and back, in place with backup, chosen by iconv's names: utf8_round_trip NAME
# FILE SPEED-UP CP-LIMIT, FILE holding text in the page iconv calls NAME. The UTF-8 file is the larger of
# the two, so its cp + sync is the yardstick of both directions.
utf8_round_trip() {
    local page=$1 original=$2 speedup_target=$3 cp_target=$4 round
    iconv -f "$page" -t UTF-8 -o utf8.txt "$original"
    python3 -c 'import sys; open(sys.argv[2], "wb").write(open(sys.argv[1], "rb").read().replace(b"\r\n", b"\n"))' \
        utf8.txt utf8-lf.txt
    sync
    for ((round = 0; round < runs; round++)); do
        rm -f work.txt work.~tx
        cp "$original" work.txt
        timed to_utf8 "$converter" -f "$page" -t UTF-8 work.txt
        cmp -s work.txt utf8.txt || { echo "FAIL: the UTF-8 file differs from iconv's output" >&2; exit 1; }
        cmp -s work.~tx "$original" || { echo "FAIL: the backup differs from the $page file" >&2; exit 1; }

        timed to_page "$converter" -f UTF-8 -t "$page" work.txt
        cmp -s work.txt "$original" || { echo "FAIL: the $page file did not come back from UTF-8" >&2; exit 1; }
        cmp -s work.~tx utf8.txt || { echo "FAIL: the backup differs from the UTF-8 file" >&2; exit 1; }

        rm -f work.txt work.~tx
        cp "$original" work.txt
        timed to_utf8_lf "$converter" -f "$page" -t UTF-8 --line-ends=lf work.txt
        cmp -s work.txt utf8-lf.txt || { echo "FAIL: the UTF-8 file with LF differs" >&2; exit 1; }

        rm -f iconv.txt
        timed iconv_to_utf8 iconv -f "$page" -t UTF-8 -o iconv.txt "$original"
        rm -f iconv.txt
        timed iconv_to_page iconv -f UTF-8 -t "$page" -o iconv.txt utf8.txt

        rm -f copy.txt
        timed cp_utf8 sh -c 'cp utf8.txt copy.txt && sync'
    done
    local load=$(cut -d' ' -f1-3 /proc/loadavg)
    local to_utf8=$(median "${times[to_utf8]}") to_utf8_rss=$(median "${rss[to_utf8]}")
    local to_page=$(median "${times[to_page]}") to_page_rss=$(median "${rss[to_page]}")
    local to_utf8_lf=$(median "${times[to_utf8_lf]}")
    local iconv_to_utf8=$(median "${times[iconv_to_utf8]}") iconv_to_page=$(median "${times[iconv_to_page]}")
    local cp_utf8=$(median "${times[cp_utf8]}")
    unset 'times[to_utf8]' 'times[to_utf8_lf]' 'times[to_page]' 'times[iconv_to_utf8]' 'times[iconv_to_page]' 'times[cp_utf8]'
    unset 'rss[to_utf8]' 'rss[to_page]'
    echo
    echo "medians of $runs rounds; load average after: $load"
    printf '%-44s %8s s  %8s KiB\n' "zqv-convert, $page to UTF-8, with backup" "$to_utf8" "$to_utf8_rss"
    printf '%-44s %8s s\n' "zqv-convert, $page to UTF-8, --line-ends=lf" "$to_utf8_lf"
    printf '%-44s %8s s  %8s KiB\n' "zqv-convert, UTF-8 to $page, with backup" "$to_page" "$to_page_rss"
    printf '%-44s %8s s\n' "iconv -f $page -t UTF-8" "$iconv_to_utf8"
    printf '%-44s %8s s\n' "iconv -f UTF-8 -t $page" "$iconv_to_page"
    printf '%-44s %8s s\n' "cp + sync of the UTF-8 file ($(($(stat -c %s utf8.txt) / 1048576)) MiB)" "$cp_utf8"
    echo
    local direction ours reference speedup of_cp rss_name rss_mib name
    for direction in to_utf8 to_page; do
        ours=${!direction}
        reference=iconv_$direction
        speedup=$(ratio "${!reference}" "$ours")
        of_cp=$(ratio "$ours" "$cp_utf8")
        rss_name=${direction}_rss
        rss_mib=$(ratio "${!rss_name}" 1024)
        name=$([ "$direction" = to_utf8 ] && echo "to UTF-8" || echo "to $page")
        target "$name, speed-up over iconv:" "$speedup" "${speedup}x" ">=" "$speedup_target" x
        target "$name, time of cp + sync:" "$of_cp" "${of_cp}x" "<=" "$cp_target" x
        target "$name, peak memory:" "$rss_mib" "$rss_mib MiB" "<" 16 " MiB"
    done
    local lf_ratio=$(ratio "$to_utf8_lf" "$to_utf8")
    target "to UTF-8, --line-ends=lf vs CR LF:" "$lf_ratio" "${lf_ratio}x" "<=" 1.05 x
}

rm -f work.txt work.~tx iconv.txt copy.txt lf.txt expected-lf.txt
mv expected.txt dos.txt
utf8_round_trip CP866 dos.txt 2 1.5
utf8_round_trip CP1251 crlf.txt 3 1.3
