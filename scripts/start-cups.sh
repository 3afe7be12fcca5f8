#!/usr/bin/env bash
# Starts the CUPS scheduler when it is not answering and adds the print
# queue "LumoraPDF" (cups-pdf: each job becomes a PDF file in ~/PDF of the
# user who printed), for the test that prints through a real queue, and two
# more on cups-pdf with the test printer descriptions of
# tests/fixtures/ppd: "LumoraPhotoBorderless", whose photo papers also come
# borderless, and "LumoraPhotoBordered", with margins only. Their names sort
# after LumoraPDF, which stays the first queue where none is the default.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
command -v cupsd > /dev/null || { echo "start-cups: cupsd is not installed"; exit 1; }
# lpstat -r exits 0 either way; its text tells.
running() { lpstat -r 2> /dev/null | grep -q "is running"; }
if ! running; then
  # In the foreground of its own session: daemonising is not reliable in
  # every sandbox.
  setsid cupsd -f > /dev/null 2>&1 < /dev/null &
  for _ in $(seq 1 50); do
    running && break
    sleep 0.2
  done
fi
running || { echo "start-cups: the scheduler does not answer"; exit 1; }
# A scheduler that has just started may refuse the first requests.
for _ in $(seq 1 20); do
  lpstat -p LumoraPDF > /dev/null 2>&1 && break
  lpadmin -p LumoraPDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_noopt.ppd 2> /dev/null || sleep 0.5
done
lpstat -p LumoraPDF > /dev/null 2>&1 || { echo "start-cups: the cups-pdf queue could not be added"; exit 1; }
lpstat -p LumoraPDF
# Queue name, then its printer description.
for queue in "LumoraPhotoBorderless borderless.ppd" "LumoraPhotoBordered bordered.ppd"; do
  set -- $queue
  lpadmin -p "$1" -E -v cups-pdf:/ -P "$here/tests/fixtures/ppd/$2" 2> /dev/null
  lpstat -p "$1" > /dev/null 2>&1 || { echo "start-cups: the queue $1 could not be added"; exit 1; }
done
