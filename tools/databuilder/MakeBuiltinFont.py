#!/usr/bin/python3
"""Writes the font file of the built-in default font "Arial.ttf": DejaVu Sans (fonts-dejavu-core)
with its family renamed to "Arial", the first of the families every dynamic font falls back to,
so that the built-in font's face serves fonts that find no face of their own.

usage: MakeBuiltinFont.py <DejaVuSans.ttf> <output file>
"""
import logging
import sys

from fontTools.ttLib import TTFont


def main():
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    source, output = sys.argv[1], sys.argv[2]
    font = TTFont(source)
    names = font["name"]
    # Family, style, full and PostScript names; the typographic and WWS names go (FreeType would
    # prefer them over the family).
    names.names = [n for n in names.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17, 21, 22)]
    for platform, encoding, language in ((3, 1, 0x409), (1, 0, 0)):
        names.setName("Arial", 1, platform, encoding, language)
        names.setName("Regular", 2, platform, encoding, language)
        names.setName("Mirel built-in Arial (from DejaVu Sans)", 3, platform, encoding, language)
        names.setName("Arial", 4, platform, encoding, language)
        names.setName("Arial", 6, platform, encoding, language)
    font.save(output)


if __name__ == "__main__":
    main()
