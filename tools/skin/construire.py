#!/usr/bin/env python3
"""Builds our skin file from its source pictures and descriptions.

    tools/skin/construire.py                 draws the default skin's pictures
                                             into data/skin/images, then writes
                                             data/skin/VRSkin2008.skn
    tools/skin/construire.py DESCRIPTIONS IMAGES SORTIE
                                             any skin: the description sections
                                             of DESCRIPTIONS, then one picture
                                             section per PNG of the folder IMAGES

The default skin is flat and lightly rounded, drawn only in the seven tones of
the reference colour set (set 3), white, black and the transparent fuchsia, so
that recolouring maps base tone i exactly to tone i of any set. Deterministic.
"""
import base64
import os
import sys

RACINE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(RACINE, "tools", "images"))
from dessiner import Image, TONS, BLANC, NOIR, FUCHSIA  # noqa: E402


def arrondi(im, x0, y0, x1, y1, fond, bord):
    """A rectangle with one-pixel cut corners, filled, framed."""
    im.rect(x0, y0, x1, y1, fond)
    im.cadre(x0, y0, x1, y1, bord)
    for x, y in ((x0, y0), (x1 - 1, y0), (x0, y1 - 1), (x1 - 1, y1 - 1)):
        im.point(x, y, FUCHSIA)


def bouton():
    # Four states stacked: normal (tone 1), hot (tone 2), pressed (tone 3),
    # disabled (tone 0); border tone 4.
    im = Image(60, 84)
    for i, ton in enumerate((1, 2, 3, 0)):
        arrondi(im, 0, 21 * i, 60, 21 * (i + 1), TONS[ton], TONS[4])
    return im


def masque_bouton():
    im = Image(60, 21, NOIR)
    for x, y in ((0, 0), (59, 0), (0, 20), (59, 20)):
        im.point(x, y, BLANC)
    return im


def defilement():
    # Track tone 0, thumb tone 3, arrows tone 5; the last 16 x 16 is the
    # disabled arrow (tone 0 on white).
    im = Image(80, 16)
    im.rect(0, 0, 16, 16, TONS[0])
    arrondi(im, 16, 0, 32, 16, TONS[3], TONS[4])
    for n, x0 in enumerate((32, 48)):
        arrondi(im, x0, 0, x0 + 16, 16, TONS[1], TONS[4])
        for i in range(4):
            if n == 0:
                im.rect(x0 + 6 + i, 5 + i, x0 + 7 + i, 11 - i, TONS[5])
            else:
                im.rect(x0 + 9 - i, 5 + i, x0 + 10 - i, 11 - i, TONS[5])
    im.rect(64, 0, 80, 16, BLANC)
    im.cadre(64, 0, 80, 16, TONS[0])
    return im


def jauge():
    # Frame tone 4 on white; the bar below, solid tone 4.
    im = Image(40, 24, BLANC)
    im.cadre(0, 0, 40, 12, TONS[4])
    im.rect(0, 12, 40, 24, TONS[4])
    return im


def puces():
    im = Image(8, 8)
    im.disque(4, 4, 4, TONS[3])
    return im


def saisie():
    # Edits and combo boxes: white with a tone-3 border; the combo's button.
    im = Image(56, 21, BLANC)
    im.cadre(0, 0, 40, 21, TONS[3])
    arrondi(im, 40, 0, 56, 21, TONS[1], TONS[3])
    for i in range(4):
        im.rect(44 + i, 8 + i, 52 - i, 9 + i, TONS[5])
    return im


IMAGES = {
    "bouton": bouton,
    "boutonmask": masque_bouton,
    "defilement": defilement,
    "jauge": jauge,
    "puces": puces,
    "saisie": saisie,
}


def construire(descriptions, dossier, sortie):
    with open(descriptions, encoding="utf-8") as f:
        texte = f.read().rstrip("\n") + "\n"
    for nom in sorted(os.listdir(dossier)):
        if not nom.lower().endswith(".png"):
            continue
        with open(os.path.join(dossier, nom), "rb") as f:
            b = base64.b64encode(f.read()).decode("ascii")
        texte += "\n[picture %s]\n" % nom[:-4]
        texte += "".join(b[i:i + 76] + "\n" for i in range(0, len(b), 76))
    with open(sortie, "w", encoding="utf-8", newline="\n") as f:
        f.write(texte)


if __name__ == "__main__":
    if len(sys.argv) == 4:
        construire(*sys.argv[1:])
    elif len(sys.argv) == 1:
        dossier = os.path.join(RACINE, "data", "skin", "images")
        os.makedirs(dossier, exist_ok=True)
        for nom, dessin in IMAGES.items():
            with open(os.path.join(dossier, nom + ".png"), "wb") as f:
                f.write(dessin().png())
        construire(os.path.join(RACINE, "data", "skin", "descriptions.skn"), dossier,
                   os.path.join(RACINE, "data", "skin", "VRSkin2008.skn"))
    else:
        sys.exit(__doc__)
