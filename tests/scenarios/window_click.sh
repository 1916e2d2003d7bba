#!/bin/sh
# The client in a real window under a virtual X server, worked by a real pointer: on a device below
# the game's demands it shows only the notice, and a click on the notice's button quits it.
# Usage: window_click.sh VELK_CLIENT CONTENT_DIR WORK_DIR
set -eu
client=$1
content=$2
work=$3
rm -rf "$work"
mkdir -p "$work"

# The server picks a free display and says which.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 540x960x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
client_pid=""
cleanup() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
# In the sanitizer build the display stack (the GL driver, which is unloaded before the leak check
# and so leaves no library name that a suppression could match, and libdbus) keeps allocations
# until the process ends. The same client code is checked for leaks offscreen by the scenarios.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS

"$client" --content "$content" --data "$work/data" --size 540x960 --gpu-shader-level 20 \
  >"$work/client.log" 2>&1 &
client_pid=$!
# A search walks the server's window tree; a window that goes away during the walk ends that
# search with an X error (seen while the client starts), so search again until the window is found.
# The waits are bounded by the clock, not by a count of tries: on a loaded machine the software
# renderer's start and each search take longer, and the test's own limit is 300 seconds.
deadline=$(($(date +%s) + 120))
window=""
while [ "$(date +%s)" -lt "$deadline" ]; do
  window=$(xdotool search --limit 1 --name 'Velk' 2>/dev/null) && [ -n "$window" ] && break
  window=""
  if ! kill -0 "$client_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$window" ]; then
  cat "$work/client.log"
  echo "window_click: the client's window did not appear"
  exit 1
fi

# The button sits at the middle of the lower part of the notice's panel: 0.39 of the height from
# the bottom. Clicks before the notice is up meet nothing; the client must end by itself.
deadline=$(($(date +%s) + 120))
while [ "$(date +%s)" -lt "$deadline" ]; do
  if ! kill -0 "$client_pid" 2>/dev/null; then
    client_pid_done=$client_pid
    client_pid=""
    # Under `set -e` a failing wait would end the script before the log is shown.
    status=0
    wait "$client_pid_done" || status=$?
    if [ "$status" -ne 0 ]; then
      cat "$work/client.log"
      echo "window_click: the client ended with status $status"
      exit 1
    fi
    echo "window_click: the click on the notice's button quit the client"
    exit 0
  fi
  xdotool mousemove --window "$window" 270 585 click 1 2>/dev/null || true
  sleep 0.1
done
cat "$work/client.log"
echo "window_click: the client did not quit within two minutes of clicks"
exit 1
