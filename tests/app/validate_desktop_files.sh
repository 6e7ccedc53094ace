#!/bin/sh
# validate_desktop_files.sh DESKTOP_FILE_VALIDATE APPSTREAMCLI ASSETS_DIR
set -eu
"$1" "$3/com.fennicphoto.LumetraStudio.desktop"
"$2" validate --no-net --pedantic "$3/com.fennicphoto.LumetraStudio.metainfo.xml"
grep -q '^Exec=lumetra-studio %F$' "$3/com.fennicphoto.LumetraStudio.desktop"
