#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from .clang-format. The formatter's version
# is pinned (clang-format-14, installed by setup.sh), so a newer one cannot fail the build.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-14
command -v "$formatter" >/dev/null || { echo "$formatter is not installed (scripts/setup.sh installs it)"; exit 1; }
unformatted=()
while IFS= read -r -d '' file; do
  "$formatter" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "These files differ from .clang-format (run: $formatter -i <file>):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "All C++ files match .clang-format."
