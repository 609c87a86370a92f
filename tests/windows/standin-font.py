#!/usr/bin/python3
"""Writes a scalable stand-in for Windows' "Microsoft Sans Serif", which Wine
lacks and Debian does not carry: Liberation Sans under that name. For the
Windows tier's prefix only; never shipped.
  standin-font.py SOURCE.ttf DESTINATION.ttf"""
import sys

from fontTools.ttLib import TTFont

FAMILY = "Microsoft Sans Serif"
font = TTFont(sys.argv[1])
names = font["name"]
# Family, unique, full and PostScript names; the typographic ones go, so
# nothing still says Liberation.
for record in list(names.names):
    if record.nameID in (16, 17, 21, 22):
        names.removeNames(nameID=record.nameID)
for name_id, text in ((1, FAMILY), (2, "Regular"), (3, FAMILY + " (test stand-in)"),
                      (4, FAMILY), (6, "MicrosoftSansSerif")):
    names.setName(text, name_id, 3, 1, 0x409)  # Windows, Unicode, English
    names.setName(text, name_id, 1, 0, 0)      # Macintosh, Roman, English
font.save(sys.argv[2])
