#!/usr/bin/env bash
# Smoke test of the real program, run on a private display by with_display.sh:
#   smoke_test.sh KORVANTA_BINARY OUTPUT_DIR
# 1. A first start on a fresh data folder: the probe inside the program (KORVANTA_SMOKE_PROBE)
#    reports the page's title, that an inline script did not run, one app_status round trip;
#    the log holds the start banner; a second start presents the running window and ends; the
#    page's picture is kept as OUTPUT_DIR/smoke.png.
# 2. A start while another process holds the database's lock: the window still comes up and
#    app_status reports the error "database_in_use".
set -euo pipefail
binary=$1
output=$2
python=/usr/bin/python3

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do [[ -f $log ]] && { echo "--- $log"; cat "$log"; }; done
  exit 1
}

# Waits for a file written by the program, at most about two minutes; gives up early when the
# program has ended.
await_file() {
  local file=$1 pid=$2
  for _ in $(seq 1200); do
    [[ -f $file ]] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended before writing $file"
    sleep 0.1
  done
  fail "no $file within two minutes"
}

# check PROBE_JSON PYTHON_ASSERTIONS: the assertions see the findings as `p`.
check() {
  "$python" - "$1" "$2" <<'PY' || fail "probe findings: $(cat "$1")"
import json, sys
p = json.load(open(sys.argv[1]))
exec(sys.argv[2])
PY
}

# start NAME DATA_HOME: runs the program with its probe in the background; its pid in $pid.
start() {
  local name=$1 data_home=$2
  mkdir -p "$work/$name"
  XDG_DATA_HOME=$data_home XDG_RUNTIME_DIR=$work/$name KORVANTA_SMOKE_PROBE=$work/$name \
    "$binary" >"$work/$name.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}

# 1. First start, then a second one.
data1=$work/data1
start first "$data1"
await_file "$work/first/probe.json" "$pid"
check "$work/first/probe.json" '
w, page = p["window"], p["page"]
assert w["title"] == "Korvanta" and w["role"] == "main", w
assert (w["defaultWidth"], w["defaultHeight"]) == (1320, 860), w
assert (w["minWidth"], w["minHeight"]) == (1024, 680), w
assert page["location"] in ("korvanta://localhost/", "korvanta://localhost/#/"), page
assert page["title"] == "Korvanta", page
assert page["inlineScriptRan"] is False, page
assert page["inlineStyleApplied"] is True, page
assert page["foreignFetch"] == "refused", page
assert page["ipcStatus"] == 200 and page["ipcType"] == "application/json", page
s = page["appStatus"]
assert s["state"] == "needs_setup" and s["error"] is None and s["app_version"] == "0.4.0", s
assert s["database_path"].endswith("/app.korvanta.desktop/korvanta.db"), s
'
grep -q "INFO Korvanta 0.4.0 started (linux x86_64)$" "$data1/app.korvanta.desktop/logs/korvanta.log" ||
  fail "no start banner in the log"
[[ -s $work/first/smoke.png ]] || fail "no screenshot"
cp "$work/first/smoke.png" "$output/smoke.png"

XDG_DATA_HOME=$data1 XDG_RUNTIME_DIR=$work/first timeout 60 "$binary" >"$work/second.log" 2>&1 ||
  fail "the second start did not end by itself with success"
await_file "$work/first/presented" "$pid"
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || fail "the first instance ended with an error"

# 2. The database's lock held by another process.
data2=$work/data2
mkdir -p "$data2/app.korvanta.desktop"
# The holder is the sleep itself (exec), so killing it frees the lock, and it keeps no pipe of
# the test runner open. It waits for the lock, since the probe below takes it for a moment.
(exec 9>"$data2/app.korvanta.desktop/korvanta.lock"; flock 9; exec sleep 600) >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  flock -n "$data2/app.korvanta.desktop/korvanta.lock" true 2>/dev/null || break
  sleep 0.1
done
start locked "$data2"
await_file "$work/locked/probe.json" "$pid"
check "$work/locked/probe.json" '
s = p["page"]["appStatus"]
assert p["window"]["title"] == "Korvanta"
assert s["state"] == "error" and s["error"]["code"] == "database_in_use", s
assert s["schema_version"] is None and s["pending_sync_events"] is None, s
'
echo "smoke test passed; screenshot: $output/smoke.png"
