#!/usr/bin/env bash
# Starts the Firebird server when it is not running, makes a database on it from the schema and
# the demo data, and runs the server tests against "localhost:<path>": the module on the server,
# with the server stopped and started again when this script started it. The server keeps the password that scripts/install-deps gave SYSDBA, the module's own.
set -euo pipefail
build=$1 source=$2
control="$source/tests/firebird-server.sh"
started=""
if ! (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
  "$control" start
  started=1
fi
folder=$(mktemp -d /tmp/rerovo-server-XXXXXX)
chown firebird:firebird "$folder"
cleanup() {
  rm -rf "$folder"
  if [ -n "$started" ]; then "$control" stop || true; fi
}
trap cleanup EXIT
database="localhost:$folder/server.fdb"
auth=(-user SYSDBA -password qoratenvi)
echo "CREATE DATABASE '$database' USER 'SYSDBA' PASSWORD 'qoratenvi' DEFAULT CHARACTER SET WIN1252;" | isql-fb -q
isql-fb -q "${auth[@]}" -ch UTF8 -bail -i "$source/db/schema.sql" "$database"
isql-fb -q "${auth[@]}" -ch UTF8 -bail -i "$source/db/demo-data.sql" "$database"
export REROVO_SERVER_DATABASE="$database"
if [ -n "$started" ]; then export REROVO_SERVER_CONTROL="$control"; fi
"$build/tests/test_server_connection"
