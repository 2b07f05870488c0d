#!/usr/bin/python3
"""Writes the font folders the face and system-font-registry tests list, made from the DejaVu
fonts installed by fonts-dejavu-core/extra with fontTools (python3-fonttools).

usage: MakeFontFixtures.py <DejaVu folder> <output folder>

registry/      ArialBold.ttf (not a font: the registry's known-file table answers for it),
               ThreeFaces.ttc (a collection of DejaVu Sans, DejaVu Serif Bold and DejaVu Sans
               Mono Oblique), Upper.TTF (upper-case suffix: not listed), CondensedBoldttf (no dot
               before the suffix: listed), notes.txt (not a font file).
regular-wins/  1-Light.ttf and 2-Regular.ttf, both offering (Helvetica Neue, plain).
first-kept/    1-Light.ttf and 2-Book.ttf, both offering (Helvetica Neue, plain).
seeds/         small fonts for the font-face fuzz target: DejaVu faces cut down to a few glyphs,
               and a collection of two of them.
"""
import logging
import os
import shutil
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection


def renamed(source, family, style):
    font = TTFont(source)
    names = font["name"]
    # Only the family and style names: FreeType prefers the typographic names when present.
    names.names = [n for n in names.names if n.nameID not in (1, 2, 4, 16, 17, 21, 22)]
    names.setName(family, 1, 3, 1, 0x409)
    names.setName(style, 2, 3, 1, 0x409)
    names.setName(family + " " + style, 4, 3, 1, 0x409)
    return font


def main():
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    dejavu, out = sys.argv[1], sys.argv[2]
    src = lambda name: os.path.join(dejavu, name)
    if os.path.isdir(out):
        shutil.rmtree(out)
    registry = os.path.join(out, "registry")
    os.makedirs(registry)
    with open(os.path.join(registry, "ArialBold.ttf"), "wb") as f:
        f.write(b"not a font file: the known-file table answers for this name\n")
    collection = TTCollection()
    collection.fonts = [TTFont(src("DejaVuSans.ttf")), TTFont(src("DejaVuSerif-Bold.ttf")),
                        TTFont(src("DejaVuSansMono-Oblique.ttf"))]
    collection.save(os.path.join(registry, "ThreeFaces.ttc"))
    shutil.copyfile(src("DejaVuSansCondensed.ttf"), os.path.join(registry, "Upper.TTF"))
    shutil.copyfile(src("DejaVuSansCondensed-Bold.ttf"), os.path.join(registry, "CondensedBoldttf"))
    with open(os.path.join(registry, "notes.txt"), "w") as f:
        f.write("not a font\n")

    for folder, second in (("regular-wins", "Regular"), ("first-kept", "Book")):
        path = os.path.join(out, folder)
        os.makedirs(path)
        renamed(src("DejaVuSans.ttf"), "Helvetica Neue", "Light").save(os.path.join(path, "1-Light.ttf"))
        renamed(src("DejaVuSans.ttf"), "Helvetica Neue", second).save(os.path.join(path, "2-%s.ttf" % second))

    seeds = os.path.join(out, "seeds")
    os.makedirs(seeds)
    text = "Ag @\u00e9\u0141"
    cut_down(src("DejaVuSans.ttf"), text, True).save(os.path.join(seeds, "Sans.ttf"))
    cut_down(src("DejaVuSerif-BoldItalic.ttf"), text, False).save(os.path.join(seeds, "SerifBoldItalic.ttf"))
    cut_down(src("DejaVuSansMono-Bold.ttf"), text, True).save(os.path.join(seeds, "MonoBold.ttf"))
    pair = TTCollection()
    pair.fonts = [cut_down(src("DejaVuSans.ttf"), text, False), cut_down(src("DejaVuSerif.ttf"), text, False)]
    pair.save(os.path.join(seeds, "Pair.ttc"))


def cut_down(source, text, hinting):
    options = subset.Options()
    options.layout_features = []
    options.hinting = hinting
    options.ignore_missing_glyphs = True
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    return font


if __name__ == "__main__":
    main()
