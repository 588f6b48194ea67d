#!/usr/bin/env bash
# The local Firebird server of the server tests.
#   start  runs it unless one is listening on port 3050
#   stop   ends it cleanly, kill ends it at once (a crash); both only a server that "start" ran,
#          found by the process id it kept
set -euo pipefail
lock=/tmp/rerovo-fbserver-lock
pidfile=$lock/rerovo-server.pid
up() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }
end() {
  [ -f "$pidfile" ] || return 0
  local pid
  pid=$(cat "$pidfile")
  kill "-$1" "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$pidfile"
}
case ${1:-} in
start)
  up && exit 0
  # The server keeps its lock files in a folder of its own user's.
  mkdir -p "$lock" && chown firebird:firebird "$lock"
  env -u FIREBIRD_LOCK su -s /bin/sh firebird -c \
    "echo \$\$ > $pidfile; FIREBIRD_LOCK=$lock exec /usr/sbin/firebird" > /dev/null 2>&1 &
  for _ in $(seq 1 100); do up && [ -s "$pidfile" ] && exit 0; sleep 0.1; done
  echo "the Firebird server did not start" >&2
  exit 1
  ;;
stop) end TERM ;;
kill) end KILL ;;
*) echo "usage: $0 start|stop|kill" >&2; exit 2 ;;
esac
