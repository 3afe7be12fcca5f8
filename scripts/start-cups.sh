#!/usr/bin/env bash
# Starts the CUPS scheduler when it is not running and adds the print queue
# "LumoraPDF" (cups-pdf: each job becomes a PDF file in ~/PDF of the user
# who printed), for the test that prints through a real queue.
set -euo pipefail
command -v cupsd > /dev/null || { echo "cupsd is not installed"; exit 1; }
if ! pgrep -x cupsd > /dev/null; then
  cupsd
  for _ in $(seq 1 50); do
    lpstat -r > /dev/null 2>&1 && break
    sleep 0.2
  done
fi
if ! lpstat -p LumoraPDF > /dev/null 2>&1; then
  lpadmin -p LumoraPDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_noopt.ppd 2> /dev/null
fi
lpstat -p LumoraPDF
