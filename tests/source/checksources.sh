#!/usr/bin/env bash
# Checks the program's sources (the folder given, src/ of the project):
#  - every open, read, write, flush, rename and remove of the program goes
#    through a FileSystem (files/filesystem.h), implemented per system in
#    files/file_posix.cpp and files/file_windows.cpp, so that each is checked
#    and the tests can put a fault seam or a file system in memory in its
#    place;
#  - the commands use the FileSystem they are given (AppState::files, a
#    request's `files`); the platform's is named only as those defaults;
#  - no layer includes one above it or beside it, and no folder outside the
#    build's own lists is included.
set -euo pipefail
cd "$1"
status=0

if grep -rnE '(^|[^A-Za-z0-9_])::(open|openat|creat|pwrite|pread|write|read|rename|renameat|unlink|remove|fsync|fdatasync|ftruncate|truncate|close|mmap|getpid)\(|\b(fopen|fdopen|freopen|std::remove|std::rename|_wfopen|_wopen|CreateFile[AW]?|ReadFile|WriteFile|FlushFileBuffers|SetEndOfFile|MoveFileEx[AW]?|DeleteFile[AW]?|CreateFileMapping[AW]?|MapViewOfFile)\(|std::(o|i)?fstream|std::filesystem::' \
     . --include='*.cpp' --include='*.h' | grep -vE '^\./files/file_(posix|windows)\.cpp:'; then
  echo "File access outside the file layer (files/filesystem.h): route it through the FileSystem." >&2
  status=1
fi

if grep -rn 'systemFiles()' . --include='*.cpp' --include='*.h' |
     grep -vE '= &systemFiles\(\);$|^\./files/(filesystem\.h|file_(posix|windows)\.cpp):'; then
  echo "The platform's file system used directly: use the one the command is given." >&2
  status=1
fi

# What each folder may include of the project, besides itself.
declare -A allowed=(
  [text]=""
  [files]=""
  [crypto]=""
  [records]="files text"
  [commands]="records files text"
  [pick]="records files text crypto"
  [exchange]="records files text"
  [reports]="records files text"
  [ui]="commands pick exchange reports records files text crypto"
)
for layer in "${!allowed[@]}"; do
  while IFS= read -r line; do
    target="${line#*#include \"}"
    folder="${target%%/*}"
    if [ "$folder" = "$target" ] || [ "$folder" = "$layer" ]; then continue; fi
    if [[ " ${allowed[$layer]} " != *" $folder "* ]]; then
      echo "$line: $layer/ may not include $folder/" >&2
      status=1
    fi
  done < <(grep -rnH '#include "' "$layer" --include='*.cpp' --include='*.h' || true)
done
exit "$status"
