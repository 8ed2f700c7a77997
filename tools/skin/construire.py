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


def arrondi(im, x0, y0, x1, y1, fond, bord, coin=FUCHSIA):
    """A rectangle with one-pixel cut corners, filled, framed; the corners
    take the colour `coin` (transparent by default)."""
    im.rect(x0, y0, x1, y1, fond)
    im.cadre(x0, y0, x1, y1, bord)
    for x, y in ((x0, y0), (x1 - 1, y0), (x0, y1 - 1), (x1 - 1, y1 - 1)):
        im.point(x, y, coin)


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


# Scroll bars, one picture per direction, drawn for a vertical bar and
# turned for a horizontal one. Three strips of E wide: the bar (its start
# arrow, the track, its end arrow, E long each; the arrows stay whole and
# the track stretches along the bar), the thumb, and the disabled bar. The
# bar draws these pictures as they are: the cut corners take the track's
# colour, not the transparent one.
E = 17


def fleche(im, x0, y0, fond, bord, trait, vers_le_haut, coin):
    """An arrow button of E x E whose glyph points up (or down)."""
    arrondi(im, x0, y0, x0 + E, y0 + E, fond, bord, coin)
    for i in range(5):
        y = y0 + (6 + i if vers_le_haut else 10 - i)
        im.rect(x0 + 8 - i, y, x0 + 9 + i, y + 1, trait)


def piste(im, x0, y0, fond, bord):
    im.rect(x0, y0, x0 + E, y0 + E, fond)
    im.rect(x0, y0, x0 + 1, y0 + E, bord)
    im.rect(x0 + E - 1, y0, x0 + E, y0 + E, bord)


def defilement_vertical():
    # Enabled: arrows tone 1 framed tone 4 with a tone-5 glyph, track tone 0
    # edged tone 2, thumb tone 3 framed tone 4. Disabled: white arrows
    # framed tone 1 with a tone-2 glyph, a white track edged tone 1.
    im = Image(3 * E, 3 * E)
    fleche(im, 0, 0, TONS[1], TONS[4], TONS[5], True, TONS[0])
    piste(im, 0, E, TONS[0], TONS[2])
    fleche(im, 0, 2 * E, TONS[1], TONS[4], TONS[5], False, TONS[0])
    arrondi(im, E, 0, 2 * E, 3 * E, TONS[3], TONS[4], TONS[0])
    fleche(im, 2 * E, 0, BLANC, TONS[1], TONS[2], True, BLANC)
    piste(im, 2 * E, E, BLANC, TONS[1])
    fleche(im, 2 * E, 2 * E, BLANC, TONS[1], TONS[2], False, BLANC)
    return im


def defilement_horizontal():
    # The vertical picture turned: up becomes left, down right.
    v = defilement_vertical()
    im = Image(v.h, v.l)
    for y in range(v.h):
        for x in range(v.l):
            im.point(y, x, v.p[y][x])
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
    "defilementh": defilement_horizontal,
    "defilementv": defilement_vertical,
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
