#!/usr/bin/env bash
# Prints the user guide as one web page, which Windows opens with a double click (the
# installer's Start-menu link): the Markdown of docs/user-guide.md (GitHub's tables and
# links) inside a plain page, its pictures beside it as in the guide folder.
# Usage: guide-html.sh GUIDE.md >GUIDE.html
set -euo pipefail
command -v cmark-gfm >/dev/null || { echo "guide-html: cmark-gfm is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
title="$(sed -n 's/^# //p;T;q' "$1")"
cat <<HEAD
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>${title:-User guide}</title>
<style>
body { font-family: sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em; line-height: 1.45; }
table { border-collapse: collapse; } td, th { border: 1px solid #bbb; padding: 0.2em 0.5em; }
code, pre { background: #f3f3f3; } img { max-width: 100%; }
</style>
</head>
<body>
HEAD
cmark-gfm --extension table --extension autolink --extension strikethrough "$1"
printf '</body>\n</html>\n'
