#!/usr/bin/env bash
# Instructions of one full paint of the panel on the headless screen, under
# callgrind, and how they split over the GDI and USER calls the program makes.
#   bench/program/callgrind.sh build [paints]
# Three runs of bench_program: the paint alone (BM_PaintPanel/0, collected
# inside paintPanel), the paint after an arrow key (BM_PaintPanelMoved: one
# coordinate's text new at each paint), and the paint shown
# (BM_PaintPanelShown/0, collected inside paintPanel and the read of the
# screen that presents it first).
# A figure is per paint: the benchmark's own calls of paintPanel only, so the
# first paint of the window (its icons scaled, its caches filled) is left out
# of the total; the split counts every paint, that first one included, which
# some hundred paints make small.
set -euo pipefail
build=$(realpath "${1:?usage: bench/program/callgrind.sh BUILD_DIR [paints]}")
paints=${2:-500}
source=$(realpath "$(dirname "$0")/../..")
bench=$build/bench/program/bench_program
[ -x "$bench" ] || { echo "no $bench: configure with -DTINTWELL_BENCHMARKS=ON" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed (scripts/deps bench)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Google Benchmark of Debian 12 takes a time, not a count: give it one a
# run under callgrind fills with about the paints asked for.
run() {  # name filter toggles...
  local name=$1 filter=$2
  shift 2
  local toggles=()
  for t in "$@"; do toggles+=("--toggle-collect=$t"); done
  TINTWELL_DISPLAY=headless valgrind --tool=callgrind --compress-strings=no \
    --compress-pos=no "${toggles[@]}" --callgrind-out-file="$out/$name.out" \
    "$bench" --benchmark_filter="$filter" \
    --benchmark_min_time="$(awk -v n="$paints" 'BEGIN { print n / 1500 }')" \
    >"$out/$name.log" 2>&1 || { cat "$out/$name.log" >&2; exit 1; }
  python3 - "$out/$name.out" "$name" "$source" <<'EOF'
import collections, os, sys

path, name, source = sys.argv[1], sys.argv[2], sys.argv[3]

def tree(file):
    return os.path.relpath(os.path.normpath(file or '/'), source).split('/')[0]

# Every call of the profile: caller, its file, callee, its file, count, and
# the instructions collected inside the callee.
edges = []
total = 0
fl = fn = cfile = cfn = None
pending = None
with open(path) as f:
    for line in f:
        line = line.rstrip('\n')
        if pending is not None:
            fields = line.split()
            edges.append((fn, fl, cfn, cfile, pending, int(fields[1]) if len(fields) > 1 else 0))
            pending = None
            cfile = fl
        elif line.startswith('fl='):
            fl = line[3:]
        elif line.startswith('fn='):
            fn = line[3:]
            cfile = fl
        elif line.startswith(('cfi=', 'cfl=')):
            cfile = line[4:]
        elif line.startswith('cfn='):
            cfn = line[4:]
        elif line.startswith('calls='):
            pending = int(line[6:].split()[0])
        elif line.startswith(('summary:', 'totals:')):
            total = int(line.split()[1])

# The program's code a paint runs: paintPanel and what it calls of the
# program's own, not what the layer calls back (a window procedure answering
# a message a call sent), which its top-level call already counts.
program = {'app', 'panel', 'probe', 'export'}
painting = {e[2] for e in edges if e[2].startswith('paintPanel(')}
grown = True
while grown:
    grown = False
    for caller, file, callee, cfile, _, _ in edges:
        if caller in painting and tree(cfile) in program and callee not in painting:
            painting.add(callee)
            grown = True

split = collections.Counter()
calls = collections.Counter()
per_bench = set()
bench_cost = bench_paints = 0
for caller, file, callee, cfile, count, cost in edges:
    bench = tree(file) == 'bench'
    if bench and callee.startswith('paintPanel('):
        bench_cost += cost
        bench_paints += count
    if (caller in painting or bench) and tree(cfile) == 'platform' and cost:
        key = callee.split('(')[0]
        split[key] += cost
        calls[key] += count
        if bench:
            per_bench.add(key)
        if bench:
            bench_cost += cost
if not bench_paints:
    sys.exit('no paint of the benchmark was collected')
# The benchmark's paints and the window's first; the benchmark's own calls
# come with its paints only.
paints = calls['BeginPaint']
print(f'{name}: {bench_cost / bench_paints:,.0f} instructions per paint '
      f'({bench_paints} paints; {total:,} collected over {paints} paints)')
for key, cost in split.most_common():
    n = bench_paints if key in per_bench else paints
    if cost / n >= 50:
        print(f'  {key:<18} {cost / n:>9,.0f}  {calls[key] / n:4.0f} calls')
rest = total - sum(split.values())
print(f'  {"the program itself":<18} {rest / paints:>9,.0f}')
EOF
}

run paint 'BM_PaintPanel/0$' 'paintPanel(HWND__*)'
run moved 'BM_PaintPanelMoved$' 'paintPanel(HWND__*)'
run shown 'BM_PaintPanelShown/0$' 'paintPanel(HWND__*)' 'GetPixel'
