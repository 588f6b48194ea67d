#!/usr/bin/env bash
# Starts the Firebird server when it is not running, makes a database on it from the schema and
# the demo data, and runs the server test against "localhost:<path>". The server keeps the
# password that scripts/install-deps gave SYSDBA, the module's own.
set -euo pipefail
build=$1 source=$2
started=""
if ! (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
  # The server keeps its lock files in a folder of its own user's.
  lock=/tmp/rerovo-fbserver-lock
  mkdir -p "$lock" && chown firebird:firebird "$lock"
  env -u FIREBIRD_LOCK su -s /bin/sh firebird -c "FIREBIRD_LOCK=$lock exec /usr/sbin/firebird" > /dev/null 2>&1 &
  started=$!
  for i in $(seq 1 50); do (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null && break; sleep 0.1; done
fi
folder=$(mktemp -d /tmp/rerovo-server-XXXXXX)
chown firebird:firebird "$folder"
cleanup() {
  rm -rf "$folder"
  if [ -n "$started" ]; then pkill -f '^/usr/sbin/firebird$' || true; fi
}
trap cleanup EXIT
database="localhost:$folder/server.fdb"
auth=(-user SYSDBA -password qoratenvi)
echo "CREATE DATABASE '$database' USER 'SYSDBA' PASSWORD 'qoratenvi' DEFAULT CHARACTER SET WIN1252;" | isql-fb -q
isql-fb -q "${auth[@]}" -ch UTF8 -bail -i "$source/db/schema.sql" "$database"
isql-fb -q "${auth[@]}" -ch UTF8 -bail -i "$source/db/demo-data.sql" "$database"
REROVO_SERVER_DATABASE="$database" "$build/tests/test_server_connection"
