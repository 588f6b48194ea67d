#!/usr/bin/env bash
# Starts the real program under Xvfb on a fresh demo database, saves a screenshot of its window
# and checks that the window was up and still running when the screenshot was taken.
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d /tmp/rerovo-smoke-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/rerovo-dbtool" create "$work/DEMO.FDB" "$source/db/schema.sql" "$source/db/demo-data.sql"
cp "$source/db/demo-REROVO.INI" "$work/REROVO.INI"
cp "$build/rerOVO" "$work/rerOVO"   # REROVO.INI lies beside the program
shot="$build/smoke-main-window.png"
rm -f "$shot"
xvfb-run -a -s "-screen 0 1024x700x24" bash -c "
  '$work/rerOVO' '$work/DEMO.FDB' & app=\$!
  for i in \$(seq 1 50); do
    sleep 0.2
    if ! kill -0 \$app 2>/dev/null; then echo 'the program ended before its window was shown'; exit 1; fi
    xwininfo -root -tree 2>/dev/null | grep -q '\"Z-UL\"' && break
  done
  sleep 1
  kill -0 \$app || { echo 'the program ended'; exit 1; }
  import -window root '$shot'
  kill \$app
  # A stop request (logout, shutdown) ends the program the normal way, not left running.
  for i in \$(seq 1 50); do kill -0 \$app 2>/dev/null || exit 0; sleep 0.2; done
  kill -9 \$app; echo 'the program did not end on SIGTERM'; exit 1
"
test -s "$shot"
# A window with controls has many colours; an empty screen has one.
colours=$(convert "$shot" -format %k info:)
echo "screenshot $shot with $colours colours"
[ "$colours" -gt 20 ]
