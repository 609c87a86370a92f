#!/usr/bin/python3
"""Reads the texts off the pictures scales.sh took of the window, and off its
printed pages, at each display scale: every text must lie whole inside its
control, clear of the control's edges (a text that is clipped or runs over
reaches them), no text may show where none belongs, and each text's height
must be its height at 100% times the scale. Prints the figures.
  measure-scales.py FOLDER DPI...   (the first DPI is 100%)"""
import sys

from PIL import Image, ImageChops

folder, dpis = sys.argv[1], [int(dpi) for dpi in sys.argv[2:]]
LANGUAGES = ("de", "en", "fr")

# (what, box in the window's designed pixels, font height in pixels); the
# box is the room the text has: its control's inside, or for a label sized
# by its text, the room up to its neighbours.
TEXTS = [
    ("notice", (0, 0, 368, 19), 13),
    ("address label", (0, 17, 140, 28), 17),
    ("settings label", (0, 92, 288, 33), 17),
    ("ERROR!", (140, 45, 116, 31), 20),
    ("field", (17, 47, 112, 29), 20),
    ("exit button", (272, 42, 72, 37), 13),
    ("English button", (17, 212, 72, 26), 13),
    ("French button", (146, 212, 72, 26), 13),
    ("German button", (277, 212, 72, 26), 13),
]
# The grid's cells at 341: the switches alternate, S1 ON.
for col in range(10):
    left = 17 + 33 * col
    TEXTS.append((f"S{col + 1} header", (left, 127, 32, 24), 13))
    on = col % 2 == 0
    TEXTS.append((f"S{col + 1} ON cell", (left, 152, 32, 24), 13 if on else None))
    TEXTS.append((f"S{col + 1} OFF cell", (left, 177, 32, 24), None if on else 13))


def ink_box(picture, box, scale):
    """The bounding box of the text's ink inside the box, relative to it
    (None: no ink), and the box's size in the picture's pixels."""
    x, y, w, h = box
    left, top = round(x * scale), round(y * scale)
    right, bottom = round((x + w) * scale), round((y + h) * scale)
    return picture.crop((left, top, right, bottom)).getbbox(), (right - left, bottom - top)


def read(path, scale, where, faults):
    """Each text's ink size in the picture at PATH, checking where it lies."""
    red, green, blue = Image.open(path).convert("RGB").split()
    # Text is black; frames, lines, fills and the blue focus mark are
    # lighter in at least one channel.
    lightest = ImageChops.lighter(red, ImageChops.lighter(green, blue))
    ink = lightest.point(lambda value: 255 if value < 100 else 0)
    sizes = {}
    for name, box, height in TEXTS:
        found, (w, h) = ink_box(ink, box, scale)
        if height is None:
            if found:
                faults.append(f"{where}: ink in the {name}, which is empty")
            continue
        if not found:
            faults.append(f"{where}: the {name} shows no text")
            continue
        left, top, right, bottom = found
        if left < 1 or top < 1 or right > w - 1 or bottom > h - 1:
            faults.append(f"{where}: the {name}'s text reaches its edge (ink {found} in {w}x{h})")
        sizes[name] = (right - left, bottom - top)
    return sizes


faults = []
windows = {}  # (dpi, language) -> {text: (width, height)}
for dpi in dpis:
    scale = dpi / 96
    for language in LANGUAGES:
        windows[dpi, language] = read(f"{folder}/window-{dpi}-{language}.ppm", scale, f"{dpi} dpi, {language}", faults)
    # The page: what the window showed last (French), at the same size.
    page = read(f"{folder}/page-{dpi}.ppm", scale, f"page at {dpi} dpi", faults)
    for name, (width, height) in page.items():
        shown = windows[dpi, "fr"].get(name)
        if shown and (abs(width - shown[0]) > 2 or abs(height - shown[1]) > 2):
            faults.append(f"page at {dpi} dpi: the {name} is {width}x{height}, on screen {shown[0]}x{shown[1]}")

# Each text's height is its height at 100% times the scale, within two
# pixels (the rounding of the font's outline to whole pixels); its width
# within two pixels and 4% (hinting widens or narrows the letters a little
# at some sizes).
base = dpis[0]
for dpi in dpis[1:]:
    scale = dpi / base
    for language in LANGUAGES:
        for name, (width, height) in windows[dpi, language].items():
            if name not in windows[base, language]:
                continue
            base_width, base_height = windows[base, language][name]
            if abs(height - base_height * scale) > 2:
                faults.append(f"{dpi} dpi, {language}: the {name} is {height} px high, "
                              f"{base_height * scale:.1f} expected ({base_height} at {base} dpi)")
            if abs(width - base_width * scale) > 2 + 0.04 * base_width * scale:
                faults.append(f"{dpi} dpi, {language}: the {name} is {width} px wide, "
                              f"{base_width * scale:.1f} expected ({base_width} at {base} dpi)")

# Texts of capitals, digits and "!" only are as high as their font height
# times the scale times the face's capital height (one ratio for all of
# them), within a pixel and a half: the field's 20 pixels as well as the
# grid's 13.
heights = {name: height for name, _, height in TEXTS}
capitals = [name for name in heights if name in ("ERROR!", "field") or name.endswith(("header", "cell"))]
for (dpi, language), sizes in windows.items():
    scale = dpi / 96
    ratios = sorted(sizes[name][1] / (heights[name] * scale) for name in capitals if name in sizes)
    face = ratios[len(ratios) // 2]
    for name in capitals:
        if name in sizes and abs(sizes[name][1] - face * heights[name] * scale) > 1.5:
            faults.append(f"{dpi} dpi, {language}: the {name} is {sizes[name][1]} px high, "
                          f"{face * heights[name] * scale:.1f} expected of {heights[name]} px type")

# The figures: ink heights (and widths) of a text of each font height.
shown = ("notice", "address label", "field", "ERROR!", "S1 header", "S2 OFF cell", "exit button")
print("ink WxH in German:  dpi  " + "  ".join(f"{name:>13}" for name in shown))
for dpi in dpis:
    sizes = windows[dpi, "de"]
    print(f"{'':20}{dpi:>4}  " + "  ".join(f"{'%dx%d' % sizes[name] if name in sizes else '-':>13}" for name in shown))
for fault in faults:
    print("FAIL:", fault)
sys.exit(1 if faults else 0)
