#!/bin/sh
# The installed mx2asc: starts the program on the window library installed
# beside it, unless MELODAX names another installation.
here=$(cd "$(dirname "$0")" && pwd -P)
prefix=$(cd "$here/.." && pwd -P)
if [ -z "${MELODAX+set}" ]; then
  MELODAX="$prefix/share/melodax/"
  export MELODAX
fi
exec "$prefix/libexec/mx2asc/mx2asc" "$@"
