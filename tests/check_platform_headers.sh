#!/usr/bin/env bash
# Fails when a file outside src/platform/ (and src/main.cpp) includes an SDL,
# X11, GLX or POSIX header, so that a Windows port only adds a platform folder.
set -u
root=${1:-$(dirname "$0")/..}
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2?/|SDL[_.]|X11/|GL/glx|unistd\.h|fcntl\.h|dlfcn\.h|pthread\.h|signal\.h|termios\.h|poll\.h|spawn\.h|dirent\.h|pwd\.h|sys/|netinet/|arpa/|semaphore\.h|sched\.h)'
hits=$(cd "$root" && grep -RnE "$pattern" src bench tools --include='*.cpp' --include='*.h' --include='*.hpp' 2>/dev/null \
  | grep -vE '^src/platform/|^src/main\.cpp:')
if [ -n "$hits" ]; then
  echo "OS headers outside src/platform/:"
  echo "$hits"
  exit 1
fi
echo "ok: OS headers only in src/platform/ and src/main.cpp"
